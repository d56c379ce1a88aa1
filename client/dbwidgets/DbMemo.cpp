/*
 * Binds a plain-text editor to a field. loadField shows the field's display text and applies the
 * link's read-only state. Each text change is written back as a string through the link, first cut
 * to the field's size when it is a sized text field. m_loading keeps the editor's own setPlainText
 * calls from being written back.
 */
#include "client/dbwidgets/DbMemo.h"

#include "client/data/Field.h"
#include "client/widgets/SlotGuard.h"

#include <QTextCursor>

namespace ko::client {

DbMemo::DbMemo(QWidget *parent)
    : QPlainTextEdit(parent)
    , m_link(this)
{
    connect(&m_link, &FieldDataLink::refresh, this, guarded(this, &DbMemo::loadField));
    connect(this, &QPlainTextEdit::textChanged, this, guarded(this, &DbMemo::writeText));
    loadField();
}

Value DbMemo::controlValue() const
{
    return Value(toPlainText().toStdString());
}

void DbMemo::loadField()
{
    const Field *f = field();
    // Read-only is updated before the text comparison, so a refresh with unchanged text still
    // updates it.
    setReadOnly(!canModify());
    const QString shown = f ? QString::fromStdString(f->displayText()) : QString();
    // Equal text returns early, which keeps the caret where the user left it.
    if (shown == toPlainText())
        return;
    m_loading = true;
    setPlainText(shown);
    m_loading = false;
}

int DbMemo::maxLength() const
{
    const Field *f = field();
    // 0 means no limit. That is the case when there is no field, the type is not text, or the size
    // is 0.
    return f && isTextType(f->dataType()) && f->size() > 0 ? f->size() : 0;
}

void DbMemo::writeText()
{
    if (m_loading)
        return;
    QString typed = toPlainText();
    // Example: with a size of 10 and 12 characters typed, the first 10 are kept, shown again with
    // the caret at the end, then written.
    if (const int limit = maxLength(); limit > 0 && typed.size() > limit) {
        // A QPlainTextEdit has no maximum length: cut the excess as a line edit would refuse it.
        typed.truncate(limit);
        m_loading = true;
        setPlainText(typed);
        moveCursor(QTextCursor::End);
        m_loading = false;
    }
    m_link.write([&](Field &f) { f.setAsString(typed.toStdString()); });
}

} // namespace ko::client
