// Navigation, bookmarks, locate, indexes, filter and sums of ClientDataSet.
#include "client/data/ClientDataSet.h"

#include "client/data/DataSetObserver.h"
#include "client/data/Record.h"
#include "client/data/RecordOrder.h"
#include "shared/schema/Schema.h"

#include <algorithm>

namespace ko::client {

namespace {

// Moves the current position over the visible rows and fetches further packets only when a move,
// search or count needs rows not yet received. Every position change goes through scrolledTo,
// which raises the scroll events only when the index really changes. The sort order comes from
// either a named index or a field name, and setting one clears the other; changing the order or
// the filter rebuilds the view around the current row's id. sums totals numeric fields, reading
// stored rows in storage order when that gives the same rows as the view. splitNames splits on ';'
// and drops empty parts without trimming, so "a;;b;" gives {"a", "b"}.
std::vector<std::string> splitNames(std::string_view names)
{
    std::vector<std::string> out;
    std::string part;
    for (char c : names) {
        if (c != ';') {
            part += c;
        } else if (!part.empty()) {
            out.push_back(std::move(part));
            part.clear();
        }
    }
    if (!part.empty())
        out.push_back(std::move(part));
    return out;
}

} // namespace

/// Moves to a visible row and tells everyone who follows the position.
void ClientDataSet::scrolledTo(int pos, bool bof, bool eof)
{
    // The flags are set even when the index stays, so a move that ends at an edge still sets bof
    // or eof.
    const bool moved = pos != m_pos;
    if (moved)
        fire(m_events.beforeScroll);
    m_pos = pos;
    m_bof = bof;
    m_eof = eof;
    if (!moved)
        return;
    notify([this](DataSetObserver &o) { o.scrolled(*this); });
    fire(m_events.afterScroll);
}

void ClientDataSet::first()
{
    requireOpen();
    checkBrowseMode();
    // An empty view gives position -1 with both flags set.
    scrolledTo(m_view.empty() ? -1 : 0, true, m_view.empty());
}

void ClientDataSet::last()
{
    requireOpen();
    checkBrowseMode();
    // Only fetching everything shows which row is last.
    fetchAll();
    scrolledTo(int(m_view.size()) - 1, m_view.empty(), true);
}

void ClientDataSet::next()
{
    moveBy(1);
}

void ClientDataSet::prior()
{
    moveBy(-1);
}

int ClientDataSet::moveBy(int distance)
{
    requireOpen();
    checkBrowseMode();
    // On an empty view no event fires and 0 is returned.
    if (m_view.empty()) {
        m_bof = m_eof = true;
        return 0;
    }
    // long keeps m_pos plus a large distance from overflowing int.
    long target = long(m_pos) + distance;
    while (target >= long(m_view.size()) && fetchNextPacket()) {
    }
    const int last = int(m_view.size()) - 1;
    const int pos = int(std::clamp(target, 0L, long(last)));
    const int moved = pos - m_pos;
    // Example: 5 rows, m_pos 3, moveBy(4) with nothing left to fetch: target 7 is clamped to 4,
    // eof is set and 1 is returned.
    scrolledTo(pos, distance < 0 && target<0, distance> 0 && target > last);
    return moved;
}

bool ClientDataSet::isEmpty() const
{
    return m_view.empty();
}

int ClientDataSet::recNo() const
{
    // Numbered from 1; 0 when there is no current row.
    return current() ? m_pos + 1 : 0;
}

void ClientDataSet::setRecNo(int recNo)
{
    requireOpen();
    checkBrowseMode();
    // Fetches until row recNo has arrived or no packet is left; numbers out of range go to the
    // first or last row.
    while (recNo > int(m_view.size()) && fetchNextPacket()) {
    }
    if (m_view.empty())
        return;
    scrolledTo(std::clamp(recNo, 1, int(m_view.size())) - 1, false, false);
}

int ClientDataSet::recordCount()
{
    if (!isOpen())
        return 0;
    fetchAll();
    const bool inserting = m_state == DataSetState::Insert;
    // The unposted new row shown in the view is not counted.
    return int(m_view.size()) - (inserting ? 1 : 0);
}

Bookmark ClientDataSet::bookmark() const
{
    return Bookmark{currentId()};
}

bool ClientDataSet::bookmarkValid(const Bookmark &bookmark) const
{
    // A bookmark is valid only while its row is visible, so a deleted row fails even though it is
    // still stored.
    return !bookmark.isNull() && std::any_of(m_view.begin(), m_view.end(), [&](const Record *r) {
        return r->id == bookmark.id;
    });
}

void ClientDataSet::gotoBookmark(const Bookmark &bookmark)
{
    requireOpen();
    checkBrowseMode();
    auto it = std::find_if(m_view.begin(), m_view.end(),
                           [&](const Record *r) { return r->id == bookmark.id; });
    if (bookmark.isNull() || it == m_view.end())
        throw Error("The bookmarked row of '" + m_name + "' is no longer available");
    scrolledTo(int(it - m_view.begin()), false, false);
}

bool ClientDataSet::locate(std::string_view fieldNames, const std::vector<Value> &values,
                           LocateOptions options)
{
    requireOpen();
    checkBrowseMode();
    std::vector<const Field *> keys;
    for (const std::string &name : splitNames(fieldNames))
        keys.push_back(&fieldByName(name));
    // Each field needs exactly one value, matched by position.
    if (keys.empty() || keys.size() != values.size())
        throw Error("Locate needs one value for each of the fields '" + std::string(fieldNames)
                    + "'");
    auto matches = [&](const Record *r) {
        for (std::size_t k = 0; k < keys.size(); ++k)
            if (!RecordOrder::matches(r->value(std::size_t(keys[k]->index())), values[k], options))
                return false;
        return true;
    };
    // Received rows are searched first; only a miss fetches the rest and searches again from the
    // start.
    auto it = std::find_if(m_view.begin(), m_view.end(), matches);
    if (it == m_view.end() && !allFetched()) {
        fetchAll();
        it = std::find_if(m_view.begin(), m_view.end(), matches);
    }
    if (it == m_view.end())
        return false;
    scrolledTo(int(it - m_view.begin()), false, false);
    return true;
}

// Indexes and filter ----------------------------------------------------------------------------

/// The field and direction the rows are sorted by (index -1: order of arrival); false when the
/// chosen index names a field the dataset does not have.
bool ClientDataSet::sortSpec(int &fieldIndex, bool &descending) const
{
    fieldIndex = -1;
    descending = false;
    std::string name = m_indexFieldNames;
    if (!m_indexName.empty()) {
        // The loop does not stop at a match, but addIndex keeps names unique, so at most one
        // matches.
        for (const IndexDef &d : m_indexes)
            if (schema::sameName(d.name, m_indexName)) {
                name = d.field;
                descending = d.descending;
            }
    }
    // No sort field means order of arrival, which counts as valid.
    if (name.empty())
        return true;
    const Field *f = findField(name);
    if (f)
        fieldIndex = f->index();
    return f != nullptr;
}

void ClientDataSet::reindex()
{
    if (!isOpen())
        return;
    checkBrowseMode();
    // The rows shown are in another order now: the rest are received without being shown, and
    // every row is sorted once.
    const std::uint64_t id = currentId();
    receiveRest();
    rebuildView(id);
    notify([this](DataSetObserver &o) { o.dataSetChanged(*this); });
}

void ClientDataSet::setIndexFieldNames(const std::string &fieldName)
{
    // Only one field is allowed: "a;b" is refused, while "a;" counts as one.
    if (splitNames(fieldName).size() > 1)
        throw Error("Dataset '" + m_name + "' sorts by one field, not '" + fieldName + "'");
    if (isOpen() && !fieldName.empty())
        fieldByName(fieldName);
    m_indexFieldNames = fieldName;
    m_indexName.clear();
    reindex();
}

void ClientDataSet::addIndex(const std::string &name, const std::string &fieldName, bool descending)
{
    if (name.empty() || splitNames(fieldName).size() != 1)
        throw Error("An index needs a name and one field");
    if (isOpen())
        fieldByName(fieldName);
    // An index of the same name is replaced; the view is not re-sorted, even if that index is in
    // use.
    deleteIndex(name);
    m_indexes.push_back({name, fieldName, descending});
}

void ClientDataSet::deleteIndex(const std::string &name)
{
    std::erase_if(m_indexes, [&](const IndexDef &d) { return schema::sameName(d.name, name); });
}

bool ClientDataSet::hasIndex(const std::string &name) const
{
    return std::any_of(m_indexes.begin(), m_indexes.end(),
                       [&](const IndexDef &d) { return schema::sameName(d.name, name); });
}

void ClientDataSet::setIndexName(const std::string &name)
{
    // An empty name falls back to order of arrival, since the field name is cleared too.
    if (!name.empty() && !hasIndex(name))
        throw Error("Index '" + name + "' not found in dataset '" + m_name + "'");
    m_indexName = name;
    m_indexFieldNames.clear();
    reindex();
}

void ClientDataSet::setFiltered(bool filtered)
{
    if (m_filtered == filtered)
        return;
    m_filtered = filtered;
    // While closed only the flag changes.
    if (!isOpen())
        return;
    checkBrowseMode();
    const std::uint64_t id = currentId();
    rebuildView(id);
    notify([this](DataSetObserver &o) { o.dataSetChanged(*this); });
    // afterScroll fires only if the current row changed.
    if (currentId() != id)
        fire(m_events.afterScroll);
}

Value ClientDataSet::sum(std::string_view fieldName)
{
    // sums returns one value per name, so at(0) is this field's total.
    return sums({std::string(fieldName)}).at(0);
}

std::vector<Value> ClientDataSet::sums(const std::vector<std::string> &fieldNames)
{
    requireOpen();
    struct Total
    {
        std::size_t index;
        bool integral;
        bool any = false;
        double total = 0;
        std::int64_t whole = 0;
    };
    std::vector<Total> totals;
    totals.reserve(fieldNames.size());
    for (const std::string &name : fieldNames) {
        const Field &f = fieldByName(name);
        if (!f.isNumeric())
            throw Error("Field '" + f.fieldName() + "' is not numeric: it cannot be summed");
        // Every numeric type except Float and Decimal is also summed as a 64-bit integer next to
        // the double total.
        totals.push_back({std::size_t(f.index()),
                          f.dataType() != FieldType::Float && f.dataType() != FieldType::Decimal});
    }
    fetchAll();
    // For several fields each packed row's cells are found once for all of them; one field is
    // read straight, without passing over the cells after it.
    CellReader cells;
    const bool several = totals.size() > 1;
    const auto add = [&](const Record *r) {
        // The buffer row is never summed.
        if (r == m_buffer.get())
            return;
        for (Total &t : totals) {
            const Value v = several ? cells.value(*r, t.index) : r->value(t.index);
            if (v.isNull())
                continue;
            t.any = true;
            t.total += v.toDouble();
            t.whole += t.integral ? v.toInt() : 0;
        }
    };
    // The rows in the order they were stored, which is the order their bytes lie in: a list
    // sorted by another column would otherwise read its rows all over memory. Without a filter
    // every stored row that is not deleted is visible; should that not hold, the visible rows
    // are read in their own order instead.
    std::size_t seen = 0;
    // Example: 10 stored rows, 2 deleted, 8 visible: seen is 8, equal to the view size, so the
    // storage pass stands.
    if (!m_filtered || !m_events.onFilterRecord) {
        for (const auto &r : m_records) {
            if (r->status == UpdateStatus::Deleted)
                continue;
            ++seen;
            add(r.get());
        }
    }
    if (seen != m_view.size()) {
        // any, total and whole start again before the visible rows are summed instead.
        for (Total &t : totals)
            t = Total{t.index, t.integral};
        for (const Record *r : m_view)
            add(r);
    }
    std::vector<Value> out;
    out.reserve(totals.size());
    // A field with no non-null value gives a default Value; integral fields give the integer
    // total, others the double.
    for (const Total &t : totals) {
        if (!t.any)
            out.emplace_back();
        else if (t.integral)
            out.emplace_back(t.whole);
        else
            out.emplace_back(t.total);
    }
    return out;
}

} // namespace ko::client
