/*
 * The account-set login dialog. It connects to the server when built, lists the account sets in a
 * grid, and selects the set remembered in SysConfig login/ztcode when shown. On OK it stores the
 * chosen set's number and name in NetCardInfo and SysConfig, then accepts. Without a server
 * connection the list stays closed and OK is disabled, which also blocks the grid's double click.
 * Its pop-up menu offers only renaming.
 */
#include "client/session/ZTLogin.h"

#include "client/data/ClientDataSet.h"
#include "client/dbwidgets/DataSource.h"
#include "client/dbwidgets/DbGrid.h"
#include "client/session/ConnectServer.h"
#include "client/session/Dm.h"
#include "client/session/EditZTUnit.h"
#include "client/session/NetCardInfo.h"
#include "client/session/SysConfig.h"
#include "client/session/ZTAccounts.h"
#include "client/session/ZTVersion.h"
#include "client/widgets/FixedDialog.h"
#include "client/widgets/SlotGuard.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace ko::client {

TfrmZTLogin::TfrmZTLogin(QWidget *parent)
    : QDialog(parent)
    , cdsAccounts(NewAccountsDataSet())
{
    setObjectName(QStringLiteral("frmZTLogin"));
    setWindowTitle(NetCardInfo().AppTitle + QString::fromLatin1(ProductVersion));
    buildControls();
    makeFixedDialog(*this, TitleButtons::None);
    // Runs after buildControls because btnOk must exist when the connection fails.
    m_connected = ConnectServer(&Data().cn());
    if (m_connected)
        OpenAccounts(*cdsAccounts);
    else
        btnOk->setEnabled(false);
}

TfrmZTLogin::~TfrmZTLogin()
{
    // The grid lets go of the dataset before it goes.
    sAccounts->setDataSet(nullptr);
}

void TfrmZTLogin::buildControls()
{
    DBGrid1 = NewAccountGrid(*cdsAccounts, this);
    // The data source is made by NewAccountGrid and reached through the grid.
    sAccounts = DBGrid1->dataSource();

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    mnuNew = PopupMenu1->addAction(QStringLiteral("新建帐套..."));
    mnuNew->setObjectName(QStringLiteral("mnuNew"));
    mnuDelete = PopupMenu1->addAction(QStringLiteral("删除帐套...."));
    mnuDelete->setObjectName(QStringLiteral("mnuDelete"));
    mnuRename = PopupMenu1->addAction(QStringLiteral("修改帐套名称...."));
    mnuRename->setObjectName(QStringLiteral("mnuRename"));
    // Creating and deleting sets belongs to the management dialog, after a login.
    mnuNew->setVisible(false);
    mnuDelete->setVisible(false);
    tbManage = AttachAccountMenu(*DBGrid1, *PopupMenu1, this);
    // Hidden, so the menu is reached only by a right click on the grid.
    tbManage->setVisible(false);

    btnOk = new QPushButton(QStringLiteral("确定(&O)"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnCancel = new QPushButton(QStringLiteral("取消(&C)"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(tbManage);
    buttons->addStretch();
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(DBGrid1);
    layout->addLayout(buttons);

    connect(btnOk, &QPushButton::clicked, this, guarded(this, &TfrmZTLogin::btnOkClick));
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(DBGrid1, &DbGrid::recordDoubleClicked, this, guarded([this] {
                if (btnOk->isEnabled())
                    btnOkClick();
            }));
    connect(mnuRename, &QAction::triggered, this,
            guarded([this] { TEditZTFrm::RenameCurrent(*cdsAccounts, sAccounts, this); }));
    // Comes last, so that every control built above gets the Enter filter.
    EnterMovesFocus(*this);
}

void TfrmZTLogin::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    runGuarded([this] { FormShow(); });
}

void TfrmZTLogin::FormShow()
{
    // Runs on every show; with no open list or no rows the grid is left as it is.
    if (!cdsAccounts->isOpen() || cdsAccounts->isEmpty())
        return;
    const std::string remembered = SysConfig::Read("login", "ztcode").toStdString();
    // Starting at the first row leaves that row current when no remembered number is stored.
    cdsAccounts->first();
    if (!remembered.empty())
        cdsAccounts->locate("AccountNo", {Value(remembered)}, {.caseInsensitive = true});
    DBGrid1->setFocus();
}

void TfrmZTLogin::btnOkClick()
{
    // Kept in m_updateStarted; the check's result does not stop the login.
    m_updateStarted = CheckVersion();
    // With no row both values are empty, and the empty number is still written to SysConfig.
    const bool hasRow = cdsAccounts->isOpen() && !cdsAccounts->isEmpty();
    auto text = [&](const char *field) {
        return hasRow ? QString::fromStdString(cdsAccounts->fieldByName(field).asString())
                      : QString();
    };
    NetCardInfo().CurrentAccountNo = text("AccountNo");
    NetCardInfo().CurrentAccountName = text("AccountName");
    // The write's result is not checked; accept follows either way.
    SysConfig::Write(QStringLiteral("login"), QStringLiteral("ztcode"),
                     NetCardInfo().CurrentAccountNo);
    accept();
}

} // namespace ko::client
