#pragma once

#include "client/forms/TfrmComJbzl.h"

#include <functional>
#include <vector>

class QCheckBox;
class QComboBox;
class QDateEdit;

namespace ko::client {

/// A list over one table whose caption, columns and edit window the opener chooses by caption;
/// this client lists the print templates with it. It shows the rows through a data source of
/// its own, so that no other window's grid follows it to its dataset.
class TRs_SingleFrm : public TfrmComJbzl
{
    Q_OBJECT
public:
    /// Makes the edit window of a row, bound to the list's data source.
    using EditFormMaker = std::function<TfrmComEdit *(DataSource &rows, QWidget *parent)>;

    struct GridColumn
    {
        const char *field;
        const char *title;
        int width;
    };
    /// What a caption shows: its columns, its edit window and whether it has the tree.
    struct Layout
    {
        const char *caption;
        std::vector<GridColumn> columns;
        EditFormMaker editForm;
        bool tree;
    };
    /// The captions this client opens the list with.
    static const std::vector<Layout> &Layouts();

    explicit TRs_SingleFrm(QWidget *parent = nullptr);

    /// Lists `dataSet` under `caption`: the table of the list and the table of its query (the
    /// date filter is shown only when they differ), the columns and edit window of the caption.
    void Configure(ClientDataSet &dataSet, const QString &caption, const QString &tableName,
                   const QString &queryTable);

    /// The list's own data source.
    DataSource &Rows() const { return *m_rows; }

    // The date filter above the grid.
    QFrame *PanelHead = nullptr;
    QCheckBox *CheckBoxDate = nullptr;
    QComboBox *ComboBoxPeriod = nullptr;
    QDateEdit *DateEditBegin = nullptr;
    QDateEdit *DateEditEnd = nullptr;

    void LoadEditForm(const QString &mode) override;

protected:
    void FormShow() override;

private:
    void buildHead();

    DataSource *m_rows = nullptr;
    QString m_queryTable;
    EditFormMaker m_editForm;
};

} // namespace ko::client
