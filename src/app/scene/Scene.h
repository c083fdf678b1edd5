// A scene of the overlay's scene graph: a root node of a given size in points with the origin
// at the bottom-left and y growing upwards, a clock that runs only while the scene is
// advanced, and the painting of its nodes by z position alone (the tree order decides only
// among equal z). Each frame it works out which screen areas changed, so that only those are
// repainted; the same painting renders the scene into an image for tests.
#pragma once

#include "app/scene/SceneNode.h"
#include "core/records/Clock.h"

#include <QImage>
#include <QRegion>
#include <QSizeF>

#include <cstdint>
#include <vector>

class QPainter;

namespace pomelet {

class Scene
{
public:
    explicit Scene(QSizeF size);
    virtual ~Scene();
    Scene(const Scene &) = delete;
    Scene &operator=(const Scene &) = delete;

    SceneNode &root() { return *m_root; }
    const SceneNode &root() const { return *m_root; }
    void addChild(const SceneNode::Ptr &node) { m_root->addChild(node); }

    QSizeF size() const { return m_size; }
    void setSize(QSizeF size);

    // The time of the frame being (or last) stepped.
    TimePoint time() const { return m_time; }
    // One frame: the frame hook, then every running action. The first frame after creation
    // or after resetClock() does not move actions forward.
    void advance(TimePoint now);
    // Forgets the last frame's time, so that a pause does not count as time passed.
    void resetClock() { m_hasLast = false; }

    // Mouse hooks, in scene points.
    virtual void mouseDown(QPointF) {}
    virtual void mouseDragged(QPointF) {}
    virtual void mouseUp(QPointF) {}

    // Collects what is drawn now and returns the device area (y down, in points, clipped to
    // the scene) that differs from the previous call.
    QRegion prepareFrame();
    // Paints the nodes collected by the last prepareFrame() that meet the region.
    void paint(QPainter &painter, const QRegion &region) const;
    // The union of the areas of everything drawn at the last prepareFrame().
    QRegion drawnRegion() const;
    // A fresh full rendering, independent of the dirty tracking.
    QImage render();

    // Maps between scene points and device points (y down).
    QPointF toDevice(QPointF scenePoint) const;
    QPointF fromDevice(QPointF devicePoint) const;

protected:
    virtual void update(TimePoint /*now*/) {}
    virtual void didChangeSize(QSizeF /*oldSize*/) {}

private:
    struct DrawItem
    {
        SceneNode::Ptr node;
        QTransform transform; // node coordinates → device
        double alpha = 1;
        double z = 0;
        std::size_t order = 0;
        QRect deviceRect;
        std::uint64_t id = 0;
        std::size_t signature = 0;
    };
    struct Seen
    {
        std::uint64_t id;
        QRect rect;
        std::size_t signature;
    };
    void collect(const SceneNode::Ptr &node, const QTransform &parent, double alpha, double z,
                 std::vector<DrawItem> &out) const;
    void collectAll(std::vector<DrawItem> &out) const;
    void evaluateActions(TimePoint now, double dt);

    SceneNode::Ptr m_root;
    QSizeF m_size;
    TimePoint m_time = 0;
    TimePoint m_last = 0;
    bool m_hasLast = false;
    std::vector<DrawItem> m_drawList;
    std::vector<Seen> m_seen;
    std::vector<Seen> m_seenScratch;
    std::vector<SceneNode::Ptr> m_actionNodes;
};

} // namespace pomelet
