#pragma once

#include "server/ServerLog.h"

#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>

class QCheckBox;
class QPlainTextEdit;
class QSplitter;
class QToolButton;

namespace ko::server {

class LogRelay;

/// The server window: the server log, newest entry first, and a few controls under it. Closing
/// it only hides it; the program ends through the tray menu or a signal.
class TfrmMains : public QWidget
{
    Q_OBJECT

public:
    explicit TfrmMains(ServerLog &log, QWidget *parent = nullptr);
    ~TfrmMains() override;

    /// Tells the window that the log has changed. Safe from any thread and cheap in bursts:
    /// the memo is refreshed at most once per refresh interval.
    std::function<void()> logNotifier() const;
    /// Shows the window in front, also when it was hidden or minimised.
    void bringToFront();
    /// Lets the next close really close the window: the program is ending.
    void allowClose();

    static constexpr int RefreshIntervalMs = 50;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void buildControls();
    QWidget *buildPanel1();
    QWidget *buildPanel2();
    void refreshLog();
    void CheckBox1Click(bool checked);
    void SpeedButton1Click();
    void SpeedButton2Click();

    ServerLog &m_log;
    std::shared_ptr<LogRelay> m_relay;
    QTimer m_refreshTimer;
    bool m_closeAllowed = false;

    QPlainTextEdit *Memo1 = nullptr;
    QSplitter *Splitter1 = nullptr;
    QWidget *Panel2 = nullptr;
    QPlainTextEdit *Memo2 = nullptr;
    QWidget *Panel1 = nullptr;
    QCheckBox *CheckBox1 = nullptr;
    QToolButton *SpeedButton1 = nullptr;
    QToolButton *SpeedButton2 = nullptr;
};

} // namespace ko::server
