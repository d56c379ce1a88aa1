#pragma once

#include <QObject>
#include <QTimer>

namespace ko::client {

/// Brings the session back after its connection to the server was lost: every few seconds it
/// connects again and opens the same account set on the new module, until the server answers.
/// Told of the loss by the slot boundary (setConnectionLostHandler); while it lives it is the
/// one handler.
class ConnectionKeeper : public QObject
{
    Q_OBJECT

public:
    static constexpr int RetryMs = 3000;
    static constexpr int ConnectTimeoutMs = 1500;

    explicit ConnectionKeeper(QObject *parent = nullptr);
    ~ConnectionKeeper() override;

    /// Starts trying to connect again, unless it is trying already.
    void lost();
    /// One attempt: true when the session is connected to its account set again.
    bool tryReconnect();
    bool trying() const { return m_timer.isActive(); }

signals:
    /// The session is connected again; what was open must be opened anew.
    void reconnected();

private:
    QTimer m_timer;
};

} // namespace ko::client
