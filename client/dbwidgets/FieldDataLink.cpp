/*
 * Ties a control to one named field of a data source. The source's signals are turned into a
 * single refresh signal. write() runs the control's assignment on the field, reports errors, and
 * emits changed on success. m_writing is set during the assignment, so notifications caused by the
 * control's own write do not refresh it. field() looks the field up anew on each call, so
 * canModify and write see the field of the dataset as it is now.
 */
#include "client/dbwidgets/FieldDataLink.h"

#include "client/data/AbortOperation.h"
#include "client/data/ClientDataSet.h"
#include "client/dbwidgets/DataSource.h"
#include "client/widgets/ErrorBox.h"
#include "client/widgets/MessageBox.h"
#include "client/widgets/SlotGuard.h"

namespace ko::client {

FieldDataLink::FieldDataLink(QObject *parent)
    : QObject(parent)
{}

void FieldDataLink::setDataSource(DataSource *source)
{
    // With the same source there is nothing to rewire, and no refresh is needed.
    if (source == m_source)
        return;
    // Removes every connection from the old source to this link.
    if (m_source)
        disconnect(m_source, nullptr, this, nullptr);
    m_source = source;
    attach();
    // The control shows the new source's field, or no field at all.
    requestRefresh();
}

void FieldDataLink::attach()
{
    if (!m_source)
        return;
    // Every source signal here refreshes the control unconditionally, except recordChanged, which
    // is filtered in onRecordChanged.
    connect(m_source, &DataSource::dataSetReplaced, this,
            guarded(this, &FieldDataLink::requestRefresh));
    connect(m_source, &DataSource::activeChanged, this,
            guarded(this, &FieldDataLink::requestRefresh));
    connect(m_source, &DataSource::dataSetChanged, this,
            guarded(this, &FieldDataLink::requestRefresh));
    connect(m_source, &DataSource::scrolled, this, guarded(this, &FieldDataLink::requestRefresh));
    connect(m_source, &DataSource::stateChanged, this,
            guarded(this, &FieldDataLink::requestRefresh));
    connect(m_source, &DataSource::recordChanged, this,
            guarded(this, &FieldDataLink::onRecordChanged));
    // A destroyed source also makes the control show itself again.
    connect(m_source, &QObject::destroyed, this, guarded(this, &FieldDataLink::requestRefresh));
}

void FieldDataLink::setFieldName(const QString &name)
{
    m_fieldName = name;
    requestRefresh();
}

Field *FieldDataLink::field() const
{
    // Null without a source, an inactive source, or an empty field name.
    if (!m_source || !m_source->isActive() || m_fieldName.isEmpty())
        return nullptr;
    return m_source->dataSet()->findField(m_fieldName.toStdString());
}

void FieldDataLink::setControlReadOnly(bool readOnly)
{
    m_controlReadOnly = readOnly;
    requestRefresh();
}

bool FieldDataLink::canModify() const
{
    // The control's own read-only flag outranks everything about the field.
    if (m_controlReadOnly)
        return false;
    const Field *f = field();
    // No field, a read-only field or a calculated field all refuse changes.
    return f && !f->readOnly() && !f->isCalculated();
}

bool FieldDataLink::write(const std::function<void(Field &)> &assign)
{
    Field *f = field();
    if (!f || !canModify()) {
        // After a refusal, the control drops what the user entered and shows the field again.
        requestRefresh();
        return false;
    }
    bool ok = false;
    // Set across the assignment so that the dataset's notifications during it do not refresh the
    // control.
    m_writing = true;
    try {
        assign(*f);
        ok = true;
    } catch (const AbortOperation &) {
        // Whoever aborted has told the user already.
    } catch (const Error &e) {
        showErrorBox(e);
    }
    m_writing = false;
    // Success announces the change. Failure refreshes the control so it shows the field's
    // unchanged value.
    if (ok)
        emit changed();
    else
        requestRefresh();
    return ok;
}

void FieldDataLink::onRecordChanged(Field *changedField)
{
    // A null field stands for the whole record, so it refreshes every control. Otherwise only this
    // field's control refreshes.
    if (!changedField || changedField == field())
        requestRefresh();
}

void FieldDataLink::requestRefresh()
{
    // The control's own write comes back as a notification; it shows that value already, and
    // showing it again would move the caret while the user types.
    if (!m_writing)
        emit refresh();
}

} // namespace ko::client
