/*
 * Keeps the links of the node tree and steps the actions running on each node. Parents own their
 * children through shared pointers, while a child points back with a plain pointer that has to be
 * cleared whenever the link ends. Only a root node stores its scene, so the others find it by
 * walking up. Actions may change the tree or the action list while they run; ended ones are
 * therefore only marked, and sweepActions() erases them once no step is in progress.
 */
#include "app/scene/SceneNode.h"

#include "app/scene/Scene.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace pomelet {

namespace {

std::uint64_t nextNodeID()
{
    static std::uint64_t counter = 0; // main thread only
    // Counts up from 1 and never hands out an id twice, which lets Scene match nodes between
    // frames by id.
    return ++counter;
}

} // namespace

SceneNode::SceneNode() : m_id(nextNodeID())
{}

SceneNode::~SceneNode()
{
    // Children held elsewhere outlive this node and must not keep a pointer to it.
    for (const Ptr &child : m_children)
        child->m_parent = nullptr;
}

void SceneNode::addChild(const Ptr &child)
{
    if (!child || child.get() == this)
        return;
    const Ptr keep = child;
    // A node sits in one list at a time. Adding it again to the same parent moves it to the end,
    // in front of its siblings of equal z.
    child->removeFromParent();
    child->m_parent = this;
    m_children.push_back(child);
}

void SceneNode::removeFromParent()
{
    SceneNode *parent = m_parent;
    if (!parent)
        return;
    const Ptr keep = shared_from_this(); // the parent's list may hold the last reference
    m_parent = nullptr;
    auto &siblings = parent->m_children;
    siblings.erase(std::remove_if(siblings.begin(), siblings.end(),
                                  [this](const Ptr &c) { return c.get() == this; }),
                   siblings.end());
}

void SceneNode::removeAllChildren()
{
    std::vector<Ptr> children;
    // The list is emptied before the children are released, so code run by their destruction finds
    // no half-cleared list.
    children.swap(m_children);
    for (const Ptr &child : children)
        child->m_parent = nullptr;
}

// The node counts as part of its own hierarchy; a null ancestor gives false.
bool SceneNode::inParentHierarchy(const SceneNode *ancestor) const
{
    for (const SceneNode *n = this; n; n = n->m_parent)
        if (n == ancestor)
            return true;
    return false;
}

Scene *SceneNode::scene() const
{
    const SceneNode *n = this;
    while (n->m_parent)
        n = n->m_parent;
    return n->m_sceneOfRoot;
}

QTransform SceneNode::localTransform() const
{
    QTransform t;
    // Each Qt call applies before the earlier ones, so points are scaled, then turned, then moved.
    // With scale 2, a quarter turn and position (10, 0), the point (1, 0) goes to (2, 0), (0, 2)
    // and finally (10, 2).
    t.translate(m_position.x(), m_position.y());
    if (m_rotation != 0)
        t.rotateRadians(m_rotation);
    if (m_xScale != 1 || m_yScale != 1)
        t.scale(m_xScale, m_yScale);
    return t;
}

QRectF SceneNode::accumulatedFrame() const
{
    QRectF own = contentRect();
    for (const Ptr &child : m_children) {
        if (child->m_hidden)
            continue;
        const QRectF r = child->accumulatedFrame();
        if (r.isEmpty())
            continue;
        own = own.isEmpty() ? r : own.united(r);
    }
    // Nothing to show still gives a place: an empty rectangle at the node's position.
    if (own.isEmpty())
        return QRectF(m_position, QSizeF(0, 0));
    return localTransform().mapRect(own);
}

void SceneNode::runAction(const SceneAction &action, const QString &key)
{
    if (!key.isEmpty())
        removeAction(key);
    const Scene *s = scene();
    Running running;
    running.key = key;
    running.runner = action.start();
    // stepActions() uses this to work out how much of the first frame belongs to the action.
    running.startTime = s ? s->time() : std::numeric_limits<double>::quiet_NaN();
    m_actions.push_back(std::move(running));
}

void SceneNode::removeAction(const QString &key)
{
    for (Running &running : m_actions)
        if (running.key == key)
            running.over = true;
    sweepActions();
}

void SceneNode::removeAllActions()
{
    for (Running &running : m_actions)
        running.over = true;
    sweepActions();
}

bool SceneNode::hasAction(const QString &key) const
{
    return std::any_of(m_actions.begin(), m_actions.end(),
                       [&](const Running &r) { return r.key == key && !r.over; });
}

void SceneNode::sweepActions()
{
    if (m_stepping)
        return; // the step in progress sweeps when it is done
    m_actions.erase(
        std::remove_if(m_actions.begin(), m_actions.end(), [](const Running &r) { return r.over; }),
        m_actions.end());
}

void SceneNode::stepActions(double sceneTime, double dt)
{
    const Ptr keep = shared_from_this();
    m_stepping = true;
    // Actions started during this step (by a run step) begin with the next frame.
    const std::size_t count = m_actions.size();
    for (std::size_t i = 0; i < count; ++i) {
        if (m_actions[i].over)
            continue;
        double step = dt;
        if (!m_actions[i].started) {
            m_actions[i].started = true;
            const double start = m_actions[i].startTime;
            // An action started between frames carries the last frame's time and gets the full dt;
            // one started in this frame's update() gets 0. The clamp needs dt to be at least 0,
            // which Scene::advance() sees to.
            step = std::isnan(start) ? 0.0 : std::clamp(sceneTime - start, 0.0, dt);
        }
        // The step may start actions and so reallocate m_actions. The runner is therefore held
        // outside the list while it runs, and the entry is reached by index afterwards.
        std::unique_ptr<SceneAction::Runner> runner = std::move(m_actions[i].runner);
        const std::optional<double> left = runner->step(*this, step);
        if (left || m_actions[i].over)
            m_actions[i].over = true;
        else
            m_actions[i].runner = std::move(runner);
        if (!m_parent && !m_sceneOfRoot) {
            for (Running &running : m_actions)
                running.over = true; // removed from the scene: its actions end with it
            break;
        }
    }
    m_stepping = false;
    sweepActions();
}

} // namespace pomelet
