#pragma once

#include <QApplication>

namespace ko::client {

/// The client's application object. Exceptions must not cross Qt's event loop, so every event
/// handler runs inside notify's guard: a silent abort ends the handler quietly, any other
/// exception is shown in an error box, as the user would otherwise lose the program.
class ClientApplication : public QApplication
{
public:
    ClientApplication(int &argc, char **argv);

    bool notify(QObject *receiver, QEvent *event) override;

    /// Tool tips appear almost at once, as the client's hints always have.
    static constexpr int HintDelayMs = 5;
};

} // namespace ko::client
