// Spinning the event loop until something holds, for tests of asynchronous code.
#pragma once

#include <functional>

namespace pomelet::test {

// Spins the event loop until the condition holds or the time is up; returns the condition.
bool waitUntil(const std::function<bool()> &condition, int timeoutMs = 5000);
// Spins the event loop for that long without a condition: lets timers, sockets and other
// processes go on.
void spin(int milliseconds);

} // namespace pomelet::test
