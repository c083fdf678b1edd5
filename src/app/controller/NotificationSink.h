// Where the controller's user notifications go: shown at once by the desktop, or written to
// the log when the program is not the installed Pomelet. Neither call reports an error to
// the caller; failures are logged.
#pragma once

#include <QString>

#include <memory>

namespace pomelet {

class NotificationSink
{
public:
    virtual ~NotificationSink() = default;

    // Once at start: checks that the desktop's notification service answers.
    virtual void requestAuthorization() = 0;
    // One new notification; equal texts still make separate notifications.
    virtual void post(const QString &title, const QString &body) = 0;

    // The Notifier on the session bus, enabled when this is the installed Pomelet.
    static std::unique_ptr<NotificationSink> system();
};

} // namespace pomelet
