#pragma once

#include "client/dbwidgets/DataSource.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

namespace ko::client {

class Field;

/// The tie between one control and one field of a data source's dataset: it tells the control
/// when to show the field again and writes the user's changes into the field.
class FieldDataLink : public QObject
{
    Q_OBJECT
public:
    explicit FieldDataLink(QObject *parent = nullptr);

    DataSource *dataSource() const { return m_source; }
    void setDataSource(DataSource *source);
    const QString &fieldName() const { return m_fieldName; }
    void setFieldName(const QString &name);
    /// Looked up each time: opening a dataset may create its fields anew. Null when there is no
    /// open dataset or no such field.
    Field *field() const;

    bool controlReadOnly() const { return m_controlReadOnly; }
    void setControlReadOnly(bool readOnly);
    /// Whether the user may change the field through the control now.
    bool canModify() const;

    /// Runs `assign` on the field (which puts a browsing dataset into edit). A refusal shows the
    /// reason (an aborted operation shows nothing) and makes the control show the field again.
    bool write(const std::function<void(Field &)> &assign);
    /// The control is writing: it already shows what it writes.
    bool writing() const { return m_writing; }

signals:
    /// The control must show the field's value and its read-only state again.
    void refresh();
    /// A change of the user reached the field.
    void changed();

private:
    void attach();
    void onRecordChanged(Field *field);
    void requestRefresh();

    QPointer<DataSource> m_source;
    QString m_fieldName;
    bool m_controlReadOnly = false;
    bool m_writing = false;
};

} // namespace ko::client
