/*
 * One process-wide TSystemInfo, built on the first call and shared by every caller.
 */
#include "client/session/SystemInfo.h"

namespace ko::client {

TSystemInfo &SystemInfo()
{
    static TSystemInfo info;
    return info;
}

} // namespace ko::client
