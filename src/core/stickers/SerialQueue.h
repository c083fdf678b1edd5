// Runs jobs strictly one after another, in the order they are handed in, on one background
// thread of its own, and hands each job's result back to the thread that asked for it.
//
// A job, once handed in, always runs to its end: there is no cancellation. A destroyed context
// only means that nobody receives the result; the job and the jobs behind it run all the same.
// The destructor waits for the jobs still queued.
#pragma once

#include <QObject>
#include <QPointer>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <exception>
#include <functional>
#include <string_view>
#include <utility>

namespace pomelet {

class SerialQueue
{
public:
    SerialQueue();
    ~SerialQueue();

    SerialQueue(const SerialQueue &) = delete;
    SerialQueue &operator=(const SerialQueue &) = delete;

    // Queues the job; `done` later receives its result on the calling thread's event loop,
    // unless `context` (when given) has been destroyed by then. A job that throws is a bug: it
    // is logged and its result is a default-made T.
    template <class T>
    void run(std::function<T()> job, QObject *context, std::function<void(T)> done);

private:
    // Lives on the asking thread and delivers one result there.
    class Delivery : public QObject
    {
    public:
        explicit Delivery(QObject *context) : m_context(context), m_hasContext(context) {}
        bool contextAlive() const { return !m_hasContext || !m_context.isNull(); }

    private:
        QPointer<QObject> m_context;
        bool m_hasContext;
    };

    static void reportFailure(std::string_view what);

    QThreadPool m_pool;
};

template <class T>
void SerialQueue::run(std::function<T()> job, QObject *context, std::function<void(T)> done)
{
    auto *delivery = new Delivery(context);
    // The future is not handed out: nobody can cancel the job.
    [[maybe_unused]] const auto future =
        QtConcurrent::run(&m_pool, [job = std::move(job), done = std::move(done), delivery]() {
            T result{};
            try {
                result = job();
            } catch (const std::exception &e) {
                reportFailure(e.what());
            } catch (...) {
                reportFailure("unknown exception");
            }
            QMetaObject::invokeMethod(
                delivery,
                [delivery, done, result = std::move(result)]() mutable {
                    delivery->deleteLater();
                    if (delivery->contextAlive() && done) {
                        try {
                            done(std::move(result));
                        } catch (const std::exception &e) {
                            reportFailure(e.what());
                        } catch (...) {
                            reportFailure("unknown exception");
                        }
                    }
                },
                Qt::QueuedConnection);
        });
}

} // namespace pomelet
