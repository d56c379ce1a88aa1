/*
 * Binds a fixed list of entries to a text field. loadField selects the entry whose text equals the
 * field's string. An entry the user activates is written as the field's new string. A field value
 * that matches no entry selects index -1 and stays in the field, because nothing is written until
 * the user picks. m_loading suppresses writes caused by the code's own selection changes.
 */
#include "client/dbwidgets/DbPickList.h"

#include "client/data/Field.h"
#include "client/widgets/SlotGuard.h"

#include <QKeyEvent>
#include <QWheelEvent>

namespace ko::client {

DbPickList::DbPickList(const QStringList &entries, QWidget *parent)
    : QComboBox(parent)
    , m_link(this)
{
    setEditable(false);
    addItems(entries);
    connect(&m_link, &FieldDataLink::refresh, this, guarded(this, &DbPickList::loadField));
    connect(this, &QComboBox::activated, this, guarded(this, &DbPickList::writeEntry));
    loadField();
}

Value DbPickList::controlValue() const
{
    // Null when nothing is selected; otherwise the selected entry's text.
    return currentIndex() < 0 ? Value() : Value(currentText().toStdString());
}

void DbPickList::loadField()
{
    const Field *f = field();
    // No field gives index -1, which empties the box.
    const int index = f ? findText(QString::fromStdString(f->asString()), Qt::MatchExactly) : -1;
    if (index == currentIndex())
        return;
    m_loading = true;
    setCurrentIndex(index);
    m_loading = false;
}

void DbPickList::writeEntry(int index)
{
    // Ignores the code's own selection changes and index -1.
    if (m_loading || index < 0)
        return;
    const std::string text = itemText(index).toStdString();
    m_link.write([&](Field &f) { f.setAsString(text); });
}

void DbPickList::showPopup()
{
    // The popup opens only while the link allows changes.
    if (canModify())
        QComboBox::showPopup();
}

void DbPickList::keyPressEvent(QKeyEvent *event)
{
    // Up, Down and letters would pick another entry of a box that may not change.
    if (canModify())
        QComboBox::keyPressEvent(event);
    else
        event->ignore();
}

void DbPickList::wheelEvent(QWheelEvent *event)
{
    if (canModify())
        QComboBox::wheelEvent(event);
    else
        event->ignore();
}

} // namespace ko::client
