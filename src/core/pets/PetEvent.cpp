/*
 * Picks the animation that answers an event by visiting its variant with one overload per
 * alternative, so a new alternative does not compile until it is given an answer here.
 */
#include "core/pets/PetEvent.h"

namespace pomelet {

PetAnimation PetEvent::reactionAnimation() const
{
    struct Visitor
    {
        PetAnimation operator()(const Poke &p) const
        {
            return p.kind == PokeKind::Pat ? PetAnimation::Happy : PetAnimation::Poked;
        }
        PetAnimation operator()(const Sticker &s) const
        {
            // Missing text and text that names no animation both end at Happy below.
            if (s.reaction) {
                if (const auto named = petAnimationFromRawValue(*s.reaction))
                    return *named;
            }
            return PetAnimation::Happy;
        }
        PetAnimation operator()(const Note &) const { return PetAnimation::Wave; }
        PetAnimation operator()(const PartnerCameOnline &) const { return PetAnimation::Wave; }
        PetAnimation operator()(const Play &p) const { return p.animation; }
    };
    return std::visit(Visitor{}, value);
}

} // namespace pomelet
