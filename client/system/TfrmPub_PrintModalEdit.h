#pragma once

#include "client/forms/TfrmComEdit.h"

#include <QString>

#include <functional>

class QLabel;

namespace ko::client {

class DataSource;
class DbButtonEdit;
class DbComboBox;
class DbNumberEdit;

/// Adds and changes print templates: the document a template serves, its spreadsheet file and
/// the row its detail lines begin at.
class TfrmPub_PrintModalEdit : public TfrmComEdit
{
    Q_OBJECT
public:
    static constexpr int ClientWidth = 520;
    static constexpr int ClientHeight = DesignHeight;

    /// The documents offered in 单据名称 (any other text may be typed).
    static const QStringList &DocumentNames();
    /// The file types offered when a template file is chosen.
    static QString FileFilter();

    /// Asks for an existing file: the parent, the folder to start in and the filter; returns
    /// the chosen path, or an empty text when the user cancelled.
    using OpenDialog = std::function<QString(QWidget *, const QString &, const QString &)>;
    /// Replaces the file dialog (tests); an empty one restores the real dialog.
    static void SetOpenDialog(OpenDialog dialog);

    /// Binds every control to `templates`, the data source of the template list.
    explicit TfrmPub_PrintModalEdit(DataSource &templates, QWidget *parent = nullptr);

    QLabel *LabelID = nullptr;
    DbComboBox *RzDBComboBox_ObjectName = nullptr;
    DbButtonEdit *RzDBButtonEdit_FileName = nullptr;
    DbNumberEdit *RzDBEdit_DetailRowBegin = nullptr;

private:
    void chooseFile();
};

} // namespace ko::client
