/*
 * A DbEdit with a tool button laid over its right end and placed again on every resize; a click
 * reaches buttonClicked through guarded.
 */
#include "client/dbwidgets/DbButtonEdit.h"
#include "client/widgets/SlotGuard.h"

#include <QResizeEvent>
#include <QToolButton>

namespace ko::client {

DbButtonEdit::DbButtonEdit(QWidget *parent)
    : DbEdit(parent)
    , m_button(new QToolButton(this))
{
    m_button->setText(QStringLiteral("…"));
    m_button->setCursor(Qt::ArrowCursor);
    m_button->setFocusPolicy(Qt::NoFocus);
    connect(m_button, &QToolButton::clicked, this, guarded(this, &DbButtonEdit::buttonClicked));
}

void DbButtonEdit::resizeEvent(QResizeEvent *event)
{
    DbEdit::resizeEvent(event);
    // A square button at the right end; the text stops before it.
    const int side = height() - 4;
    // With a height of 24 the side is 20: the button sits at x = width - 22, y = 2, and 22 pixels
    // are kept free of text on the right.
    m_button->setGeometry(width() - side - 2, 2, side, side);
    setTextMargins(0, 0, side + 2, 0);
}

} // namespace ko::client
