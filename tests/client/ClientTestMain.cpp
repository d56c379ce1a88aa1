#include "client/widgets/ClientApplication.h"

#include <gtest/gtest.h>

// The client's tests run inside the client's own application object, on Qt's offscreen
// platform unless another one is chosen.
int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    ko::client::ClientApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    return RUN_ALL_TESTS();
}
