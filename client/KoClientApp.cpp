#include "client/KoClientApp.h"

#include "client/customers/Start.h"
#include "client/customers/frmMainUnit.h"
#include "client/session/Login.h"
#include "client/session/NetCardInfo.h"
#include "client/session/SeverAdressUnit.h"
#include "client/session/ZTLogin.h"
#include "client/widgets/ErrorBox.h"
#include "client/widgets/MessageBox.h"
#include "client/widgets/ModalForms.h"
#include "client/widgets/SilentAbort.h"
#include "client/widgets/WaitCursor.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <iostream>

namespace ko::client {

namespace {

int splashMsFromEnvironment()
{
    bool ok = false;
    const int ms = qEnvironmentVariableIntValue(KoClientApp::SplashVariable, &ok);
    return ok && ms >= 0 ? ms : KoClientApp::DefaultSplashMs;
}

} // namespace

KoClientApp::KoClientApp(int splashMs)
    : m_splashMs(splashMs >= 0 ? splashMs : splashMsFromEnvironment())
{
    NetCardInfo(); // the session record exists before start-up begins
    // The data module lives for the whole run; it is made before the first window needs it.
    m_data = std::make_unique<TData>();
    m_global = std::make_unique<TGlobal>();
}

KoClientApp::~KoClientApp() = default;

KoClientApp::Outcome KoClientApp::start()
{
    bool reached = false;
    try {
        reached = CatchSilentAbort([this] { runSequence(); });
    } catch (const std::exception &e) {
        // An unexpected failure ends start-up too, but the user learns why.
        showErrorBox(e);
    }
    m_splash.reset();
    if (reached) // the main window showed the version; the program keeps the product title
        NetCardInfo().AppTitle = QString::fromUtf8(TfrmMain::ProductTitle);
    return reached ? Outcome::LoggedIn : Outcome::Ended;
}

int KoClientApp::run()
{
    if (start() == Outcome::Ended)
        return 1;
    std::cout << "KoClient: logged in as " << m_global->UserCode.toStdString() << std::endl;
    // The client runs until the user confirms closing the main window.
    QEventLoop loop;
    QObject::connect(m_main.get(), &TfrmMain::closed, &loop, &QEventLoop::quit);
    m_main->showMaximized();
    loop.exec();
    return 0;
}

void KoClientApp::runSequence()
{
    showSplash();
    waitSplash();
    if (!ShowModalForm<TFrmSeverAdress>())
        endStartUp();
    chooseAccountSet();
    logIn();
    createMainWindow();
}

void KoClientApp::createMainWindow()
{
    WaitCursor busy;
    m_main = std::make_unique<TfrmMain>();
}

void KoClientApp::chooseAccountSet()
{
    // Creating the selection dialog connects to the server; without a connection it has shown
    // why and start-up ends. After OK, a started update ends start-up for the new client.
    std::unique_ptr<TfrmZTLogin> choose;
    {
        WaitCursor busy;
        choose = std::make_unique<TfrmZTLogin>();
    }
    if (!choose->Connected() || !ExecModalForm(*choose) || choose->UpdateStarted())
        endStartUp();
}

void KoClientApp::logIn()
{
    std::unique_ptr<TfrmLogin> login;
    {
        WaitCursor busy;
        login = std::make_unique<TfrmLogin>();
    }
    if (!login->Ready() || !login->PrepareShow() || !ExecModalForm(*login))
        endStartUp();
}

void KoClientApp::showSplash()
{
    m_splash = std::make_unique<TfrmStart>();
    m_splash->show();
    m_splash->repaint();
    QCoreApplication::processEvents();
}

void KoClientApp::waitSplash() const
{
    if (m_splashMs <= 0)
        return;
    // The picture keeps painting while it waits; the user's input waits too.
    QEventLoop loop;
    QTimer::singleShot(m_splashMs, &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}

void KoClientApp::endStartUp()
{
    throw SilentAbort();
}

} // namespace ko::client
