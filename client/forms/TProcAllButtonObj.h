#pragma once

#include <QString>

namespace ko::client {

class ClientDataSet;
class DbButtonEdit;
class DbComboBox;

/// The look-up handler every edit window shares: it fills classification combo boxes when they
/// drop down and answers the clicks of button edits, choosing what to do from the control's
/// name. One object lives for the whole program run.
class TProcAllButtonObj
{
public:
    static TProcAllButtonObj &instance();

    TProcAllButtonObj(const TProcAllButtonObj &) = delete;
    TProcAllButtonObj &operator=(const TProcAllButtonObj &) = delete;

    /// The dataset combo box lists are queried through (the edit window sets the data module's
    /// Tmpf); unset, drop-downs are left alone.
    ClientDataSet *ListQueryDataSet = nullptr;
    /// The dataset that receives a user-group choice, set by the window just before it passes a
    /// click on; the window clears it when it goes.
    ClientDataSet *ResultDataSet = nullptr;

    /// The drop-down handler of the edit windows' combo boxes: fills a classification list
    /// (FillClassCombo). A failed query is shown in the error box and the list stays as it was.
    void ComboDropDown(DbComboBox &combo) noexcept;

    /// A button edit's click: "RzDBButtonEdit_Group" (in any case) opens the user-group
    /// picker, preselecting the IDs kept in the edit's hint (FormHint); other names do
    /// nothing. On OK the edit shows the names and keeps the IDs as its hint, and
    /// ResultDataSet, put into edit state, gets them as gID and gName. Errors reach the caller.
    void ButtonClick(DbButtonEdit &edit);

private:
    TProcAllButtonObj() = default;
    void multiSelect(DbButtonEdit &edit, const QString &kind);
    void storeGroups(const QString &ids, const QString &names);
};

} // namespace ko::client
