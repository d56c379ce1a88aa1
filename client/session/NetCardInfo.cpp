/*
 * Hands out the one session record, built on first call.
 */
#include "client/session/NetCardInfo.h"

namespace ko::client {

TNetCardInfo &NetCardInfo()
{
    static TNetCardInfo info;
    return info;
}

} // namespace ko::client
