/*
 * Builds the server window: a read-only log memo above a hidden second memo in a vertical
 * splitter, and a bottom strip with a stay-on-top box and two flat buttons. Log changes reach it
 * from module threads through a LogRelay. The relay's delivery starts a single-shot timer on the
 * GUI thread, and the timer's timeout reloads the whole log text into the memo. Closing only hides
 * the window until allowClose has been called.
 */
#include "server/Mains.h"

#include "server/LogRelay.h"
#include "server/ServerIcon.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>

namespace ko::server {

namespace {

// Sizes in pixels: the starting window, the fixed bottom strip and the height given to the second
// memo when it is shown.
constexpr int WindowWidth = 600;
constexpr int WindowHeight = 369;
constexpr int Panel1Height = 19;
constexpr int Panel2Height = 94;

QPlainTextEdit *makeMemo(const char *name, QWidget *parent)
{
    auto *memo = new QPlainTextEdit(parent);
    memo->setObjectName(name);
    memo->setReadOnly(true);
    memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    return memo;
}

QToolButton *makeSpeedButton(const char *name, const QString &caption, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(name);
    button->setText(caption);
    button->setAutoRaise(true); // flat until the mouse is over it
    return button;
}

} // namespace

TfrmMains::TfrmMains(ServerLog &log, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                              | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
                              | Qt::WindowCloseButtonHint)
    , m_log(log)
{
    setObjectName("TfrmMains");
    setWindowTitle("Main");
    setWindowIcon(ServerIcon::make());
    resize(WindowWidth, WindowHeight);
    buildControls();

    m_refreshTimer.setSingleShot(true);
    m_refreshTimer.setInterval(RefreshIntervalMs);
    connect(&m_refreshTimer, &QTimer::timeout, this, &TfrmMains::refreshLog);
    // The relay delivers on this window's thread; starting the timer only when it is idle folds a
    // burst into one refresh, so a hundred entries within 50 ms reload the memo once.
    m_relay = LogRelay::create(this, [this] {
        if (!m_refreshTimer.isActive())
            m_refreshTimer.start();
    });
    // Fills the memo with whatever the log already holds when the window is built.
    refreshLog();
}

TfrmMains::~TfrmMains()
{
    // Queued deliveries still hold the relay; after detach they do nothing, so none reaches this
    // window's members once it is gone.
    m_relay->detach();
}

void TfrmMains::buildControls()
{
    Memo1 = makeMemo("Memo1", this);
    // A horizontal bar between the log and the optional panel under it.
    Splitter1 = new QSplitter(Qt::Vertical, this);
    Splitter1->setObjectName("Splitter1");
    // Neither pane can be dragged down to nothing.
    Splitter1->setChildrenCollapsible(false);
    Splitter1->addWidget(Memo1);
    Splitter1->addWidget(buildPanel2());
    // Extra height goes to the log; the second pane keeps its size.
    Splitter1->setStretchFactor(0, 1);
    Splitter1->setStretchFactor(1, 0);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(Splitter1, 1);
    layout->addWidget(buildPanel1());
}

QWidget *TfrmMains::buildPanel2()
{
    Panel2 = new QWidget(this);
    Panel2->setObjectName("Panel2");
    Memo2 = makeMemo("Memo2", Panel2);
    auto *layout = new QVBoxLayout(Panel2);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Memo2);
    Panel2->resize(WindowWidth, Panel2Height);
    Panel2->hide();
    return Panel2;
}

QWidget *TfrmMains::buildPanel1()
{
    Panel1 = new QWidget(this);
    Panel1->setObjectName("Panel1");
    Panel1->setFixedHeight(Panel1Height);
    CheckBox1 = new QCheckBox("置顶", Panel1);
    CheckBox1->setObjectName("CheckBox1");
    SpeedButton1 = makeSpeedButton("SpeedButton1", "删除", Panel1);
    SpeedButton2 = makeSpeedButton("SpeedButton2", "其他消息", Panel1);
    auto *layout = new QHBoxLayout(Panel1);
    layout->setContentsMargins(2, 0, 2, 0);
    layout->addWidget(CheckBox1);
    layout->addWidget(SpeedButton1);
    layout->addWidget(SpeedButton2);
    layout->addStretch(1);

    connect(CheckBox1, &QCheckBox::toggled, this, &TfrmMains::CheckBox1Click);
    connect(SpeedButton1, &QToolButton::clicked, this, &TfrmMains::SpeedButton1Click);
    connect(SpeedButton2, &QToolButton::clicked, this, &TfrmMains::SpeedButton2Click);
    return Panel1;
}

std::function<void()> TfrmMains::logNotifier() const
{
    // The function holds its own share of the relay, so calling it after the window is gone
    // reaches a detached relay, not a destroyed one.
    return [relay = m_relay] { relay->notify(); };
}

void TfrmMains::refreshLog()
{
    // The log separates entries with CR LF pairs; the memo wants plain line feeds.
    QString text = QString::fromStdString(m_log.text());
    text.replace("\r\n", "\n");
    Memo1->setPlainText(text); // leaves the view at the top, where the newest entry is
}

void TfrmMains::CheckBox1Click(bool checked)
{
    // Changing a window flag hides the window; show it again if it was on screen.
    const bool wasVisible = isVisible();
    setWindowFlag(Qt::WindowStaysOnTopHint, checked);
    if (wasVisible)
        show();
}

void TfrmMains::SpeedButton1Click()
{
    // Empties the server log itself, not only its view.
    m_log.clear();
    Memo1->clear();
}

void TfrmMains::SpeedButton2Click()
{
    const bool show = Panel2->isHidden();
    Panel2->setVisible(show);
    // The log gets the rest: a 300-pixel splitter divides into 206 and 94.
    if (show)
        Splitter1->setSizes({Splitter1->height() - Panel2Height, Panel2Height});
}

void TfrmMains::bringToFront()
{
    showNormal();
    raise();
    activateWindow();
}

void TfrmMains::allowClose()
{
    m_closeAllowed = true;
}

void TfrmMains::closeEvent(QCloseEvent *event)
{
    if (m_closeAllowed) {
        event->accept();
        return;
    }
    // The server keeps running: closing the window only puts it away.
    hide();
    // Ignoring the event keeps the window alive, hidden, until allowClose.
    event->ignore();
}

} // namespace ko::server
