/*
 * Asks two D-Bus services in turn how long the user has been idle and returns the first valid
 * answer in milliseconds. Both go through one blocking template helper, which turns an error or a
 * reply of the wrong type into an empty optional so that the next reader is tried. Each reader has
 * its own flag for logging its failure once. With no bus or no answer the result is 0, the same as
 * input just now.
 */
#include "app/controller/DBusIdleTime.h"

#include "support/Log.h"

#include <QDBusMessage>
#include <QDBusReply>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>

namespace pomelet {

namespace {

struct IdleReader
{
    const char *service;
    const char *path;
    const char *interface;
    const char *method;
};

constexpr IdleReader mutter{"org.gnome.Mutter.IdleMonitor", "/org/gnome/Mutter/IdleMonitor/Core",
                            "org.gnome.Mutter.IdleMonitor", "GetIdletime"};
constexpr IdleReader screenSaver{"org.freedesktop.ScreenSaver", "/org/freedesktop/ScreenSaver",
                                 "org.freedesktop.ScreenSaver", "GetSessionIdleTime"};

void logFailure(const IdleReader &reader, const QDBusError &error, bool &logged)
{
    if (logged)
        return;
    logged = true;
    Log::info(std::string("presence: no idle time from ") + reader.service + ": " +
              Log::outside(error.message().toStdString()));
}

template <typename T>
std::optional<T> ask(const QDBusConnection &bus, const IdleReader &reader,
                     std::chrono::milliseconds timeout, bool &failureLogged)
{
    QDBusMessage call = QDBusMessage::createMethodCall(
        QString::fromLatin1(reader.service), QString::fromLatin1(reader.path),
        QString::fromLatin1(reader.interface), QString::fromLatin1(reader.method));
    // Only a service that is already running is asked; the call must not launch one.
    call.setAutoStartService(false);
    const QDBusReply<T> reply = bus.call(call, QDBus::Block, int(timeout.count()));
    if (!reply.isValid()) {
        logFailure(reader, reply.error(), failureLogged);
        return std::nullopt;
    }
    return reply.value();
}

} // namespace

DBusIdleTime::DBusIdleTime(QDBusConnection bus, std::chrono::milliseconds timeout)
    : m_bus(std::move(bus)), m_timeout(timeout)
{}

std::chrono::milliseconds DBusIdleTime::sinceLastInput()
{
    if (!m_bus.isConnected())
        return std::chrono::milliseconds(0);
    if (const auto ms = ask<qulonglong>(m_bus, mutter, m_timeout, m_mutterFailureLogged)) {
        // Caps the unsigned count at the largest signed 64-bit value, since a bigger one would
        // turn negative in the cast.
        constexpr qulonglong most = std::numeric_limits<std::int64_t>::max();
        return std::chrono::milliseconds(static_cast<std::int64_t>(std::min(*ms, most)));
    }
    // This reader counts seconds: an answer of 90 returns as 90000 ms.
    if (const auto s = ask<uint>(m_bus, screenSaver, m_timeout, m_screenSaverFailureLogged))
        return std::chrono::seconds(*s);
    return std::chrono::milliseconds(0);
}

} // namespace pomelet
