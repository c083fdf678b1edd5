// The window system as the overlay's tests play it: records the input and drawn shapes and
// the overlay marks, and hands out whatever compositor state, server frame and pointer the
// test sets. platform() is the overlay's view of it.
#pragma once

#include "app/overlay/OverlayPlatform.h"

namespace pomelet::test {

class FakeOverlayPlatform final : public WindowShape, public WindowServer, public PointerSource
{
public:
    void setInputRegion(QWidget &, const QRegion &region) override
    {
        input = region;
        ++inputWrites;
    }
    void setDrawnRegion(QWidget &, const std::optional<QRegion> &region) override
    {
        drawn = region;
    }
    bool compositorRunning() override { return compositor; }
    std::optional<QRect> frameOf(QWidget &) override { return serverFrame; }
    void markAsOverlay(QWidget &) override { ++marks; }
    PointerState state() override { return pointer; }

    OverlayPlatform platform() { return {this, this, this}; }

    QRegion input;
    int inputWrites = 0;
    std::optional<QRegion> drawn;
    bool compositor = true;
    std::optional<QRect> serverFrame;
    int marks = 0;
    PointerState pointer{{-100, -100}, false};
};

} // namespace pomelet::test
