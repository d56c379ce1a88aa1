#pragma once

#include <QDialog>
#include <QString>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace ko::client {

class ClientDataSet;
class DbGrid;

/// The find dialog of the list windows: looks for a text in one of the grid's columns, over
/// every row of the dataset or from the row after the current one, and moves to the first match.
class TfrmFindPublic : public QDialog
{
    Q_OBJECT
public:
    /// The text and column (an index among the grid's visible columns) last searched for.
    struct Search
    {
        QString text;
        int column = 0;
    };

    TfrmFindPublic(DbGrid &grid, ClientDataSet &dataSet, QWidget *parent = nullptr);
    ~TfrmFindPublic() override;

    /// Shows the dialog modally over `grid`, starting from `start` (callers pass "" and 0), and
    /// hands back what was last searched for: `start` when nothing was.
    static Search Find(DbGrid &grid, ClientDataSet &dataSet, const Search &start);

    /// Fills the text box and preselects the column (the first one when out of range).
    void setStart(const Search &start);
    const Search &lastSearch() const { return m_last; }

    /// Searches in the chosen direction, or always from the row after the current one when
    /// `fromNextRow`; true when a row was found and made current. An empty text does nothing.
    bool search(bool fromNextRow);

private:
    void buildControls();
    void fillColumns(const DbGrid &grid);
    void btOkClick();
    void btReplaceClick();
    void edtNameReturn();

    ClientDataSet &m_dataSet;
    Search m_last;
    QLineEdit *edtName = nullptr;
    QComboBox *edtCaption = nullptr;
    QComboBox *edtField = nullptr; // hidden: the field names of edtCaption's entries
    QComboBox *edtDirection = nullptr;
    QCheckBox *checkAll = nullptr;
    QCheckBox *chkUpCase = nullptr;
    QPushButton *btOk = nullptr;
    QPushButton *btReplace = nullptr;
    QPushButton *btCancel = nullptr;
};

} // namespace ko::client
