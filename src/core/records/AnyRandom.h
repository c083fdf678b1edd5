// The random source that behaviour code takes as a parameter: any generator, held by value.
// Copies are independent: a copy carries the wrapped generator's state with it, so two copies
// of a seeded source give the same sequence from there on.
#pragma once

#include "core/records/RandomDraws.h"

#include <cstdint>
#include <memory>
#include <type_traits>
#include <utility>

namespace pomelet {

class AnyRandom : public RandomDraws<AnyRandom>
{
public:
    template <RandomGenerator G>
    requires(!std::is_same_v<std::decay_t<G>, AnyRandom>) explicit AnyRandom(G base)
        : m_base(std::make_unique<Holder<G>>(std::move(base)))
    {}

    AnyRandom(const AnyRandom &other) : m_base(other.m_base ? other.m_base->clone() : nullptr) {}
    AnyRandom &operator=(const AnyRandom &other)
    {
        if (this != &other)
            m_base = other.m_base ? other.m_base->clone() : nullptr;
        return *this;
    }
    AnyRandom(AnyRandom &&) noexcept = default;
    AnyRandom &operator=(AnyRandom &&) noexcept = default;

    // The operating system's secure, unseeded source (QRandomGenerator::system()).
    static AnyRandom system();

    std::uint64_t next() { return m_base->next(); }
    using RandomDraws<AnyRandom>::next;

private:
    struct Base
    {
        virtual ~Base() = default;
        virtual std::uint64_t next() = 0;
        virtual std::unique_ptr<Base> clone() const = 0;
    };
    template <class G>
    struct Holder final : Base
    {
        explicit Holder(G g) : generator(std::move(g)) {}
        std::uint64_t next() override { return generator.next(); }
        std::unique_ptr<Base> clone() const override { return std::make_unique<Holder>(*this); }
        G generator;
    };

    std::unique_ptr<Base> m_base;
};

} // namespace pomelet
