#pragma once

#include "client/dbwidgets/DbControl.h"

#include <QLineEdit>

namespace ko::client {

/// A one-line edit bound to a field: it shows the field's display text, and its edit text while
/// it has the focus and may change it; every keystroke is written into the field.
class DbEdit : public QLineEdit, public DbControl
{
    Q_OBJECT
public:
    explicit DbEdit(QWidget *parent = nullptr);

    FieldDataLink &dataLink() override { return m_link; }
    const FieldDataLink &dataLink() const override { return m_link; }
    Value controlValue() const override;

public slots:
    /// Shows the field's value and read-only state again.
    void loadField();

protected:
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    /// The text shown for the field; a descendant may show it differently.
    virtual QString fieldText(const Field &field, bool editing) const;
    /// Fits what the edit accepts to the field (its width as the maximum length).
    virtual void fitToField(const Field *field);
    /// Writes what the user typed into the field.
    virtual void writeText(const QString &text);

private:
    FieldDataLink m_link;
};

} // namespace ko::client
