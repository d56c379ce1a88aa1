/*
 * Builds a logged-in client session for the window benchmarks: the member initializer of
 * m_homeUsed calls useFolder before the data module is constructed, then the constructor logs in
 * and chooses account set 001.
 */
#include "bench/AdministratorSession.h"

#include "client/session/AppPath.h"
#include "client/session/NetCardInfo.h"

#include <QString>

#include <stdexcept>

namespace ko::bench {

bool AdministratorSession::useFolder(const test::TempDir &home)
{
    client::SetAppHome(QString::fromStdString(home.path()));
    client::NetCardInfo().CurrentAccountNo = "001";
    return true;
}

AdministratorSession::AdministratorSession(int port)
{
    m_global.SetLoggedInUser(1, "SYS", "测试员", "", "(1)");
    m_data.cn().connect("127.0.0.1", port);
    // A nonzero result leaves no usable session, so construction fails instead.
    if (m_data.ConnectAct(0, "001") != 0)
        throw std::runtime_error("the account set could not be chosen");
}

void preferOffscreen()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

} // namespace ko::bench
