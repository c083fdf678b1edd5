// A random source for tests that yields scripted unit fractions: each draw of
// uniformReal(lo, hi) gives lo + (hi − lo) × the next fraction of the script (exactly, for
// fractions with at most 53 significant bits; 1 gives hi). Beyond the script every draw is
// one half. Copies share one script and one count, so a test keeps a handle on the source it
// gave to a brain.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <deque>
#include <initializer_list>
#include <memory>

namespace pomelet::test {

class ScriptedRandom
{
public:
    ScriptedRandom() : m_state(std::make_shared<State>()) {}
    ScriptedRandom(std::initializer_list<double> fractions) : ScriptedRandom() { push(fractions); }

    void push(double fraction) { m_state->script.push_back(fraction); }
    void push(std::initializer_list<double> fractions)
    {
        for (double f : fractions)
            push(f);
    }

    // Outputs taken so far, scripted or not.
    int draws() const { return m_state->draws; }
    std::size_t remaining() const { return m_state->script.size(); }

    std::uint64_t next()
    {
        ++m_state->draws;
        double fraction = 0.5;
        if (!m_state->script.empty()) {
            fraction = m_state->script.front();
            m_state->script.pop_front();
        }
        return outputFor(fraction);
    }

    // The largest 64-bit output whose bounded draw over 2^53 + 1 values gives
    // round(fraction × 2^53); the largest one is never rejected.
    static std::uint64_t outputFor(double fraction)
    {
        using u128 = unsigned __int128;
        constexpr std::uint64_t twoTo53 = std::uint64_t(1) << 53;
        const double scaled = std::clamp(fraction, 0.0, 1.0) * 0x1p53;
        const auto i = static_cast<std::uint64_t>(std::llround(scaled));
        const u128 bound = u128(twoTo53) + 1;
        return static_cast<std::uint64_t>(((u128(i + 1) << 64) - 1) / bound);
    }

private:
    struct State
    {
        std::deque<double> script;
        int draws = 0;
    };
    std::shared_ptr<State> m_state;
};

} // namespace pomelet::test
