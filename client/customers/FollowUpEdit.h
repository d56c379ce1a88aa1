#pragma once

#include "client/forms/TfrmComEdit.h"

#include <QStringList>

#include <vector>

class QGridLayout;
class QLabel;

namespace ko::client {

class DbControl;
class DbEdit;

/// What the five follow-up edit windows share: their controls laid out in a label / control
/// grid on the first page, every new record given to the customer of `ParamList` ("khid",
/// "khmc") and its date columns set to the server's date, classification combos filled on
/// drop-down, and integer money columns taking whole numbers only.
class FollowUpEdit : public TfrmComEdit
{
    Q_OBJECT
public:
    /// The customer parameters the opener passes: "khid=" + id and "khmc=" + full name.
    static QStringList CustomerParams(const QString &customerId, const QString &customerName);

protected:
    /// `dateColumns`: the columns a new record takes the server's date in.
    FollowUpEdit(const char *name, QStringList dateColumns, QWidget *parent);

    /// Creates a control of kind `Control` named `name`, bound to `field` of the window's data
    /// source, with `label` before it, at `row` and `column` (0 or 1) of the grid; `span`
    /// columns of the grid wide (2 reaches over the right-hand pair).
    template<class Control>
    Control *addControl(const char *name, const char *label, const char *field, int row, int column,
                        int span = 1)
    {
        auto *control = new Control(TabSheet_JBXX);
        placeControl(*control, *control, name, label, field, row, column, span);
        return control;
    }

    /// Makes `edit` show its field without taking input (the customer's name, kept in the
    /// customer's own record).
    static void showOnly(DbEdit &edit);

    void FormShow() override;
    void dsOnNewRecord(ClientDataSet &dataSet) override;

private:
    void placeControl(QWidget &widget, DbControl &control, const char *name, const char *label,
                      const char *field, int row, int column, int span);
    void fieldsThenButtons();

    QStringList m_dateColumns;
    /// The fields in the order they were placed: the order Enter and Tab walk them.
    std::vector<QWidget *> m_controls;
    QGridLayout *m_grid = nullptr;
};

} // namespace ko::client
