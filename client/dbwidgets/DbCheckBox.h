#pragma once

#include "client/dbwidgets/DbControl.h"

#include <QCheckBox>

namespace ko::client {

/// A check box bound to a yes/no field; Null shows unchecked.
class DbCheckBox : public QCheckBox, public DbControl
{
    Q_OBJECT
public:
    explicit DbCheckBox(QWidget *parent = nullptr);
    explicit DbCheckBox(const QString &text, QWidget *parent = nullptr);

    FieldDataLink &dataLink() override { return m_link; }
    const FieldDataLink &dataLink() const override { return m_link; }
    Value controlValue() const override { return Value(isChecked()); }

public slots:
    void loadField();

protected:
    void nextCheckState() override;

private:
    FieldDataLink m_link;
};

} // namespace ko::client
