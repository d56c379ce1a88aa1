#pragma once

#include "client/data/DataSetEvents.h"

#include <QDialog>
#include <QKeySequence>
#include <QString>

class QAction;
class QMenu;
class QMenuBar;
class QPushButton;
class QToolBar;
class QTreeWidget;
class QTreeWidgetItem;

namespace ko::client {

class ClientDataSet;
class DbGrid;

/// 权限分配: the user groups, and per group the ticked nodes of the function tree with the
/// granted items of each. Saving replaces the group's rights rows in one apply; a user gets
/// them at the next login.
class TfrmPopedom : public QDialog
{
    Q_OBJECT

public:
    static constexpr int DesignWidth = 760;
    static constexpr int DesignHeight = 480;

    explicit TfrmPopedom(QWidget *parent = nullptr);
    ~TfrmPopedom() override;

    QToolBar *ToolBar1 = nullptr;
    QMenuBar *MainMenu1 = nullptr;
    QAction *aAddGroup = nullptr;
    QAction *aModifyGroup = nullptr;
    QAction *aDeleteGroup = nullptr;
    QAction *aReturn = nullptr;
    DbGrid *DBGrid1 = nullptr;
    QMenu *PopupMenu1 = nullptr;
    QTreeWidget *fcTreeView1 = nullptr;
    QTreeWidget *fcTreeView2 = nullptr;
    QPushButton *btnClose = nullptr;
    QPushButton *btnApply = nullptr;
    /// Saves and closes; not shown.
    QPushButton *btnOK = nullptr;

    /// The selected group's ID, "0" without one.
    QString GroupID() const;

    /// Fills the function tree with the selected group's grants.
    void LoadFuncTree();
    /// Shows the items of `node` when it is ticked (none otherwise).
    void LoadItems(QTreeWidgetItem *node);
    /// Takes the item ticks of the shown node into its granted items.
    void CaptureItems();
    /// Replaces the group's rights by the ticked nodes; throws when the server refused.
    void SaveRights();

    void AddGroup();
    void ModifyGroup();
    void DeleteGroup();

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildActions();
    void buildMenus();
    /// A menu entry that acts through `target` and is enabled with it.
    QAction *mirror(QMenu &menu, const QString &caption, QAction *target,
                    const QKeySequence &shortcut = {});
    void buildGroupGrid();
    QWidget *buildTrees();
    QWidget *buildButtons();
    ClientDataSet &groups() const;

    void FormShow();
    void FormClose();
    void groupScrolled();
    void updateGroupActions();

    void funcNodeTicked(QTreeWidgetItem &node);
    void itemTicked(QTreeWidgetItem &item);
    /// What a function node's own tick does to its granted items and to the item panel.
    void applyNodeTick(QTreeWidgetItem &node);
    void funcNodeSelected(QTreeWidgetItem *current);
    void funcNodeExpanded(QTreeWidgetItem *node);
    /// The item numbers of an object type, in the order the database lists them.
    QStringList allItemsOf(const QString &objectType) const;
    void clearItems();

    DataSetEvents m_savedEvents;
    bool m_hooked = false;
    bool m_shown = false;
    bool m_closed = false;
    /// Set while the screen itself changes ticks or fills trees: those are no user's ticks.
    bool m_busy = false;
    /// The function node whose items the item tree shows.
    QTreeWidgetItem *m_panelNode = nullptr;
    /// The group the function tree was loaded for.
    QString m_loadedGroup;
};

} // namespace ko::client
