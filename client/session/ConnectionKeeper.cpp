#include "client/session/ConnectionKeeper.h"

#include "client/session/Dm.h"
#include "client/session/NetCardInfo.h"
#include "client/session/SysConfig.h"
#include "client/widgets/ErrorBox.h"

#include <chrono>

namespace ko::client {

ConnectionKeeper::ConnectionKeeper(QObject *parent)
    : QObject(parent)
{
    m_timer.setInterval(RetryMs);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        if (tryReconnect())
            emit reconnected();
    });
    setConnectionLostHandler([this] { lost(); });
}

ConnectionKeeper::~ConnectionKeeper()
{
    setConnectionLostHandler({});
}

void ConnectionKeeper::lost()
{
    if (!m_timer.isActive())
        m_timer.start();
}

bool ConnectionKeeper::tryReconnect()
{
    try {
        transport::RemoteConnection &cn = Data().cn();
        cn.reconnect(std::chrono::milliseconds(ConnectTimeoutMs));
        // A new module starts on no account set: choose the session's one again.
        if (Data().ConnectAct(SysConfig::ReadDatabaseType(),
                              NetCardInfo().CurrentAccountNo.toStdString())
            != 0) {
            cn.disconnect();
            return false;
        }
    } catch (const std::exception &) {
        return false; // the server still does not answer: the next round tries again
    }
    m_timer.stop();
    return true;
}

} // namespace ko::client
