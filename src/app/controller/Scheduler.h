// The timers of the controller and its services: one-shot and repeating actions on the main
// thread, each cancelled by its handle. The system scheduler runs them on Qt's event loop (so
// they fire inside nested dialog loops too); tests drive a manual one beside a ManualClock.
// An owner cancels its handles before the objects its actions capture are destroyed.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>

namespace pomelet {

class Scheduler
{
public:
    using Handle = std::uint64_t;
    // Never returned by a schedule call; cancelling it does nothing.
    static constexpr Handle noHandle = 0;

    virtual ~Scheduler() = default;

    virtual Handle scheduleOnce(std::chrono::milliseconds delay, std::function<void()> action) = 0;
    virtual Handle scheduleRepeating(std::chrono::milliseconds interval,
                                     std::function<void()> action) = 0;
    // Unknown, finished and already cancelled handles are ignored.
    virtual void cancel(Handle handle) = 0;

    static std::unique_ptr<Scheduler> system();
};

} // namespace pomelet
