/*
 * Trims the typed text and decides between storing and refusing it; the caller has to carry out
 * the outcome.
 */
#include "app/windows/ServerEntry.h"

#include "core/net/ServerConfig.h"

namespace pomelet::ServerEntry {

Outcome save(const QString &typed)
{
    const QString text = typed.trimmed();
    if (!text.isEmpty() && !ServerConfig::normalizedBaseURL(text.toStdString()))
        return Refuse{QStringLiteral("“") + text + QStringLiteral("” isn't a valid http(s) URL.")};
    return Store{text};
}

} // namespace pomelet::ServerEntry
