#include "support/Log.h"
#include "support/AppEnvironment.h"
#include "support/StandardErrorCapture.h"

#include <QByteArray>
#include <QtGlobal>

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

using namespace pomelet;
using pomelet::test::StandardErrorCapture;

TEST(Log, eachCallIsOneWriteWithTheExactPrefix)
{
    StandardErrorCapture capture;
    Log::info("resources: /usr/share/pomelet");
    Log::error("catalog: The server could not be reached.");
    Log::info("");
    Log::error("");
    Log::info("two\nlines");
    Log::info("100%s %d %n literal");
    Log::info("overlay: pet scale automatic → 2× on a 1080pt screen 💕");
    const std::vector<std::string> expected = {
        "[pomelet] resources: /usr/share/pomelet\n",
        "[pomelet] error: catalog: The server could not be reached.\n",
        "[pomelet] \n",
        "[pomelet] error: \n",
        "[pomelet] two\nlines\n",
        "[pomelet] 100%s %d %n literal\n",
        "[pomelet] overlay: pet scale automatic \xE2\x86\x92 2\xC3\x97 on a 1080pt screen "
        "\xF0\x9F\x92\x95\n",
    };
    EXPECT_EQ(capture.packets(), expected);
}

TEST(Log, concurrentCallsNeverMixWithinALine)
{
    StandardErrorCapture capture;
    auto writer = [](char c) {
        for (int i = 0; i < 200; ++i)
            Log::info(std::string(300, c));
    };
    std::thread a(writer, 'a'), b(writer, 'b');
    a.join();
    b.join();
    const auto packets = capture.packets();
    ASSERT_EQ(packets.size(), 400u);
    for (const std::string &p : packets) {
        ASSERT_EQ(p.size(), 10u + 300u + 1u);
        EXPECT_TRUE(p.substr(10, 300) == std::string(300, 'a') ||
                    p.substr(10, 300) == std::string(300, 'b'));
    }
}

TEST(AppEnvironment, installedBuildNeedsBinBesideSharePomeletOrAnAppImage)
{
    const auto dirs = [](const std::string &path) { return path == "/opt/pomelet/share/pomelet"; };
    struct Case
    {
        const char *exe;
        std::optional<std::string> appImage;
        bool expected;
    };
    const Case cases[] = {
        {"/opt/pomelet/bin/pomelet", std::nullopt, true},
        {"/usr/bin/pomelet", std::nullopt, false},                  // no /usr/share/pomelet here
        {"/opt/pomelet/libexec/pomelet", std::nullopt, false},      // not in bin
        {"/home/u/src/build/default/pomelet", std::nullopt, false}, // a development build
        {"bin/pomelet", std::nullopt, false},                       // relative path
        {"/home/u/build/pomelet", std::string("/home/u/Pomelet.AppImage"), true},
        {"/home/u/build/pomelet", std::string(""), false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(AppEnvironment::isInstalledBuild(c.exe, c.appImage, dirs), c.expected) << c.exe;
    // The test program itself is a development build.
    EXPECT_FALSE(AppEnvironment::isBundled());
}

TEST(AppEnvironment, executablePathIsTheAppImageWhenSetElseTheRunningProgram)
{
    const QByteArray saved = qgetenv("APPIMAGE");
    const bool wasSet = qEnvironmentVariableIsSet("APPIMAGE");
    qunsetenv("APPIMAGE");
    const std::string running = AppEnvironment::executablePath();
    EXPECT_EQ(running, std::filesystem::read_symlink("/proc/self/exe").string());
    qputenv("APPIMAGE", "/home/u/Apps/Pomelet x86_64.AppImage");
    EXPECT_EQ(AppEnvironment::executablePath(), "/home/u/Apps/Pomelet x86_64.AppImage");
    if (wasSet)
        qputenv("APPIMAGE", saved);
    else
        qunsetenv("APPIMAGE");
}
