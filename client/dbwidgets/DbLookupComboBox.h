#pragma once

#include "client/dbwidgets/DbControl.h"

#include <QComboBox>
#include <QPointer>

#include <vector>

namespace ko::client {

/// A drop-down list bound to a key field: it lists the display field of every row of a list
/// data source and stores the chosen row's key field; a key that is Null or not in the list
/// shows an empty box.
class DbLookupComboBox : public QComboBox, public DbControl
{
    Q_OBJECT
public:
    explicit DbLookupComboBox(QWidget *parent = nullptr);

    FieldDataLink &dataLink() override { return m_link; }
    const FieldDataLink &dataLink() const override { return m_link; }
    /// The key of the chosen entry; Null when none is chosen.
    Value controlValue() const override;
    void showPopup() override;

    DataSource *listSource() const { return m_listSource; }
    void setListSource(DataSource *source);
    const QString &keyField() const { return m_keyField; }
    void setKeyField(const QString &name);
    const QString &listField() const { return m_listField; }
    void setListField(const QString &name);

public slots:
    void loadField();
    /// Reads the list again from the list data source.
    void loadList();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    void readListRows();
    void writeKey(int index);
    int indexOfKey(const Value &key) const;

    FieldDataLink m_link;
    QPointer<DataSource> m_listSource;
    QString m_keyField;
    QString m_listField;
    std::vector<Value> m_keys;
    bool m_loading = false;
};

} // namespace ko::client
