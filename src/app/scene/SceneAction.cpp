/*
 * Builds each action as a duration plus a factory that makes a new runner, which holds the
 * progress of one run. A runner's step() takes the seconds available and returns either nothing,
 * while it is still running, or the seconds it did not use. Sequences and repeats hand that
 * remainder to the next runner within the same frame, so chained actions do not drift with the
 * frame rate. Runners with a fixed duration share the timekeeping in TimedRunner and supply only
 * the change to the node. Start values are read at the first step, not when the action is built.
 */
#include "app/scene/SceneAction.h"

#include "app/scene/SceneNode.h"
#include "app/scene/SpriteNode.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace pomelet {

namespace {

constexpr double forever = std::numeric_limits<double>::infinity();

// Negative, infinite and NaN durations become 0, which means the action completes in its first
// step.
double sanitized(double duration)
{
    return std::isfinite(duration) && duration > 0 ? duration : 0;
}

// A runner over a fixed duration: `begin` once, then `apply` with the progress in 0 … 1.
class TimedRunner : public SceneAction::Runner
{
public:
    explicit TimedRunner(double duration) : m_duration(duration) {}

    std::optional<double> step(SceneNode &node, double dt) final
    {
        // Put off until the first step, so that in a sequence the start values are those left by
        // the actions before it.
        if (!m_begun) {
            m_begun = true;
            begin(node);
        }
        m_elapsed += std::max(dt, 0.0);
        // Capped at 1, so the final apply() lands on the target even when the frame overshoots. A
        // duration of 0 goes straight to 1, which also avoids dividing by zero.
        const double progress = m_duration > 0 ? std::min(m_elapsed / m_duration, 1.0) : 1.0;
        apply(node, progress);
        // With a duration of 0.5 and two steps of 0.3, the first gives progress 0.6 and keeps
        // running; the second gives 1 and returns the spare 0.1.
        if (m_elapsed >= m_duration)
            return m_elapsed - m_duration;
        return std::nullopt;
    }

protected:
    virtual void begin(SceneNode &) {}
    virtual void apply(SceneNode &node, double progress) = 0;

private:
    double m_duration;
    double m_elapsed = 0;
    bool m_begun = false;
};

class MoveByRunner final : public TimedRunner
{
public:
    MoveByRunner(QPointF delta, double duration) : TimedRunner(duration), m_delta(delta) {}

private:
    void apply(SceneNode &node, double progress) override
    {
        // Additive, so that moves running together in a group add up.
        node.setPosition(node.position() + m_delta * (progress - m_done));
        // Only the progress made since the last step is applied: going from 0.25 to 0.75 with a
        // delta of 100 moves the node by 50. The shares add up to the whole delta at progress 1,
        // wherever else the node was moved meanwhile.
        m_done = progress;
    }
    QPointF m_delta;
    double m_done = 0;
};

// Moves to an absolute position on one or both axes; an axis without a target is left alone.
class MoveToRunner final : public TimedRunner
{
public:
    MoveToRunner(std::optional<double> x, std::optional<double> y, double duration)
        : TimedRunner(duration), m_x(x), m_y(y)
    {}

private:
    void begin(SceneNode &node) override { m_from = node.position(); }
    void apply(SceneNode &node, double progress) override
    {
        // Read afresh at each step, so that the axis without a target keeps what other actions do
        // to it, such as a moveToY() running beside a moveToX().
        QPointF p = node.position();
        if (m_x)
            p.setX(m_from.x() + (*m_x - m_from.x()) * progress);
        if (m_y)
            p.setY(m_from.y() + (*m_y - m_from.y()) * progress);
        node.setPosition(p);
    }
    std::optional<double> m_x;
    std::optional<double> m_y;
    QPointF m_from;
};

// Sets the opacity outright from start and target, so of two fades running together the one
// stepped last wins.
class FadeRunner final : public TimedRunner
{
public:
    FadeRunner(double to, double duration) : TimedRunner(duration), m_to(to) {}

private:
    void begin(SceneNode &node) override { m_from = node.alpha(); }
    void apply(SceneNode &node, double progress) override
    {
        node.setAlpha(m_from + (m_to - m_from) * progress);
    }
    double m_to;
    double m_from = 1;
};

class ScaleRunner final : public TimedRunner
{
public:
    ScaleRunner(double to, double duration) : TimedRunner(duration), m_to(to) {}

private:
    void begin(SceneNode &node) override
    {
        // Each axis starts from its own scale and both end at the same value, so a stretched node
        // becomes evenly scaled.
        m_fromX = node.xScale();
        m_fromY = node.yScale();
    }
    void apply(SceneNode &node, double progress) override
    {
        node.setXScale(m_fromX + (m_to - m_fromX) * progress);
        node.setYScale(m_fromY + (m_to - m_fromY) * progress);
    }
    double m_to;
    double m_fromX = 1;
    double m_fromY = 1;
};

class RotateByRunner final : public TimedRunner
{
public:
    RotateByRunner(double radians, double duration) : TimedRunner(duration), m_radians(radians) {}

private:
    void apply(SceneNode &node, double progress) override
    {
        // Adds only the new share of the angle, as MoveByRunner does for positions, so that turns
        // running together add up.
        node.setRotation(node.rotation() + m_radians * (progress - m_done));
        m_done = progress;
    }
    double m_radians;
    double m_done = 0;
};

class WaitRunner final : public TimedRunner
{
public:
    using TimedRunner::TimedRunner;

private:
    // Changes nothing; the base class lets the time pass.
    void apply(SceneNode &, double) override {}
};

class AnimateRunner final : public TimedRunner
{
public:
    AnimateRunner(std::shared_ptr<const std::vector<QImage>> textures, double timePerFrame)
        : TimedRunner(timePerFrame * static_cast<double>(textures->size())),
          m_textures(std::move(textures)), m_timePerFrame(timePerFrame)
    {}

private:
    void apply(SceneNode &node, double progress) override
    {
        auto *sprite = dynamic_cast<SpriteNode *>(&node);
        // On a node that is not a sprite the action still takes its full time but shows nothing.
        // An empty list has to stop here, as it has no last index.
        if (!sprite || m_textures->empty())
            return;
        const auto count = static_cast<double>(m_textures->size());
        const double index = m_timePerFrame > 0 ? std::floor(progress * count) : count - 1;
        // With 4 textures, progress 0.5 gives index 2. Progress 1 gives 4, which the clamp brings
        // back to 3, so the last texture stays. With no time per frame the last one is shown at
        // once.
        const auto i = static_cast<std::size_t>(std::clamp(index, 0.0, count - 1));
        sprite->setTexture((*m_textures)[i]);
    }
    std::shared_ptr<const std::vector<QImage>> m_textures;
    double m_timePerFrame;
};

class RunRunner final : public SceneAction::Runner
{
public:
    explicit RunRunner(std::function<void()> step) : m_step(std::move(step)) {}
    std::optional<double> step(SceneNode &, double dt) override
    {
        if (m_step)
            m_step();
        // Takes no time, so the whole step is left for whatever follows in a sequence.
        return std::max(dt, 0.0);
    }

private:
    std::function<void()> m_step;
};

class RemoveRunner final : public SceneAction::Runner
{
public:
    std::optional<double> step(SceneNode &node, double dt) override
    {
        node.removeFromParent();
        return std::max(dt, 0.0);
    }
};

// Runs its actions one after another, and can finish several in one step when the time allows.
class SequenceRunner final : public SceneAction::Runner
{
public:
    explicit SequenceRunner(std::shared_ptr<const std::vector<SceneAction>> actions)
        : m_actions(std::move(actions))
    {}
    std::optional<double> step(SceneNode &node, double dt) override
    {
        while (m_index < m_actions->size()) {
            // Each runner is made only when its turn comes and kept across frames until it
            // finishes.
            if (!m_current)
                m_current = (*m_actions)[m_index].start();
            const std::optional<double> left = m_current->step(node, dt);
            if (!left)
                return std::nullopt;
            // The next action gets only the remainder: after a wait of 0.2 in a step of 0.5, it
            // starts with 0.3.
            dt = *left;
            m_current.reset();
            ++m_index;
            // Having no parent is not enough to stop, because a scene's root node has none either
            // but still has a scene.
            if (!node.parent() && !node.scene())
                break; // removed itself: nothing more to run
        }
        return dt;
    }

private:
    std::shared_ptr<const std::vector<SceneAction>> m_actions;
    std::size_t m_index = 0;
    std::unique_ptr<Runner> m_current;
};

// Steps all its actions side by side with the same dt, and finishes when the last of them does.
class GroupRunner final : public SceneAction::Runner
{
public:
    explicit GroupRunner(const std::vector<SceneAction> &actions)
    {
        for (const SceneAction &action : actions)
            m_runners.push_back(action.start());
    }
    std::optional<double> step(SceneNode &node, double dt) override
    {
        std::optional<double> leftover;
        bool running = false;
        for (auto &runner : m_runners) {
            if (!runner)
                continue;
            const std::optional<double> left = runner->step(node, dt);
            if (left) {
                // The group ends with its slowest member, so the smallest remainder counts:
                // members of 0.2 and 0.5 in a step of 0.6 leave 0.4 and 0.1, and the group returns
                // 0.1. Remainders from members that finished in earlier steps are not kept.
                leftover = leftover ? std::min(*leftover, *left) : *left;
                runner.reset();
            } else {
                running = true;
            }
        }
        if (running)
            return std::nullopt;
        // An empty group has no remainder to report and hands the whole step back.
        return leftover.value_or(std::max(dt, 0.0));
    }

private:
    std::vector<std::unique_ptr<Runner>> m_runners;
};

// Starts the action anew for each round, for a given count or, without one, endlessly. Rounds
// shorter than the step run several times in it: with 0.2 per round and a step of 0.5, two finish
// and the third is 0.1 in.
class RepeatRunner final : public SceneAction::Runner
{
public:
    RepeatRunner(SceneAction action, std::optional<std::int64_t> count)
        : m_action(std::move(action)), m_count(count)
    {}
    std::optional<double> step(SceneNode &node, double dt) override
    {
        // A repeat of something that takes no time would never give the frame back.
        int instantRounds = 0;
        while (!m_count || m_done < *m_count) {
            if (!m_current)
                m_current = m_action.start();
            const std::optional<double> left = m_current->step(node, dt);
            if (!left)
                return std::nullopt;
            m_current.reset();
            ++m_done;
            // A round that hands back all its time was instant. An endless repeat gives up the
            // rest of the step at the second such round and goes on in the next frame; a counted
            // one may run through, since its count ends the loop.
            if (*left >= dt && ++instantRounds > 1 && !m_count)
                return std::nullopt;
            dt = *left;
        }
        return dt;
    }

private:
    SceneAction m_action;
    std::optional<std::int64_t> m_count;
    std::int64_t m_done = 0;
    std::unique_ptr<Runner> m_current;
};

} // namespace

SceneAction SceneAction::moveBy(QPointF delta, double duration)
{
    const double d = sanitized(duration);
    return {d, [=] { return std::make_unique<MoveByRunner>(delta, d); }};
}

SceneAction SceneAction::moveTo(QPointF target, double duration)
{
    const double d = sanitized(duration);
    // Both coordinates become set optionals, so the runner moves both axes.
    return {d, [=] { return std::make_unique<MoveToRunner>(target.x(), target.y(), d); }};
}

SceneAction SceneAction::moveToX(double x, double duration)
{
    const double d = sanitized(duration);
    return {d, [=] { return std::make_unique<MoveToRunner>(x, std::nullopt, d); }};
}

SceneAction SceneAction::moveToY(double y, double duration)
{
    const double d = sanitized(duration);
    return {d, [=] { return std::make_unique<MoveToRunner>(std::nullopt, y, d); }};
}

SceneAction SceneAction::fadeAlpha(double to, double duration)
{
    const double d = sanitized(duration);
    return {d, [=] { return std::make_unique<FadeRunner>(to, d); }};
}

SceneAction SceneAction::scaleTo(double scale, double duration)
{
    const double d = sanitized(duration);
    return {d, [=] { return std::make_unique<ScaleRunner>(scale, d); }};
}

SceneAction SceneAction::rotateBy(double radians, double duration)
{
    const double d = sanitized(duration);
    return {d, [=] { return std::make_unique<RotateByRunner>(radians, d); }};
}

SceneAction SceneAction::wait(double duration)
{
    const double d = sanitized(duration);
    return {d, [=] { return std::make_unique<WaitRunner>(d); }};
}

SceneAction SceneAction::run(std::function<void()> step)
{
    // Each start copies the function, so state held inside the function object is not carried from
    // one run to another.
    return {0, [step = std::move(step)] { return std::make_unique<RunRunner>(step); }};
}

SceneAction SceneAction::removeFromParent()
{
    return {0, [] { return std::make_unique<RemoveRunner>(); }};
}

SceneAction SceneAction::animate(std::vector<QImage> textures, double timePerFrame)
{
    const double perFrame = sanitized(timePerFrame);
    // The factory may be copied and called many times; the shared constant list saves copying the
    // textures for each runner.
    auto shared = std::make_shared<const std::vector<QImage>>(std::move(textures));
    return {perFrame * static_cast<double>(shared->size()),
            [=] { return std::make_unique<AnimateRunner>(shared, perFrame); }};
}

SceneAction SceneAction::sequence(std::vector<SceneAction> actions)
{
    double total = 0;
    // One endless member makes the whole sum infinite.
    for (const SceneAction &action : actions)
        total += action.duration();
    auto shared = std::make_shared<const std::vector<SceneAction>>(std::move(actions));
    return {total, [=] { return std::make_unique<SequenceRunner>(shared); }};
}

SceneAction SceneAction::group(std::vector<SceneAction> actions)
{
    double longest = 0;
    for (const SceneAction &action : actions)
        longest = std::max(longest, action.duration());
    auto shared = std::make_shared<const std::vector<SceneAction>>(std::move(actions));
    // The runner needs the list only while it is constructed, to start each member, so it is
    // passed by reference.
    return {longest, [=] { return std::make_unique<GroupRunner>(*shared); }};
}

SceneAction SceneAction::repeat(const SceneAction &action, std::int64_t count)
{
    // A negative count becomes 0, and such a repeat finishes in its first step without starting
    // the action.
    const std::int64_t n = std::max<std::int64_t>(count, 0);
    return {action.duration() * static_cast<double>(n),
            [=] { return std::make_unique<RepeatRunner>(action, n); }};
}

SceneAction SceneAction::repeatForever(const SceneAction &action)
{
    // The missing count is what makes the runner endless; the infinite duration only reports it.
    return {forever, [=] { return std::make_unique<RepeatRunner>(action, std::nullopt); }};
}

} // namespace pomelet
