#include "core/stickers/SerialQueue.h"

#include "support/Log.h"

#include <string>

namespace pomelet {

SerialQueue::SerialQueue()
{
    // One thread and the pool's first-in first-out queue make the jobs strictly serial.
    m_pool.setMaxThreadCount(1);
}

SerialQueue::~SerialQueue()
{
    m_pool.waitForDone();
}

void SerialQueue::reportFailure(std::string_view what)
{
    Log::error("job queue: a job failed: " + std::string(what));
}

} // namespace pomelet
