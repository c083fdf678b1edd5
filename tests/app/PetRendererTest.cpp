/*
 * Checks how recipes become frames: small sheets with known pixels are written to a PetFixture,
 * PetAssets reads them, PetRenderer composes them, and pixels of the result are compared. Assets
 * without a folder, or a base without a sheet, lead to the placeholder instead. The caches are
 * watched from outside, through their counts and through QImage::cacheKey, which is equal for
 * shared image data and differs for an image drawn anew. A renderer keeps what it has composed, so
 * the cache tests depend on the order of their calls. The last test runs on the real resource
 * folder.
 */
#include "app/pets/PetRenderer.h"

#include "app/PetFixture.h"
#include "app/QtPrinters.h"

#include <gtest/gtest.h>

#include <set>

using namespace pomelet;

namespace {

// 8 × 8 cells, two columns: idle in row 0 with 2 frames, walk in row 1 with 3 (cut to 2).
const QByteArray smallTable = R"({"frame": [8, 8], "columns": 2, "anims": [
    {"name": "idle", "row": 0, "frames": 2}, {"name": "walk", "row": 1, "frames": 3}]})";

// Starts from the default recipe, so the default palette stays, and empties the other layers.
// Tests then set just the layers they need, and no default eyes or outfit can cover their pixels.
Recipe recipeWith(const std::string &base)
{
    Recipe recipe = Recipe::defaultRecipe();
    recipe.base = base;
    recipe.eyes.reset();
    recipe.mouth.reset();
    recipe.outfit.reset();
    recipe.accessory.clear();
    recipe.held.reset();
    return recipe;
}

// The same pixels on every cell of a 2 × 2 grid of 8 × 8 cells.
QImage everyCell(std::initializer_list<std::pair<QPoint, QColor>> pixels, int rows = 2)
{
    // Two columns of 8 give the width of 16; with rows = 8 the sheet is 16 × 64. A point such as
    // (2, 2) is repeated at (10, 10) in column 1 of row 1.
    QImage image = PetFixture::sheet(16, 8 * rows);
    for (int row = 0; row < rows; ++row)
        for (int column = 0; column < 2; ++column)
            for (const auto &[point, colour] : pixels)
                image.setPixelColor(point + QPoint(column * 8, row * 8), colour);
    return image;
}

// Compares colours exactly, so it suits opaque pixels; a translucent one can change slightly in a
// premultiplied format. The set states all expected places at once, so a stray copy fails the test
// as well.
std::set<std::pair<int, int>> pixelsOf(const QImage &frame, const QColor &colour)
{
    std::set<std::pair<int, int>> found;
    for (int y = 0; y < frame.height(); ++y)
        for (int x = 0; x < frame.width(); ++x)
            if (frame.pixelColor(x, y) == colour)
                found.insert({x, y});
    return found;
}

// Looks at alpha alone, whatever colour the pixels hold.
bool isTransparent(const QImage &image)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y).alpha() != 0)
                return false;
    return true;
}

TEST(PetRendererTest, layersStackBaseOutfitEyesMouthAccessoriesHeld)
{
    PetFixture res;
    res.write("pets/anims.json", smallTable);
    const std::pair<QString, std::string> layers[] = {
        {"bases", "b"},        {"outfits", "o"},      {"eyes", "e"}, {"mouths", "m"},
        {"accessories", "a1"}, {"accessories", "a2"}, {"held", "h"}};
    // Layer i covers x = i … 6 of each cell's top row, so x = i shows layer i only when every
    // layer above it is drawn later.
    for (int i = 0; i < 7; ++i) {
        QImage sheet = PetFixture::sheet(16, 16);
        // Cells 0 to 3 run row by row: cell 3 starts at x = 8, y = 8. With the same bar in every
        // cell, one expectation fits all frames of both animations.
        for (int cell = 0; cell < 4; ++cell)
            for (int x = i; x < 7; ++x)
                sheet.setPixelColor(x + (cell % 2) * 8, (cell / 2) * 8,
                                    QColor(20 + 30 * i, 90, 60));
        res.writeSheet("pets/" + layers[i].first + "/" + QString::fromStdString(layers[i].second) +
                           ".png",
                       sheet);
    }
    PetAssets assets(res.folder());
    PetRenderer renderer(assets);
    Recipe recipe = recipeWith("b");
    recipe.outfit = "o";
    recipe.eyes = "e";
    recipe.mouth = "m";
    recipe.accessory = {"a1", "a2"};
    recipe.held = "h";

    // Accessories keep the order they have in the recipe, so a1 lies below a2.
    const std::vector<std::pair<LayerKind, std::string>> expectedLayers = {
        {LayerKind::Bases, "b"},  {LayerKind::Outfits, "o"},      {LayerKind::Eyes, "e"},
        {LayerKind::Mouths, "m"}, {LayerKind::Accessories, "a1"}, {LayerKind::Accessories, "a2"},
        {LayerKind::Held, "h"}};
    EXPECT_EQ(PetRenderer::layers(recipe), expectedLayers);

    const ComposedPet pet = renderer.compose(recipe);
    EXPECT_EQ(pet.frameWidth, 8);
    EXPECT_EQ(pet.frameHeight, 8);
    ASSERT_EQ(pet.frames.at("idle").size(), 2u);
    ASSERT_EQ(pet.frames.at("walk").size(), 2u);
    for (const char *anim : {"idle", "walk"})
        for (const QImage &frame : pet.frames.at(anim)) {
            EXPECT_EQ(frame.size(), QSize(8, 8));
            EXPECT_EQ(frame.format(), QImage::Format_RGBA8888_Premultiplied);
            // At x = 2 the base, the outfit and the eyes all have a pixel. The expected red of 20
            // + 30 × 2 = 80 belongs to the eyes, so they must be drawn after the other two.
            for (int x = 0; x < 7; ++x)
                EXPECT_EQ(frame.pixelColor(x, 0), QColor(20 + 30 * x, 90, 60)) << anim << x;
            // No layer covers x = 7, so a colour here would mean that the cell was cut at the
            // wrong place.
            EXPECT_EQ(frame.pixelColor(7, 0).alpha(), 0);
        }

    // A recipe with the base alone draws the base layer alone.
    const ComposedPet bare = renderer.compose(recipeWith("b"));
    // With nothing above it the base shows all 7 of its pixels, x = 0 to 6, where the full recipe
    // left it only x = 0.
    EXPECT_EQ(pixelsOf(bare.frames.at("idle")[0], QColor(20, 90, 60)).size(), 7u);
    EXPECT_EQ(bare.frames.at("idle")[0].pixelColor(6, 0), QColor(20, 90, 60));
}

TEST(PetRendererTest, offsetsMoveHeadAndBodyLayersWithinTheirCell)
{
    const QColor eye(10, 200, 10), coat(10, 10, 200), body(200, 10, 10);
    // [1, 2] moves the eye pixel at (0, 0) to (1, 2), while the one at (7, 7) would land at (8, 9)
    // and is clipped. [-1, -1] keeps just the second one, now at (6, 6). The 64-bit extremes must
    // clip like [8, 0]: wrapped round to a small number, they could put a pixel back inside the
    // cell.
    struct Case
    {
        const char *offset;
        std::set<std::pair<int, int>> eyes; // in idle frame 0; every other frame is unmoved
    } cases[] = {
        {"[0, 0]", {{0, 0}, {7, 7}}},
        {"[1, 2]", {{1, 2}}},
        {"[-1, -1]", {{6, 6}}},
        {"[8, 0]", {}},
        {"[0, -9223372036854775808]", {}},
        {"[9223372036854775807, 9223372036854775807]", {}},
    };
    for (const Case &c : cases) {
        PetFixture res;
        res.write("pets/anims.json", smallTable);
        // The head table has a single entry for idle, so frame 1 finds none and stays unmoved, and
        // walk is not listed at all.
        res.write("pets/bases/b.json", QByteArray(R"({"head": {"idle": [)") + c.offset +
                                           R"(]}, "body": {"idle": [[-1, -2]]}})");
        res.writeSheet("pets/bases/b.png", everyCell({{{4, 4}, body}}));
        res.writeSheet("pets/eyes/e.png", everyCell({{{0, 0}, eye}, {{7, 7}, eye}}));
        // The body offset [-1, -2] takes the held pixel from (3, 3) to (2, 1) in idle frame 0,
        // whatever the head offset of the case is.
        res.writeSheet("pets/held/h.png", everyCell({{{3, 3}, coat}}));
        PetAssets assets(res.folder());
        PetRenderer renderer(assets);
        Recipe recipe = recipeWith("b");
        recipe.eyes = "e";
        recipe.held = "h";
        const ComposedPet pet = renderer.compose(recipe);
        const std::set<std::pair<int, int>> unmoved = {{0, 0}, {7, 7}};
        const auto &idle = pet.frames.at("idle");
        const auto &walk = pet.frames.at("walk");
        EXPECT_EQ(pixelsOf(idle[0], eye), c.eyes) << c.offset;
        EXPECT_EQ(pixelsOf(idle[1], eye), unmoved) << c.offset;
        EXPECT_EQ(pixelsOf(walk[0], eye), unmoved) << c.offset;
        EXPECT_EQ(pixelsOf(walk[1], eye), unmoved) << c.offset;
        // The held item follows the body table; the base never moves.
        EXPECT_EQ(pixelsOf(idle[0], coat), (std::set<std::pair<int, int>>{{2, 1}})) << c.offset;
        EXPECT_EQ(pixelsOf(idle[1], coat), (std::set<std::pair<int, int>>{{3, 3}})) << c.offset;
        EXPECT_EQ(pixelsOf(idle[0], body), (std::set<std::pair<int, int>>{{4, 4}})) << c.offset;
    }
}

TEST(PetRendererTest, layersAreRecolouredWithTheRecipesPalette)
{
    PetFixture res;
    res.write("pets/anims.json", smallTable);
    // Full magenta becomes the body colour, and (192, 0, 192) a darker tone of it, about 78 %: red
    // 244 turns into 190. (254, 0, 255) is one step away from the key colour and must come through
    // unchanged, which shows that near matches are not replaced.
    res.writeSheet("pets/bases/b.png", everyCell({{{0, 0}, QColor(255, 0, 255)},
                                                  {{1, 0}, QColor(192, 0, 192)},
                                                  {{2, 0}, QColor(255, 0, 255, 128)},
                                                  {{3, 0}, QColor(254, 0, 255)},
                                                  {{4, 0}, QColor(255, 0, 128)}}));
    PetAssets assets(res.folder());
    PetRenderer renderer(assets);
    Recipe recipe = recipeWith("b");
    const QImage frame = renderer.compose(recipe).frames.at("walk")[1];
    EXPECT_EQ(frame.pixelColor(0, 0), QColor(0xF4, 0xB1, 0x83));
    EXPECT_EQ(frame.pixelColor(1, 0), QColor(0xBE, 0x8A, 0x66));
    const QColor translucent = frame.pixelColor(2, 0);
    EXPECT_EQ(translucent.alpha(), 128);
    // At alpha 128 a red of 244 is stored premultiplied as about 122 and read back as about 243,
    // hence the tolerance of 1.
    EXPECT_NEAR(translucent.red(), 0xF4, 1);
    EXPECT_NEAR(translucent.green(), 0xB1, 1);
    EXPECT_NEAR(translucent.blue(), 0x83, 1);
    EXPECT_EQ(frame.pixelColor(3, 0), QColor(254, 0, 255));
    EXPECT_EQ(frame.pixelColor(4, 0), QColor(0xFF, 0x9A, 0xA2));

    // The same renderer is asked again, so this also shows that a changed palette is not answered
    // with the pet composed before.
    recipe.palette.body = *RGBColor::fromHex("#102030");
    EXPECT_EQ(renderer.compose(recipe).frames.at("idle")[0].pixelColor(0, 0), QColor(16, 32, 48));
}

TEST(PetRendererTest, missingBaseSheetDrawsThePlaceholder)
{
    // Without a folder there is no sheet to cut, and the frame size and counts come from the
    // built-in table.
    PetAssets assets(std::nullopt);
    PetRenderer renderer(assets);
    const ComposedPet pet = renderer.compose(Recipe::defaultRecipe());
    EXPECT_EQ(pet.frameWidth, 48);
    EXPECT_EQ(pet.frameHeight, 48);
    for (const PetAnimation animation : allPetAnimations) {
        const bool six = animation == PetAnimation::Walk || animation == PetAnimation::Happy ||
                         animation == PetAnimation::Poked || animation == PetAnimation::Wave;
        EXPECT_EQ(pet.framesFor(animation).size(), six ? 6u : 4u) << rawValue(animation);
    }

    const QColor body(0xF4, 0xB1, 0x83), ink(43, 34, 48);
    const QImage even = pet.framesFor(PetAnimation::Idle)[0];
    const QImage odd = pet.framesFor(PetAnimation::Idle)[1];
    // Inside the body, its outline at the top, the eyes, and nothing outside x 9.6 … 38.4.
    EXPECT_EQ(even.pixelColor(24, 36), body);
    EXPECT_EQ(even.pixelColor(24, 21), ink);
    EXPECT_EQ(even.pixelColor(24, 45), ink);
    EXPECT_EQ(even.pixelColor(24, 46).alpha(), 0);
    // The eyes lie evenly about the middle of the frame: 19 + 28 = 47, the index of the last
    // column. The pixel at x = 23 between them is still body.
    EXPECT_EQ(even.pixelColor(19, 30), ink);
    EXPECT_EQ(even.pixelColor(28, 30), ink);
    EXPECT_EQ(even.pixelColor(23, 30), body);
    for (int y = 0; y < 48; ++y) {
        EXPECT_EQ(even.pixelColor(8, y).alpha(), 0) << y;
        EXPECT_EQ(even.pixelColor(40, y).alpha(), 0) << y;
    }
    for (int y = 0; y < 21; ++y)
        EXPECT_EQ(even.pixelColor(24, y).alpha(), 0) << y;
    // Odd frames are the even ones one pixel higher.
    EXPECT_EQ(odd.copy(0, 0, 48, 47), even.copy(0, 1, 48, 47));
    // Moving the picture up frees row 47, which must be empty and not repeat the bottom edge.
    EXPECT_TRUE(isTransparent(odd.copy(0, 47, 48, 1)));
    // Frame 2 of walk equals frame 0 of idle: the placeholder depends on whether the frame number
    // is even, not on the animation.
    EXPECT_EQ(pet.framesFor(PetAnimation::Walk)[2], even);

    Recipe blue = Recipe::defaultRecipe();
    blue.palette.body = *RGBColor::fromHex("#2040FF");
    // Frame 3 is odd, so (24, 35) here is the point (24, 36) of an even frame, which lies inside
    // the body.
    EXPECT_EQ(renderer.compose(blue).framesFor(PetAnimation::Sad)[3].pixelColor(24, 35),
              QColor(0x20, 0x40, 0xFF));
}

TEST(PetRendererTest, otherLayersAreDrawnOverThePlaceholder)
{
    PetFixture res;
    // No table is written, so the built-in one applies with its 48 × 48 cells, and the sheet holds
    // 8 columns by 10 rows of them. The dots go into row 0, from which idle is cut.
    QImage eyes = PetFixture::sheet(48 * 8, 48 * 10);
    for (int column = 0; column < 8; ++column)
        eyes.setPixelColor(column * 48 + 24, 36, QColor(1, 2, 3));
    res.writeSheet("pets/eyes/dot.png", eyes);
    PetAssets assets(res.folder());
    PetRenderer renderer(assets);
    Recipe recipe = recipeWith("missing");
    recipe.eyes = "dot";
    const QImage frame = renderer.compose(recipe).framesFor(PetAnimation::Idle)[0];
    EXPECT_EQ(frame.pixelColor(24, 36), QColor(1, 2, 3));
    // The neighbouring pixel keeps the body colour: the transparent part of the eye sheet hides
    // nothing of the placeholder.
    EXPECT_EQ(frame.pixelColor(25, 36), QColor(0xF4, 0xB1, 0x83));
}

TEST(PetRendererTest, tableShapesDecideTheFrames)
{
    // Frame counts are capped by the columns, so 10 frames in 8 columns give 8, and raised to at
    // least one. A bare list is read as a table just like an object with "anims". Sizes and rows
    // that cannot be cut, such as row 9000000000000, must end in no frames, not in an overflow or
    // a huge allocation.
    struct Case
    {
        const char *what;
        QByteArray table;
        std::map<std::string, std::size_t> frames;
    } cases[] = {
        {"ten frames in eight columns",
         R"({"frame": [8, 8], "columns": 8, "anims": [{"name": "idle", "frames": 10}]})",
         {{"idle", 8}}},
        {"no specs at all", "[]", {}},
        {"no frames still gives one", R"([{"name": "idle", "frames": 0}])", {{"idle", 1}}},
        {"negative columns count as one",
         R"({"columns": -3, "anims": [{"name": "walk"}]})",
         {{"walk", 1}}},
        {"a canvas too large to draw",
         R"({"frame": [100000, 100000], "anims": [{"name": "idle"}]})",
         {}},
        {"a cell size that is not positive",
         R"({"frame": [0, 8], "anims": [{"name": "idle"}]})",
         {}},
        {"a row far down", R"([{"name": "idle", "row": 9000000000000}])", {}},
    };
    for (const Case &c : cases) {
        PetFixture res;
        res.write("pets/anims.json", c.table);
        PetAssets assets(res.folder());
        PetRenderer renderer(assets);
        const ComposedPet pet = renderer.compose(Recipe::defaultRecipe());
        std::map<std::string, std::size_t> counts;
        // An animation may be missing from the map or be there with an empty list; both count as
        // no frames, so the cases need not say which.
        for (const auto &[name, frames] : pet.frames)
            if (!frames.empty())
                counts[name] = frames.size();
        EXPECT_EQ(counts, c.frames) << c.what;
        EXPECT_EQ(renderer.composedCount(), 1u) << c.what; // stored even without frames
    }

    // An animation with no frames gets one empty frame, even over a missing base.
    PetFixture res;
    res.write("pets/anims.json", R"([{"name": "idle", "frames": 0}])");
    PetAssets assets(res.folder());
    PetRenderer renderer(assets);
    EXPECT_TRUE(isTransparent(renderer.compose(Recipe::defaultRecipe()).frames.at("idle")[0]));
}

TEST(PetRendererTest, framesForFallsBackToIdleThenToNothing)
{
    PetFixture withIdle;
    withIdle.write("pets/anims.json", smallTable);
    PetAssets assets(withIdle.folder());
    PetRenderer renderer(assets);
    const ComposedPet pet = renderer.compose(Recipe::defaultRecipe());
    // The table has no "sad", so these are the frames of idle. Their number is asserted because
    // the next check indexes into them.
    ASSERT_EQ(pet.framesFor(PetAnimation::Sad).size(), 2u);
    // Equal keys mean that the very same image data is handed out, not a second drawing that looks
    // alike.
    EXPECT_EQ(pet.framesFor(PetAnimation::Sad)[0].cacheKey(),
              pet.framesFor(PetAnimation::Idle)[0].cacheKey());
    EXPECT_EQ(pet.framesFor(PetAnimation::Walk).size(), 2u);

    // With walk as the only animation the fallback to idle finds nothing either. The result is
    // then an empty list, so a caller has to check it before taking a frame.
    PetFixture walkOnly;
    walkOnly.write("pets/anims.json", R"([{"name": "walk"}])");
    PetAssets walkAssets(walkOnly.folder());
    PetRenderer walkRenderer(walkAssets);
    EXPECT_TRUE(walkRenderer.compose(Recipe::defaultRecipe()).framesFor(PetAnimation::Sad).empty());
}

TEST(PetRendererTest, composedPetsAreCachedByTheWholeRecipeOldestDroppedFirst)
{
    PetAssets assets(std::nullopt);
    PetRenderer renderer(assets);
    // A cache key is not given to other image data later, so the number kept from a dropped pet
    // can still be compared.
    auto keyOf = [&](const Recipe &r) {
        return renderer.compose(r).framesFor(PetAnimation::Idle)[0].cacheKey();
    };
    auto named = [](int i) {
        Recipe r = Recipe::defaultRecipe();
        r.name = "pet " + std::to_string(i);
        return r;
    };
    const qint64 first = keyOf(named(0));
    EXPECT_EQ(keyOf(named(0)), first);
    EXPECT_NE(keyOf(named(1)), first); // differs only in its name
    // Pets 0 to 11 bring the cache to its bound of 12 without dropping one.
    for (int i = 2; i <= 11; ++i)
        keyOf(named(i));
    EXPECT_EQ(renderer.composedCount(), 12u);
    EXPECT_EQ(keyOf(named(0)), first); // a hit does not refresh its place
    // Pet 12 pushes out pet 0, although that was asked for just before, since age counts from
    // composing. Pets 1 to 12 remain.
    keyOf(named(12));
    EXPECT_EQ(renderer.composedCount(), 12u);
    // Pet 1 is asked for before pet 0, because composing pet 0 anew drops pet 1 in its turn.
    const qint64 second = keyOf(named(1));
    EXPECT_EQ(keyOf(named(1)), second);
    EXPECT_NE(keyOf(named(0)), first); // dropped as the oldest, composed anew
}

TEST(PetRendererTest, recolouredSheetsAreSharedAndEmptiedPastTheirBound)
{
    PetFixture res;
    res.writeSheet("pets/eyes/dot.png", PetFixture::sheet(4, 4, {{{0, 0}, QColor(255, 0, 255)}}));
    PetAssets assets(res.folder());
    PetRenderer renderer(assets);
    const Palette palette = Palette::defaultPalette();
    const auto a = renderer.recolouredSheet(LayerKind::Eyes, "dot", palette);
    ASSERT_TRUE(a);
    EXPECT_EQ(renderer.recolouredSheet(LayerKind::Eyes, "dot", palette)->cacheKey(), a->cacheKey());
    EXPECT_FALSE(renderer.recolouredSheet(LayerKind::Eyes, "none", palette));
    // The file lies under eyes alone, so the same id under mouths is a miss: kind and id together
    // name a sheet.
    EXPECT_FALSE(renderer.recolouredSheet(LayerKind::Mouths, "dot", palette));
    EXPECT_EQ(renderer.recolouredCount(), 1u); // misses are not stored

    // Each blush makes another palette and so another entry, although the dot holds only the key
    // colour of the body and looks the same in all of them. With the entry from above that gives 1
    // + 160 = 161.
    for (int i = 1; i <= 160; ++i) {
        Palette p = palette;
        p.blush = RGBColor{std::uint8_t(i), 0, 0};
        ASSERT_TRUE(renderer.recolouredSheet(LayerKind::Eyes, "dot", p));
    }
    EXPECT_EQ(renderer.recolouredCount(), 161u);
    Palette last = palette;
    last.body = RGBColor{1, 2, 3};
    // This request finds the store past its bound, so the store is emptied before the new sheet
    // goes in, which leaves one entry. The sheet returned must still follow the new palette.
    EXPECT_EQ(renderer.recolouredSheet(LayerKind::Eyes, "dot", last)->pixelColor(0, 0),
              QColor(1, 2, 3));
    EXPECT_EQ(renderer.recolouredCount(), 1u);
}

TEST(PetRendererTest, releasedSheetsAreReadAgainForTheNextLook)
{
    PetFixture res;
    res.write("pets/anims.json", smallTable);
    res.writeSheet("pets/bases/b.png", everyCell({{{0, 0}, QColor(255, 0, 255)}}));
    PetAssets assets(res.folder());
    PetRenderer renderer(assets);
    Recipe recipe = recipeWith("b");
    const QImage before = renderer.compose(recipe).frames.at("idle")[0];
    // The file does not change during the test, so a different key after the release is the sign
    // that the sheet was read again.
    const qint64 rawKey = assets.sheet(LayerKind::Bases, "b")->cacheKey();
    EXPECT_GT(renderer.recolouredCount(), 0u);
    // Clears two stores at once: the recoloured sheets of the renderer and the raw sheets held by
    // the assets it was given.
    renderer.releaseSheets();
    EXPECT_EQ(renderer.recolouredCount(), 0u);
    EXPECT_NE(assets.sheet(LayerKind::Bases, "b")->cacheKey(), rawKey); // read from its file
    // The composed look stays; another look is drawn from the sheets read anew.
    EXPECT_EQ(renderer.compose(recipe).frames.at("idle")[0].cacheKey(), before.cacheKey());
    recipe.palette.body = *RGBColor::fromHex("#102030");
    EXPECT_EQ(renderer.compose(recipe).frames.at("idle")[0].pixelColor(0, 0), QColor(16, 32, 48));
}

TEST(PetRendererTest, thumbnailsDrawOneCellAndAreCached)
{
    PetFixture res;
    res.write("pets/anims.json", smallTable);
    res.write("pets/bases/b.json", R"({"head": {"idle": [[0, 0], [1, 1]]}})");
    // Row 7 exists only so that the built-in row of "sad" has something to show.
    QImage eyes = everyCell({{{2, 2}, QColor(9, 9, 9)}, {{4, 4}, QColor(255, 0, 255)}}, 8);
    // Row 7 starts at y = 56, so this is the point (5, 5) of its first cell. Its own colour tells
    // it from the pixels that all cells share.
    eyes.setPixelColor(5, 7 * 8 + 5, QColor(7, 7, 7));
    // The base sheet is empty but has to exist: without it the placeholder would be drawn beneath
    // the eyes.
    res.writeSheet("pets/bases/b.png", PetFixture::sheet(16, 64));
    res.writeSheet("pets/eyes/e.png", eyes);
    PetAssets assets(res.folder());
    PetRenderer renderer(assets);
    Recipe recipe = recipeWith("b");
    recipe.eyes = "e";

    // A thumbnail takes any animation name and frame number. Where there is nothing to cut, as for
    // frame 2 of a two-column sheet, the result is a transparent picture of the usual size, not an
    // empty optional.
    struct Case
    {
        const char *anim;
        std::int64_t frame;
        QColor colour;
        std::set<std::pair<int, int>> pixels;
    } cases[] = {
        {"idle", 0, QColor(9, 9, 9), {{2, 2}}},
        {"idle", 1, QColor(9, 9, 9), {{3, 3}}}, // the head offset of frame 1
        {"walk", 1, QColor(9, 9, 9), {{2, 2}}},
        {"nonsense", 1, QColor(9, 9, 9), {{2, 2}}}, // row 0, no offsets
        {"sad", 0, QColor(7, 7, 7), {{5, 5}}},      // the built-in row 7
        {"idle", 2, QColor(9, 9, 9), {}},           // beyond the sheet: not clamped
        {"idle", -1, QColor(9, 9, 9), {}},
    };
    for (const Case &c : cases) {
        const auto image = renderer.thumbnail(recipe, c.anim, c.frame);
        ASSERT_TRUE(image) << c.anim << c.frame;
        EXPECT_EQ(image->size(), QSize(8, 8));
        EXPECT_EQ(image->format(), QImage::Format_RGBA8888_Premultiplied);
        EXPECT_EQ(pixelsOf(*image, c.colour), c.pixels) << c.anim << c.frame;
    }
    // Before any pet is composed only the cell is recoloured; afterwards the shared sheet is
    // used. Both give the same picture.
    const auto early = renderer.thumbnail(recipe, "walk", 0);
    EXPECT_EQ(early->pixelColor(4, 4), QColor(0xF4, 0xB1, 0x83));
    // Eight different thumbnails have been drawn by now, the seven cases and walk 0, and none of
    // them stored a whole recoloured sheet.
    EXPECT_EQ(renderer.recolouredCount(), 0u);
    renderer.compose(recipe);
    // The other name makes this a new thumbnail to the cache. With the old name the stored picture
    // would come back, and the comparison would say nothing about drawing from the shared sheet.
    Recipe renamed = recipe;
    renamed.name = "other";
    EXPECT_EQ(*renderer.thumbnail(renamed, "walk", 0), *early);

    const auto cached = renderer.thumbnail(recipe, "idle", 0);
    EXPECT_EQ(renderer.thumbnail(recipe, "idle", 0)->cacheKey(), cached->cacheKey());
    EXPECT_EQ(*cached, renderer.compose(recipe).frames.at("idle")[0]);
    // The seven cases, walk 0 and the renamed walk 0 make 9. Idle 0 was already among the cases
    // and adds no entry.
    EXPECT_EQ(renderer.thumbnailCount(), std::size(cases) + 2);

    // Frame numbers from 100 on have not been asked for yet, so each adds an entry, even though
    // its picture is empty. The loop ends one entry past the limit, and the next new thumbnail
    // then empties the store before it is added.
    for (int i = 0; renderer.thumbnailCount() <= PetRenderer::thumbnailLimit; ++i)
        renderer.thumbnail(recipe, "idle", 100 + i);
    renderer.thumbnail(recipe, "sit", 0);
    EXPECT_EQ(renderer.thumbnailCount(), 1u);
}

TEST(PetRendererTest, placeholderThumbnailsFollowTheFrameParity)
{
    PetAssets assets(std::nullopt);
    PetRenderer renderer(assets);
    const Recipe recipe = Recipe::defaultRecipe();
    const ComposedPet pet = renderer.compose(recipe);
    EXPECT_EQ(*renderer.thumbnail(recipe, "idle", 0), pet.framesFor(PetAnimation::Idle)[0]);
    // Frame 5 lies past the four idle frames, yet the placeholder is not cut from a sheet and
    // needs only the parity: 5 is odd, like 1.
    EXPECT_EQ(*renderer.thumbnail(recipe, "idle", 5), pet.framesFor(PetAnimation::Idle)[1]);
    // In C++ -3 % 2 is -1, so a test for a remainder of 1 would take this odd frame for an even
    // one.
    EXPECT_EQ(*renderer.thumbnail(recipe, "walk", -3), pet.framesFor(PetAnimation::Idle)[1]);
}

} // namespace

namespace {

// The art that ships with the program: every preset is drawn from its own sheets, never the
// placeholder, and every catalog item has a sheet.
TEST(PetRendererTest, shippedArtComposesEveryPreset)
{
    PetAssets assets(QString(POMELET_SOURCE_DIR "/resources"));
    // With no presets the loop over them would pass without checking anything.
    ASSERT_FALSE(assets.presets().presets.empty());
    for (const LayerKind kind : allLayerKinds)
        for (const LayerItem &item : assets.catalog().items(kind))
            EXPECT_TRUE(assets.sheet(kind, item.id)) << rawValue(kind) << "/" << item.id;
    PetRenderer renderer(assets);
    // Without a folder this renderer has no sheets at all, so for each preset it gives the plain
    // placeholder to compare with.
    PetAssets placeholderOnly(std::nullopt);
    PetRenderer placeholders(placeholderOnly);
    for (const Preset &preset : assets.presets().presets) {
        // A missing sheet does not make compose fail, so each layer of the preset is looked up
        // here, and the message names the one that is absent.
        for (const auto &[kind, id] : PetRenderer::layers(preset.recipe))
            EXPECT_TRUE(assets.sheet(kind, id)) << preset.id << ": " << rawValue(kind) << "/" << id;
        const ComposedPet pet = renderer.compose(preset.recipe);
        for (const PetAnimation animation : allPetAnimations) {
            const auto &frames = pet.framesFor(animation);
            // The renderer cuts an animation to the columns of the table, so a shipped table that
            // asks for more frames than columns fails here. The count is asserted because
            // frames[0] is read next.
            ASSERT_EQ(frames.size(), std::size_t(assets.anims().animSpec(animation).frames))
                << preset.id << " " << rawValue(animation);
            EXPECT_FALSE(isTransparent(frames[0])) << preset.id << " " << rawValue(animation);
        }
        EXPECT_NE(pet.framesFor(PetAnimation::Idle)[0],
                  placeholders.compose(preset.recipe).framesFor(PetAnimation::Idle)[0])
            << preset.id;
    }
}

} // namespace
