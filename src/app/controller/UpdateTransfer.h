// The update engine's downloads: one GET each, over https (http only to this computer, also
// for every redirect), with an idle time-out. A document (the feed, its signature) is read
// into memory up to a bound; a release file is streamed into a new private file (0600) in a
// given folder, bounded by the size the feed names, and kept only when its size and SHA-256
// are the feed's.
//
// Started on the network manager's (main) thread; `done` runs later on that thread, never
// inside the call, and only while `context` lives (destroying it aborts the transfer).
#pragma once

#include "app/controller/UpdateError.h"
#include "app/controller/UpdateFeed.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <functional>
#include <variant>

class QNetworkAccessManager;
class QObject;

namespace pomelet::UpdateTransfer {

inline constexpr int idleTimeoutMs = 60000;

void fetchDocument(QNetworkAccessManager *network, const QUrl &url, QObject *context,
                   std::function<void(std::variant<QByteArray, UpdateError>)> done);

// On success the path of the verified file, which the caller owns from then on.
void fetchRelease(QNetworkAccessManager *network, const UpdateFeed &feed, const QString &directory,
                  QObject *context, std::function<void(std::variant<QString, UpdateError>)> done);

// "pomelet-update-<UUID>.download": the name of every file fetchRelease writes.
bool isReleaseFileName(const QString &name);

} // namespace pomelet::UpdateTransfer
