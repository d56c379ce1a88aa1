/*
 * Building blocks shared by the account-set dialogs. They cover a dataset on the dspAccounts
 * provider that stamps new rows with AccountCompanyCode and hands refused updates to
 * ReconcileDialog, and a grid with its data source over that dataset. There is also a pop-up menu
 * and tool button attached to the grid, and open and apply wrappers that show errors instead of
 * throwing. An event filter makes Enter step through a dialog's controls. EnterMovesFocus must run
 * after the dialog's controls exist, because it only reaches the children present at that moment.
 */
#include "client/session/ZTAccounts.h"

#include "client/data/ClientDataSet.h"
#include "client/dbwidgets/DataSource.h"
#include "client/dbwidgets/DbGrid.h"
#include "client/session/Dm.h"
#include "client/session/ReconcileDialog.h"
#include "client/widgets/ErrorBox.h"
#include "client/widgets/MessageBox.h"

#include <QAbstractButton>
#include <QDialog>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QToolButton>

namespace ko::client {

namespace {

void showError(const std::exception &e)
{
    showErrorBox(e);
}

/// Sees the keys of a dialog's controls before they do.
class EnterFocusFilter : public QObject
{
public:
    // Parented to the dialog, so the filter is deleted along with it.
    explicit EnterFocusFilter(QDialog &dialog)
        : QObject(&dialog)
        , m_dialog(dialog)
    {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress)
            return QObject::eventFilter(watched, event);
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key != Qt::Key_Return && key != Qt::Key_Enter)
            return false;
        // A focused button is pressed, as everywhere else; other controls pass the focus on.
        if (auto *button = qobject_cast<QAbstractButton *>(watched))
            button->click();
        else
            focusNext(static_cast<QWidget *>(watched));
        // Returning true consumes the Enter, so neither the control nor the dialog acts on it
        // again.
        return true;
    }

private:
    /// The next control of the dialog's tab order that takes the focus.
    void focusNext(QWidget *from)
    {
        // The walk stops when it wraps back to the starting control; when no control qualifies,
        // the focus stays where it was.
        for (QWidget *w = from->nextInFocusChain(); w && w != from; w = w->nextInFocusChain()) {
            if (w->window() == &m_dialog && w->isVisible() && w->isEnabled()
                && (w->focusPolicy() & Qt::TabFocus)) {
                w->setFocus(Qt::TabFocusReason);
                return;
            }
        }
    }

    QDialog &m_dialog;
};

} // namespace

std::unique_ptr<ClientDataSet> NewAccountsDataSet(const std::string &name)
{
    auto ds = std::make_unique<ClientDataSet>(name);
    ds->setConnection(&Data().cn());
    ds->setProviderName("dspAccounts");
    // Every new row gets the fixed company code before any user input.
    ds->events().onNewRecord = [](ClientDataSet &d) {
        d.fieldByName("CompanyCode").setValue(Value(AccountCompanyCode));
    };
    ds->events().onReconcileError = [](ClientDataSet &d, const ReconcileError &error) {
        return ReconcileDialog::ask(d, error);
    };
    return ds;
}

DbGrid *NewAccountGrid(ClientDataSet &accounts, QWidget *parent)
{
    auto *source = new DataSource(&accounts, parent);
    source->setObjectName(QStringLiteral("sAccounts"));
    auto *grid = new DbGrid(parent);
    grid->setObjectName(QStringLiteral("DBGrid1"));
    grid->setDataSource(source);
    grid->addColumn(QStringLiteral("AccountNo"), QStringLiteral("帐套编码"), 80);
    // The name, the last column, takes the rest of the dialog's width.
    grid->addColumn(QStringLiteral("AccountName"), QStringLiteral("帐套名称"), 60);
    grid->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    return grid;
}

bool OpenAccounts(ClientDataSet &accounts)
{
    try {
        accounts.close();
        // Closing first makes an already open list fetch its rows again.
        accounts.open();
        return true;
    } catch (const std::exception &e) {
        showError(e);
        return false;
    }
}

bool ApplyAccounts(ClientDataSet &accounts)
{
    try {
        // True only when applyUpdates reports 0 errors; a thrown error is shown and gives false.
        return accounts.applyUpdates(-1) == 0;
    } catch (const std::exception &e) {
        showError(e);
        return false;
    }
}

void EnterMovesFocus(QDialog &dialog)
{
    auto *filter = new EnterFocusFilter(dialog);
    // Only children that exist now get the filter; controls added later do not.
    for (QWidget *child : dialog.findChildren<QWidget *>())
        child->installEventFilter(filter);
}

QToolButton *AttachAccountMenu(DbGrid &grid, QMenu &menu, QWidget *parent)
{
    grid.setContextMenuPolicy(Qt::CustomContextMenu);
    // The menu is the connection's context, so the connection ends when the menu is destroyed. The
    // click position comes in viewport coordinates, hence the mapping through viewport().
    QObject::connect(
            &grid, &QWidget::customContextMenuRequested, &menu,
            [&grid, &menu](const QPoint &pos) { menu.popup(grid.viewport()->mapToGlobal(pos)); });
    auto *button = new QToolButton(parent);
    button->setObjectName(QStringLiteral("tbManage"));
    button->setText(QStringLiteral("帐套管理"));
    button->setMenu(&menu);
    // InstantPopup drops the menu down on any press of the button.
    button->setPopupMode(QToolButton::InstantPopup);
    return button;
}

} // namespace ko::client
