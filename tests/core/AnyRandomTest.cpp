/*
 * Pins the value semantics of AnyRandom, which wraps a random source behind one type. A copy or an
 * assignment takes over the current state of the wrapped source and then advances on its own,
 * checked against a bare SeededRandom with the same seed. The system source is checked only for
 * not repeating itself.
 */
#include "core/records/AnyRandom.h"
#include "core/records/SeededRandom.h"

#include <gtest/gtest.h>

#include <set>

using namespace pomelet;

TEST(AnyRandom, copiesCarryTheWrappedStateAndAdvanceApart)
{
    AnyRandom source(SeededRandom(11));
    SeededRandom reference(11);
    EXPECT_EQ(source.next(), reference.next());

    AnyRandom copy = source;
    const std::uint64_t first = copy.next();
    EXPECT_EQ(first, reference.next());
    EXPECT_EQ(copy.next(), reference.next());
    // Drawing from the copy left the original where it was.
    EXPECT_EQ(source.next(), first);

    AnyRandom assigned(SeededRandom(0));
    // Assignment must replace the whole state; anything left from seed 0 would make the next draws
    // differ.
    assigned = copy;
    EXPECT_EQ(assigned.next(), copy.next());
    EXPECT_EQ(assigned.uniformReal(0, 1), copy.uniformReal(0, 1));
}

TEST(AnyRandom, systemSourceIsUnseeded)
{
    AnyRandom a = AnyRandom::system();
    AnyRandom b = AnyRandom::system();
    std::set<std::uint64_t> seen;
    for (int i = 0; i < 8; ++i) {
        seen.insert(a.next());
        seen.insert(b.next());
    }
    // Sixteen different values from two sources: had both started from the same state, only eight
    // would remain. A chance repeat among 64-bit values is too rare to matter.
    EXPECT_EQ(seen.size(), 16u);
    const double v = a.uniformReal(2.0, 4.0);
    EXPECT_GE(v, 2.0);
    EXPECT_LE(v, 4.0);
}
