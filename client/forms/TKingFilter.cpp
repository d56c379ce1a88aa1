/*
 * Builds an ordered list of filter conditions in m_lines, each made of a link, a field, an
 * operator and a value, and mirrors that list in lbFilter. Choosing a field refills the operators
 * that suit its data type and the value list, which holds the dataset's distinct display texts
 * read within a time budget. Add, replace, delete and clear change m_lines and redraw the whole
 * list through showLines. definedCondition checks every condition before it enters the list. OK
 * accepts the dialog, leaving the conditions in m_lines; setLines fills m_lines from outside.
 */
#include "client/forms/TKingFilter.h"

#include "client/data/ClientDataSet.h"
#include "client/data/ControlsSuspended.h"
#include "client/dbwidgets/DbGrid.h"
#include "client/dbwidgets/DbGridColumn.h"
#include "client/widgets/MessageBox.h"
#include "client/widgets/SlotGuard.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <unordered_set>

namespace ko::client {

namespace {

constexpr int FormWidth = 498;
constexpr int FormHeight = 266;
// The title of every warning and question this dialog shows.
const QString Caption = QStringLiteral("提示");

QPushButton *makeButton(QWidget *parent, const char *name, const QString &caption)
{
    auto *button = new QPushButton(caption, parent);
    button->setObjectName(name);
    // Enter in the value box must not press whichever button had the focus last.
    button->setAutoDefault(false);
    return button;
}

QComboBox *makeList(QWidget *parent, const char *name)
{
    auto *box = new QComboBox(parent);
    box->setObjectName(name);
    // A list of many thousand values must not be measured item by item to size the box.
    box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    // However short the entries are, each box keeps room for about four characters.
    box->setMinimumContentsLength(4);
    return box;
}

} // namespace

TKingFilter::TKingFilter(DbGrid *grid, ClientDataSet &dataSet, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint)
    , m_dataSet(dataSet)
{
    setObjectName("KingFilter");
    setWindowTitle(QStringLiteral("万能过滤"));
    setFixedSize(FormWidth, FormHeight);
    buildControls();
    fillFields(grid);
    // Every operator is listed first. When there is a field, cbFieldsChange replaces them with
    // that field's own operators; with no field the full list stays, and definedCondition refuses
    // anyway.
    for (const FilterOperator op : AllFilterOperators())
        cbConditions->addItem(FilterOperatorCaption(op), int(op));
    cbConditions->setCurrentIndex(0);
    if (cbFields->count() > 0) {
        cbFields->setCurrentIndex(0);
        // Called by hand because the signal is connected only below. Connecting first would also
        // have run the refill for the initial selection.
        cbFieldsChange();
    }
    connect(cbFields, &QComboBox::currentIndexChanged, this,
            guarded(this, &TKingFilter::cbFieldsChange));
    connect(btNew, &QPushButton::clicked, this, guarded(this, &TKingFilter::btNewClick));
    connect(btDel, &QPushButton::clicked, this, guarded(this, &TKingFilter::btDelClick));
    connect(btReplace, &QPushButton::clicked, this, guarded(this, &TKingFilter::btReplaceClick));
    connect(btClear, &QPushButton::clicked, this, guarded(this, &TKingFilter::btClearClick));
    connect(btOk, &QPushButton::clicked, this, guarded(this, &TKingFilter::btOkClick));
    connect(btCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(lbFilter, &QListWidget::itemDoubleClicked, this,
            guarded(this, &TKingFilter::lbFilterDoubleClick));
}

TKingFilter::~TKingFilter() = default;

void TKingFilter::buildControls()
{
    cbLink = makeList(this, "cbLink");
    // Index 0 means And and index 1 means Or. definedCondition and lbFilterDoubleClick map the
    // link by these positions.
    cbLink->addItems({FilterLinkCaption(FilterLink::And), FilterLinkCaption(FilterLink::Or)});
    cbFields = makeList(this, "cbFields");
    cbConditions = makeList(this, "cbConditions");
    cbValue = makeList(this, "cbValue");
    cbValue->setEditable(true);
    // Enter takes the text as it is; the list holds only values found in the data.
    cbValue->setInsertPolicy(QComboBox::NoInsert);
    lbFilter = new QListWidget(this);
    lbFilter->setObjectName("lbFilter");
    btNew = makeButton(this, "btNew", QStringLiteral("添加条件"));
    btDel = makeButton(this, "btDel", QStringLiteral("删除条件"));
    btReplace = makeButton(this, "btReplace", QStringLiteral("替换条件"));
    btClear = makeButton(this, "btClear", QStringLiteral("清除条件"));
    btOk = makeButton(this, "btOk", QStringLiteral("确    定"));
    btCancel = makeButton(this, "btCancel", QStringLiteral("取    消"));

    auto *editors = new QGridLayout;
    const QString labels[] = {QStringLiteral("关系"), QStringLiteral("字段"),
                              QStringLiteral("条件"), QStringLiteral("值")};
    QComboBox *boxes[] = {cbLink, cbFields, cbConditions, cbValue};
    // Labels go in row 0 and boxes in row 1. The stretches 2:4:3:5 below give the value box the
    // most width.
    for (int i = 0; i < 4; ++i) {
        auto *label = new QLabel(labels[i], this);
        label->setBuddy(boxes[i]);
        editors->addWidget(label, 0, i);
        editors->addWidget(boxes[i], 1, i);
    }
    editors->setColumnStretch(0, 2);
    editors->setColumnStretch(1, 4);
    editors->setColumnStretch(2, 3);
    editors->setColumnStretch(3, 5);
    editors->setVerticalSpacing(2);

    auto *conditions = new QGroupBox(QStringLiteral("筛选条件(&T)"), this);
    conditions->setObjectName("gbFilter");
    auto *listLayout = new QVBoxLayout(conditions);
    listLayout->setContentsMargins(6, 4, 6, 6);
    listLayout->addWidget(lbFilter);

    auto *operations = new QGroupBox(QStringLiteral("操作"), this);
    operations->setObjectName("gbOperations");
    auto *buttons = new QVBoxLayout(operations);
    buttons->setContentsMargins(6, 4, 6, 6);
    buttons->setSpacing(3);
    for (QPushButton *b : {btNew, btDel, btReplace, btClear, btOk, btCancel})
        buttons->addWidget(b);

    auto *lower = new QHBoxLayout;
    lower->addWidget(conditions, 1);
    lower->addWidget(operations);

    auto *form = new QVBoxLayout(this);
    form->setContentsMargins(8, 6, 8, 8);
    form->setSpacing(6);
    form->addLayout(editors);
    form->addLayout(lower, 1);
}

void TKingFilter::fillFields(DbGrid *grid)
{
    if (grid) {
        // With a grid, fields are offered in its visible-column order under the column titles;
        // otherwise by the dataset's visible fields and their labels. In both cases the item data
        // is the field name, which chosenField and lineText look up.
        for (const DbGridColumn *column : grid->visibleColumns()) {
            // A column without a field of this dataset could only fail the filter.
            if (m_dataSet.findField(column->fieldName().toStdString()))
                cbFields->addItem(column->title(), column->fieldName());
        }
        return;
    }
    for (const Field *field : m_dataSet.fields())
        if (field->visible())
            cbFields->addItem(QString::fromStdString(field->displayLabel()),
                              QString::fromStdString(field->fieldName()));
}

const Field *TKingFilter::chosenField() const
{
    // An empty field list yields no field, which definedCondition reports.
    if (cbFields->currentIndex() < 0)
        return nullptr;
    return m_dataSet.findField(cbFields->currentData().toString().toStdString());
}

void TKingFilter::cbFieldsChange()
{
    const Field *field = chosenField();
    cbConditions->clear();
    if (field)
        for (const FilterOperator op : FilterOperatorsFor(field->dataType()))
            cbConditions->addItem(FilterOperatorCaption(op), int(op));
    // A type with no operators leaves the box disabled and without a current index, which
    // definedCondition reports as a field that cannot be filtered.
    cbConditions->setEnabled(cbConditions->count() > 0);
    cbConditions->setCurrentIndex(cbConditions->count() > 0 ? 0 : -1);
    fillValues(field);
}

void TKingFilter::fillValues(const Field *field)
{
    cbValue->clear();
    // A field that cannot be filtered gets no values either, so its rows are not read.
    if (!field || FilterOperatorsFor(field->dataType()).empty())
        return;
    QStringList values;
    std::unordered_set<std::string> seen;
    // True and False are offered first and marked as seen, so rows that display the same text do
    // not list them again.
    if (field->dataType() == FieldType::Boolean) {
        for (const char *b : {"True", "False"}) {
            values << QString::fromUtf8(b);
            seen.insert(b);
        }
    }
    QElapsedTimer clock;
    clock.start();
    {
        // The rows are read where they lie, hidden ones included: the current row, the filter
        // and what the grid shows stay as they are.
        const ControlsSuspended suspended(m_dataSet);
        ClientDataSet::Scan scan(m_dataSet);
        while (scan.next()) {
            std::string text = field->displayText();
            // Empty texts are skipped and repeats kept out, so values appear once each, in the
            // order of their first row.
            if (!text.empty() && seen.insert(text).second)
                values << QString::fromStdString(text);
            // elapsed() counts milliseconds, so m_budget is a time in milliseconds. Once it is
            // used up the list holds only the values of the rows read so far.
            if (clock.elapsed() >= m_budget)
                break;
        }
    }
    cbValue->addItems(values);
    // No value is preselected and the edit text is emptied, so a condition added without typing
    // carries an empty value for FilterValueReadable to judge.
    cbValue->setCurrentIndex(-1);
    cbValue->setEditText(QString());
}

bool TKingFilter::definedCondition(FilterCondition &condition) const
{
    const Field *field = chosenField();
    if (!field) {
        ShowMessageBox(QStringLiteral("请先选择要过滤的字段！"), Caption, MessageIcon::Warning);
        return false;
    }
    if (cbConditions->currentIndex() < 0) {
        ShowMessageBox(QStringLiteral("“%1”不能作为过滤条件，请选择其他字段！")
                               .arg(cbFields->currentText()),
                       Caption, MessageIcon::Warning);
        return false;
    }
    FilterCondition c;
    // Any index other than 1, -1 included, links with And.
    c.link = cbLink->currentIndex() == 1 ? FilterLink::Or : FilterLink::And;
    c.fieldName = field->fieldName();
    c.op = FilterOperator(cbConditions->currentData().toInt());
    // On an editable box this is the typed text, whether or not it is one of the listed values.
    c.value = cbValue->currentText().toStdString();
    QString why;
    // The value is checked against the field's type and the chosen operator; the message shows the
    // reason FilterValueReadable gives.
    if (!FilterValueReadable(field->dataType(), c.op, c.value, why)) {
        ShowMessageBox(why, Caption, MessageIcon::Warning);
        return false;
    }
    // `condition` is written only when every check passes; after a false return the caller's value
    // is as it was.
    condition = std::move(c);
    return true;
}

QString TKingFilter::lineText(int index) const
{
    const FilterCondition &c = m_lines.at(std::size_t(index));
    // The field by the name the user picked it by: its column's title, else its label.
    QString label;
    // Field names are compared without regard to case, and the first match wins.
    for (int i = 0; i < cbFields->count() && label.isEmpty(); ++i)
        if (cbFields->itemData(i).toString().compare(QString::fromStdString(c.fieldName),
                                                     Qt::CaseInsensitive)
            == 0)
            label = cbFields->itemText(i);
    // A line whose field is not offered, such as one set through setLines, falls back to the
    // field's label, else its bare name.
    if (label.isEmpty()) {
        const Field *field = m_dataSet.findField(c.fieldName);
        label = QString::fromStdString(field ? field->displayLabel() : c.fieldName);
    }
    QString text = index == 0 ? QString() : FilterLinkCaption(c.link) + ' ';
    text += label;
    text += ' ' + FilterOperatorCaption(c.op) + ' ' + QString::fromStdString(c.value) + " ;";
    return text;
}

void TKingFilter::setLines(std::vector<FilterCondition> lines)
{
    m_lines = std::move(lines);
    // -1 leaves no line selected.
    showLines(-1);
}

void TKingFilter::showLines(int selected)
{
    // The first line shows no link word, so removing a line can change another's text.
    lbFilter->clear();
    for (int i = 0; i < int(m_lines.size()); ++i)
        lbFilter->addItem(lineText(i));
    lbFilter->setCurrentRow(selected);
}

void TKingFilter::btNewClick()
{
    FilterCondition condition;
    if (!definedCondition(condition))
        return;
    m_lines.push_back(std::move(condition));
    // The new line is always last and is selected.
    showLines(int(m_lines.size()) - 1);
}

void TKingFilter::btDelClick()
{
    const int row = lbFilter->currentRow();
    if (row < 0 || row >= int(m_lines.size()))
        return;
    m_lines.erase(m_lines.begin() + row);
    // The last remaining line is selected, or none when the list is now empty. Example: deleting
    // row 0 of three lines selects row 1.
    showLines(int(m_lines.size()) - 1);
}

void TKingFilter::btReplaceClick()
{
    const int row = lbFilter->currentRow();
    // With no line selected, Replace acts as Add.
    if (row < 0 || row >= int(m_lines.size())) {
        btNewClick();
        return;
    }
    // In place: lines are combined left to right, so moving one to the end would change what
    // the list means. A condition that cannot be used leaves the line as it was.
    FilterCondition condition;
    if (!definedCondition(condition))
        return;
    m_lines[std::size_t(row)] = std::move(condition);
    showLines(row);
}

void TKingFilter::btClearClick()
{
    m_lines.clear();
    showLines(-1);
}

void TKingFilter::btOkClick()
{
    // When lines exist, OK accepts at once. With none, Yes adds the edited condition, and a
    // condition that fails its checks keeps the dialog open; No accepts with an empty list.
    if (m_lines.empty()
        && ShowMessageBox(QStringLiteral("是否将定义的条件添加至列表？"), Caption,
                          MessageIcon::Question, MessageButtons::YesNo)
                   == MessageAnswer::Yes) {
        FilterCondition condition;
        if (!definedCondition(condition))
            return;
        m_lines.push_back(std::move(condition));
        showLines(0);
    }
    accept();
}

void TKingFilter::lbFilterDoubleClick(QListWidgetItem *item)
{
    const int row = lbFilter->row(item);
    if (row < 0 || row >= int(m_lines.size()))
        return;
    // Loads the line back into the editors so that Replace can change it.
    const FilterCondition c = m_lines[std::size_t(row)];
    cbLink->setCurrentIndex(c.link == FilterLink::Or ? 1 : 0);
    for (int i = 0; i < cbFields->count(); ++i)
        if (cbFields->itemData(i).toString().compare(QString::fromStdString(c.fieldName),
                                                     Qt::CaseInsensitive)
            == 0) {
            // The field is set first because its change clears the operators and values. Setting
            // the operator or value before it would lose them.
            cbFields->setCurrentIndex(i); // refills the operators and values when it changes
            break;
        }
    const int op = cbConditions->findData(int(c.op));
    // When the operator does not suit the field's type, the box keeps the first operator.
    if (op >= 0)
        cbConditions->setCurrentIndex(op);
    // The value is set last, after fillValues has emptied the edit text.
    cbValue->setEditText(QString::fromStdString(c.value));
}

} // namespace ko::client
