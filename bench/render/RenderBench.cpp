// Composing a full six-layer pet of the built-in table (48 × 48 cells, 8 × 10 sheets): from cold
// caches, from warm ones, and single thumbnails.
#include "app/pets/PetRenderer.h"

#include "QtBenchmarkMain.h"
#include <QDir>
#include <QGuiApplication>
#include <QPainter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace pomelet;

namespace {

const QRgb keys[] = {qRgb(255, 0, 255), qRgb(192, 0, 192), qRgb(0, 255, 255), qRgb(255, 255, 0),
                     qRgb(192, 192, 0), qRgb(255, 0, 128), qRgb(43, 34, 48)};

// One layer's sheet: in every cell a few shapes painted in key colours, the way pixel art is
// made (flat regions, hard edges, a translucent shadow), different for every layer.
QImage sheet(int layer)
{
    QImage image(384, 480, QImage::Format_RGBA8888);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setPen(Qt::NoPen);
    for (int row = 0; row < 10; ++row)
        for (int column = 0; column < 8; ++column) {
            const QPoint cell(column * 48, row * 48);
            const int lift = column % 2;
            const int size = layer < 2 ? 30 : 6 + 2 * layer;
            painter.setBrush(QColor::fromRgb(keys[layer % 6]));
            painter.drawEllipse(
                QRect(cell + QPoint(24 - size / 2, 40 - size - lift), QSize(size, size)));
            painter.setBrush(QColor::fromRgb(keys[(layer + 1) % 6]));
            painter.drawRect(QRect(cell + QPoint(20, 30 - lift), QSize(8, 4)));
            painter.setBrush(QColor::fromRgba(qRgba(43, 34, 48, 96)));
            painter.drawRect(QRect(cell + QPoint(14, 44), QSize(20, 2)));
        }
    return image;
}

// A resource folder with one key-coloured sheet per layer and head and body offsets for every
// animation, in the shape the real art has.
class Resources
{
public:
    Resources()
    {
        const QString pets = m_dir.filePath("pets");
        const char *layers[][2] = {{"bases", "blob"},   {"outfits", "coat"},    {"eyes", "dot"},
                                   {"mouths", "smile"}, {"accessories", "bow"}, {"held", "cup"}};
        for (std::size_t layer = 0; layer < std::size(layers); ++layer) {
            const auto &[kind, id] = layers[layer];
            QDir().mkpath(pets + "/" + kind);
            sheet(int(layer)).save(pets + "/" + kind + "/" + id + ".png");
        }
        QString offsets;
        for (const PetAnimation a : allPetAnimations)
            offsets += QString("%1\"%2\": [[0, 0], [1, 0], [0, 1], [1, 1], [0, 0], [-1, 0]]")
                           .arg(offsets.isEmpty() ? "" : ", ", QString::fromUtf8(rawValue(a)));
        QFile meta(pets + "/bases/blob.json");
        meta.open(QIODevice::WriteOnly);
        meta.write(QString("{\"head\": {%1}, \"body\": {%1}}").arg(offsets).toUtf8());
    }
    QString folder() const { return m_dir.path(); }

    static Recipe recipe(int variant = 0)
    {
        Recipe r = Recipe::defaultRecipe();
        r.base = "blob";
        r.outfit = "coat";
        r.eyes = "dot";
        r.mouth = "smile";
        r.accessory = {"bow"};
        r.held = "cup";
        r.name = "pet " + std::to_string(variant);
        return r;
    }

private:
    QTemporaryDir m_dir;
};

Resources &resources()
{
    static Resources r;
    return r;
}

// New renderer each time: recolouring and drawing, with the decoded sheets already held.
void composeCold(benchmark::State &state)
{
    PetAssets assets(resources().folder());
    PetRenderer(assets).compose(Resources::recipe());
    for (auto _ : state) {
        PetRenderer renderer(assets);
        benchmark::DoNotOptimize(renderer.compose(Resources::recipe()));
    }
}
BENCHMARK(composeCold)->Unit(benchmark::kMillisecond);

// Everything from the files: the tables, PNG decoding, recolouring and drawing.
void composeFromDisk(benchmark::State &state)
{
    for (auto _ : state) {
        PetAssets assets(resources().folder());
        PetRenderer renderer(assets);
        benchmark::DoNotOptimize(renderer.compose(Resources::recipe()));
    }
}
BENCHMARK(composeFromDisk)->Unit(benchmark::kMillisecond);

void composeWarm(benchmark::State &state)
{
    PetAssets assets(resources().folder());
    PetRenderer renderer(assets);
    const Recipe recipe = Resources::recipe();
    renderer.compose(recipe);
    for (auto _ : state)
        benchmark::DoNotOptimize(renderer.compose(recipe));
}
BENCHMARK(composeWarm)->Unit(benchmark::kMicrosecond);

// A thumbnail not made before (the studio's grids of choices).
void thumbnail(benchmark::State &state)
{
    PetAssets assets(resources().folder());
    PetRenderer renderer(assets);
    renderer.thumbnail(Resources::recipe(), "idle", 0);
    int variant = 1;
    for (auto _ : state)
        benchmark::DoNotOptimize(renderer.thumbnail(Resources::recipe(variant++), "idle", 0));
}
BENCHMARK(thumbnail)->Unit(benchmark::kMicrosecond);

// A thumbnail from a new renderer: nothing recoloured yet.
void thumbnailCold(benchmark::State &state)
{
    PetAssets assets(resources().folder());
    PetRenderer(assets).thumbnail(Resources::recipe(), "idle", 0);
    for (auto _ : state) {
        PetRenderer renderer(assets);
        benchmark::DoNotOptimize(renderer.thumbnail(Resources::recipe(), "idle", 0));
    }
}
BENCHMARK(thumbnailCold)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    return pomelet::runQtBenchmarks<QGuiApplication>(argc, argv);
}
