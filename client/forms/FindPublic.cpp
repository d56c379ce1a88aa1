/*
 * Implements the "find anything" dialog over a grid's dataset. The user picks a visible column, a
 * text, a direction and match options, and the dialog looks for a matching row. The column combo
 * shows titles, and a hidden combo built in step with it holds the matching field names at the
 * same indexes. The search stops the dataset's controls from following it and makes only the found
 * row current. Find runs the dialog modally and returns the last text and column tried, even after
 * a cancel or a failed search, so the caller can pass it back to start the next search.
 */
#include "client/forms/FindPublic.h"

#include "client/data/ClientDataSet.h"
#include "client/data/ControlsSuspended.h"
#include "client/dbwidgets/DbGrid.h"
#include "client/dbwidgets/DbGridColumn.h"
#include "client/forms/RecordSearch.h"
#include "client/widgets/MessageBox.h"
#include "client/widgets/ModalForms.h"
#include "client/widgets/SlotGuard.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace ko::client {

namespace {

constexpr int FormWidth = 426;
constexpr int FormHeight = 149;
// The values match the order of the items in edtDirection.
enum Direction { AllRows, DownFromCurrent };

QPushButton *makeButton(QWidget *parent, const char *name, const QString &caption)
{
    auto *button = new QPushButton(caption, parent);
    button->setObjectName(name);
    // Enter belongs to the text box alone (see edtNameReturn).
    button->setAutoDefault(false);
    return button;
}

} // namespace

TfrmFindPublic::TfrmFindPublic(DbGrid &grid, ClientDataSet &dataSet, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint)
    , m_dataSet(dataSet)
{
    setObjectName("frmFindPublic");
    setWindowTitle(QStringLiteral("万能查找"));
    setFixedSize(FormWidth, FormHeight);
    buildControls();
    fillColumns(grid);
    // Starts the dialog empty. Find then calls setStart again with the caller's last search.
    setStart({});
    edtName->setFocus();
    connect(edtName, &QLineEdit::returnPressed, this,
            guarded(this, &TfrmFindPublic::edtNameReturn));
    // Keeps the hidden field list on the same index as the visible titles, which is how search
    // finds the field for a title.
    connect(edtCaption, &QComboBox::currentIndexChanged, edtField, &QComboBox::setCurrentIndex);
    connect(btOk, &QPushButton::clicked, this, guarded(this, &TfrmFindPublic::btOkClick));
    connect(btReplace, &QPushButton::clicked, this, guarded(this, &TfrmFindPublic::btReplaceClick));
    connect(btCancel, &QPushButton::clicked, this, &QDialog::reject);
}

TfrmFindPublic::~TfrmFindPublic() = default;

void TfrmFindPublic::buildControls()
{
    edtName = new QLineEdit(this);
    edtName->setObjectName("edtName");
    edtCaption = new QComboBox(this);
    edtCaption->setObjectName("edtCaption");
    edtField = new QComboBox(this);
    edtField->setObjectName("edtField");
    edtField->hide();
    edtDirection = new QComboBox(this);
    edtDirection->setObjectName("edtDirection");
    // The order must stay that of Direction, because search compares the index with
    // DownFromCurrent.
    edtDirection->addItems({QStringLiteral("全部数据"), QStringLiteral("当前行向下")});
    checkAll = new QCheckBox(QStringLiteral("全字匹配"), this);
    checkAll->setObjectName("checkAll");
    chkUpCase = new QCheckBox(QStringLiteral("区分大小写"), this);
    chkUpCase->setObjectName("chkUpCase");
    btOk = makeButton(this, "btOk", QStringLiteral("查  找(&F)"));
    btReplace = makeButton(this, "btReplace", QStringLiteral("下一个(&D)"));
    btCancel = makeButton(this, "btCancel", QStringLiteral("取  消(&F)"));

    auto *grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("查找内容："), this), 0, 0);
    grid->addWidget(edtName, 0, 1, 1, 2);
    grid->addWidget(btOk, 0, 3);
    grid->addWidget(new QLabel(QStringLiteral("查找字段："), this), 1, 0);
    grid->addWidget(edtCaption, 1, 1, 1, 2);
    grid->addWidget(btReplace, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("搜索方向："), this), 2, 0);
    grid->addWidget(edtDirection, 2, 1, 1, 2);
    grid->addWidget(btCancel, 2, 3);
    grid->addWidget(checkAll, 3, 1);
    grid->addWidget(chkUpCase, 3, 2);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(2, 1);
}

void TfrmFindPublic::fillColumns(const DbGrid &grid)
{
    // Both combos get one entry per kept column, so their indexes stay paired.
    for (const DbGridColumn *column : grid.visibleColumns()) {
        // A column without a field of this dataset could only fail the search.
        if (!m_dataSet.findField(column->fieldName().toStdString()))
            continue;
        edtCaption->addItem(column->title());
        edtField->addItem(column->fieldName());
    }
}

void TfrmFindPublic::setStart(const Search &start)
{
    m_last = start;
    edtName->setText(start.text);
    const bool inRange = start.column >= 0 && start.column < edtCaption->count();
    // A remembered column that no longer exists falls back to the first one.
    edtCaption->setCurrentIndex(inRange ? start.column : 0);
}

bool TfrmFindPublic::search(bool fromNextRow)
{
    const QString text = edtName->text();
    const int column = edtCaption->currentIndex();
    // An empty text or an empty column list ends the search silently, with no message.
    if (text.isEmpty() || column < 0)
        return false;
    // Remembered before searching, so a failed search is still returned by Find.
    m_last = {text, column};
    const TRecordSearch::Options options{checkAll->isChecked(), chkUpCase->isChecked()};
    {
        // The scope ends before the message box, so the controls follow the dataset again by the
        // time the user sees the message.
        const ControlsSuspended suspended(m_dataSet);
        // Leaves any edit before recNo is read and the search moves.
        m_dataSet.checkBrowseMode();
        const bool down = fromNextRow || edtDirection->currentIndex() == DownFromCurrent;
        // Record numbers start at 1. Searching down from record 5 starts at 6, so the current row
        // itself is skipped.
        const int start = down ? m_dataSet.recNo() + 1 : 1;
        // Only the found row becomes current: the rows passed on the way scroll nothing.
        const int found = TRecordSearch::FindFrom(m_dataSet, edtField->itemText(column), text,
                                                  start, options);
        if (found > 0) {
            m_dataSet.setRecNo(found);
            return true;
        }
    }
    ShowMessageBox(QStringLiteral("数据没找到，请重新输入条件!"), QStringLiteral("提示"),
                   MessageIcon::Information);
    return false;
}

void TfrmFindPublic::btOkClick()
{
    // A successful search closes the dialog. A failed one keeps it open for another try.
    if (search(false))
        accept();
}

void TfrmFindPublic::btReplaceClick()
{
    // Always searches from the row after the current one and leaves the dialog open, whatever
    // direction is chosen.
    search(true);
}

void TfrmFindPublic::edtNameReturn()
{
    // Enter with an empty box does nothing. Otherwise it acts as a click on the find button.
    if (!edtName->text().isEmpty())
        btOk->click();
}

TfrmFindPublic::Search TfrmFindPublic::Find(DbGrid &grid, ClientDataSet &dataSet,
                                            const Search &start)
{
    TfrmFindPublic form(grid, dataSet, grid.window());
    form.setStart(start);
    ExecModalForm(form);
    // Whether the dialog was accepted or cancelled, the result is the last search that had a text
    // and a column.
    return form.lastSearch();
}

} // namespace ko::client
