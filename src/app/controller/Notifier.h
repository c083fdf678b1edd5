// Posts user notifications through the freedesktop notification service
// (org.freedesktop.Notifications on the given bus, asynchronous) when the program is the
// installed Pomelet, and only logs them otherwise. There is no permission to ask for: the
// "authorization" checks that the service answers (GetServerInformation) and logs its error.
// Bodies come from outside (partner names, notes): each is cut to bodyLimit characters and,
// when the service announces "body-markup", its "&", "<" and ">" are escaped so it never acts
// as markup. Posts made before the service's capabilities are known wait for them. Replies
// only log. Main thread only.
#pragma once

#include "app/controller/NotificationSink.h"
#include "support/AppEnvironment.h"

#include <QDBusConnection>
#include <QObject>

#include <deque>
#include <utility>

namespace pomelet {

class Notifier final : public QObject, public NotificationSink
{
    Q_OBJECT

public:
    static constexpr qsizetype bodyLimit = 500; // user-perceived characters
    // Posts held while the capabilities are asked for; older ones go first.
    static constexpr std::size_t waitingLimit = 32;

    Notifier(AppEnvironment::Installation installation, QDBusConnection bus,
             QObject *parent = nullptr);

    bool isEnabled() const { return m_enabled; }

    void requestAuthorization() override;
    void post(const QString &title, const QString &body) override;

    // The body as the service receives it.
    static QString preparedBody(const QString &body, bool bodyMarkup);

private:
    enum class Capabilities { Unknown, Asking, Known };

    void askCapabilities();
    void send(const QString &title, const QString &body);

    const bool m_enabled;
    QDBusConnection m_bus;
    Capabilities m_capabilities = Capabilities::Unknown;
    bool m_bodyMarkup = false;
    std::deque<std::pair<QString, QString>> m_waiting;
};

} // namespace pomelet
