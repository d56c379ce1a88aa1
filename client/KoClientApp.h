#pragma once

#include "client/session/Dm.h"
#include "client/session/Global.h"

#include <memory>

namespace ko::client {

class TfrmMain;
class TfrmStart;

/// KoClient's start-up: the splash picture, the data module and the session object, the server
/// address dialog, the connection to the server and the login. Any step that does not go on ends
/// start-up without a further message.
class KoClientApp
{
public:
    enum class Outcome { LoggedIn, Ended };

    /// `splashMs` < 0: KO_SPLASH_MS from the environment, else DefaultSplashMs.
    explicit KoClientApp(int splashMs = -1);
    ~KoClientApp();
    KoClientApp(const KoClientApp &) = delete;
    KoClientApp &operator=(const KoClientApp &) = delete;

    /// Runs start-up and answers how far it got.
    Outcome start();
    /// The main window, created once the user has logged in; null before.
    TfrmMain *mainWindow() const { return m_main.get(); }
    /// Runs start-up as the program does and returns its exit status: 0 when a user logged in,
    /// 1 when start-up ended.
    int run();

    /// The data module's connection, which every dataset of the client uses.
    transport::RemoteConnection &connection() { return m_data->cn(); }
    TData &data() { return *m_data; }
    TGlobal &global() { return *m_global; }
    int splashMs() const { return m_splashMs; }

    static constexpr int DefaultSplashMs = 2500;
    static constexpr const char *SplashVariable = "KO_SPLASH_MS";

private:
    void runSequence();
    void showSplash();
    void waitSplash() const;
    static void chooseAccountSet();
    static void logIn();
    void createMainWindow();
    [[noreturn]] static void endStartUp();

    int m_splashMs;
    std::unique_ptr<TfrmStart> m_splash;
    std::unique_ptr<TData> m_data;
    std::unique_ptr<TGlobal> m_global;
    // Last, so it goes first: the window hands the data module's events back as it closes.
    std::unique_ptr<TfrmMain> m_main;
};

} // namespace ko::client
