#pragma once

#include "client/dbwidgets/FieldDataLink.h"
#include "shared/Value.h"

namespace ko::client {

/// What every data-aware control offers: the bound data source and field, the value it shows,
/// its own read-only flag, and (through dataLink()) the signal that the user changed the field.
class DbControl
{
public:
    virtual ~DbControl() = default;

    virtual FieldDataLink &dataLink() = 0;
    virtual const FieldDataLink &dataLink() const = 0;
    /// The value the control shows, as it would be written into the field.
    virtual Value controlValue() const = 0;

    DataSource *dataSource() const { return dataLink().dataSource(); }
    void setDataSource(DataSource *source) { dataLink().setDataSource(source); }
    QString dataField() const { return dataLink().fieldName(); }
    void setDataField(const QString &name) { dataLink().setFieldName(name); }
    Field *field() const { return dataLink().field(); }
    /// The control's own flag; a read-only field or a closed dataset also refuse input.
    bool controlReadOnly() const { return dataLink().controlReadOnly(); }
    void setControlReadOnly(bool readOnly) { dataLink().setControlReadOnly(readOnly); }
    bool canModify() const { return dataLink().canModify(); }
    void bind(DataSource *source, const QString &fieldName)
    {
        setDataSource(source);
        setDataField(fieldName);
    }
};

} // namespace ko::client
