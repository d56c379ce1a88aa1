/*
 * Builds the print-template edit page, where a hidden ID, a document-name combo, a file field with
 * a browse button and a detail-row number are all bound to the template list's data source. The
 * browse button goes through a replaceable dialog function kept in a function-local static. Tests
 * swap that function with SetOpenDialog, and an empty one brings back the real Qt file dialog. A
 * chosen path is written into the current record's FileName field, and the record is put into edit
 * first when needed.
 */
#include "client/system/TfrmPub_PrintModalEdit.h"

#include "client/data/ClientDataSet.h"
#include "client/dbwidgets/DataSource.h"
#include "client/dbwidgets/DbButtonEdit.h"
#include "client/dbwidgets/DbComboBox.h"
#include "client/dbwidgets/DbNumberEdit.h"
#include "client/session/AppPath.h"
#include "client/widgets/SlotGuard.h"

#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>

namespace ko::client {

namespace {

QString realOpenDialog(QWidget *parent, const QString &folder, const QString &filter)
{
    return QFileDialog::getOpenFileName(parent, QStringLiteral("Excel模板"), folder, filter);
}

TfrmPub_PrintModalEdit::OpenDialog &openDialog()
{
    // Initialised once on the first call. SetOpenDialog assigns through this same reference, so a
    // replacement stays in force for every later form until it is restored.
    static TfrmPub_PrintModalEdit::OpenDialog dialog = realOpenDialog;
    return dialog;
}

} // namespace

const QStringList &TfrmPub_PrintModalEdit::DocumentNames()
{
    static const QStringList names = {"采购入库单", "采购退货单", "销售出库单", "销售退货单"};
    return names;
}

QString TfrmPub_PrintModalEdit::FileFilter()
{
    return QStringLiteral("所有文件 (*);;Excel 2000 模板 (*.xls);;Excel 2007 模板 (*.xlsx)");
}

void TfrmPub_PrintModalEdit::SetOpenDialog(OpenDialog dialog)
{
    // Calling an empty std::function would throw bad_function_call in chooseFile, so an empty
    // argument is turned back into the real dialog.
    openDialog() = dialog ? std::move(dialog) : OpenDialog(realOpenDialog);
}

TfrmPub_PrintModalEdit::TfrmPub_PrintModalEdit(DataSource &templates, QWidget *parent)
    : TfrmComEdit(parent)
{
    setObjectName("frmPub_PrintModalEdit");
    setWindowTitle("打印模板");
    setClientSize(ClientWidth, ClientHeight);

    auto *grid = new QGridLayout(TabSheet_JBXX);
    grid->setContentsMargins(12, 12, 12, 12);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(6);
    // The number is the list's business, not the user's.
    RzDBEdit_ID->bind(&templates, "ID");
    RzDBEdit_ID->setVisible(false);
    LabelID = new QLabel("序号：");
    LabelID->setVisible(false);

    RzDBComboBox_ObjectName = new DbComboBox;
    RzDBComboBox_ObjectName->setObjectName("RzDBComboBox_ObjectName");
    RzDBComboBox_ObjectName->replaceItems(DocumentNames());
    RzDBComboBox_ObjectName->bind(&templates, "ObjectName");
    RzDBButtonEdit_FileName = new DbButtonEdit;
    RzDBButtonEdit_FileName->setObjectName("RzDBButtonEdit_FileName");
    RzDBButtonEdit_FileName->bind(&templates, "FileName");
    RzDBEdit_DetailRowBegin = new DbNumberEdit;
    RzDBEdit_DetailRowBegin->setObjectName("RzDBEdit_DetailRowBegin");
    RzDBEdit_DetailRowBegin->bind(&templates, "DetailRowBegin");

    const std::pair<const char *, QWidget *> rows[] = {
            {"单据名称：", RzDBComboBox_ObjectName},
            {"Excel模板：", RzDBButtonEdit_FileName},
            {"明细数据开始行：", RzDBEdit_DetailRowBegin},
    };
    int row = 0;
    for (const auto &[caption, control] : rows) {
        auto *label = new QLabel(QString::fromUtf8(caption));
        label->setBuddy(control);
        grid->addWidget(label, row, 0);
        // Only the row-number edit spans one column; the combo and the file field span columns
        // 1–2. With column stretches 1 and 2, the number edit gets about a third of the width the
        // others get.
        grid->addWidget(control, row, 1, 1, control == RzDBEdit_DetailRowBegin ? 1 : 2);
        ++row;
    }
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(2, 2);
    // The stretch sits on the empty row after the last control, so the three rows keep to the top
    // of the page.
    grid->setRowStretch(row, 1);

    connect(RzDBButtonEdit_FileName, &DbButtonEdit::buttonClicked, this,
            guarded(this, &TfrmPub_PrintModalEdit::chooseFile));
}

void TfrmPub_PrintModalEdit::chooseFile()
{
    // The dialog starts in the application home folder, written with native separators. An empty
    // result means the user cancelled, and the field is left untouched.
    const QString path = openDialog()(this, QDir::toNativeSeparators(AppHome()), FileFilter());
    if (path.isEmpty())
        return;
    // A refusal (a path longer than the column) is shown: the user must know nothing was kept.
    DataSource *source = RzDBButtonEdit_FileName->dataSource();
    // With no bound source or no dataset there is no record to write into, so the chosen path is
    // dropped.
    ClientDataSet *ds = source ? source->dataSet() : nullptr;
    if (!ds)
        return;
    // A record already being edited keeps its pending changes; otherwise edit() is started so the
    // field can be set.
    if (!ds->editing())
        ds->edit();
    // The path is stored with native separators, so on Windows "C:/t/a.xls" is kept as
    // "C:\t\a.xls".
    ds->fieldByName("FileName").setAsString(QDir::toNativeSeparators(path).toStdString());
}

} // namespace ko::client
