// Fixtures of the overlay tests: composed pets of one colour with a stripe on the left edge of
// every frame, so that mirroring shows.
#pragma once

#include "app/pets/ComposedPet.h"
#include "support/StandardErrorCapture.h"

namespace pomelet::test {

inline const QColor markerColor(255, 255, 0);

inline ComposedPet petOf(QColor body)
{
    QImage frame(48, 48, QImage::Format_RGBA8888_Premultiplied);
    frame.fill(body);
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 6; ++x)
            frame.setPixelColor(x, y, markerColor);
    ComposedPet pet;
    for (PetAnimation anim : allPetAnimations)
        pet.frames[std::string(rawValue(anim))] = {frame, frame};
    pet.frameWidth = 48;
    pet.frameHeight = 48;
    return pet;
}

} // namespace pomelet::test
