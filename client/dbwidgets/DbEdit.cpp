/*
 * Binds a QLineEdit to a field. Each user edit is written through the link. loadField shows the
 * field again on refreshes, on focus changes and when editing finishes, using the edit text while
 * the edit is focused and can modify, and the display text otherwise.
 */
#include "client/dbwidgets/DbEdit.h"

#include "client/data/Field.h"
#include "client/widgets/SlotGuard.h"

namespace ko::client {

namespace {

constexpr int UnlimitedLength = 32767; // QLineEdit's own default

} // namespace

DbEdit::DbEdit(QWidget *parent)
    : QLineEdit(parent)
    , m_link(this)
{
    connect(&m_link, &FieldDataLink::refresh, this, guarded(this, &DbEdit::loadField));
    // textEdited is raised only by user edits, not by setText, so loading the field does not write
    // it back.
    connect(this, &QLineEdit::textEdited, this, guarded(this, &DbEdit::writeText));
    // The field may normalise what was typed ("1.5" in a "0.00" field): show its text again.
    connect(this, &QLineEdit::editingFinished, this, guarded(this, &DbEdit::loadField));
    loadField();
}

Value DbEdit::controlValue() const
{
    return Value(text().toStdString());
}

void DbEdit::loadField()
{
    const Field *f = field();
    setReadOnly(!canModify());
    fitToField(f);
    const QString shown = f ? fieldText(*f, hasFocus() && canModify()) : QString();
    // setText moves the cursor to the end, so it is skipped when the text already matches, as
    // after a keystroke the field kept unchanged.
    if (shown != text())
        setText(shown);
}

QString DbEdit::fieldText(const Field &field, bool editing) const
{
    return QString::fromStdString(editing ? field.editText() : field.displayText());
}

void DbEdit::fitToField(const Field *field)
{
    const bool sized = field && isTextType(field->dataType()) && field->size() > 0;
    setMaxLength(sized ? field->size() : UnlimitedLength);
}

void DbEdit::writeText(const QString &typed)
{
    m_link.write([&](Field &f) { f.setAsString(typed.toStdString()); });
}

void DbEdit::focusInEvent(QFocusEvent *event)
{
    QLineEdit::focusInEvent(event);
    runGuarded([this] { loadField(); });
}

void DbEdit::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
    runGuarded([this] { loadField(); });
}

} // namespace ko::client
