// The full-screen sticker rain: twenty copies of a sticker falling from above the top edge to
// below the bottom, spinning a little, each after its own short delay. The overlay shows it
// in a second, click-through window; `onFinished` runs once, 0.2 s after the last drop left.
#pragma once

#include "app/pets/StickerShow.h"
#include "app/scene/Scene.h"
#include "core/records/AnyRandom.h"

#include <functional>

namespace pomelet {

class RainScene : public Scene
{
public:
    static constexpr int dropCount = 20;

    RainScene(QSizeF size, const StickerShow &show, AnyRandom rng = AnyRandom::system());

    std::function<void()> onFinished;
    // When the last drop is gone, in seconds after the first frame.
    double length() const { return m_length; }

private:
    double m_length = 0;
};

} // namespace pomelet
