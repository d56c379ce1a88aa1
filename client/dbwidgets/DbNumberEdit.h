#pragma once

#include "client/dbwidgets/DbEdit.h"

namespace ko::client {

/// An edit for numeric fields: right-aligned, the field's display format while it shows the
/// value, its edit format (no thousands separators) while the user types, and only a sign,
/// digits and one decimal point accepted (no point for a whole-number field).
class DbNumberEdit : public DbEdit
{
    Q_OBJECT
public:
    explicit DbNumberEdit(QWidget *parent = nullptr);
    Value controlValue() const override;

protected:
    void fitToField(const Field *field) override;
    void writeText(const QString &text) override;

private:
    bool m_wholeNumbers = false;
};

} // namespace ko::client
