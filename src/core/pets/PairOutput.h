// Where the two pets of the pair stand in a frame, whether they walk, hop or cuddle, and
// whether this computer leads the pair.
#pragma once

#include "core/pets/PairSide.h"
#include "core/records/Hashing.h"

namespace pomelet {

struct PairOutput
{
    double centerX = 0;
    double centerY = 0;
    PairSide mySide = PairSide::Left;
    double myX = 0;
    double myY = 0;
    double partnerX = 0;
    double partnerY = 0;
    // Moving along x, resp. y, in this frame.
    bool myWalking = false;
    bool partnerWalking = false;
    bool myHopping = false;
    bool partnerHopping = false;
    bool isLeader = true;
    // A drag is in progress or a pet is heading somewhere.
    bool isMoving = false;
    bool isCuddling = false;
    bool hasPartner = false;

    bool operator==(const PairOutput &) const = default;
};

} // namespace pomelet

template <>
struct std::hash<pomelet::PairOutput>
{
    std::size_t operator()(const pomelet::PairOutput &o) const
    {
        return pomelet::hashFields(o.centerX, o.centerY, o.mySide, o.myX, o.myY, o.partnerX,
                                   o.partnerY, o.myWalking, o.partnerWalking, o.myHopping,
                                   o.partnerHopping, o.isLeader, o.isMoving, o.isCuddling,
                                   o.hasPartner);
    }
};
