/*
 * Binds a drop-down list to a key field. loadList fills the items, and a parallel vector of keys,
 * from the list data source. loadField selects the item whose key matches the bound field.
 * writeKey stores the activated item's key through the field link. m_loading marks selection
 * changes made by the code itself, so that writeKey ignores them. While the link refuses changes,
 * the popup, keys and wheel are turned away, so the shown entry cannot change.
 */
#include "client/dbwidgets/DbLookupComboBox.h"

#include "client/data/ClientDataSet.h"
#include "client/dbwidgets/DataSource.h"
#include "client/widgets/SlotGuard.h"

#include <QKeyEvent>
#include <QWheelEvent>

namespace ko::client {

namespace {

// Keys arrive as integers from one table and as floats or texts from another.
bool sameKey(const Value &a, const Value &b)
{
    // Null never matches anything, not even another Null, so a Null field value leaves the box
    // empty.
    if (a.isNull() || b.isNull())
        return false;
    // Two numbers compare by value, so an integer 5 from one table matches a float 5.0 from
    // another. Mixed kinds fall through to comparing their texts.
    if (a.isNumber() && b.isNumber())
        return a.toDouble() == b.toDouble();
    return a.toText() == b.toText();
}

} // namespace

DbLookupComboBox::DbLookupComboBox(QWidget *parent)
    : QComboBox(parent)
    , m_link(this)
{
    setEditable(false);
    // Any change the link reports reselects the entry. Only a user's activation writes a key back.
    connect(&m_link, &FieldDataLink::refresh, this, guarded(this, &DbLookupComboBox::loadField));
    connect(this, &QComboBox::activated, this, guarded(this, &DbLookupComboBox::writeKey));
    // At this point the list is still empty, so this settles on index -1.
    loadField();
}

Value DbLookupComboBox::controlValue() const
{
    const int i = currentIndex();
    // Index -1 means no entry is chosen; it, or any index past the keys, gives Null.
    return i >= 0 && i < int(m_keys.size()) ? m_keys[std::size_t(i)] : Value();
}

void DbLookupComboBox::setListSource(DataSource *source)
{
    // Drops every connection from the previous list source before taking the new one, so the old
    // source can no longer reload this list.
    if (m_listSource)
        disconnect(m_listSource, nullptr, this, nullptr);
    m_listSource = source;
    if (source) {
        connect(source, &DataSource::dataSetReplaced, this,
                guarded(this, &DbLookupComboBox::loadList));
        connect(source, &DataSource::activeChanged, this,
                guarded(this, &DbLookupComboBox::loadList));
        connect(source, &DataSource::dataSetChanged, this,
                guarded(this, &DbLookupComboBox::loadList));
        // recordChanged also rereads the whole list, so editing a row of the list source updates
        // the shown texts.
        connect(source, &DataSource::recordChanged, this,
                guarded(this, &DbLookupComboBox::loadList));
    }
    loadList();
}

void DbLookupComboBox::setKeyField(const QString &name)
{
    m_keyField = name;
    loadList();
}

void DbLookupComboBox::setListField(const QString &name)
{
    m_listField = name;
    loadList();
}

void DbLookupComboBox::loadList()
{
    m_loading = true;
    // Items and keys are emptied together, which keeps item i paired with m_keys[i].
    clear();
    m_keys.clear();
    try {
        readListRows();
    } catch (const Error &) {
        // A list that cannot be read stays empty; the key field keeps its value.
        clear();
        // Clears again, because a failure partway may have added items or keys that no longer
        // match each other.
        m_keys.clear();
    }
    m_loading = false;
    // Reselects the bound field's key in the new list. A key that is no longer listed shows an
    // empty box.
    loadField();
}

void DbLookupComboBox::readListRows()
{
    ClientDataSet *list = m_listSource ? m_listSource->dataSet() : nullptr;
    // Without an open list dataset or both field names, the list stays empty.
    if (!list || !list->active() || m_keyField.isEmpty() || m_listField.isEmpty())
        return;
    const Field *key = list->findField(m_keyField.toStdString());
    const Field *shown = list->findField(m_listField.toStdString());
    if (!key || !shown)
        return;
    // Fetches every packet first, so the list offers all rows and not only those received so far.
    list->fetchAll();
    // Each row is read where it lies, so the list's cursor and handlers stay untouched.
    for (int row = 1; row <= list->loadedVisibleCount(); ++row) {
        ClientDataSet::Peek peek(*list, row);
        // Keys and items are appended in the same order, which is what lets controlValue and
        // writeKey index m_keys by combo index.
        m_keys.push_back(key->value());
        addItem(QString::fromStdString(shown->displayText()));
    }
}

int DbLookupComboBox::indexOfKey(const Value &key) const
{
    // This is a linear search; when keys repeat, the first listed entry wins.
    for (std::size_t i = 0; i < m_keys.size(); ++i) {
        if (sameKey(m_keys[i], key))
            return int(i);
    }
    return -1;
}

void DbLookupComboBox::loadField()
{
    const Field *f = field();
    const int index = f ? indexOfKey(f->value()) : -1;
    // Returns early when the right entry is already shown, so no needless selection change
    // happens.
    if (index == currentIndex())
        return;
    m_loading = true;
    setCurrentIndex(index);
    m_loading = false;
}

void DbLookupComboBox::writeKey(int index)
{
    // Skips the code's own selection changes and any index without a key.
    if (m_loading || index < 0 || index >= int(m_keys.size()))
        return;
    const Value key = m_keys[std::size_t(index)];
    // If the write is refused, the link asks for a refresh, and loadField then reselects the
    // field's stored key.
    m_link.write([&](Field &f) { f.setValue(key); });
}

void DbLookupComboBox::showPopup()
{
    if (canModify())
        QComboBox::showPopup();
}

void DbLookupComboBox::keyPressEvent(QKeyEvent *event)
{
    if (canModify())
        QComboBox::keyPressEvent(event);
    else
        event->ignore();
}

void DbLookupComboBox::wheelEvent(QWheelEvent *event)
{
    if (canModify())
        QComboBox::wheelEvent(event);
    else
        event->ignore();
}

} // namespace ko::client
