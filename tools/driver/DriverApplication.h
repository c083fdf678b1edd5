// The application object for driver commands that run Qt's event loop (network, sockets).
#pragma once

#include <QCoreApplication>

#include <memory>

namespace pomelet::driver {

// A new application object, or none when one exists already; the caller keeps it for the
// command's run.
std::unique_ptr<QCoreApplication> ensureApplication();

} // namespace pomelet::driver
