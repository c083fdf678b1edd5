/*
 * Polls a condition between short turns of a nested event loop, so timers and sockets progress
 * meanwhile.
 */
#include "support/WaitUntil.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

namespace pomelet::test {

bool waitUntil(const std::function<bool()> &condition, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > timeoutMs)
            return condition();
        // Leaving after 5 ms bounds the gap between two looks.
        QEventLoop loop;
        QTimer::singleShot(5, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}

void spin(int milliseconds)
{
    waitUntil([] { return false; }, milliseconds);
}

} // namespace pomelet::test
