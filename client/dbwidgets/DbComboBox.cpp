/*
 * Binds an editable QComboBox to a text field. loadField copies the field's display text, width
 * and read-only state into the box. Every change of the current text, typed or picked, is written
 * back through the link unless m_loading marks the change as made by the code itself. A box that
 * cannot modify refuses the popup, keys and wheel.
 */
#include "client/dbwidgets/DbComboBox.h"

#include "client/data/Field.h"
#include "client/widgets/SlotGuard.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QWheelEvent>

namespace ko::client {

DbComboBox::DbComboBox(QWidget *parent)
    : QComboBox(parent)
    , m_link(this)
{
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    connect(&m_link, &FieldDataLink::refresh, this, guarded(this, &DbComboBox::loadField));
    connect(this, &QComboBox::currentTextChanged, this, guarded(this, &DbComboBox::writeText));
    loadField();
}

Value DbComboBox::controlValue() const
{
    return Value(currentText().toStdString());
}

void DbComboBox::loadField()
{
    const Field *f = field();
    // A text field with a positive size limits typing to that size; otherwise the line edit's
    // usual maximum applies.
    const bool sized = f && isTextType(f->dataType()) && f->size() > 0;
    lineEdit()->setMaxLength(sized ? f->size() : 32767);
    lineEdit()->setReadOnly(!canModify());
    const QString shown = f ? QString::fromStdString(f->displayText()) : QString();
    // Unchanged text returns early, so no currentTextChanged is raised.
    if (shown == currentText())
        return;
    m_loading = true;
    // findText gives -1 for text not in the list, which clears the selection before setEditText
    // puts the text back.
    setCurrentIndex(findText(shown, Qt::MatchExactly));
    setEditText(shown);
    m_loading = false;
}

void DbComboBox::writeText(const QString &text)
{
    if (!m_loading)
        m_link.write([&](Field &f) { f.setAsString(text.toStdString()); });
}

void DbComboBox::showPopup()
{
    if (!canModify())
        return;
    emit droppingDown();
    QComboBox::showPopup();
}

void DbComboBox::replaceItems(const QStringList &items)
{
    // Clearing an editable box empties its text, which would otherwise be written to the field.
    const QString text = currentText();
    m_loading = true;
    clear();
    addItems(items);
    setCurrentIndex(findText(text, Qt::MatchExactly));
    setEditText(text);
    m_loading = false;
}

void DbComboBox::keyPressEvent(QKeyEvent *event)
{
    // Up, Down, Page keys would pick another entry of a read-only box.
    if (canModify())
        QComboBox::keyPressEvent(event);
    else
        event->ignore();
}

void DbComboBox::wheelEvent(QWheelEvent *event)
{
    if (canModify())
        QComboBox::wheelEvent(event);
    else
        event->ignore();
}

} // namespace ko::client
