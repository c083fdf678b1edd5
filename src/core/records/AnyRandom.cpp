#include "core/records/AnyRandom.h"

#include <QRandomGenerator>

namespace pomelet {

namespace {

// Stateless: every copy draws from the one process-wide system generator, which is
// thread-safe.
struct SystemGenerator
{
    std::uint64_t next() { return QRandomGenerator::system()->generate64(); }
};

} // namespace

AnyRandom AnyRandom::system()
{
    return AnyRandom(SystemGenerator{});
}

} // namespace pomelet
