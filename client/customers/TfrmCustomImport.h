#pragma once

#include "client/customers/CustomerImportPlan.h"
#include "client/import/ImportTypes.h"

#include <QDialog>

#include <functional>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;

namespace ko::client {

/// Imports customers from a spreadsheet or text file: shows the file's first rows, maps its
/// columns onto the customer fields and those of a contact of each customer (by their titles,
/// changeable), checks every row and reports the refused ones, and stores the rest in one go.
/// Closes with OK once something was stored.
class TfrmCustomImport : public QDialog
{
    Q_OBJECT

public:
    static constexpr int PreviewRows = 20;

    /// The open dialog: the file types in, the chosen file out (empty on cancel). Tests
    /// replace it.
    using OpenDialog = std::function<QString(QWidget *parent, const QStringList &filters)>;
    static void SetOpenDialog(OpenDialog dialog);

    explicit TfrmCustomImport(QWidget *parent = nullptr);
    ~TfrmCustomImport() override;

    /// Reads the file and shows its first rows with the columns mapped by their titles; a file
    /// that cannot be read is reported and the window stays as it was.
    void OpenFile(const QString &path);
    /// Checks every row with the mapping and options shown; the report lists the outcome.
    void CheckRows();
    /// Checks, asks, and stores when no row is refused.
    void Import();

    /// The mapping chosen: for each column of the file, the field index or -1.
    QList<int> mapping() const;
    CustomerImportOptions options() const;
    /// The report's text for a plan.
    static QString ReportText(const CustomerImportPlan &plan);

private:
    void buildLayout();
    void chooseFile();
    void fillPreview();
    void fillRegionParents();
    /// Runs `work` with a progress bar that can stop it; false when the user stopped it (the
    /// window says so).
    bool withProgress(const QString &label,
                      const std::function<void(const ImportProgress &)> &work);
    bool checkedPlan(CustomerImportPlan &plan);

    ImportRows m_rows;
    CustomerImportStored m_stored;
    QLineEdit *m_file = nullptr;
    QTableWidget *m_preview = nullptr;
    QComboBox *m_key = nullptr;
    QComboBox *m_duplicates = nullptr;
    QCheckBox *m_createRegions = nullptr;
    QComboBox *m_regionParent = nullptr;
    QPlainTextEdit *m_report = nullptr;
    QPushButton *m_check = nullptr;
    QPushButton *m_import = nullptr;
};

} // namespace ko::client
