/*
 * Feeds small asset documents through the driver's decode command and compares the exit code and
 * exact output with a table. An accepted document comes back on one line with its defaults filled
 * in and its keys in alphabetical order; a refused one exits with 1 and prints nothing on standard
 * output.
 */
#include "support/DriverProcess.h"

#include <gtest/gtest.h>

using pomelet::test::DriverRun;
using pomelet::test::runDriver;

TEST(AssetDecoders, decodeReadsLenientlyAndWritesTheCanonicalForm)
{
    struct Case
    {
        const char *type;
        const char *input;
        int exitCode;
        const char *out;
    };
    // A bad part costs only itself: the 3 in held and the preset and sticker with numeric ids are
    // dropped. A wrong outermost kind, or a numeric pack id, refuses the whole document. In the
    // first row "3" is read as 3, 32 becomes the frame [32,32], and fps, loop, row and columns
    // take their defaults 4, true, 1 and 8.
    const Case cases[] = {
        {"AnimsFile", R"({"size": 32, "anims": {"walk": {"frames": "3"}}})", 0,
         R"({"anims":[{"fps":4,"frames":3,"loop":true,"name":"walk","row":1}],)"
         R"("columns":8,"frame":[32,32]})"
         "\n"},
        {"AnimsFile", "[1]", 1, ""},
        {"LayerCatalog", R"({"base": ["cat"], "eyes": {"dot": "Dot"}, "held": [3]})", 0,
         R"({"accessories":[],"bases":[{"id":"cat","name":"cat"}],"eyes":[{"id":"dot",)"
         R"("name":"Dot"}],"held":[],"mouths":[],"outfits":[]})"
         "\n"},
        {"LayerCatalog", "[]", 1, ""},
        {"BaseMeta", R"({"id": "cat", "head": {"idle": [[1], []]}, "body": {"x": [2]}})", 0,
         R"({"body":{},"head":{"idle":[[1,0],[0,0]]},"id":"cat","name":"cat"})"
         "\n"},
        {"BaseMeta", "\"cat\"", 1, ""},
        {"PresetsFile", R"({"presets": [{"id": "a", "name": "A", "recipe": 1}, {"id": 2}]})", 0,
         R"({"couples":[],"presets":[{"id":"a","name":"A","recipe":{"accessory":[],"base":"cat",)"
         R"("eyes":"dot","held":null,"mouth":"smile","name":"Pomelet","outfit":null,"palette":)"
         R"({"accent":"#8B5E3C","belly":"#FFF1E0","blush":"#FF9AA2","body":"#F4B183"}}}]})"
         "\n"},
        {"PresetsFile", "[]", 1, ""},
        {"StickerPack", R"({"id": "cats", "stickers": [{"id": "a", "frames": "4"}, {"id": 1}]})", 0,
         R"({"id":"cats","name":"cats","stickers":[{"effect":"pop","fps":8,"frame":[64,64],)"
         R"("frames":4,"id":"a","loop":1,"sheet":"a.png"}],"version":0})"
         "\n"},
        {"StickerPack", R"({"id": 5})", 1, ""},
    };
    for (const Case &c : cases) {
        const DriverRun outcome = runDriver({"decode", c.type}, c.input);
        // Expectations rather than assertions, so one failing row does not hide the rows after it.
        EXPECT_EQ(outcome.exitCode, c.exitCode) << c.type << " " << c.input;
        EXPECT_EQ(outcome.out, c.out) << c.type << " " << c.input;
    }
}
