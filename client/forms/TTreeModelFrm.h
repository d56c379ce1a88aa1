#pragma once

#include "client/forms/FindPublic.h"

#include <QDialog>
#include <QString>

#include <memory>

class QAction;
class QMenu;
class QTabWidget;
class QToolBar;
class QToolButton;
class QTreeWidgetItem;

namespace ko::client {

class ClientDataSet;
class DataSource;
class DbGrid;
class TstDBTree;

/// The base window for a table whose rows form a tree through `ParentCode`: the tree on the
/// left, the rows as a list and the current row as a form on the right, and a tool bar that adds,
/// saves, cancels, deletes, finds, prints and exports. Every saved change goes to the server at
/// once and the tree follows it node by node. A descendant creates its master dataset, binds
/// `dsMast` to it, adds its columns and detail controls, and fills the hooks.
class TTreeModelFrm : public QDialog
{
    Q_OBJECT

public:
    static constexpr int DesignWidth = 716;
    static constexpr int DesignHeight = 392;

    explicit TTreeModelFrm(QWidget *parent = nullptr);
    ~TTreeModelFrm() override;

    /// The master table, for numbering new rows.
    QString TableName;

    TstDBTree *stDBTree1 = nullptr;
    QTabWidget *RzPageTree = nullptr;
    QWidget *TabSheetLB = nullptr;
    QWidget *TabSheetZL = nullptr;
    DbGrid *DBGrid1 = nullptr;
    DataSource *dsMast = nullptr;
    QToolBar *ToolBar1 = nullptr;
    QToolButton *btnExcel = nullptr;
    QMenu *PopOut = nullptr;
    QAction *pmnExcel = nullptr;

    QAction *acModify = nullptr;
    QAction *acInsert = nullptr;
    QAction *acSave = nullptr;
    QAction *asCancelDS = nullptr;
    QAction *acDelete = nullptr;
    QAction *acSearch = nullptr;
    QAction *acAll = nullptr;
    QAction *acPrint = nullptr;
    QAction *acReturn = nullptr;
    QAction *acPrior = nullptr;
    QAction *acNext = nullptr;
    QAction *aSelectExit = nullptr;

    /// Moves the master dataset to the row of the tree's selected node.
    virtual void LocateTreeRecord();

    /// Esc and the title bar leave as 返回 does.
    void reject() override;

    /// The key the current row had when it last entered edit state or began to be deleted;
    /// empty for a new row.
    const QString &RememberedKey() const { return m_rememberedKey; }

protected:
    /// The master dataset, bound to `dsMast` by the descendant before the window shows.
    ClientDataSet &master() const;
    /// The master's key field ("ID", or "ItemType" for categories).
    virtual QString KeyFieldName() const;
    /// The field of a row's name.
    virtual QString NameFieldName() const;

    virtual void FormShow();
    /// Whether a new row may start here; a descendant says why not.
    virtual bool mayInsert();
    /// A new row: not out of use, under the selected node, numbered max + 1.
    virtual void dsAfterInsert(ClientDataSet &dataSet);
    /// Checks before a post; a descendant that refuses shows why and aborts silently.
    virtual void dsBeforePost(ClientDataSet &dataSet);
    /// Whether the current row may be deleted; a descendant says why not.
    virtual bool mayDelete();
    /// The edit of the key, focused after a refused save; null when the key is not typed.
    virtual QWidget *keyEdit() const { return nullptr; }

    /// "字段 [%s] 不能为空！" for the first of `fieldNames` whose text is empty, with the focus on
    /// its control; aborts the post silently then.
    void requireFields(const QStringList &fieldNames);
    /// The control bound to a field of the master, or null.
    QWidget *controlOf(const QString &fieldName) const;
    /// Puts the key back when a changed key is still referenced by children or other tables;
    /// `referenceKind` is the reference check's kind ("DEPT", "DQ"; empty: children only).
    void refuseReferencedKeyChange(const QString &referenceKind);

    void acModifyExecute();
    void acInsertExecute();
    /// Posts and applies; false when a check or the server refused.
    bool acSaveExecute();
    void asCancelDSExecute();
    void acDeleteExecute();
    void acSearchExecute();
    virtual void acAllExecute();
    void acPrintExecute();
    void acExcelExecute();
    void acReturnExecute();
    void acPriorExecute();
    void acNextExecute();

    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void buildActions();
    void buildToolBar();
    QAction *addAction(QAction *&action, const char *name, const QString &caption,
                       const QKeySequence &shortcut = {});
    void installHandlers();
    void afterPost(ClientDataSet &dataSet);
    void updateActions();
    bool editing() const;
    void treeSelectionChanged(QTreeWidgetItem *current, QTreeWidgetItem *previous);
    void followCurrentRow();
    void selectQuietly(QTreeWidgetItem *node);
    void leave();

    bool m_shown = false;
    bool m_selecting = false;
    bool m_leaving = false;
    QString m_rememberedKey;
    TfrmFindPublic::Search m_lastSearch;
};

} // namespace ko::client
