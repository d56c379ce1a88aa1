#include "client/forms/TProcAllButtonObj.h"

#include "client/data/ClientDataSet.h"
#include "client/dbwidgets/DbButtonEdit.h"
#include "client/dbwidgets/DbComboBox.h"
#include "client/forms/ClassCombo.h"
#include "client/forms/MultiSelectFrm.h"
#include "client/widgets/ModalForms.h"
#include "client/widgets/SlotGuard.h"

namespace ko::client {

namespace {

const char *const GroupKind = "GROUP";

} // namespace

TProcAllButtonObj &TProcAllButtonObj::instance()
{
    static TProcAllButtonObj handler;
    return handler;
}

void TProcAllButtonObj::ComboDropDown(DbComboBox &combo) noexcept
{
    // Runs as the combo box's drop-down handler, inside Qt's event handling.
    runGuarded([&] {
        if (ListQueryDataSet)
            FillClassCombo(combo, *ListQueryDataSet);
    });
}

void TProcAllButtonObj::ButtonClick(DbButtonEdit &edit)
{
    if (edit.objectName().compare("RzDBButtonEdit_Group", Qt::CaseInsensitive) == 0)
        multiSelect(edit, GroupKind);
}

void TProcAllButtonObj::multiSelect(DbButtonEdit &edit, const QString &kind)
{
    TMultiSelectFrm picker(edit.window());
    picker.SelectedIDs = FormHint(&edit);
    picker.SetSelectKind(kind);
    ExecModalForm(picker);
    if (!picker.SelectOk)
        return;
    // The dataset first: when it refuses the choice, the edit still shows what is stored.
    if (kind == GroupKind && ResultDataSet)
        storeGroups(picker.SelectedIDs, picker.SelectedNames);
    edit.setText(picker.SelectedNames);
    SetFormHint(&edit, picker.SelectedIDs);
}

void TProcAllButtonObj::storeGroups(const QString &ids, const QString &names)
{
    ClientDataSet &ds = *ResultDataSet;
    if (ds.state() != DataSetState::Edit && ds.state() != DataSetState::Insert)
        ds.edit();
    Field &gID = ds.fieldByName("gID");
    const Value before = gID.value();
    gID.setAsString(ids.toStdString());
    try {
        ds.fieldByName("gName").setAsString(names.toStdString());
    } catch (...) {
        // Names too long for the field: keep the row's IDs and names matching.
        gID.setValue(before);
        throw;
    }
}

} // namespace ko::client
