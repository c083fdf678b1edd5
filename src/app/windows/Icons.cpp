/*
 * Turns bundled SVG drawings into icons that pick their colour only when they are drawn. A lookup
 * by name checks the resource folder, loads the drawing into a shared renderer and wraps it in an
 * icon engine. Qt then asks that engine to paint or to hand out pixmaps, and these requests all
 * end in one render step that draws the shape and recolours it. The application icon bypasses the
 * engine and so keeps its own colours.
 */
#include "app/windows/Icons.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QIconEngine>
#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <QSvgRenderer>

#include <memory>

// Resources of a static library are linked in only when something asks for them.
static void initialiseIconResources()
{
    // This macro declares an external function, so it has to be used outside any namespace or the
    // link fails.
    Q_INIT_RESOURCE(icons);
}

namespace pomelet::Icons {

namespace {

const QString folder = QStringLiteral(":/icons/");

void ensureResources()
{
    // The comma expression runs the registration on the first call only, since a function-local
    // static is initialised once.
    static const bool done = (initialiseIconResources(), true);
    (void)done;
}
const QString applicationFile = QStringLiteral("pomelet.svg");

// Renders the black drawing, then fills what it covers with the wanted colour.
class TintedSymbolEngine final : public QIconEngine
{
public:
    TintedSymbolEngine(std::shared_ptr<QSvgRenderer> renderer, std::optional<QColor> tint)
        : m_renderer(std::move(renderer)), m_tint(tint)
    {}

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State) override
    {
        const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        painter->drawPixmap(rect, render(rect.size(), ratio, mode));
    }

    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State) override
    {
        return render(size, 1.0, mode);
    }

    QPixmap scaledPixmap(const QSize &size, QIcon::Mode mode, QIcon::State, qreal scale) override
    {
        return render(size, scale, mode);
    }

    QIconEngine *clone() const override { return new TintedSymbolEngine(m_renderer, m_tint); }

private:
    QColor colourFor(QIcon::Mode mode) const
    {
        // Read at each drawing rather than stored, so an untinted icon follows a later change of
        // palette.
        const QPalette palette = QGuiApplication::palette();
        if (!m_tint) {
            const auto group = mode == QIcon::Disabled ? QPalette::Disabled : QPalette::Active;
            return palette.color(group, QPalette::WindowText);
        }
        QColor colour = *m_tint;
        // A disabled tint keeps 40% of its opacity: 1.0 becomes 0.4, and 0.5 becomes 0.2.
        if (mode == QIcon::Disabled)
            colour.setAlphaF(colour.alphaF() * 0.4f);
        return colour;
    }

    QPixmap render(const QSize &size, qreal ratio, QIcon::Mode mode) const
    {
        // Logical size to device pixels: 16×16 at a ratio of 1.5 gives 24×24. An empty result
        // becomes 1×1, because a painter cannot open a null pixmap.
        const QSize pixels = (QSizeF(size) * ratio).toSize();
        QPixmap pixmap(pixels.isEmpty() ? QSize(1, 1) : pixels);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        // Keep the drawing square and centred whatever the requested box.
        const int side = std::min(pixmap.width(), pixmap.height());
        // A 30×20 box gives side 20 at x = 5, y = 0.
        const QRect square((pixmap.width() - side) / 2, (pixmap.height() - side) / 2, side, side);
        m_renderer->render(&p, square);
        // SourceIn keeps the fill only where the drawing left alpha, so the background stays clear
        // and smoothed edges stay soft.
        p.setCompositionMode(QPainter::CompositionMode_SourceIn);
        p.fillRect(pixmap.rect(), colourFor(mode));
        p.end();
        // Set after painting, so the coordinates above remain plain device pixels.
        pixmap.setDevicePixelRatio(ratio);
        return pixmap;
    }

    std::shared_ptr<QSvgRenderer> m_renderer;
    std::optional<QColor> m_tint;
};

} // namespace

QIcon symbol(const QString &name, std::optional<QColor> tint)
{
    ensureResources();
    const QString file = folder + name + QStringLiteral(".svg");
    // A slash would reach outside the flat folder, and the application's drawing must not be
    // offered as a symbol to recolour.
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || name + ".svg" == applicationFile ||
        !QFile::exists(file))
        return {};
    auto renderer = std::make_shared<QSvgRenderer>(file);
    if (!renderer->isValid())
        return {};
    // The icon takes ownership of the engine; copies made through clone share the one renderer.
    return QIcon(new TintedSymbolEngine(std::move(renderer), tint));
}

QStringList symbolNames()
{
    ensureResources();
    QStringList names;
    for (const QString &file : QDir(folder).entryList({QStringLiteral("*.svg")}, QDir::Files)) {
        if (file != applicationFile)
            names.append(file.chopped(4));
    }
    names.sort();
    return names;
}

QIcon application()
{
    ensureResources();
    return QIcon(folder + applicationFile);
}

} // namespace pomelet::Icons
