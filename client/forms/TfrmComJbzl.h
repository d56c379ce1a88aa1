#pragma once

#include "client/data/DataSetEvents.h"

#include <QDialog>
#include <QString>

#include <optional>

class QAction;
class QFrame;
class QKeyEvent;
class QLabel;
class QMenu;
class QTabBar;
class QToolBar;
class QToolButton;
class QVBoxLayout;

namespace ko::client {

class ClientDataSet;
class DataSource;
class DbGrid;
class Field;
class TfrmComEdit;

/// The base of the list windows: a tool bar, a read-only grid over one dataset of the data
/// module, an optional tree on the left and status tabs at the bottom. The user opens the edit
/// window from here to add or change a row, deletes rows, prints, totals and exports the grid.
/// A descendant binds `DBGrid1` to its data source, adds the columns, creates `EditForm` in
/// LoadEditForm and fills the other hooks it needs.
class TfrmComJbzl : public QDialog
{
    Q_OBJECT
public:
    static constexpr int DesignWidth = 913;
    static constexpr int DesignHeight = 564;
    /// The footer colour of the grid (a light grey-green).
    static constexpr unsigned FooterColor = 15724519;

    explicit TfrmComJbzl(QWidget *parent = nullptr);
    ~TfrmComJbzl() override;

    // Set by a descendant or the opener before the window is shown.
    ClientDataSet *ListDataSet = nullptr;
    QString SqlText;
    QString TableName;
    TfrmComEdit *EditForm = nullptr;
    /// ";"-separated names of the fields the totals sum; empty: every eligible column;
    /// "EMPTY": none.
    QString TotalFields;
    /// The condition of the status tab chosen, for a descendant's query.
    QString StatusFilter;
    QString BillType;

    // Controls of the design.
    QFrame *Panel1 = nullptr;
    QLabel *Image1 = nullptr;
    QLabel *Label1 = nullptr;
    QFrame *ControlBar1 = nullptr;
    QToolBar *ToolBar1 = nullptr;
    QToolButton *btnModify = nullptr;
    QToolButton *btnNew = nullptr;
    QToolButton *btnDel = nullptr;
    QToolButton *btnSearch = nullptr;
    QToolButton *btnAll = nullptr;
    QToolButton *btnPrint = nullptr;
    QToolButton *btnTotal = nullptr;
    QToolButton *btnExcel = nullptr;
    QToolButton *btnSelectExit = nullptr;
    QToolButton *btnExit = nullptr;
    DbGrid *DBGrid1 = nullptr;
    QTabBar *TabStatus = nullptr;
    QFrame *PanelLeft = nullptr;
    QLabel *PanelControlHead = nullptr;
    /// Where the data-bound tree goes; a descendant that shows a tree puts it in this layout.
    QVBoxLayout *TreeSlot = nullptr;
    QMenu *PopupMenu1 = nullptr;
    QAction *pmnNew = nullptr;
    QAction *pmnModify = nullptr;
    QAction *pmnDel = nullptr;
    QAction *pmnTotal = nullptr;
    QAction *pmnRefresh = nullptr;
    QAction *pmnSearch = nullptr;
    QAction *pmnAll = nullptr;
    QMenu *PopOut = nullptr;
    QAction *pmnExcel = nullptr;
    QAction *pmnText = nullptr;

    // Actions; an action's tag (its data, 0 unless set) other than 0 keeps it disabled.
    QAction *aModify = nullptr;
    QAction *aNew = nullptr;
    QAction *aDel = nullptr;
    QAction *aSearch = nullptr;
    QAction *aAll = nullptr;
    QAction *aPrint = nullptr;
    QAction *aPreview = nullptr;
    QAction *aTotal = nullptr;
    QAction *aRefresh = nullptr;
    QAction *aExit = nullptr;

    /// Sets BillType, gives the header label the caption and reopens the list.
    virtual void SetBillType(const QString &value);
    /// Enables the actions from their tags and the dataset.
    virtual void SetButton();
    /// Closes and reopens ListDataSet.
    virtual void OpenDataSet();
    /// A descendant creates EditForm and calls this one, which opens it modally in `mode`
    /// ("A" append, "I" insert, "M" modify), frees it and updates the buttons.
    virtual void LoadEditForm(const QString &mode);

    /// The title-click sort of a column (ascending, then descending through the index
    /// "i" + field name).
    void DBGrid1TitleClick(int column);
    void DBGrid1DblClick();
    /// The export of the grid to one of the file types.
    void pmnExcelClick();
    /// The export of the rows as SQL statements that recreate them.
    void pmnTextClick();
    void TabStatusChange(int index);
    void btnSelectExitClick();

    /// The text of the totals for the grid as it is now, as the totals box shows it.
    QString TotalsText();

    void done(int result) override;

protected:
    virtual void FormCreate();
    virtual void FormShow();
    virtual void FormClose();
    virtual void SetTreeParam();
    virtual void dsOnNewRecord(ClientDataSet &dataSet);
    virtual void dsAfterScroll(ClientDataSet &dataSet);
    /// Every data change of the grid's data source; `field` is null unless one value changed.
    virtual void sDataChange(Field *field);
    virtual void aPreviewExecute();
    virtual void aPrintExecute();
    virtual void aPrinterSetupExecute();
    virtual void aExitExecute();
    virtual void aNewExecute();
    virtual void aModifyExecute();
    virtual void aDelExecute();
    virtual void aTotalExecute();
    virtual void aRefreshExecute();
    virtual void aSearchExecute();
    /// The condition filter; the base shows nothing.
    virtual void aAllExecute();
    virtual void FormActivate();
    virtual void aSetColumnExecute();
    virtual void aSetSortExecute();
    virtual void FormResize();
    /// Sees every key of the window before its controls; true when the key was used.
    virtual bool FormKeyDown(QKeyEvent &event);
    virtual void GetSearchModalValue();
    /// A click in the tree: `wholeTree` when the single top node was chosen.
    virtual void TreeClick(bool wholeTree);

    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void buildControls();
    void buildActions();
    void buildToolBar();
    QAction *makeAction(const char *name, const QString &text, const QString &buttonText,
                        const QKeySequence &shortcut, bool visible, void (TfrmComJbzl::*run)());
    QToolButton *buttonFor(QAction *action, const char *name);
    void placeFromMainWindow();
    void installHandlers();
    void restoreHandlers();
    bool enabledByTag(const QAction *action) const;
    bool hasRows() const;

    DataSource *m_source = nullptr;
    DataSetEvents m_savedEvents;
    bool m_handlersInstalled = false;
    bool m_created = false;
    bool m_shown = false;
    bool m_closed = false;
    QMetaObject::Connection m_dataChange;
};

} // namespace ko::client
