/*
 * Returns the host name Qt reports, turning an empty answer into an error.
 */
#include "client/session/ComputerName.h"

#include "shared/Error.h"

#include <QSysInfo>

namespace ko::client {

QString ComputerNameText()
{
    const QString name = QSysInfo::machineHostName();
    if (name.isEmpty())
        throw Error("The computer's name is not available");
    return name;
}

} // namespace ko::client
