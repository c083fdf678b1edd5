/*
 * Finds an animation's frames by its raw name, falling back to "idle" and then to an empty list.
 */
#include "app/pets/ComposedPet.h"

namespace pomelet {

const std::vector<QImage> &ComposedPet::framesFor(PetAnimation animation) const
{
    // Static, so the returned reference outlives the call.
    static const std::vector<QImage> none;
    if (const auto found = frames.find(std::string(rawValue(animation))); found != frames.end())
        return found->second;
    if (const auto idle = frames.find("idle"); idle != frames.end())
        return idle->second;
    return none;
}

} // namespace pomelet
