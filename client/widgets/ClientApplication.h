#pragma once

#include <QApplication>

namespace ko::client {

/// The client's application object: its style and its language. Exceptions never reach it:
/// every slot and event handler of the client stops its own at its boundary (SlotGuard.h).
class ClientApplication : public QApplication
{
public:
    ClientApplication(int &argc, char **argv);

    /// Tool tips appear almost at once, as the client's hints always have.
    static constexpr int HintDelayMs = 5;
};

} // namespace ko::client
