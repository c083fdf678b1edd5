// The development windows asked for by POMELET_DEV_OPEN: a comma-separated list of "menu",
// "studio" and "settings", each opened in its own normal window that tools can find by its
// logged window number. The plan is a pure function of the variable and the primary screen's
// visible frame; opening hosts the contents that the caller makes.
#pragma once

#include <QPoint>
#include <QRect>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace pomelet::DevWindows {

inline constexpr const char *environmentKey = "POMELET_DEV_OPEN";

enum class Content { Menu, Studio, Settings };

struct Planned
{
    Content content = Content::Menu;
    QString piece;
    // The window frame's top-left corner in global coordinates.
    QPoint topLeft;

    bool operator==(const Planned &) const = default;
};

// Pieces are split at ",", empty ones dropped, then spaces and tabs trimmed; each piece i
// (counted from 0, unknown ones included) is placed at x = 80 + 40 i and y = the visible
// frame's top + 40, or 40 without a screen. Only exact "menu", "studio", "settings" open.
std::vector<Planned> plan(const std::optional<QString> &value,
                          const std::optional<QRect> &visibleFrame);

QString title(const QString &piece);
QString logLine(const QString &piece, WId windowNumber);

// Opens the planned windows with the contents `make` builds: titled, placed, shown without
// taking the focus and logged. The caller holds the windows for the life of the process.
std::vector<std::unique_ptr<QWidget>> open(const std::vector<Planned> &windows,
                                           const std::function<QWidget *(Content)> &make);

} // namespace pomelet::DevWindows
