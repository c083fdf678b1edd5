// Actions that change a scene node over time on the scene's clock: moves, fades, scaling,
// rotation, waits, steps that run code or remove the node, texture animation, and the
// sequences, groups and repeats built from them. An action is an immutable recipe; running it
// on a node starts a fresh runner, so one action can run on many nodes.
#pragma once

#include <QImage>
#include <QPointF>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace pomelet {

class SceneNode;

class SceneAction
{
public:
    class Runner
    {
    public:
        virtual ~Runner() = default;
        // Advances by dt seconds. Finished: the time left over (≥ 0); running: none.
        virtual std::optional<double> step(SceneNode &node, double dt) = 0;
    };
    using Factory = std::function<std::unique_ptr<Runner>()>;

    static SceneAction moveBy(QPointF delta, double duration);
    static SceneAction moveTo(QPointF target, double duration);
    static SceneAction moveToX(double x, double duration);
    static SceneAction moveToY(double y, double duration);
    static SceneAction fadeAlpha(double to, double duration);
    static SceneAction fadeIn(double duration) { return fadeAlpha(1, duration); }
    static SceneAction fadeOut(double duration) { return fadeAlpha(0, duration); }
    static SceneAction scaleTo(double scale, double duration);
    static SceneAction rotateBy(double radians, double duration);
    static SceneAction wait(double duration);
    static SceneAction run(std::function<void()> step);
    static SceneAction removeFromParent();
    // Shows each texture for timePerFrame seconds on a sprite node; the last one stays.
    static SceneAction animate(std::vector<QImage> textures, double timePerFrame);
    static SceneAction sequence(std::vector<SceneAction> actions);
    static SceneAction group(std::vector<SceneAction> actions);
    static SceneAction repeat(const SceneAction &action, std::int64_t count);
    static SceneAction repeatForever(const SceneAction &action);

    // Seconds until the action is over; infinite for a repeat forever.
    double duration() const { return m_duration; }
    std::unique_ptr<Runner> start() const { return m_factory(); }

private:
    SceneAction(double duration, Factory factory)
        : m_duration(duration), m_factory(std::move(factory))
    {}

    double m_duration;
    Factory m_factory;
};

} // namespace pomelet
