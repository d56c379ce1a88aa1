#include "client/system/TfrmUserGroupEdit.h"

#include "client/data/ClientDataSet.h"
#include "client/dbwidgets/DbEdit.h"
#include "client/dbwidgets/DbLookupComboBox.h"
#include "client/forms/EditPageLayout.h"
#include "client/session/Dm.h"

#include <QLabel>

namespace ko::client {

namespace {

constexpr CaptionedColumns Columns{14, 70, 88, 220};

} // namespace

TfrmUserGroupEdit::TfrmUserGroupEdit(QWidget *parent)
    : TfrmComEdit(parent)
{
    setObjectName("frmUserGroupEdit");
    FormCaption = "用户组别";
    TableName = "AppUserGroup";
    NotNullFields = "gName;bmid";
    setClientSize(DesignWidth, DesignHeight);
    DataSource &groups = Data().dataSource("sAppUserGroup");
    RzDBEdit_ID->bind(&groups, "ID");
    RzDBEdit_ID->hide();
    const auto row = [this, &groups](auto *control, const char *name, const char *caption,
                                     const char *field, int top) {
        return placeBoundControl(*TabSheet_JBXX, Columns, control, name, caption, groups, field,
                                 top)
                .second;
    };
    RzDBEdit_Name = row(new DbEdit, "RzDBEdit_Name", "用户组别", "gName", 14);
    RzDBLookupComboBox_Bm
            = row(new DbLookupComboBox, "RzDBLookupComboBox_Bm", "所属部门", "bmid", 44);
    RzDBLookupComboBox_Bm->setListSource(&Data().dataSource("sBm"));
    RzDBLookupComboBox_Bm->setKeyField("ID");
    RzDBLookupComboBox_Bm->setListField("MC");
    setTabOrder(RzDBEdit_Name, RzDBLookupComboBox_Bm);
}

void TfrmUserGroupEdit::FormShow()
{
    ClientDataSet &departments = Data().dataSet("Bm");
    if (!departments.isOpen())
        departments.open();
    TfrmComEdit::FormShow();
    // The group name has no caption of its own; the required-field message names it.
    EditDataSet->fieldByName("gName").setDisplayLabel("用户组别");
}

void TfrmUserGroupEdit::MyAfterApplyUpdates()
{
    TfrmComEdit::MyAfterApplyUpdates();
    m_savedID = EditDataSet->fieldByName("ID").value();
}

void TfrmUserGroupEdit::FormClose()
{
    TfrmComEdit::FormClose();
    if (!m_savedID)
        return;
    // The department name is joined in by the server's query: a group saved here, also one
    // saved by 新增 before a cancel, is listed with it only after a reread.
    ClientDataSet &groups = *EditDataSet;
    groups.close();
    groups.open();
    groups.locate("ID", {*m_savedID});
    m_savedID.reset();
}

bool OpenUserGroupEdit(const QString &mode, QWidget *parent)
{
    TfrmUserGroupEdit form(parent);
    return form.ShowEdit(mode) == 1;
}

} // namespace ko::client
