#pragma once

#include <QDialog>
#include <QString>

#include <vector>

class QListWidget;
class QListWidgetItem;
class QPushButton;

namespace ko::client {

/// The multi-choice picker: a check list of the entries of one kind (user groups), headed by
/// "所有(0)", that hands back the IDs and names of the checked entries.
class TMultiSelectFrm : public QDialog
{
    Q_OBJECT
public:
    static constexpr int AllId = 0;

    explicit TMultiSelectFrm(QWidget *parent = nullptr);
    ~TMultiSelectFrm() override;

    /// Fills the list with the entries of `kind` ("GROUP", in any case), checking those whose
    /// IDs the preselection in SelectedIDs names; SelectedIDs starts afresh. Query errors reach
    /// the caller.
    void SetSelectKind(const QString &kind);

    /// The kind shown, upper-cased.
    QString SelectKind;
    /// In: the preselection, "(3,5)"; out: the chosen IDs in the same form.
    QString SelectedIDs;
    /// The names of the chosen entries, separated by ",".
    QString SelectedNames;
    /// Whether a choice was confirmed with OK.
    bool SelectOk = false;

    /// The integer IDs of a list such as "(3,5)"; anything that is not an integer is dropped.
    static std::vector<int> parseIds(const QString &ids);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void addEntry(int id, const QString &name, bool checked);
    void fillGroups(const std::vector<int> &preselected);
    void itemChanged(QListWidgetItem *item);
    void btnOkClick();

    QListWidget *CheckListBoxItem = nullptr;
    QPushButton *btnOk = nullptr;
    QPushButton *btnCancel = nullptr;
    bool m_adjusting = false;
};

} // namespace ko::client
