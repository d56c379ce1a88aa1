/*
 * Binds a QCheckBox to a boolean field: refreshes from the link set the box, and each user toggle
 * goes through the field first.
 */
#include "client/dbwidgets/DbCheckBox.h"

#include "client/data/Field.h"
#include "client/widgets/SlotGuard.h"

namespace ko::client {

DbCheckBox::DbCheckBox(QWidget *parent)
    : DbCheckBox(QString(), parent)
{}

DbCheckBox::DbCheckBox(const QString &text, QWidget *parent)
    : QCheckBox(text, parent)
    , m_link(this)
{
    connect(&m_link, &FieldDataLink::refresh, this, guarded(this, &DbCheckBox::loadField));
    loadField();
}

void DbCheckBox::loadField()
{
    const Field *f = field();
    // No field, or a Null value, shows unchecked.
    setChecked(f && !f->isNull() && f->asBoolean());
}

void DbCheckBox::nextCheckState()
{
    // The field decides: the box changes only when the write was accepted.
    const bool wanted = !isChecked();
    // A refused write leaves the box as it was.
    if (m_link.write([&](Field &f) { f.setAsBoolean(wanted); }))
        setChecked(wanted);
}

} // namespace ko::client
