/*
 * Builds the level edit window on the shared edit base. It binds a hidden ID box and four
 * captioned controls to the level data source and sets their tab order. It also supplies the
 * duplicate-name query text that the base reads from DuplicateValue.
 */
#include "client/customers/TfrmVipLevelEdit.h"

#include "client/data/ClientDataSet.h"
#include "client/dbwidgets/DbEdit.h"
#include "client/dbwidgets/DbNumberEdit.h"
#include "client/forms/EditPageLayout.h"
#include "client/session/Dm.h"
#include "shared/sql/SqlLiterals.h"

#include <QLabel>

namespace ko::client {

namespace {

// The same column geometry is used for every row placed below, so captions and controls line up.
constexpr CaptionedColumns Columns{14, 90, 108, 200};

} // namespace

TfrmVipLevelEdit::TfrmVipLevelEdit(QWidget *parent)
    : TfrmComEdit(parent)
{
    setObjectName("frmVipLevelEdit");
    FormCaption = "会员等级";
    TableName = "VIPLevel";
    NotNullFields = "LevelName";
    setClientSize(DesignWidth, DesignHeight);
    DataSource &levels = Data().dataSource("sVIPLevel");
    RzDBEdit_ID->bind(&levels, "ID");
    RzDBEdit_ID->hide();
    // Each row places one control with its caption on the basic tab, bound to `field` of the level
    // source at vertical offset `top`. It keeps only the placed control (the pair's second). The
    // rows sit 30 apart: 14, 44, 74 and 104.
    const auto row = [this, &levels](auto *control, const char *name, const char *caption,
                                     const char *field, int top) {
        return placeBoundControl(*TabSheet_JBXX, Columns, control, name, caption, levels, field,
                                 top)
                .second;
    };
    RzDBEdit_LevelName = row(new DbEdit, "RzDBEdit_LevelName", "等级名称", "LevelName", 14);
    RzDBEdit_ZK = row(new DbNumberEdit, "RzDBEdit_ZK", "折扣", "ZK", 44);
    RzDBEdit_MinJF = row(new DbNumberEdit, "RzDBEdit_MinJF", "积分区间(小)", "MinJF", 74);
    RzDBEdit_MaxJF = row(new DbNumberEdit, "RzDBEdit_MaxJF", "积分区间(大)", "MaxJF", 104);
    // Tab order runs down the four visible rows; the hidden ID box is left out.
    setTabOrder(RzDBEdit_LevelName, RzDBEdit_ZK);
    setTabOrder(RzDBEdit_ZK, RzDBEdit_MinJF);
    setTabOrder(RzDBEdit_MinJF, RzDBEdit_MaxJF);
}

void TfrmVipLevelEdit::SetDuplicateValue()
{
    const ClientDataSet &ds = *EditDataSet;
    // The text is a caption, a bar, then a query for another level with the same name. The name
    // goes through quoteText, while the ID is appended as it is. The `id <>` part skips the row
    // being edited, so saving a level under its own unchanged name finds nothing. For name X on ID
    // 3, the query ends `LevelName= ` plus quoted X, then ` and id <> 3`.
    DuplicateValue = QString::fromStdString(
            "【等级名称】|select LevelName from VIPLevel where  LevelName= "
            + sql::quoteText(ds.fieldByName("LevelName").asString()) + " and id <> "
            + ds.fieldByName("ID").asString());
}

} // namespace ko::client
