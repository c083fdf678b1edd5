#include "app/controller/UpdateFeed.h"
#include "UpdateTestKey.h"
#include "app/controller/UpdateLogText.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QProcess>
#include <QTemporaryDir>

using namespace pomelet;

namespace {

const std::string digest = std::string(64, 'a');

QByteArray feedText(const std::string &fields)
{
    return QByteArray::fromStdString("{" + fields + "}");
}

} // namespace

TEST(UpdateFeed, readsOnlyWellFormedFeeds)
{
    const auto good = UpdateFeed::fromVerifiedBytes(feedText(
        R"("version":"1.2.0","url":"https://dl.example.net/Pomelet.AppImage","size":1000,"sha256":")" +
        std::string(64, 'A') + R"(","extra":true)"));
    ASSERT_TRUE(good);
    EXPECT_EQ(good->version, "1.2.0");
    EXPECT_EQ(good->url, QUrl("https://dl.example.net/Pomelet.AppImage"));
    EXPECT_EQ(good->size, 1000);
    EXPECT_EQ(good->sha256, QByteArray(32, char(0xAA)));

    struct Case
    {
        const char *proves;
        std::string fields;
    };
    const std::string url = R"("url":"https://dl.example.net/p")";
    const std::string sha = R"("sha256":")" + digest + R"(")";
    const std::vector<Case> cases = {
        {"a version that is not one", R"("version":"soon",)" + url + R"(,"size":1,)" + sha},
        {"no version", url + R"(,"size":1,)" + sha},
        {"a relative url", R"("version":"1.0.0","url":"/p","size":1,)" + sha},
        {"an http url on the network",
         R"("version":"1.0.0","url":"http://dl.example.net/p","size":1,)" + sha},
        {"a file url", R"("version":"1.0.0","url":"file:///etc/passwd","size":1,)" + sha},
        {"no size", R"("version":"1.0.0",)" + url + "," + sha},
        {"a size of zero", R"("version":"1.0.0",)" + url + R"(,"size":0,)" + sha},
        {"a negative size", R"("version":"1.0.0",)" + url + R"(,"size":-5,)" + sha},
        {"a size over the bound",
         R"("version":"1.0.0",)" + url + R"(,"size":1099511627776,)" + sha},
        {"a fractional size", R"("version":"1.0.0",)" + url + R"(,"size":1.5,)" + sha},
        {"a short digest", R"("version":"1.0.0",)" + url + R"(,"size":1,"sha256":"abcd")"},
        {"a digest that is not hex",
         R"("version":"1.0.0",)" + url + R"(,"size":1,"sha256":")" + std::string(64, 'g') + "\""},
    };
    for (const Case &row : cases) {
        SCOPED_TRACE(row.proves);
        EXPECT_FALSE(UpdateFeed::fromVerifiedBytes(feedText(row.fields)));
    }
    EXPECT_FALSE(UpdateFeed::fromVerifiedBytes("[]"));
    EXPECT_FALSE(UpdateFeed::fromVerifiedBytes("not json"));
}

TEST(UpdateFeed, allowsPlainHttpOnlyToThisComputer)
{
    EXPECT_TRUE(UpdateFeed::isAllowedURL(QUrl("https://updates.example.net/feed.json")));
    EXPECT_TRUE(UpdateFeed::isAllowedURL(QUrl("http://127.0.0.1:8080/feed.json")));
    EXPECT_TRUE(UpdateFeed::isAllowedURL(QUrl("http://[::1]:8080/feed.json")));
    EXPECT_FALSE(UpdateFeed::isAllowedURL(QUrl("http://updates.example.net/feed.json")));
    EXPECT_FALSE(UpdateFeed::isAllowedURL(QUrl("http://10.0.0.1/feed.json")));
    EXPECT_FALSE(UpdateFeed::isAllowedURL(QUrl("ftp://updates.example.net/feed.json")));
    EXPECT_FALSE(UpdateFeed::isAllowedURL(QUrl("feed.json")));
}

TEST(UpdateSignature, acceptsOnlyTheKeysSignatureOfTheExactBytes)
{
    test::UpdateTestKey key;
    ASSERT_TRUE(key.isValid());
    const auto publicKey = UpdateSignature::publicKeyFromBase64(key.publicKeyBase64());
    ASSERT_TRUE(publicKey);
    const QByteArray feed = R"({"version":"1.0.0"})";
    const QByteArray signature = key.sign(feed);

    EXPECT_TRUE(UpdateSignature::verify(*publicKey, feed, signature));
    EXPECT_TRUE(UpdateSignature::verify(*publicKey, feed, "  " + signature + "\n"));
    EXPECT_FALSE(UpdateSignature::verify(*publicKey, feed + " ", signature));
    EXPECT_FALSE(UpdateSignature::verify(*publicKey, feed, test::UpdateTestKey().sign(feed)));
    QByteArray flipped = QByteArray::fromBase64(signature);
    flipped[10] = char(flipped[10] ^ 1);
    EXPECT_FALSE(UpdateSignature::verify(*publicKey, feed, flipped.toBase64()));
    EXPECT_FALSE(UpdateSignature::verify(*publicKey, feed, signature.left(40)));
    EXPECT_FALSE(UpdateSignature::verify(*publicKey, feed, "*" + signature));
    EXPECT_FALSE(UpdateSignature::verify(QByteArray(31, 'k'), feed, signature));

    EXPECT_FALSE(UpdateSignature::publicKeyFromBase64("c2hvcnQ="));
    EXPECT_FALSE(UpdateSignature::publicKeyFromBase64("not base64 at all!"));
}

TEST(UpdateLogText, escapesControlCharactersAndCutsLongTexts)
{
    EXPECT_EQ(updateLogText(std::string_view("1.0\r\n\x1b[31m")), "1.0\\x0d\\x0a\\x1b[31m");
    EXPECT_EQ(updateLogText(QUrl("https://user:secret@example.net/feed.json")),
              "https://example.net/feed.json");
    const std::string cut = updateLogText(std::string(200, 'a') + std::string(100, 'b') + "é");
    EXPECT_EQ(cut, std::string(200, 'a') + std::string(100, 'b'));
    EXPECT_EQ(updateLogText(std::string(299, 'a') + "éé"), std::string(299, 'a'));
}

TEST(FeedSignTool, signsAFeedThatTheProgramAcceptsWithThePrintedKey)
{
    QTemporaryDir dir;
    test::UpdateTestKey key;
    const QString keyPath = dir.filePath("key.pem");
    ASSERT_TRUE(key.writePrivateKey(keyPath));
    const QString feedPath = dir.filePath("feed.json");
    const QByteArray feed = R"({"version":"1.0.0","url":"https://x.example/p","size":1})"
                            "\n";
    QFile file(feedPath);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(feed);
    file.close();

    QProcess tool;
    tool.start(POMELET_FEEDSIGN_PATH, {"public-key", keyPath});
    ASSERT_TRUE(tool.waitForFinished());
    EXPECT_EQ(tool.exitCode(), 0);
    const std::string printed = tool.readAllStandardOutput().trimmed().toStdString();
    EXPECT_EQ(printed, key.publicKeyBase64());

    tool.start(POMELET_FEEDSIGN_PATH, {"sign", keyPath, feedPath});
    ASSERT_TRUE(tool.waitForFinished());
    EXPECT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();
    QFile signature(feedPath + ".sig");
    ASSERT_TRUE(signature.open(QIODevice::ReadOnly));
    const auto publicKey = UpdateSignature::publicKeyFromBase64(printed);
    ASSERT_TRUE(publicKey);
    EXPECT_TRUE(UpdateSignature::verify(*publicKey, feed, signature.readAll()));

    tool.start(POMELET_FEEDSIGN_PATH, {"sign", feedPath, feedPath});
    ASSERT_TRUE(tool.waitForFinished());
    EXPECT_EQ(tool.exitCode(), 1) << "a feed is no key";
    tool.start(POMELET_FEEDSIGN_PATH, {});
    ASSERT_TRUE(tool.waitForFinished());
    EXPECT_EQ(tool.exitCode(), 2);
}
