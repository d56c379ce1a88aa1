#pragma once

#include "client/data/DataSetEvents.h"
#include "shared/Value.h"

#include <QDialog>
#include <QString>
#include <QStringList>

#include <optional>
#include <string>
#include <vector>

class QFrame;
class QKeyEvent;
class QPushButton;
class QTabWidget;
class QWidget;

namespace ko::client {

class ClientDataSet;
class DataSource;
class DbComboBox;
class DbEdit;
class Field;

/// The base of every single-record edit window: it edits the current record of a dataset it
/// borrows through the data source of `RzDBEdit_ID`, numbers new records, checks required
/// fields and duplicates, saves to the server at once and hands the dataset back with its own
/// handlers when it closes. A descendant adds its controls to `TabSheet_JBXX` (or further pages
/// of `RzPageClient`), all bound to the same data source, and overrides the hooks it needs.
class TfrmComEdit : public QDialog
{
    Q_OBJECT
public:
    /// Client size of the bare window; descendants grow it with setClientSize().
    static constexpr int DesignWidth = 496;
    static constexpr int DesignHeight = 204;
    static constexpr int ButtonColumnWidth = 97;

    explicit TfrmComEdit(QWidget *parent = nullptr);
    ~TfrmComEdit() override;

    /// Opens the window modally in `mode` ("A" append, "I" insert, anything else modifies the
    /// current record) and answers 1 when it was closed by 确定 after a successful save, else
    /// 0. A non-null `source` replaces the data source of `RzDBEdit_ID` and of every control
    /// bound to the same one; `params` ("name=value") are added to `ParamList`.
    int ShowEdit(const QString &mode, DataSource *source = nullptr, const QStringList &params = {});

    /// The query that numbers a new record of `table` (the largest ID + 1, 1 for an empty
    /// table), in the form of the session's database kind.
    static std::string NextIDQuery(const QString &table);

    /// The value of `name` in `ParamList` (names compared without regard to case); empty when
    /// there is none.
    QString ParamValue(const QString &name) const;
    /// The value `fieldName` had when the current record entered insert or edit state; none
    /// while unassigned (the first record of "A" and "I" gets no old values).
    std::optional<Value> OldValue(const QString &fieldName) const;

    // Set by the opener or by a descendant's constructor.
    QString EditMode;
    QString FormCaption;
    QString TableName;
    /// Required fields, ";"-separated, matched whole and without regard to case.
    QString NotNullFields;
    /// Label "|" query: the query returns a row when the value is taken by another record.
    /// Filled by SetDuplicateValue just before a save.
    QString DuplicateValue;
    QStringList ParamList;

    // Set by the window.
    ClientDataSet *EditDataSet = nullptr;
    std::vector<std::optional<Value>> OldValues;
    bool ApplyOk = false;
    QString SavedID;
    QString SavedBH;
    QString SavedMC;

    // Controls of the design.
    QFrame *RzPanelClient = nullptr;
    QTabWidget *RzPageClient = nullptr;
    QWidget *TabSheet_JBXX = nullptr;
    DbEdit *RzDBEdit_ID = nullptr;
    QFrame *RzPanelLeft = nullptr;
    QPushButton *btnPrior_New = nullptr;
    QPushButton *btnNext_New = nullptr;
    QPushButton *btnInsert_New = nullptr;
    QPushButton *btnOk_New = nullptr;
    QPushButton *btnCancel_New = nullptr;

    /// Every way of closing but 确定 discards the edit, as 取消 does.
    void reject() override;
    void done(int result) override;

protected:
    /// Sets the size of the area inside the frame; the window stays fixed at that size.
    void setClientSize(int width, int height);

    // Hooks of the life cycle; a descendant usually calls the inherited one first.
    virtual void FormShow();
    virtual void FormClose();
    virtual void btnInsert_NewClick();
    virtual void btnOk_NewClick();
    virtual void btnCancel_NewClick();
    /// Sees every key of the window before its controls; true when the key was used.
    virtual bool FormKeyDown(QKeyEvent &event);

    virtual void dsOnNewRecord(ClientDataSet &dataSet);
    virtual void dsAfterInsert(ClientDataSet &dataSet);
    virtual void dsBeforeEdit(ClientDataSet &dataSet);
    virtual void dsBeforePost(ClientDataSet &dataSet);
    virtual void dsAfterPost(ClientDataSet &dataSet);
    virtual void dsBeforeScroll(ClientDataSet &dataSet);
    virtual void dsAfterScroll(ClientDataSet &dataSet);
    virtual void dsAfterApplyUpdates(ClientDataSet &dataSet);
    virtual void dsOnCalcFields(ClientDataSet &dataSet);
    /// Every data change of the edited data source; `field` is null unless one value changed.
    virtual void sDataChange(Field *field);
    virtual void MyAfterApplyUpdates();
    virtual void SetDuplicateValue();
    /// A data-bound combo box of the window is about to drop its list down.
    virtual void comboDroppingDown(DbComboBox &combo);

    void btnPrior_NewClick();
    void btnNext_NewClick();

    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildControls();
    void placeButtons();
    /// EditDataSet; throws while the window has none.
    ClientDataSet &editDataSet() const;
    void hookCombos();
    void watchKeys();
    void buttonsLastInTabOrder();
    void installHandlers();
    void restoreHandlers();
    void fillOldValues();
    void startNewRecord(bool append);
    QString modeCaption(const char *suffix) const;

    /// "0": save and close, "1": save and start a new record; false when the save stopped.
    bool Save(bool andNew);
    void moveRecord(bool forward);
    /// The record at hand is being inserted or edited, or holds a change not yet applied.
    bool recordPending() const;
    /// Runs the duplicate rule; true (after telling the user) when the value is taken.
    bool HasDuplicate();
    /// Posts when inserting or editing; false when validation stopped the post.
    bool postRecord();
    /// Applies every pending change; false when the server refused any.
    bool ApplyChanges();
    bool keyTakenMeanwhile(ClientDataSet &dataSet, const ReconcileError &error);
    void renumberNewRecord();
    void numberNewRecord();
    void discardChanges();
    void checkRequired(ClientDataSet &dataSet);
    void recordSaved();

    DataSource *m_source = nullptr;
    DataSetEvents m_savedEvents;
    bool m_handlersInstalled = false;
    bool m_shown = false;
    bool m_combosHooked = false;
    bool m_keyTaken = false;
    QMetaObject::Connection m_dataChange;
};

} // namespace ko::client
