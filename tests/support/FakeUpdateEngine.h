// An update engine for controller tests: it records what the Updater asks of it and lets the
// test play the engine's side of the five callbacks. The test keeps the shared Record; the
// factory builds engines that write into it.
#pragma once

#include "app/controller/UpdateEngine.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace pomelet::test {

class FakeUpdateEngine final : public UpdateEngine
{
public:
    struct Record : std::enable_shared_from_this<Record>
    {
        std::optional<UpdateSettings> createdWith; // set when the Updater built an engine
        Delegate *delegate = nullptr;              // set by start()
        int starts = 0;
        int backgroundChecks = 0;
        int userChecks = 0;
        int installNowRuns = 0;

        // The engine leaves an update it found to the application.
        void offerAvailable(const QString &version) const
        {
            delegate->willShowUpdate(Showing::ByApplication, UpdateOffer{version});
        }
        // A downloaded update that installs on quit; its install-now action counts its runs.
        bool offerDownloaded(const QString &version)
        {
            std::weak_ptr<Record> self = weak_from_this();
            return delegate->willInstallUpdateOnQuit(UpdateOffer{version}, [self] {
                if (auto record = self.lock())
                    ++record->installNowRuns;
            });
        }
        void finishSession() const { delegate->updateSessionWillFinish(); }
    };

    explicit FakeUpdateEngine(std::shared_ptr<Record> record) : m_record(std::move(record)) {}

    void start(Delegate *delegate) override
    {
        m_record->delegate = delegate;
        ++m_record->starts;
    }
    void checkInBackground() override { ++m_record->backgroundChecks; }
    void checkByUser() override { ++m_record->userChecks; }

    static UpdateEngineFactory factory(const std::shared_ptr<Record> &record)
    {
        return [record](const UpdateSettings &settings) -> std::unique_ptr<UpdateEngine> {
            record->createdWith = settings;
            return std::make_unique<FakeUpdateEngine>(record);
        };
    }

private:
    std::shared_ptr<Record> m_record;
};

} // namespace pomelet::test
