/*
 * Imports customers from a file in steps. Reading the file fills a preview whose first row holds a
 * field choice for each column. Checking builds a plan from the rows, the chosen mapping, the
 * options and the stored data, and reports what would be added, updated, skipped or refused.
 * Importing reloads the stored data, checks again, and saves only when no row is refused and the
 * user confirms. Reading and checking run under a cancellable progress dialog. The file dialog is
 * held in a replaceable function.
 */
#include "client/customers/TfrmCustomImport.h"

#include "client/customers/CustomerImportCheck.h"
#include "client/customers/CustomerImportFields.h"
#include "client/customers/CustomerImportStore.h"
#include "client/import/ImportFileReader.h"
#include "client/widgets/MessageBox.h"
#include "client/widgets/SlotGuard.h"
#include "client/widgets/WaitCursor.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace ko::client {

namespace {

constexpr const char *Caption = "导入客户";
// At most this many refused rows are listed in the report; any more are only counted.
constexpr int MaxReportedRefusals = 1000;

QString fileDialog(QWidget *parent, const QStringList &filters)
{
    return QFileDialog::getOpenFileName(parent, Caption, {}, filters.join(";;"));
}

TfrmCustomImport::OpenDialog &openDialog()
{
    // The static holds the dialog in use, and it starts as the real file dialog.
    static TfrmCustomImport::OpenDialog dialog = fileDialog;
    return dialog;
}

QPushButton *button(QWidget *parent, const char *name, const QString &text)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(name);
    return b;
}

QComboBox *combo(QWidget *parent, const char *name, const QStringList &items)
{
    auto *c = new QComboBox(parent);
    c->setObjectName(name);
    c->addItems(items);
    return c;
}

} // namespace

void TfrmCustomImport::SetOpenDialog(OpenDialog dialog)
{
    // An empty function restores the real file dialog.
    openDialog() = dialog ? std::move(dialog) : OpenDialog(fileDialog);
}

TfrmCustomImport::TfrmCustomImport(QWidget *parent)
    : QDialog(parent)
{
    setObjectName("frmCustomImport");
    setWindowTitle(Caption);
    resize(900, 600);
    buildLayout();
    // The stored customers and regions are loaded once here for checking, and Import loads them
    // again.
    m_stored = CustomerImportStore::Load();
    fillRegionParents();
}

TfrmCustomImport::~TfrmCustomImport() = default;

void TfrmCustomImport::buildLayout()
{
    m_file = new QLineEdit(this);
    m_file->setObjectName("edtFile");
    m_file->setReadOnly(true);
    QPushButton *open = button(this, "btnOpen", "选择文件(&F)…");
    auto *fileRow = new QHBoxLayout;
    fileRow->addWidget(new QLabel("文件：", this));
    fileRow->addWidget(m_file, 1);
    fileRow->addWidget(open);

    // The first row holds each column's field; the rows below show the file's first rows.
    m_preview = new QTableWidget(this);
    m_preview->setObjectName("grdPreview");
    m_preview->setEditTriggers(QAbstractItemView::NoEditTriggers);

    // Index 0 maps to Key::Number and any other index to Key::ShortName in options().
    m_key = combo(this, "cbKey", {"编号", "简称"});
    // options() casts the index straight to Duplicates, so these items must stay in the enum's
    // order.
    m_duplicates = combo(this, "cbDuplicates", {"跳过", "更新已有客户", "仍然增加"});
    m_createRegions = new QCheckBox("增加文件中不存在的地区，上级地区：", this);
    m_createRegions->setObjectName("chkCreateRegions");
    m_regionParent = combo(this, "cbRegionParent", {});
    auto *regionRow = new QHBoxLayout;
    regionRow->addWidget(m_createRegions);
    regionRow->addWidget(m_regionParent, 1);
    auto *options = new QFormLayout;
    options->addRow("判断重复客户按：", m_key);
    options->addRow("已有的客户：", m_duplicates);
    options->addRow(regionRow);

    m_report = new QPlainTextEdit(this);
    m_report->setObjectName("memReport");
    m_report->setReadOnly(true);

    m_check = button(this, "btnCheck", "检查(&C)");
    m_import = button(this, "btnImport", "导入(&I)");
    QPushButton *close = button(this, "btnClose", "关闭");
    // Both buttons stay disabled until a file with rows has been read.
    m_check->setEnabled(false);
    m_import->setEnabled(false);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton *b : {m_check, m_import, close})
        buttons->addWidget(b);

    auto *page = new QVBoxLayout(this);
    page->addLayout(fileRow);
    page->addWidget(m_preview, 3);
    page->addLayout(options);
    page->addWidget(m_report, 2);
    page->addLayout(buttons);

    connect(open, &QPushButton::clicked, this, guarded(this, &TfrmCustomImport::chooseFile));
    connect(m_check, &QPushButton::clicked, this, guarded(this, &TfrmCustomImport::CheckRows));
    connect(m_import, &QPushButton::clicked, this, guarded(this, &TfrmCustomImport::Import));
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmCustomImport::fillRegionParents()
{
    // The top level carries 0, which options() passes on as regionParent.
    m_regionParent->addItem("（顶层）", 0);
    for (const auto &region : m_stored.regions)
        m_regionParent->addItem(region.name, region.id);
}

void TfrmCustomImport::chooseFile()
{
    const QString path = openDialog()(this, ImportFileReader::Filters());
    if (!path.isEmpty())
        OpenFile(path);
}

void TfrmCustomImport::OpenFile(const QString &path)
{
    ImportRows rows;
    try {
        // A cancelled read returns with the report already showing why, and the previous file and
        // rows are kept.
        if (!withProgress("正在读取文件…", [&](const ImportProgress &progress) {
                rows = ImportFileReader::Read(path, progress);
            }))
            return;
    } catch (const Error &e) {
        // A read error is shown in a box, and the previously read rows stay loaded.
        ShowMessageBox(QString::fromStdString(e.what()), "错误", MessageIcon::Error);
        return;
    }
    // A file holding only a title row is not empty; it goes on and reports 0 data rows.
    if (rows.isEmpty()) {
        ShowMessageBox("文件中没有数据。", "提示", MessageIcon::Warning);
        return;
    }
    m_rows = std::move(rows);
    m_file->setText(path);
    fillPreview();
    // The first row holds the titles, so a file of 101 rows reports 100.
    m_report->setPlainText(QString("文件共有%1行数据（不含标题行）。").arg(m_rows.size() - 1));
    m_check->setEnabled(true);
    m_import->setEnabled(true);
}

void TfrmCustomImport::fillPreview()
{
    const QStringList &titles = m_rows.first().cells;
    const QList<int> mapping = CustomerImportCheck::AutoMapping(titles);
    // The preview is capped at PreviewRows data rows, and row 0 adds one more for the field
    // choices.
    const int shown = int(std::min<qsizetype>(m_rows.size() - 1, PreviewRows));
    m_preview->clear();
    m_preview->setColumnCount(int(titles.size()));
    m_preview->setRowCount(shown + 1);
    m_preview->setHorizontalHeaderLabels(titles);
    QStringList verticalLabels{"导入到"};
    QStringList fieldCaptions{"（不导入）"};
    for (const auto &field : CustomerImportFields::All())
        fieldCaptions << field.caption;
    for (int c = 0; c < titles.size(); ++c) {
        QComboBox *field = combo(m_preview, "", fieldCaptions);
        field->setObjectName(QString("cbField%1").arg(c));
        // AutoMapping gives -1 for an unmatched column; adding 1 selects "（不导入）" at index 0.
        field->setCurrentIndex(mapping[c] + 1);
        m_preview->setCellWidget(0, c, field);
        // Wide enough for the longest choice, the contacts' labelled ones included.
        m_preview->setColumnWidth(c,
                                  std::max(m_preview->columnWidth(c), field->sizeHint().width()));
    }
    for (int r = 1; r <= shown; ++r) {
        // Each data row is labelled with its line number in the file.
        verticalLabels << QString::number(m_rows[r].line);
        const QStringList &cells = m_rows[r].cells;
        // Cells beyond the title count are dropped, and a short row leaves its remaining cells
        // empty.
        for (int c = 0; c < cells.size() && c < titles.size(); ++c)
            m_preview->setItem(r, c, new QTableWidgetItem(cells[c]));
    }
    m_preview->setVerticalHeaderLabels(verticalLabels);
}

QList<int> TfrmCustomImport::mapping() const
{
    QList<int> out;
    for (int c = 0; c < m_preview->columnCount(); ++c) {
        const auto *field = qobject_cast<QComboBox *>(m_preview->cellWidget(0, c));
        // A column set to "（不导入）", or one without a combo box, maps to -1.
        out << (field ? field->currentIndex() - 1 : -1);
    }
    return out;
}

CustomerImportOptions TfrmCustomImport::options() const
{
    CustomerImportOptions o;
    o.key = m_key->currentIndex() == 0 ? CustomerImportOptions::Key::Number
                                       : CustomerImportOptions::Key::ShortName;
    o.duplicates = CustomerImportOptions::Duplicates(m_duplicates->currentIndex());
    o.createRegions = m_createRegions->isChecked();
    o.regionParent = m_regionParent->currentData().toInt();
    return o;
}

QString TfrmCustomImport::ReportText(const CustomerImportPlan &plan)
{
    QString text = QString("增加客户%1个，更新客户%2个，跳过已有客户%3个，增加地区%4个。")
                           .arg(plan.additions.size())
                           .arg(plan.updates.size())
                           .arg(plan.skippedLines.size())
                           .arg(plan.newRegions.size());
    // The contact sentence appears when contacts are added or when some were kept because they
    // already exist.
    if (plan.contactCount() > 0 || !plan.keptContactLines.isEmpty())
        text += QString("增加联系人%1个。").arg(plan.contactCount());
    if (!plan.keptContactLines.isEmpty())
        text += QString("%1个要更新的客户已有同名的联系人，不再增加。")
                        .arg(plan.keptContactLines.size());
    // An acceptable plan has no refusals to list.
    if (plan.acceptable())
        return text;
    text += QString("\n有%1行不能导入，修改文件后再导入：").arg(plan.refusals.size());
    // For example, 1250 refusals list the first 1000 lines and end with "另有250行".
    for (const auto &refusal : plan.refusals.mid(0, MaxReportedRefusals))
        text += QString("\n第%1行：%2").arg(refusal.line).arg(refusal.reason);
    if (plan.refusals.size() > MaxReportedRefusals)
        text += QString("\n……另有%1行").arg(plan.refusals.size() - MaxReportedRefusals);
    return text;
}

bool TfrmCustomImport::withProgress(const QString &label,
                                    const std::function<void(const ImportProgress &)> &work)
{
    QProgressDialog progress(label, "取消", 0, 100, this);
    progress.setObjectName("ImportProgress");
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(300);
    // Without auto-reset the dialog stays up when the value reaches the maximum.
    progress.setAutoReset(false);
    try {
        work([&](qint64 done, qint64 total) {
            // Both counts are clamped to int; a total of 3,000,000,000 becomes INT_MAX.
            progress.setMaximum(int(std::min<qint64>(total, INT_MAX)));
            progress.setValue(int(std::min<qint64>(done, INT_MAX)));
            // Processing events lets the 取消 button be pressed, and the callback then returns false
            // to the work.
            QCoreApplication::processEvents();
            return !progress.wasCanceled();
        });
    } catch (const ImportCancelled &e) {
        m_report->setPlainText(QString::fromStdString(e.what()));
        return false;
    }
    return true;
}

bool TfrmCustomImport::checkedPlan(CustomerImportPlan &plan)
{
    return withProgress("正在检查…", [&](const ImportProgress &progress) {
        // The mapping and options are read from the widgets as they are at the moment of checking.
        plan = CustomerImportCheck::Run(m_rows, mapping(), options(), m_stored, progress);
    });
}

void TfrmCustomImport::CheckRows()
{
    CustomerImportPlan plan;
    if (checkedPlan(plan))
        m_report->setPlainText(ReportText(plan));
}

void TfrmCustomImport::Import()
{
    // Checked again against what is stored now: another user may have added customers.
    m_stored = CustomerImportStore::Load();
    CustomerImportPlan plan;
    if (!checkedPlan(plan))
        return;
    m_report->setPlainText(ReportText(plan));
    // With any refused row nothing is saved.
    if (!plan.acceptable()) {
        ShowMessageBox(QString("有%1行不能导入，没有保存任何数据。请按报告修改文件后再导入。")
                               .arg(plan.refusals.size()),
                       "提示", MessageIcon::Warning);
        return;
    }
    if (plan.additions.isEmpty() && plan.updates.isEmpty()) {
        ShowMessageBox("没有要保存的客户。", "提示", MessageIcon::Information);
        return;
    }
    if (ShowMessageBox(ReportText(plan) + "\n确定导入吗？", "询问", MessageIcon::Question,
                       MessageButtons::YesNo)
        != MessageAnswer::Yes)
        return;
    // The final text is built before Apply, which takes the plan by move.
    const QString done = "导入完成。\n" + ReportText(plan);
    {
        // The wait cursor lasts only while the plan is applied and is gone before the message box
        // opens.
        WaitCursor busy;
        CustomerImportStore::Apply(std::move(plan));
    }
    ShowMessageBox(done, "信息", MessageIcon::Information);
    // A completed import closes the dialog as accepted; every other path leaves it open.
    accept();
}

} // namespace ko::client
