#pragma once

#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;

namespace ko::client {

class ClientDataSet;

/// The download dialog: offers the newer client stored in VersionInfor and, on 升级, copies it
/// in chunks to the update's download file while the progress bar advances.
class TfrmDownLoad : public QDialog
{
    Q_OBJECT
public:
    static constexpr qint64 ChunkSize = 61440;

    explicit TfrmDownLoad(QWidget *parent = nullptr);

    /// True only after a complete download.
    bool Downloaded() const { return m_downloaded; }

    /// Reads the stored program of `versions` (the first row of its query) into `target`,
    /// advancing `progress` once per chunk. Throws ko::Error when there is no stored file or it
    /// cannot be written.
    static void Download(ClientDataSet &versions, const QString &target, QProgressBar *progress);

private:
    void buildControls();
    void btnUpgradeClick();

    QLabel *lblMessage = nullptr;
    QPushButton *btnUpgrade = nullptr;
    QPushButton *btnCancel = nullptr;
    QProgressBar *ProgressBar = nullptr;
    bool m_downloaded = false;
};

} // namespace ko::client
