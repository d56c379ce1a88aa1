#pragma once

#include "server/LinkSettings.h"

#include <QDialog>

#include <optional>
#include <string>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace ko::server {

/// The operator's dialog for the account database server: server, login, password and
/// database, a test of them, and OK only for settings that open.
class TdlgLinkConfig : public QDialog
{
    Q_OBJECT

public:
    TdlgLinkConfig(std::string iniPath, std::string defaultDatabase, QWidget *parent = nullptr);

    /// Shows the dialog modally; the settings confirmed with OK, or none.
    static std::optional<LinkSettings> ShowLinkDialog(const std::string &iniPath,
                                                      const std::string &defaultDatabase);

    /// The settings the controls hold.
    LinkSettings settings() const;
    /// Tests the entered settings and says how it went.
    void testLink();
    /// Lists the server's databases in the database box.
    void fillDatabases();

    void done(int result) override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void build();
    void trustToggled(bool trusted);

    std::string m_iniPath;
    std::string m_defaultDatabase;
    QLineEdit *edServer;
    QLineEdit *edUID;
    QLineEdit *edPWD;
    QComboBox *edDBName;
    QLabel *Label1;
    QCheckBox *chbTrust;
    QPushButton *btnOK;
    QPushButton *btnCancel;
};

} // namespace ko::server
