// Texts from outside (feed versions, URLs, error texts) as they may appear in a log line:
// control characters escaped, URL user-info removed, cut to about 300 bytes.
#pragma once

#include <QString>
#include <QUrl>

#include <string>
#include <string_view>

namespace pomelet {

std::string updateLogText(std::string_view text);
std::string updateLogText(const QString &text);
std::string updateLogText(const QUrl &url);

} // namespace pomelet
