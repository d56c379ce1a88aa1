#pragma once

#include "client/dbwidgets/DbControl.h"

#include <QDateEdit>

namespace ko::client {

/// A date box bound to a date field, shown as "yyyy-MM-dd" with a calendar. Null shows an empty
/// box; Delete or Backspace with the whole text selected, or clearDate(), set the field to Null.
/// The time of a date-time value is kept when the user changes the date.
class DbDateEdit : public QDateEdit, public DbControl
{
    Q_OBJECT
public:
    explicit DbDateEdit(QWidget *parent = nullptr);

    FieldDataLink &dataLink() override { return m_link; }
    const FieldDataLink &dataLink() const override { return m_link; }
    Value controlValue() const override;
    bool isNullDate() const { return date() == nullDate(); }

public slots:
    void loadField();
    /// Sets the field to Null.
    void clearDate();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    bool focusNextPrevChild(bool next) override;

private:
    /// The earliest date stands for Null: the box then shows its special (blank) text.
    static QDate nullDate();
    void writeDate(const QDate &date);
    void showDate(const QDate &date);

    FieldDataLink m_link;
    bool m_loading = false;
};

} // namespace ko::client
