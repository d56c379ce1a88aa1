#include "client/customers/CustomerImportFields.h"

#include "shared/schema/SchemaCatalog.h"

namespace ko::client {

namespace {

using Fields = CustomerImportFields;

// Columns the customer window does not write from a text: the record number, the region's and
// the level's numbers (both come by name), the counters and the amount the bills keep.
bool importable(const schema::ColumnDef &column)
{
    for (const char *skipped : {"ID", "DQID", "LevelID", "ITMP", "TypeID", "QMJE"})
        if (schema::sameName(column.name, skipped))
            return false;
    return !column.caption.empty();
}

/// A field whose text names a row of another table, as wide as that table's name column.
Fields::Field lookUpField(const char *name, const schema::ColumnDef &captioned,
                          const schema::ColumnDef &named)
{
    return {name, QString::fromStdString(captioned.caption), FieldType::Text, named.size};
}

void addCustomerFields(QList<Fields::Field> &fields)
{
    const schema::SchemaCatalog &catalog = schema::SchemaCatalog::instance();
    const schema::TableDef &kh = *catalog.table("KH");
    for (const schema::ColumnDef &column : kh.columns) {
        if (schema::sameName(column.name, "DQID"))
            fields << lookUpField(Fields::RegionField,
                                  *catalog.provider("pKh")->readOnlyColumn("aDQMC"),
                                  *catalog.table("DQ")->column("MC"));
        else if (schema::sameName(column.name, "LevelID"))
            fields << lookUpField(Fields::LevelField, column,
                                  *catalog.table("VIPLevel")->column("LevelName"));
        else if (importable(column))
            fields << Fields::Field{QString::fromStdString(column.name),
                                    QString::fromStdString(column.caption), column.type,
                                    column.size};
    }
}

// Labelled as the contact window and the contacts tab label them; the two the window does not
// show by the columns' meaning.
void addContactFields(QList<Fields::Field> &fields)
{
    static const struct
    {
        const char *name;
        const char *caption;
    } contactFields[] = {
            {"ContactName", "姓名"}, {"MainContact", "主联系人"},
            {"Department", "部门"},  {"Birthday", "生日"},
            {"Mobile", "手机"},      {"Tel", "电话"},
            {"Email", "电子邮件"},   {"Fax", "传真"},
            {"HomeTel", "腾讯QQ"},   {"PostCode", "邮编"},
            {"sPosition", "职务"},   {"Address", "地址"},
            {"introduce", "备注"},
    };
    const schema::TableDef &contacts = *schema::SchemaCatalog::instance().table("Crm_LinkMan");
    for (const auto &f : contactFields) {
        const schema::ColumnDef &column = *contacts.column(f.name);
        fields << Fields::Field{QString::fromStdString(column.name),
                                QString(Fields::ContactPrefix) + f.caption, column.type,
                                column.size, Fields::Target::Contact};
    }
}

QList<Fields::Field> build()
{
    QList<Fields::Field> fields;
    addCustomerFields(fields);
    addContactFields(fields);
    return fields;
}

} // namespace

const QList<CustomerImportFields::Field> &CustomerImportFields::All()
{
    static const QList<Field> fields = build();
    return fields;
}

int CustomerImportFields::IndexOf(const QString &name)
{
    const QList<Field> &fields = All();
    for (int i = 0; i < fields.size(); ++i)
        if (fields[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

int CustomerImportFields::Match(const QString &title)
{
    const QString wanted = title.trimmed();
    if (wanted.isEmpty())
        return -1;
    const QList<Field> &fields = All();
    for (int i = 0; i < fields.size(); ++i) {
        const bool contact = fields[i].target == Target::Contact;
        if (fields[i].caption.compare(wanted, contact ? Qt::CaseSensitive : Qt::CaseInsensitive)
            == 0)
            return i;
    }
    const int named = IndexOf(wanted);
    return named >= 0 && fields[named].target == Target::Customer ? named : -1;
}

} // namespace ko::client
