/*
 * Turns the rows of an import file into a plan without storing anything: each non-blank row is
 * read into field values, checked, and listed as an addition, an update, a skip or a refusal with
 * its reasons. A Checker is built once per run from the mapping, the options and the stored
 * customers, regions, levels and contacts, indexing them by folded text and noting the next free
 * id of each kind. Rows are checked in file order, because repeat detection, new region numbers
 * and new ids depend on what earlier rows used.
 */
#include "client/customers/CustomerImportCheck.h"

#include "client/customers/CustomerImportFields.h"

#include <QSet>

#include <cmath>
#include <optional>

namespace ko::client {

namespace {

using Options = CustomerImportOptions;
using Fields = CustomerImportFields;

// Given to a new customer whose row leaves PriceLevel empty.
constexpr const char *DefaultPriceLevel = "批发价";

/// Text compared as the database compares it: letter case aside.
QString folded(const QString &text)
{
    // Trimming and case folding make " Abc" and "ABC" meet as one key.
    return text.trimmed().toCaseFolded();
}

std::optional<bool> booleanOf(const QString &text)
{
    // Compared after lower-casing, so "Yes" and "TRUE" count too.
    static const QSet<QString> yes{"√", "是", "true", "yes", "y", "t", "1"};
    static const QSet<QString> no{"", "否", "false", "no", "n", "f", "0", "×"};
    const QString t = text.toLower();
    if (yes.contains(t))
        return true;
    if (no.contains(t))
        return false;
    return std::nullopt;
}

/// The cell as a value of the field; a fault when it does not fit.
std::optional<Value> converted(const Fields::Field &field, const QString &text, QString &fault)
{
    // Booleans are tested before the empty check, so an empty cell becomes false, never null.
    if (field.type == FieldType::Boolean) {
        if (const auto b = booleanOf(text))
            return Value(*b);
        fault = QString("【%1】“%2”不是是否值").arg(field.caption, text);
        return std::nullopt;
    }
    // Any other empty cell becomes a null value, which empties the field.
    if (text.isEmpty())
        return Value();
    if (isDateType(field.type)) {
        std::string date;
        if (normaliseDateText(text.toStdString(), date))
            return Value(DateTime{date});
        fault = QString("【%1】“%2”不是日期").arg(field.caption, text);
        return std::nullopt;
    }
    if (isNumericType(field.type)) {
        // Amounts come back as the list shows them: with thousands separators.
        QString digits = text;
        digits.remove(',');
        bool ok = false;
        const double number = digits.toDouble(&ok);
        // Only Float and Decimal keep fractions; every other numeric type needs a whole number.
        const bool whole = field.type != FieldType::Float && field.type != FieldType::Decimal;
        // "inf" and "nan" read as numbers too; neither is an amount.
        ok = ok && std::isfinite(number) && std::abs(number) < 1e15;
        // Example: "1,234.50" reads as 1234.5; for an integer field it differs from its truncation
        // 1234 and is refused, while a Decimal field keeps 1234.5. Values of 1e15 or more are
        // refused as well.
        if (!ok || (whole && number != std::trunc(number))) {
            fault = QString("【%1】“%2”不是%3").arg(field.caption, text, whole ? "整数" : "数字");
            return std::nullopt;
        }
        return whole ? Value(std::int64_t(number)) : Value(number);
    }
    // Width counts code points, so a character outside the basic plane counts once; a width of 0
    // or less sets no limit.
    if (field.width > 0 && text.toUcs4().size() > field.width) {
        fault = QString("【%1】超过%2个字符").arg(field.caption).arg(field.width);
        return std::nullopt;
    }
    return Value(text.toStdString());
}

QString textOf(const QHash<QString, Value> &values, const QString &field)
{
    const auto it = values.find(field);
    // A missing field and a null value both read as empty text.
    return it == values.end() || it->isNull() ? QString() : QString::fromStdString(it->toText());
}

/// The state of one check: the look-ups over the stored data and what the file has used so far.
class Checker
{
public:
    // The key field is BH when keying by number and MC otherwise.
    Checker(const QList<int> &mapping, const Options &options, const CustomerImportStored &stored)
        : m_mapping(mapping)
        , m_options(options)
        , m_keyField(options.key == Options::Key::Number ? "BH" : "MC")
    {
        // A mapping that cannot serve throws here, before any look-up is built or any row is read.
        validateMapping();
        for (const auto &c : stored.customers) {
            // Keys map to lists so that stored customers sharing a folded key are all kept, and an
            // update can see that the key is ambiguous.
            m_byKey[folded(options.key == Options::Key::Number ? c.number : c.shortName)] << c.id;
            m_byShortName[folded(c.shortName)] << c;
            // Each next id runs one past the largest stored id; with nothing stored it stays 1.
            m_nextCustomer = std::max(m_nextCustomer, c.id + 1);
        }
        for (const auto &r : stored.regions) {
            m_regions[folded(r.name)] << r.id;
            m_nextRegion = std::max(m_nextRegion, r.id + 1);
        }
        for (const auto &l : stored.levels)
            m_levels[folded(l.name)] << l.id;
        for (const auto &c : stored.contacts) {
            m_contactNames.insert({c.customer, folded(c.name)});
            m_nextContact = std::max(m_nextContact, c.id + 1);
        }
    }

    // Collects every fault of the row before deciding. A refused row adds nothing to the plan, but
    // its key and short name stay noted, so a later repeat of them is still refused.
    void check(const ImportRow &row)
    {
        Cells cells;
        QStringList faults;
        readCells(row, cells, faults);
        QHash<QString, Value> &values = cells.values;
        const QString key = textOf(values, m_keyField);
        const QString shortName = textOf(values, "MC");
        if (key.isEmpty()) {
            faults << QString("【%1】为空").arg(captionOf(m_keyField));
        } else {
            noteInFile(m_keysInFile, key, row.line, faults);
            // With MC as the key, the short name has already been checked as the key.
            if (m_keyField != QLatin1String("MC") && !shortName.isEmpty())
                noteInFile(m_shortNamesInFile, shortName, row.line, faults);
        }
        const QList<int> stored = key.isEmpty() ? QList<int>() : m_byKey.value(folded(key));
        // Skip drops a row that matches a stored customer before its cell faults are reported.
        if (!stored.isEmpty() && m_options.duplicates == Options::Duplicates::Skip) {
            m_plan.skippedLines << row.line;
            return;
        }
        // Add makes a new customer even when the key is stored; otherwise a match is updated.
        const bool adding = stored.isEmpty() || m_options.duplicates == Options::Duplicates::Add;
        if (!adding && stored.size() > 1)
            faults << QString("【%1】“%2”对应多个已有客户，无法确定更新哪一个")
                              .arg(captionOf(m_keyField), key);
        // Id 0 marks an addition, so every stored owner of the short name counts as another
        // customer.
        const int id = adding ? 0 : stored.first();
        requireFilled(values, adding, faults);
        checkShortNameFree(shortName, id, faults);
        std::optional<int> region;
        if (!cells.regionName.isEmpty())
            region = regionOf(cells.regionName, faults);
        std::optional<int> level;
        if (!cells.levelName.isEmpty())
            level = levelOf(cells.levelName, faults);
        if (!faults.isEmpty()) {
            m_plan.refusals << CustomerImportPlan::Refusal{row.line, faults.join("；")};
            return;
        }
        // Region and level names become ids only after every check passes, so a refused row never
        // plans a new region.
        values.remove(Fields::RegionField);
        if (region)
            values.insert("DQID", Value(std::int64_t(resolvedRegion(*region, cells.regionName))));
        // An empty level column takes the level away, as an empty text column empties its field.
        if (values.remove(Fields::LevelField) > 0)
            values.insert("LevelID", level ? Value(std::int64_t(*level)) : Value());
        if (adding)
            addDefaults(values);
        // Additions take the next customer id and updates keep the stored one; contact id 0 with
        // an empty contact means no contact until planContact sets one.
        CustomerImportPlan::Customer customer{
                row.line, adding ? m_nextCustomer++ : id, std::move(values), 0, {}};
        planContact(customer, cells, adding);
        (adding ? m_plan.additions : m_plan.updates) << std::move(customer);
    }

    CustomerImportPlan take() { return std::move(m_plan); }

private:
    /// One row's cells as values of their fields.
    struct Cells
    {
        // Customer fields go to values and contact fields to contact; the region and level names
        // are also kept as raw text for the look-ups.
        QHash<QString, Value> values;
        QHash<QString, Value> contact;
        // Set by any non-empty contact cell, even one whose conversion fails.
        bool anyContactValue = false;
        QString regionName;
        QString levelName;
    };

    void readCells(const ImportRow &row, Cells &cells, QStringList &faults) const
    {
        for (int c = 0; c < m_mapping.size(); ++c) {
            if (m_mapping[c] < 0)
                continue;
            const Fields::Field &field = Fields::All()[m_mapping[c]];
            const QString text = c < row.cells.size() ? row.cells[c].trimmed() : QString();
            if (field.name == Fields::RegionField)
                cells.regionName = text;
            else if (field.name == Fields::LevelField)
                cells.levelName = text;
            const bool contact = field.target == Fields::Target::Contact;
            cells.anyContactValue = cells.anyContactValue || (contact && !text.isEmpty());
            QString fault;
            if (const auto value = converted(field, text, fault))
                (contact ? cells.contact : cells.values).insert(field.name, *value);
            else
                faults << fault;
        }
    }

    /// A row with any contact value makes a contact of the customer. A customer updated keeps
    /// the contacts it has: the row's contact is added only when none of them has its name.
    void planContact(CustomerImportPlan::Customer &customer, Cells &cells, bool adding)
    {
        if (!cells.anyContactValue)
            return;
        // Names are compared folded and per customer, so the same name under another customer does
        // not count; an addition always gets its contact.
        const QString name = folded(textOf(cells.contact, "ContactName"));
        if (!adding && m_contactNames.contains({customer.id, name})) {
            m_plan.keptContactLines << customer.line;
            return;
        }
        customer.contactId = m_nextContact++;
        customer.contact = std::move(cells.contact);
    }

    void validateMapping() const
    {
        QSet<int> seen;
        // Negative entries are unmapped columns; an index past the field list throws.
        for (const int field : m_mapping) {
            if (field < 0)
                continue;
            if (field >= Fields::All().size())
                throw Error("导入字段无效。");
            if (seen.contains(field))
                throw Error(QString("字段【%1】对应了多个列，请只保留一个。")
                                    .arg(Fields::All()[field].caption)
                                    .toStdString());
            seen.insert(field);
        }
        // Without the key column no row could be matched against stored customers.
        if (!seen.contains(Fields::IndexOf(m_keyField)))
            throw Error(QString("文件中没有对应【%1】的列，无法判断重复的客户。")
                                .arg(captionOf(m_keyField))
                                .toStdString());
    }

    static QString captionOf(const QString &field)
    {
        return Fields::All()[Fields::IndexOf(field)].caption;
    }

    void noteInFile(QHash<QString, int> &seen, const QString &text, int line,
                    QStringList &faults) const
    {
        const QString key = folded(text);
        if (const auto it = seen.constFind(key); it != seen.cend())
            faults << QString("与第%1行重复：“%2”").arg(it.value()).arg(text);
        else
            seen.insert(key, line);
    }

    // What the customer window requires of a new customer; an update must not empty them.
    void requireFilled(const QHash<QString, Value> &values, bool adding, QStringList &faults) const
    {
        // For an update only given columns are tested: an absent column keeps the stored value,
        // while a present empty one is refused.
        for (const char *field : {"BH", "MC", Fields::RegionField}) {
            const bool given = values.contains(field);
            if ((adding || given) && textOf(values, field).isEmpty())
                faults << QString("【%1】为空").arg(captionOf(field));
        }
    }

    // Short names are unique among the customers, as the customer window keeps them.
    void checkShortNameFree(const QString &shortName, int id, QStringList &faults) const
    {
        if (shortName.isEmpty())
            return;
        // Only the first other owner found is reported.
        for (const auto &owner : m_byShortName.value(folded(shortName)))
            if (owner.id != id) {
                faults << QString("【简称】“%1”已被编号为%2的客户使用")
                                  .arg(shortName, owner.number);
                return;
            }
    }

    /// The stored region of that name, 0 for one still to be made; a fault when there is none
    /// to take or make.
    std::optional<int> regionOf(const QString &name, QStringList &faults) const
    {
        const QList<int> ids = m_regions.value(folded(name));
        // One match is taken and several are refused as ambiguous. No match becomes 0, a region to
        // make, only when creating regions is allowed.
        if (ids.size() == 1)
            return ids.first();
        if (ids.size() > 1)
            faults << QString("有多个名为“%1”的地区，无法确定是哪一个").arg(name);
        else if (m_options.createRegions)
            return 0;
        else
            faults << QString("地区“%1”不存在").arg(name);
        return std::nullopt;
    }

    /// The stored discount level of that name; levels are never made by an import.
    std::optional<int> levelOf(const QString &name, QStringList &faults) const
    {
        const QList<int> ids = m_levels.value(folded(name));
        if (ids.size() == 1)
            return ids.first();
        faults << (ids.isEmpty() ? QString("折扣等级“%1”不存在").arg(name)
                                 : QString("有多个名为“%1”的折扣等级，无法确定是哪一个").arg(name));
        return std::nullopt;
    }

    int resolvedRegion(int region, const QString &name)
    {
        // A stored region passes through unchanged; 0 means one still to make.
        if (region != 0)
            return region;
        const QString key = folded(name);
        // Rows naming the same new region share one id and one plan entry. Example: two rows
        // naming "North", absent from the store, both get the id taken from m_nextRegion, which
        // advances once.
        if (const auto it = m_newRegions.constFind(key); it != m_newRegions.cend())
            return it.value();
        const int id = m_nextRegion++;
        m_newRegions.insert(key, id);
        // Recorded with the name as its first row spelled it, under the parent given in the
        // options.
        m_plan.newRegions << CustomerImportPlan::Region{id, name, m_options.regionParent};
        return id;
    }

    // A new customer starts as the customer window starts one.
    static void addDefaults(QHash<QString, Value> &values)
    {
        if (textOf(values, "QC").isEmpty())
            values.insert("QC", values.value("MC"));
        // ZT is tested for presence, not emptiness: a mapped boolean column always gives a value,
        // even for an empty cell.
        if (!values.contains("ZT"))
            values.insert("ZT", Value(false));
        if (textOf(values, "PriceLevel").isEmpty())
            values.insert("PriceLevel", Value(DefaultPriceLevel));
    }

    // The Checker holds references to the caller's mapping and options, so both must outlive it.
    const QList<int> &m_mapping;
    const Options &m_options;
    const QString m_keyField;
    QHash<QString, QList<int>> m_byKey;
    QHash<QString, QList<CustomerImportStored::Customer>> m_byShortName;
    QHash<QString, QList<int>> m_regions;
    QHash<QString, QList<int>> m_levels;
    // Pairs of a stored customer id and a folded contact name.
    QSet<std::pair<int, QString>> m_contactNames;
    QHash<QString, int> m_newRegions;
    // Folded text mapped to the first file line it appeared on.
    QHash<QString, int> m_keysInFile;
    QHash<QString, int> m_shortNamesInFile;
    int m_nextCustomer = 1;
    int m_nextRegion = 1;
    int m_nextContact = 1;
    CustomerImportPlan m_plan;
};

bool blank(const ImportRow &row)
{
    // Cells holding only spaces count as blank.
    for (const QString &cell : row.cells)
        if (!cell.trimmed().isEmpty())
            return false;
    return true;
}

} // namespace

QList<int> CustomerImportCheck::AutoMapping(const QStringList &titles)
{
    QList<int> mapping;
    QSet<int> taken;
    for (const QString &title : titles) {
        int field = Fields::Match(title);
        // The first column of a title takes the field; a second one stays unmapped.
        if (field >= 0 && taken.contains(field))
            field = -1;
        // Inserting -1 does no harm, because the test above ignores it.
        taken.insert(field);
        mapping << field;
    }
    return mapping;
}

CustomerImportPlan CustomerImportCheck::Run(const ImportRows &rows, const QList<int> &mapping,
                                            const CustomerImportOptions &options,
                                            const CustomerImportStored &stored,
                                            const ImportProgress &progress)
{
    Checker checker(mapping, options, stored);
    // Row 0 is the title row; blank rows are passed over without a refusal.
    for (qsizetype r = 1; r < rows.size(); ++r) {
        if (!blank(rows[r]))
            checker.check(rows[r]);
        // Progress is reported every 500 rows and once more at the end with the full count; this
        // is where a cancel ends the run.
        if (r % 500 == 0)
            reportProgress(progress, r, rows.size());
    }
    reportProgress(progress, rows.size(), rows.size());
    // take moves the plan out, so the Checker has nothing left to give afterwards.
    return checker.take();
}

} // namespace ko::client
