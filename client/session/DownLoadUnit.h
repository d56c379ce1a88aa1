#pragma once

#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;

namespace ko::client {

class ClientDataSet;

/// The download dialog: offers the newer client stored in VersionInfor and, on 升级, fetches it
/// in chunks while the progress bar advances, then writes it to the update's download file once
/// its publisher's signature verifies.
class TfrmDownLoad : public QDialog
{
    Q_OBJECT
public:
    static constexpr qint64 ChunkSize = 61440;

    explicit TfrmDownLoad(QWidget *parent = nullptr);

    /// True only after a complete download.
    bool Downloaded() const { return m_downloaded; }

    /// Fetches the stored program of `versions` (the first row of its query) chunk by chunk,
    /// advancing `progress` once per chunk, and writes the program without its signature to
    /// `target`. Throws ko::Error, writing nothing, when there is no stored file, it is not
    /// signed by the key in `publicKeyFile`, or it cannot be written.
    static void Download(ClientDataSet &versions, const QString &target,
                         const QString &publicKeyFile, QProgressBar *progress);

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
