// Monitors made up by a test for the overlay's display lookup and placement: the test edits
// `entries` and calls change() where the system would report a screen change.
#pragma once

#include "app/overlay/ScreenSource.h"

namespace pomelet::test {

class FakeScreens final : public ScreenSource
{
public:
    QList<ScreenEntry> screens() const override { return entries; }
    void change() { Q_EMIT changed(); }

    QList<ScreenEntry> entries;
};

inline ScreenEntry monitor(const QString &output, QRect geometry, QRect available, bool primary)
{
    ScreenEntry entry;
    entry.outputName = output;
    entry.geometry = geometry;
    entry.availableGeometry = available;
    entry.isPrimary = primary;
    return entry;
}

} // namespace pomelet::test
