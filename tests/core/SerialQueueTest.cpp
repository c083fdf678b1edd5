/*
 * Checks that a queue runs its jobs one at a time, in the order they were given, on a thread other
 * than the main one, and hands results to callbacks on the main thread. run() takes the job, an
 * optional context object and the callback. Two tests hold the first job at a gate, a promise the
 * test fulfils, to have later jobs waiting at a known moment. Jobs write to a journal from the
 * queue's side while the test reads it.
 */
#include "core/stickers/SerialQueue.h"

#include "support/TestPairingServer.h"
#include "support/WaitUntil.h"

#include <QCoreApplication>
#include <QThread>

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

using namespace pomelet;
using pomelet::test::waitUntil;

namespace {

// What the jobs did, in the order they did it, from whichever thread.
struct Journal
{
    // Guards both vectors, because note() runs on the job's thread while the test calls
    // snapshot(), which returns a copy so that comparisons need no lock.
    std::mutex mutex;
    std::vector<std::string> events;
    std::vector<QThread *> threads;

    void note(const std::string &event)
    {
        const std::lock_guard lock(mutex);
        events.push_back(event);
        threads.push_back(QThread::currentThread());
    }
    std::vector<std::string> snapshot()
    {
        const std::lock_guard lock(mutex);
        return events;
    }
};

} // namespace

TEST(SerialQueue, runsJobsOneAfterAnotherInOrderOffTheMainThread)
{
    SerialQueue queue;
    Journal journal;
    std::promise<void> gate;
    std::shared_future<void> opened = gate.get_future().share();
    std::vector<int> results;
    std::vector<QThread *> deliveryThreads;

    // The job outlives this call, so name, result and waitForGate are copied into it; the journal
    // and the gate stay references to the test's locals.
    const auto job = [&](const std::string &name, int result, bool waitForGate) {
        return std::function<int()>([&, name, result, waitForGate] {
            journal.note(name + " start");
            if (waitForGate)
                opened.wait();
            journal.note(name + " end");
            return result;
        });
    };
    const auto collect = [&](int result) {
        results.push_back(result);
        deliveryThreads.push_back(QThread::currentThread());
    };

    queue.run<int>(job("A", 1, true), nullptr, collect);
    queue.run<int>(job("B", 2, false), nullptr, collect);
    queue.run<int>(job("C", 3, false), nullptr, collect);

    // A holds the thread: B and C wait for it, however long it takes.
    ASSERT_TRUE(waitUntil([&] { return journal.snapshot().size() == 1; }));
    // Leaves B time to start if the queue wrongly let it; its note would then make the journal
    // longer than one entry.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(journal.snapshot(), std::vector<std::string>{"A start"});

    gate.set_value();
    ASSERT_TRUE(waitUntil([&] { return results.size() == 3; }));
    EXPECT_EQ(journal.snapshot(), (std::vector<std::string>{"A start", "A end", "B start", "B end",
                                                            "C start", "C end"}));
    EXPECT_EQ(results, (std::vector<int>{1, 2, 3}));
    QThread *main = QCoreApplication::instance()->thread();
    // All three results have arrived, so no job is writing to the journal and it can be read
    // without the lock.
    for (QThread *thread : journal.threads)
        EXPECT_NE(thread, main);
    for (QThread *thread : deliveryThreads)
        EXPECT_EQ(thread, main);

    // Long after the others finished, a new job starts at once.
    queue.run<int>(job("D", 4, false), nullptr, collect);
    ASSERT_TRUE(waitUntil([&] { return results.size() == 4; }));
    EXPECT_EQ(results.back(), 4);
}

TEST(SerialQueue, aJobWhoseAskerIsGoneStillRunsAndKeepsItsPlace)
{
    SerialQueue queue;
    Journal journal;
    std::promise<void> gate;
    std::shared_future<void> opened = gate.get_future().share();
    std::vector<std::string> delivered;

    // Context object of job B. Deleting it cancels B's callback but not B, so the journal still
    // has A, B, C while just a and c are delivered.
    auto asker = std::make_unique<QObject>();
    queue.run<std::string>(
        [&] {
            opened.wait();
            journal.note("A");
            return std::string("a");
        },
        nullptr, [&](std::string r) { delivered.push_back(r); });
    queue.run<std::string>(
        [&] {
            journal.note("B");
            return std::string("b");
        },
        asker.get(), [&](std::string r) { delivered.push_back(r); });
    queue.run<std::string>(
        [&] {
            journal.note("C");
            return std::string("c");
        },
        nullptr, [&](std::string r) { delivered.push_back(r); });

    asker.reset(); // while A still runs
    gate.set_value();
    ASSERT_TRUE(waitUntil([&] { return delivered.size() == 2; }));
    // The wait ends at two results; another round of events gives a wrong delivery of b a chance
    // to show up.
    QCoreApplication::processEvents();
    EXPECT_EQ(journal.snapshot(), (std::vector<std::string>{"A", "B", "C"}));
    EXPECT_EQ(delivered, (std::vector<std::string>{"a", "c"}));
}

TEST(SerialQueue, aThrowingJobGivesADefaultResultAndTheQueueGoesOn)
{
    SerialQueue queue;
    std::vector<std::string> delivered;
    // The exception stops at the queue and the callback gets a default-built string, which is
    // empty, hence "first:" with nothing after it.
    queue.run<std::string>([]() -> std::string { throw std::runtime_error("boom"); }, nullptr,
                           [&](std::string r) { delivered.push_back("first:" + r); });
    queue.run<std::string>([] { return std::string("fine"); }, nullptr,
                           [&](std::string r) { delivered.push_back("second:" + r); });
    ASSERT_TRUE(waitUntil([&] { return delivered.size() == 2; }));
    EXPECT_EQ(delivered, (std::vector<std::string>{"first:", "second:fine"}));
}
