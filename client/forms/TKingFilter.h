#pragma once

#include "client/forms/FilterCondition.h"

#include <QDialog>

#include <vector>

class QComboBox;
class QListWidget;
class QListWidgetItem;
class QPushButton;

namespace ko::client {

class ClientDataSet;
class DbGrid;
class Field;

/// The dialog of the condition filter ("万能过滤"): the user defines conditions (link, field,
/// operator, value) over the grid's columns and lists them; the list is what it hands back.
class TKingFilter : public QDialog
{
    Q_OBJECT
public:
    /// How long the value list of a field is collected, in milliseconds.
    static constexpr int ValueListBudget = 500;

    /// The fields offered are the grid's shown columns, or without a grid the dataset's visible
    /// fields.
    TKingFilter(DbGrid *grid, ClientDataSet &dataSet, QWidget *parent = nullptr);
    ~TKingFilter() override;

    void setLines(std::vector<FilterCondition> lines);
    const std::vector<FilterCondition> &lines() const { return m_lines; }
    /// The text a line shows: "或者 客户名称 包含 abc ;" (the first line has no link word).
    QString lineText(int index) const;
    /// Only for tests: the collection time of the value list.
    void setValueListBudget(int milliseconds) { m_budget = milliseconds; }

private:
    void buildControls();
    void fillFields(DbGrid *grid);
    const Field *chosenField() const;
    void cbFieldsChange();
    void fillValues(const Field *field);
    /// The condition in the editors; false (after telling the user) when it cannot be used.
    bool definedCondition(FilterCondition &condition) const;
    void showLines(int selected);
    void btNewClick();
    void btDelClick();
    void btReplaceClick();
    void btClearClick();
    void btOkClick();
    void lbFilterDoubleClick(QListWidgetItem *item);

    ClientDataSet &m_dataSet;
    std::vector<FilterCondition> m_lines;
    int m_budget = ValueListBudget;
    QComboBox *cbLink = nullptr;
    QComboBox *cbFields = nullptr;
    QComboBox *cbConditions = nullptr;
    QComboBox *cbValue = nullptr;
    QListWidget *lbFilter = nullptr;
    QPushButton *btNew = nullptr;
    QPushButton *btDel = nullptr;
    QPushButton *btReplace = nullptr;
    QPushButton *btClear = nullptr;
    QPushButton *btOk = nullptr;
    QPushButton *btCancel = nullptr;
};

} // namespace ko::client
