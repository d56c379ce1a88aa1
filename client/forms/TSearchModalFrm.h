#pragma once

#include <QDialog>
#include <QString>

#include <memory>

class QPushButton;
class QTreeWidgetItem;

namespace ko::client {

class ClientDataSet;
class DataSource;
class TstDBTree;

/// Picks a parent node from a tree table: the rows of the chosen kind as a tree under "全部".
/// A row being edited may not hang under itself or anything below it.
class TSearchModalFrm : public QDialog
{
    Q_OBJECT

public:
    explicit TSearchModalFrm(QWidget *parent = nullptr);
    ~TSearchModalFrm() override;

    /// Chooses the table by kind ("itemtype", "dq", "depart", in any letter case; others keep the
    /// categories of goods) and the key of the row the parent is picked for (empty: none).
    void SetSearchType(const QString &kind, const QString &ownKey);

    QString OwnKey;
    QString ChosenKey;
    QString ChosenName;

    TstDBTree *stDBTree1 = nullptr;
    DataSource *dsSearch = nullptr;
    QPushButton *btnOk = nullptr;
    QPushButton *btnCancel = nullptr;
    ClientDataSet &cdsSearch() const { return *m_search; }

    /// The OK button: accepts the selected node when the rules allow it.
    void btnOkClick();

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;

private:
    /// Whether `node` is the own row's node or lies below it.
    bool inOwnSubtree(const QTreeWidgetItem *node) const;

    std::unique_ptr<ClientDataSet> m_search;
    bool m_shown = false;
};

} // namespace ko::client
