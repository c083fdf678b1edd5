// One node of the overlay's small scene graph: a position in its parent's coordinates (y up),
// a z position, scale, rotation, opacity, a hidden flag, children and running actions. Plain
// nodes draw nothing and only group their children; sprite, label and shape nodes draw.
// Nodes are shared so that effects can hold them weakly and removal steps can find them gone.
#pragma once

#include "app/scene/SceneAction.h"

#include <QPointF>
#include <QRectF>
#include <QString>
#include <QTransform>

#include <cstdint>
#include <memory>
#include <vector>

class QPainter;

namespace pomelet {

class Scene;

class SceneNode : public std::enable_shared_from_this<SceneNode>
{
public:
    using Ptr = std::shared_ptr<SceneNode>;

    SceneNode();
    virtual ~SceneNode();
    SceneNode(const SceneNode &) = delete;
    SceneNode &operator=(const SceneNode &) = delete;

    static Ptr create() { return std::make_shared<SceneNode>(); }

    QPointF position() const { return m_position; }
    void setPosition(QPointF position) { m_position = position; }
    double zPosition() const { return m_z; }
    void setZPosition(double z) { m_z = z; }
    double xScale() const { return m_xScale; }
    double yScale() const { return m_yScale; }
    void setXScale(double s) { m_xScale = s; }
    void setYScale(double s) { m_yScale = s; }
    void setScale(double s) { m_xScale = m_yScale = s; }
    // Radians, counter-clockwise.
    double rotation() const { return m_rotation; }
    void setRotation(double radians) { m_rotation = radians; }
    double alpha() const { return m_alpha; }
    void setAlpha(double alpha) { m_alpha = alpha; }
    bool isHidden() const { return m_hidden; }
    void setHidden(bool hidden) { m_hidden = hidden; }
    const QString &name() const { return m_name; }
    void setName(const QString &name) { m_name = name; }

    SceneNode *parent() const { return m_parent; }
    const std::vector<Ptr> &children() const { return m_children; }
    // A node that already has a parent is moved.
    void addChild(const Ptr &child);
    void removeFromParent();
    void removeAllChildren();
    bool inParentHierarchy(const SceneNode *ancestor) const;
    // The scene this node is part of, if any.
    Scene *scene() const;

    // Position, rotation and scale, mapping this node's coordinates into its parent's.
    QTransform localTransform() const;
    // What this node itself draws, in its own coordinates; empty for a plain node.
    virtual QRectF contentRect() const { return {}; }
    // The frame of this node and all its shown descendants, in the parent's coordinates.
    QRectF accumulatedFrame() const;

    // Draws the node's own content; the painter maps this node's coordinates (y up).
    virtual void draw(QPainter &) const {}
    bool drawsContent() const { return !contentRect().isEmpty(); }
    // Changes whenever what draw() paints changes (texture, text, size, colours).
    std::uint64_t contentVersion() const { return m_contentVersion; }
    std::uint64_t id() const { return m_id; }

    // Actions. A keyed action replaces a running one of the same key.
    void runAction(const SceneAction &action, const QString &key = {});
    void removeAction(const QString &key);
    void removeAllActions();
    bool hasActions() const { return !m_actions.empty(); }
    bool hasAction(const QString &key) const;

protected:
    void contentChanged() { ++m_contentVersion; }

private:
    friend class Scene;
    struct Running
    {
        QString key;
        std::unique_ptr<SceneAction::Runner> runner;
        double startTime; // scene time when started; NaN when not in a scene then
        bool started = false;
        bool over = false; // finished or removed; swept after the step
    };
    void sweepActions();
    void stepActions(double sceneTime, double dt);
    void setScene(Scene *scene) { m_sceneOfRoot = scene; }

    QPointF m_position;
    double m_z = 0;
    double m_xScale = 1;
    double m_yScale = 1;
    double m_rotation = 0;
    double m_alpha = 1;
    bool m_hidden = false;
    QString m_name;
    SceneNode *m_parent = nullptr;
    Scene *m_sceneOfRoot = nullptr; // set only on a scene's root node
    std::vector<Ptr> m_children;
    std::vector<Running> m_actions;
    bool m_stepping = false;
    std::uint64_t m_contentVersion = 0;
    std::uint64_t m_id;
};

} // namespace pomelet
