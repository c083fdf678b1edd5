/*
 * Drives a node tree along two separate paths. advance() measures the time since the last frame,
 * calls update() and then steps the nodes' actions. prepareFrame() flattens the tree into
 * m_drawList, which paint() and drawnRegion() read, so a change to a node shows only after another
 * prepareFrame(). The dirty area comes from comparing one record per drawn node with those kept in
 * m_seen, matched by node id. render() goes through the same collecting and painting with a list
 * of its own.
 */
#include "app/scene/Scene.h"

#include <QPainter>

#include <algorithm>
#include <bit>
#include <cmath>
#include <functional>

namespace pomelet {

namespace {

std::size_t mix(std::size_t seed, double value)
{
    // Negative zero equals zero but has different bits, so both are hashed as 0.0; otherwise a
    // mere change of sign would mark a node as changed.
    const auto bits = std::bit_cast<std::uint64_t>(value == 0.0 ? 0.0 : value);
    return seed ^
           (std::hash<std::uint64_t>{}(bits) + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2));
}

// Hidden nodes are visited too, so their actions keep running while they are not drawn.
void appendNodesWithActions(const SceneNode::Ptr &node, std::vector<SceneNode::Ptr> &out)
{
    if (node->hasActions())
        out.push_back(node);
    for (const SceneNode::Ptr &child : node->children())
        appendNodesWithActions(child, out);
}

} // namespace

Scene::Scene(QSizeF size) : m_root(SceneNode::create()), m_size(size)
{
    m_root->setScene(this);
}

Scene::~Scene()
{
    // The root is shared and may outlive the scene, so its pointer back must not dangle.
    m_root->setScene(nullptr);
}

void Scene::setSize(QSizeF size)
{
    if (size == m_size)
        return;
    const QSizeF old = m_size;
    m_size = size;
    // Called after the new size is stored, so the hook sees it in size() and gets the old one as
    // its argument.
    didChangeSize(old);
}

void Scene::advance(TimePoint now)
{
    const double dt = m_hasLast ? std::max(0.0, now - m_last) : 0.0;
    // Set before update(), so an action started in that hook has this frame as its start time and
    // takes a first step of zero length.
    m_time = now;
    update(now);
    evaluateActions(now, dt);
    m_last = now;
    m_hasLast = true;
}

void Scene::evaluateActions(TimePoint now, double dt)
{
    m_actionNodes.clear();
    // Steps may add or remove nodes, so the tree is walked to the end before any of them runs. The
    // list keeps its nodes alive, and the scene check skips those that an earlier step has taken
    // out.
    appendNodesWithActions(m_root, m_actionNodes);
    for (const SceneNode::Ptr &node : m_actionNodes)
        if (node->scene() == this)
            node->stepActions(now, dt);
    m_actionNodes.clear();
}

QPointF Scene::toDevice(QPointF p) const
{
    return {p.x(), m_size.height() - p.y()};
}

QPointF Scene::fromDevice(QPointF p) const
{
    return {p.x(), m_size.height() - p.y()};
}

void Scene::collect(const SceneNode::Ptr &node, const QTransform &parent, double alpha, double z,
                    std::vector<DrawItem> &out) const
{
    if (node->isHidden())
        return;
    const double a = alpha * std::clamp(node->alpha(), 0.0, 1.0);
    // Opacity multiplies down the tree, so nothing below a fully transparent node can show either.
    if (a <= 0)
        return;
    // Qt applies the left factor first: node to parent, then parent to device.
    const QTransform world = node->localTransform() * parent;
    const double nodeZ = z + node->zPosition();
    const QRectF content = node->contentRect();
    if (!content.isEmpty()) {
        DrawItem item;
        item.node = node;
        item.transform = world;
        item.alpha = a;
        item.z = nodeZ;
        item.order = out.size();
        // Rounded outwards, then widened by one for soft edges: a span from 10.2 to 20.6 becomes
        // 10 to 21, then 9 to 22.
        item.deviceRect = world.mapRect(content).toAlignedRect().adjusted(-1, -1, 1, 1);
        item.id = node->id();
        std::size_t s = std::hash<std::uint64_t>{}(node->contentVersion());
        for (double v :
             {world.m11(), world.m12(), world.m21(), world.m22(), world.dx(), world.dy(), a, nodeZ})
            s = mix(s, v);
        item.signature = s;
        out.push_back(std::move(item));
    }
    for (const SceneNode::Ptr &child : node->children())
        collect(child, world, a, nodeZ, out);
}

void Scene::collectAll(std::vector<DrawItem> &out) const
{
    out.clear();
    // Turns y up into y down: at height 100, y = 30 lands on 70.
    const QTransform flip(1, 0, 0, -1, 0, m_size.height());
    collect(m_root, flip, 1.0, 0.0, out);
    std::stable_sort(out.begin(), out.end(), [](const DrawItem &a, const DrawItem &b) {
        return a.z < b.z || (a.z == b.z && a.order < b.order);
    });
}

QRegion Scene::prepareFrame()
{
    collectAll(m_drawList);

    m_seenScratch.clear();
    for (const DrawItem &item : m_drawList)
        m_seenScratch.push_back({item.id, item.deviceRect, item.signature});
    std::sort(m_seenScratch.begin(), m_seenScratch.end(),
              [](const Seen &a, const Seen &b) { return a.id < b.id; });

    // Merge the two lists by node: changed, added and removed nodes mark their old and new
    // areas.
    QRegion dirty;
    auto before = m_seen.begin();
    auto now = m_seenScratch.begin();
    while (before != m_seen.end() || now != m_seenScratch.end()) {
        if (now == m_seenScratch.end() || (before != m_seen.end() && before->id < now->id)) {
            dirty += before->rect;
            ++before;
        } else if (before == m_seen.end() || now->id < before->id) {
            dirty += now->rect;
            ++now;
        } else {
            // The signature leaves out the content rectangle, so the areas are compared as well.
            if (before->signature != now->signature || before->rect != now->rect) {
                dirty += before->rect;
                dirty += now->rect;
            }
            ++before;
            ++now;
        }
    }
    m_seen.swap(m_seenScratch);
    const QRect bounds(0, 0, static_cast<int>(std::ceil(m_size.width())),
                       static_cast<int>(std::ceil(m_size.height())));
    return dirty & bounds;
}

void Scene::paint(QPainter &painter, const QRegion &region) const
{
    // The caller's transform and opacity are combined with each node's own, not replaced. No clip
    // is set here: a node that meets the region is drawn whole unless the painter already clips.
    const QTransform base = painter.transform();
    const double baseOpacity = painter.opacity();
    for (const DrawItem &item : m_drawList) {
        if (!region.intersects(item.deviceRect))
            continue;
        painter.save();
        painter.setTransform(item.transform * base);
        painter.setOpacity(baseOpacity * item.alpha);
        item.node->draw(painter);
        painter.restore();
    }
}

QRegion Scene::drawnRegion() const
{
    QRegion region;
    for (const DrawItem &item : m_drawList)
        region += item.deviceRect;
    return region;
}

QImage Scene::render()
{
    // At least one pixel each way, since a QImage of zero size is null and cannot be painted on.
    const QSize size(std::max(1, static_cast<int>(std::ceil(m_size.width()))),
                     std::max(1, static_cast<int>(std::ceil(m_size.height()))));
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    std::vector<DrawItem> saved;
    // paint() reads m_drawList, so the frame's list is set aside and put back afterwards; m_seen
    // is not touched.
    saved.swap(m_drawList);
    collectAll(m_drawList);
    {
        QPainter painter(&image);
        paint(painter, QRegion(QRect(QPoint(0, 0), size)));
    }
    m_drawList.swap(saved);
    return image;
}

} // namespace pomelet
