// Test entry: one Qt application object for the whole test program, so tests may use
// event loops, timers, sockets and (in the application tests) widgets.
#include <gtest/gtest.h>

#include <csignal>

#ifdef POMELET_TEST_GUI
#include <QApplication>
using TestApplication = QApplication;
#else
#include <QCoreApplication>
using TestApplication = QCoreApplication;
#endif

int main(int argc, char **argv)
{
    std::signal(SIGPIPE, SIG_IGN);
    ::testing::InitGoogleTest(&argc, argv);
#ifdef POMELET_TEST_GUI
    // Test discovery runs the program without the test environment; never reach for a display.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
#endif
    TestApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
