#pragma once

#include <QString>

#include <memory>
#include <string>

class QDialog;

class QMenu;
class QToolButton;
class QWidget;

namespace ko::client {

class ClientDataSet;
class DbGrid;

/// What the two account-set list dialogs share: their own dataset on dspAccounts, the grid
/// columns, opening, applying and renaming.

/// The company code every new account-set row carries.
inline constexpr const char *AccountCompanyCode = "BC50A50F-C431-43F1-8E11-23AAE640437E";

/// A closed dataset on dspAccounts over the data module's connection; new rows get the
/// company code, refused rows go to the update-error dialog.
std::unique_ptr<ClientDataSet> NewAccountsDataSet(const std::string &name = "cdsAccounts");

/// A dialog's account-set grid `DBGrid1` over `accounts` through its data source `sAccounts`
/// (both owned by `parent`): two centred columns 帐套编码 and 帐套名称, whole rows selected.
DbGrid *NewAccountGrid(ClientDataSet &accounts, QWidget *parent);

/// The grid's pop-up menu on a right click, and the tool button "帐套管理" that drops it down;
/// returns the button, owned by `parent`.
QToolButton *AttachAccountMenu(DbGrid &grid, QMenu &menu, QWidget *parent);

/// (Re)opens the list; an error is shown and the list stays empty.
bool OpenAccounts(ClientDataSet &accounts);

/// Sends the pending changes at once; an error of the request is shown.
bool ApplyAccounts(ClientDataSet &accounts);

/// Moves `dialog`'s focus to the next control when Enter is pressed in one of its controls.
void EnterMovesFocus(QDialog &dialog);

} // namespace ko::client
