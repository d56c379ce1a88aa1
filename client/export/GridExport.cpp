/*
 * Runs a grid export. Run checks that the grid has rows, asks for a file through a replaceable
 * save dialog, takes the format and extension from the chosen file type and hands the rows to
 * Write. The dialog lives in one function-local static that Run and AskFileName share, so a dialog
 * set by a test affects both until it is reset. Write sends xlsx to its own writer and every other
 * format through a QSaveFile.
 */
#include "client/export/GridExport.h"

#include "client/data/ClientDataSet.h"
#include "client/dbwidgets/DbGrid.h"
#include "client/export/DelimitedExportWriter.h"
#include "client/export/GridExportRows.h"
#include "client/export/MarkupExportWriter.h"
#include "client/export/XlsxExportWriter.h"
#include "client/widgets/MessageBox.h"

#include <QDir>
#include <QFileDialog>
#include <QSaveFile>
#include <QStandardPaths>

namespace ko::client {

namespace {

bool fileDialog(QWidget *parent, const QString &proposedName, const QStringList &filters,
                QString &fileName, QString &filter)
{
    // Offered in the user's documents rather than wherever the program was started from.
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // Falls back to the home folder when the documents folder does not exist; the proposed name is
    // joined onto whichever folder is used.
    const QString proposed
            = QDir(QDir(folder).exists() ? folder : QDir::homePath()).filePath(proposedName);
    fileName = QFileDialog::getSaveFileName(parent, {}, proposed, filters.join(";;"), &filter);
    return !fileName.isEmpty();
}

TGridExport::SaveDialog &saveDialog()
{
    static TGridExport::SaveDialog dialog = fileDialog;
    return dialog;
}

bool hasRows(DbGrid &grid)
{
    ClientDataSet *dataSet = grid.dataSource() ? grid.dataSource()->dataSet() : nullptr;
    return dataSet && dataSet->isOpen() && !dataSet->isEmpty();
}

} // namespace

void TGridExport::SetSaveDialog(SaveDialog dialog)
{
    // An empty function restores the file dialog, so the holder never stays empty.
    saveDialog() = dialog ? std::move(dialog) : SaveDialog(fileDialog);
}

bool TGridExport::AskFileName(QWidget *parent, const QString &proposedName,
                              const QStringList &filters, QString &fileName, QString &filter)
{
    return saveDialog()(parent, proposedName, filters, fileName, filter);
}

TGridExport::Texts TGridExport::MainWindowTexts()
{
    // In the order of Texts: noRows, writeFailed, caption.
    return {"没有数据,不能导出！", "生成文件时发生错误，请确保文件路径正确且没被锁定!！", "错误"};
}

void TGridExport::Run(DbGrid &grid, const QString &caption, QWidget *parent)
{
    Run(grid, caption, parent, MainWindowTexts());
}

void TGridExport::Run(DbGrid &grid, const QString &caption, QWidget *parent, const Texts &texts)
{
    if (!hasRows(grid)) {
        ShowMessageBox(texts.noRows, texts.caption, MessageIcon::Error);
        return;
    }
    QString fileName;
    QString filter;
    // The caption also serves as the proposed file name; cancelling ends the export without a
    // message.
    if (!saveDialog()(parent, caption, TGridExportFormat::Filters(), fileName, filter))
        return;
    const TGridExportFormat::Format format = TGridExportFormat::FromFilter(filter);
    const QString path = TGridExportFormat::WithExtension(fileName, format);
    // FromGrid fetches every packet of the dataset before anything is written.
    if (!Write(TGridExportRows::FromGrid(grid), format, path, caption))
        ShowMessageBox(texts.writeFailed, texts.caption, MessageIcon::Error);
}

bool TGridExport::Write(const TGridExportRows &rows, TGridExportFormat::Format format,
                        const QString &path, const QString &title)
{
    if (format == TGridExportFormat::Xlsx)
        return TXlsxExportWriter::Write(rows, path);
    // Written aside and renamed at the end: a failure leaves no half-written file.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    switch (format) {
    case TGridExportFormat::Csv:
        TDelimitedExportWriter::Write(rows, ',', file);
        break;
    case TGridExportFormat::Txt:
        TDelimitedExportWriter::Write(rows, '\t', file);
        break;
    case TGridExportFormat::Htm:
        TMarkupExportWriter::WriteHtml(rows, title, file);
        break;
    case TGridExportFormat::Rtf:
        TMarkupExportWriter::WriteRtf(rows, file);
        break;
    // Xls is the only format that reaches here, and it is written as spreadsheet XML.
    default:
        TMarkupExportWriter::WriteSpreadsheetXml(rows, file);
        break;
    }
    // commit moves the file into place only if every write succeeded; false here makes Run show
    // the write-failed message.
    return file.commit();
}

} // namespace ko::client
