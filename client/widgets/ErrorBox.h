#pragma once

#include <QString>

#include <exception>
#include <functional>

namespace ko::client {

/// What the user reads when the server cannot be reached.
constexpr const char *ConnectionLostText
        = "与服务器的连接已断开，请检查网络和服务器。服务器恢复后，系统会自动重新连接。";

/// The text an error shows its user: a lost connection in the user's words, any other error
/// as it was raised.
QString errorText(const std::exception &error);

/// Shows `error` in an error box (caption "错误"). A lost connection is also told to the
/// handler set below, so that the session can connect again.
void showErrorBox(const std::exception &error);

/// Called after the message whenever an error box said the server could not be reached; the
/// session sets it to connect again.
void setConnectionLostHandler(std::function<void()> handler);

} // namespace ko::client
