/*
 * Runs the account-set management dialog over the accounts dataset, shown in a grid whose data
 * source the dialog keeps. The grid's popup menu, also reached from the tool button beside it,
 * offers new, delete and rename. New and delete each change both the disk and the list: the folder
 * is created or removed first, the row is posted or deleted only when that worked, and
 * ApplyAccounts then sends the change. The list is opened each time the dialog is shown, so menu
 * actions on an unopened dataset do nothing.
 */
#include "client/session/ZTManager.h"

#include "client/data/ClientDataSet.h"
#include "client/dbwidgets/DataSource.h"
#include "client/dbwidgets/DbGrid.h"
#include "client/session/AppPath.h"
#include "client/session/Dm.h"
#include "client/session/EditZTUnit.h"
#include "client/session/NetCardInfo.h"
#include "client/session/NewZTUnit.h"
#include "client/session/ZTAccounts.h"
#include "client/session/ZTInstallLayout.h"
#include "client/widgets/ErrorBox.h"
#include "client/widgets/FixedDialog.h"
#include "client/widgets/MessageBox.h"
#include "client/widgets/ModalForms.h"
#include "client/widgets/SlotGuard.h"
#include "shared/Error.h"
#include "shared/sql/RunSql.h"
#include "shared/sql/SqlLiterals.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace ko::client {

namespace {

// The field's text in the dataset's current record.
QString currentText(const ClientDataSet &ds, const char *field)
{
    return QString::fromStdString(ds.fieldByName(field).asString());
}

/// Two rows of one number would share one folder: deleting either would take the other's data.
void refuseTakenNumber(const QString &accountNo)
{
    // The shared AccountTemp dataset is reused as a probe. Its rows only matter for the emptiness
    // test below.
    ClientDataSet &probe = Data().dataSet("AccountTemp");
    const std::string text = "select AccountNo from Act_KOSys where AccountNo="
                             + sql::quoteText(accountNo.toStdString());
    // A query that cannot run is raised as its own error rather than read as "number free".
    if (!sql::RunSql(probe, text, true))
        throw Error(QStringLiteral("无法读取帐套列表").toStdString());
    if (!probe.isEmpty())
        throw Error(QStringLiteral("帐套代码“%1”已存在").arg(accountNo).toStdString());
}

} // namespace

TfrmZTManager::TfrmZTManager(QWidget *parent)
    : QDialog(parent)
    , cdsAccounts(NewAccountsDataSet())
{
    setObjectName(QStringLiteral("frmZTManager"));
    setWindowTitle(QStringLiteral("帐套管理"));
    buildControls();
    makeFixedDialog(*this, TitleButtons::None);
}

// The data source is detached while the dataset still lives. The unique_ptr member frees the
// dataset after this body, and the grid and its source are child widgets freed later by the
// QDialog base.
TfrmZTManager::~TfrmZTManager()
{
    sAccounts->setDataSet(nullptr);
}

void TfrmZTManager::buildMenu()
{
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    mnuNew = PopupMenu1->addAction(QStringLiteral("新建帐套..."));
    mnuNew->setObjectName(QStringLiteral("mnuNew"));
    mnuDelete = PopupMenu1->addAction(QStringLiteral("删除帐套...."));
    mnuDelete->setObjectName(QStringLiteral("mnuDelete"));
    mnuRename = PopupMenu1->addAction(QStringLiteral("修改帐套名称...."));
    mnuRename->setObjectName(QStringLiteral("mnuRename"));
    connect(mnuNew, &QAction::triggered, this, guarded(this, &TfrmZTManager::NewAccountSet));
    connect(mnuDelete, &QAction::triggered, this, guarded(this, &TfrmZTManager::DeleteAccountSet));
    connect(mnuRename, &QAction::triggered, this, guarded(this, &TfrmZTManager::RenameAccountSet));
}

void TfrmZTManager::buildControls()
{
    DBGrid1 = NewAccountGrid(*cdsAccounts, this);
    sAccounts = DBGrid1->dataSource();
    buildMenu();
    tbManage = AttachAccountMenu(*DBGrid1, *PopupMenu1, this);
    btnClose = new QPushButton(QStringLiteral("关闭(&O)"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(tbManage);
    buttons->addStretch();
    buttons->addWidget(btnClose);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(DBGrid1);
    layout->addLayout(buttons);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::accept);
    EnterMovesFocus(*this);
}

void TfrmZTManager::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Focus goes to the grid only when the list opened and holds at least one set.
    if (OpenAccounts(*cdsAccounts) && !cdsAccounts->isEmpty())
        DBGrid1->setFocus();
}

// Exceptions from both the duplicate check and the database creation become the returned reason
// text, so the caller has one failure path.
QString TfrmZTManager::createFolder(const QString &accountNo)
{
    try {
        refuseTakenNumber(accountNo);
        CreateAccountDatabase(AppHome(), accountNo);
        return {};
    } catch (const std::exception &e) {
        return errorText(e);
    }
}

// The new row is appended before the form opens, because the form edits it through sAccounts. Both
// a cancelled form and a failed folder creation cancel that row, so nothing is posted without a
// folder.
void TfrmZTManager::NewAccountSet()
{
    if (!cdsAccounts->isOpen())
        return;
    cdsAccounts->append();
    TNewZTFrm form(sAccounts, this);
    if (!ExecModalForm(form)) {
        cdsAccounts->cancel();
        return;
    }
    // The number is read from the row the form just filled in, before it is posted.
    if (const QString reason = createFolder(currentText(*cdsAccounts, "AccountNo"));
        !reason.isEmpty()) {
        cdsAccounts->cancel();
        ShowMessageBox(QStringLiteral("新建帐套出错！\n") + reason, QStringLiteral("错误"),
                       MessageIcon::Error);
        return;
    }
    // Post and apply happen only after the folder and database exist.
    cdsAccounts->post();
    ApplyAccounts(*cdsAccounts);
}

// Deletion refuses the set this client is using. It asks for confirmation, then removes the folder
// before the row.
void TfrmZTManager::DeleteAccountSet()
{
    if (!cdsAccounts->isOpen() || cdsAccounts->isEmpty())
        return;
    const QString accountNo = currentText(*cdsAccounts, "AccountNo");
    // NetCardInfo().CurrentAccountNo is compared with the selected row's number. A match means the
    // set is in use.
    if (accountNo == NetCardInfo().CurrentAccountNo) {
        ShowMessageBox(QStringLiteral("删除帐套出错，帐套正在使用！"), QStringLiteral("错误"),
                       MessageIcon::Error, MessageButtons::Ok);
        return;
    }
    const QString question = QStringLiteral("真的要删除<")
                             + currentText(*cdsAccounts, "AccountName")
                             + QStringLiteral(">帐套吗？");
    if (ShowMessageBox(question, QStringLiteral("提醒"), MessageIcon::Question,
                       MessageButtons::OkCancel)
        != MessageAnswer::Ok)
        return;
    try {
        // If removing the folder throws, the row stays and nothing is applied, so the list still
        // names the folder.
        RemoveAccountFolder(AppHome(), accountNo);
    } catch (const std::exception &) {
        ShowMessageBox(QStringLiteral("删除帐套出错！"), QStringLiteral("错误"),
                       MessageIcon::Error);
        return;
    }
    cdsAccounts->deleteRecord();
    ApplyAccounts(*cdsAccounts);
}

void TfrmZTManager::RenameAccountSet()
{
    // Renaming is left wholly to TEditZTFrm, working on the current row.
    TEditZTFrm::RenameCurrent(*cdsAccounts, sAccounts, this);
}

} // namespace ko::client
