// The full-screen sticker rain: twenty copies of a sticker falling from above the top edge to
// below the bottom, spinning a little, each after its own short delay. The overlay shows it
// in a second, click-through window; `finished` is signalled once, 0.2 s after the last drop left.
#pragma once

#include "app/pets/StickerShow.h"
#include "app/scene/Scene.h"
#include "core/records/AnyRandom.h"

#include <QObject>

namespace pomelet {

class RainScene : public QObject, public Scene
{
    Q_OBJECT

public:
    static constexpr int dropCount = 20;

    RainScene(QSizeF size, const StickerShow &show, AnyRandom rng = AnyRandom::system());

    // When the last drop is gone, in seconds after the first frame.
    double length() const { return m_length; }

Q_SIGNALS:
    void finished();

private:
    double m_length = 0;
};

} // namespace pomelet
