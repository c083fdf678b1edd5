/*
 * Paints pets with QPainter on transparent canvases. compose() draws the whole animation table
 * once, one row per animation and one column per frame, and cuts it into separate images;
 * thumbnail() draws a single cell the same way. Both take the layers from layers(), the shifts
 * from the base's metadata and the pixels from the asset store through the recolouring step.
 * Results are kept in separate caches, and releaseSheets() empties just those for sheets, so
 * finished pets and thumbnails stay available.
 */
#include "app/pets/PetRenderer.h"

#include "app/pets/RecolorImage.h"
#include "core/records/SaturatingMath.h"

#include <QPainter>

#include <algorithm>
#include <malloc.h>

namespace pomelet {

namespace {

// A pet canvas is a few hundred pixels a side; anything far beyond is a broken table.
constexpr std::int64_t maxCanvasSide = 16384;
// Both sides may pass and the area still fail: 16384 by 1024 is the largest canvas at full width.
constexpr std::int64_t maxCanvasPixels = std::int64_t(4096) * 4096;

const QColor ink(43, 34, 48);

// Smoothing would blend neighbouring pixels and blur the edges of pixel art, so both hints are
// switched off.
QPainter &pixelPainter(QPainter &painter)
{
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    return painter;
}

// The stand-in body drawn when the base has no sheet: an outlined blob with two eyes, one pixel
// higher in odd frames so that it still seems to move.
void drawPlaceholder(QPainter &painter, int cellX, int cellY, int w, std::int64_t frame,
                     const RGBColor &body)
{
    // For a 48-pixel cell the body starts at (9.6, 21.6), measures 28.8 by 24, and the eyes start
    // at 29.6 down; in odd frames the body and eyes all move up by 1.
    const double parity = double(frame % 2 != 0 ? 1 : 0);
    painter.setPen(QPen(ink, 1));
    painter.setBrush(QColor(body.r, body.g, body.b));
    painter.drawEllipse(QRectF(cellX + 0.2 * w, cellY + 0.45 * w - parity, 0.6 * w, 0.5 * w));
    const double eyeTop = cellY + 0.7 * w - parity - 4;
    painter.fillRect(QRectF(cellX + 0.38 * w, eyeTop, 2, 2), ink);
    painter.fillRect(QRectF(cellX + 0.58 * w, eyeTop, 2, 2), ink);
}

bool sheetHasCell(const QImage &sheet, std::int64_t column, std::int64_t row, int w, int h)
{
    // The sheet must reach the far edge of the cell: column 2 of 48-pixel cells needs a width of
    // 144. Saturating sums keep a huge column from wrapping round to a small number and passing.
    return column >= 0 && row >= 0 && sheet.width() >= saturatingMul(saturatingAdd(column, 1), w) &&
           sheet.height() >= saturatingMul(saturatingAdd(row, 1), h);
}

// Draws the sheet's cell (column, row) into the canvas cell at (cellX, cellY), moved by the
// offset and cut to the cell. A sheet too small for that cell contributes nothing.
void drawCell(QPainter &painter, const QImage &sheet, std::int64_t column, std::int64_t row, int w,
              int h, int cellX, int cellY, const PixelOffset &offset)
{
    if (!sheetHasCell(sheet, column, row, w, h))
        return;
    // A shift drops the part that would leave the cell. With w 48 and dx 5, the left 43 pixels
    // land 5 to the right; with dx -5, the right 43 land at the cell's left edge. A shift of a
    // full cell or more leaves no width, so nothing is drawn and neighbouring cells stay
    // untouched.
    const int dx = int(std::clamp<std::int64_t>(offset.dx, -w, w));
    const int dy = int(std::clamp<std::int64_t>(offset.dy, -h, h));
    const int width = w - std::abs(dx);
    const int height = h - std::abs(dy);
    if (width <= 0 || height <= 0)
        return;
    const int sourceX = int(column) * w + std::max(0, -dx);
    const int sourceY = int(row) * h + std::max(0, -dy);
    painter.drawImage(QPoint(cellX + std::max(0, dx), cellY + std::max(0, dy)), sheet,
                      QRect(sourceX, sourceY, width, height));
}

// All four palette colours are part of the key, so two pets with the same layer in different
// colours do not share a sheet.
std::string recolouredKey(LayerKind kind, const std::string &id, const Palette &palette)
{
    return std::string(directory(kind)) + '/' + id + '|' + palette.body.hex() +
           palette.belly.hex() + palette.accent.hex() + palette.blush.hex();
}

} // namespace

PetRenderer::PetRenderer(PetAssets &assets) : m_assets(assets)
{}

PetRenderer &PetRenderer::shared()
{
    // The asset store is finished first and therefore destroyed last, so the reference held here
    // stays valid for the renderer's life.
    static PetRenderer renderer(PetAssets::shared());
    return renderer;
}

std::vector<std::pair<LayerKind, std::string>> PetRenderer::layers(const Recipe &recipe)
{
    std::vector<std::pair<LayerKind, std::string>> list;
    list.emplace_back(LayerKind::Bases, recipe.base);
    if (recipe.outfit)
        list.emplace_back(LayerKind::Outfits, *recipe.outfit);
    if (recipe.eyes)
        list.emplace_back(LayerKind::Eyes, *recipe.eyes);
    if (recipe.mouth)
        list.emplace_back(LayerKind::Mouths, *recipe.mouth);
    for (const std::string &id : recipe.accessory)
        list.emplace_back(LayerKind::Accessories, id);
    if (recipe.held)
        list.emplace_back(LayerKind::Held, *recipe.held);
    return list;
}

std::optional<QImage> PetRenderer::makeContext(std::int64_t width, std::int64_t height)
{
    // The sides are checked before the product, which then cannot overflow 64 bits.
    if (width < 1 || height < 1 || width > maxCanvasSide || height > maxCanvasSide ||
        width * height > maxCanvasPixels)
        return std::nullopt;
    QImage image(int(width), int(height), QImage::Format_RGBA8888_Premultiplied);
    if (image.isNull())
        return std::nullopt;
    // A new QImage has undefined pixels, and the layers do not cover all of it.
    image.fill(Qt::transparent);
    return image;
}

void PetRenderer::releaseSheets()
{
    m_recoloured.clear();
    m_assets.releaseSheets();
    // Freed sheets sit in the heap's middle; without a trim the process would keep them.
    malloc_trim(0);
}

std::optional<QImage> PetRenderer::recolouredSheet(LayerKind kind, const std::string &id,
                                                   const Palette &palette)
{
    const std::string key = recolouredKey(kind, id, palette);
    if (const auto found = m_recoloured.find(key); found != m_recoloured.end())
        return found->second;
    const auto raw = m_assets.sheet(kind, id);
    if (!raw)
        return std::nullopt;
    auto sheet = Recolor::recolor(*raw, palette);
    if (!sheet)
        return std::nullopt;
    // The cache is emptied as a whole; a sheet lost this way is recoloured again on its next
    // request.
    if (m_recoloured.size() > recolouredLimit)
        m_recoloured.clear();
    m_recoloured.emplace(key, *sheet);
    return sheet;
}

ComposedPet PetRenderer::compose(const Recipe &recipe)
{
    if (const auto found = m_composed.find(recipe); found != m_composed.end())
        return found->second;
    // A pet that came out without frames is cached too, so a canvas that cannot be made is not
    // tried again on each call.
    ComposedPet pet = draw(recipe);
    m_composed.emplace(recipe, pet);
    m_composedOrder.push_back(recipe);
    // The map and the queue hold the same recipes. The 13th look pushes out the one composed
    // first; a cache hit does not move a recipe back in the queue.
    if (m_composedOrder.size() > composedLimit) {
        m_composed.erase(m_composedOrder.front());
        m_composedOrder.pop_front();
    }
    return pet;
}

ComposedPet PetRenderer::draw(const Recipe &recipe)
{
    const AnimsFile &table = m_assets.anims();
    ComposedPet pet{recipe, {}, table.frameWidth(), table.frameHeight()};
    const std::int64_t columns = std::max<std::int64_t>(table.columns(), 1);
    // Starting at 0 gives the canvas at least one row, even for an empty table or one with
    // negative rows.
    std::int64_t lastRow = 0;
    for (const AnimSpec &animation : table.anims())
        lastRow = std::max(lastRow, animation.row);
    // Eight columns of 48 pixels and a last row of 5 give a canvas of 384 by 288. The saturated
    // products stay too large for makeContext() when the table's numbers are absurd, so such a
    // table yields no canvas.
    auto canvas = makeContext(saturatingMul(columns, table.frameWidth()),
                              saturatingMul(saturatingAdd(lastRow, 1), table.frameHeight()));
    if (!canvas)
        return pet;
    // The canvas bounds every cell position below to a few thousand pixels.
    const int w = int(table.frameWidth());
    const int h = int(table.frameHeight());

    struct Cell
    {
        const AnimSpec *animation;
        int column;
    };
    // The list is built once, since the placeholder and each layer go through the same cells.
    std::vector<Cell> cells;
    for (const AnimSpec &animation : table.anims()) {
        if (animation.row < 0)
            continue;
        // Frames beyond the table's columns have no place on the canvas and are left out.
        const std::int64_t n = std::min(columns, animation.frames);
        for (std::int64_t c = 0; c < n; ++c)
            cells.push_back({&animation, int(c)});
    }

    {
        // The inner block ends the painter before the frames are copied from the canvas.
        QPainter painter(&*canvas);
        pixelPainter(painter);
        // The placeholder goes down first, so the eyes, outfit and other layers of the recipe
        // still appear on top of it.
        if (!m_assets.sheet(LayerKind::Bases, recipe.base)) {
            for (const Cell &cell : cells)
                drawPlaceholder(painter, cell.column * w, int(cell.animation->row) * h, w,
                                cell.column, recipe.palette.body);
        }
        const BaseMeta meta = m_assets.baseMeta(recipe.base);
        for (const auto &[kind, id] : layers(recipe)) {
            const auto sheet = recolouredSheet(kind, id, recipe.palette);
            // A layer without a usable sheet is skipped and the remaining ones are still drawn.
            if (!sheet)
                continue;
            for (const Cell &cell : cells) {
                const PixelOffset offset = meta.offset(kind, cell.animation->name, cell.column);
                drawCell(painter, *sheet, cell.column, cell.animation->row, w, h, cell.column * w,
                         int(cell.animation->row) * h, offset);
            }
        }
    }

    const QRect bounds = canvas->rect();
    for (const AnimSpec &animation : table.anims()) {
        std::vector<QImage> frames;
        // An animation listed with zero frames still gets one image cut from its row, although no
        // cell was drawn for it above.
        const std::int64_t n = std::max<std::int64_t>(1, std::min(columns, animation.frames));
        for (std::int64_t c = 0; c < n; ++c) {
            if (animation.row < 0)
                break;
            const QRect cut(int(c) * w, int(animation.row) * h, w, h);
            // copy() makes images of their own, so the large canvas is freed when this function
            // returns.
            if (bounds.contains(cut))
                frames.push_back(canvas->copy(cut));
        }
        // An animation with a negative row is stored with an empty list, so its name is present
        // but has nothing to show.
        pet.frames[animation.name] = std::move(frames);
    }
    return pet;
}

std::optional<QImage> PetRenderer::thumbnail(const Recipe &recipe, std::string_view anim,
                                             std::int64_t frame)
{
    ThumbnailKey key{recipe, std::string(anim), frame};
    if (const auto found = m_thumbnails.find(key); found != m_thumbnails.end())
        return found->second;
    const AnimsFile &table = m_assets.anims();
    const auto entry = table.animSpec(anim);
    // An unknown animation name falls back to the first row, but the offsets below are still
    // looked up under the name as given.
    const std::int64_t row = entry ? entry->row : 0;
    auto cell = makeContext(table.frameWidth(), table.frameHeight());
    if (!cell)
        return std::nullopt;
    const int w = int(table.frameWidth());
    const int h = int(table.frameHeight());
    {
        QPainter painter(&*cell);
        pixelPainter(painter);
        if (!m_assets.sheet(LayerKind::Bases, recipe.base))
            drawPlaceholder(painter, 0, 0, w, frame, recipe.palette.body);
        const BaseMeta meta = m_assets.baseMeta(recipe.base);
        for (const auto &[kind, id] : layers(recipe)) {
            const PixelOffset offset = meta.offset(kind, anim, frame);
            // A sheet already recoloured by compose() is used as it is; this function does not add
            // to that cache.
            if (const auto found = m_recoloured.find(recolouredKey(kind, id, recipe.palette));
                found != m_recoloured.end()) {
                drawCell(painter, found->second, frame, row, w, h, 0, 0, offset);
                continue;
            }
            // A sheet not recoloured yet: recolouring the one cell shown costs a fraction of the
            // whole sheet, which only a composed pet needs.
            const auto raw = m_assets.sheet(kind, id);
            // This check must come before the copy: QImage fills areas outside the image with
            // transparent pixels, and the int casts below rely on a frame that fits the sheet.
            if (!raw || !sheetHasCell(*raw, frame, row, w, h))
                continue;
            if (const auto part =
                    Recolor::recolor(raw->copy(int(frame) * w, int(row) * h, w, h), recipe.palette))
                drawCell(painter, *part, 0, 0, w, h, 0, 0, offset);
        }
    }
    if (m_thumbnails.size() > thumbnailLimit)
        m_thumbnails.clear();
    m_thumbnails.emplace(std::move(key), *cell);
    return cell;
}

} // namespace pomelet
