// pomelet-driver rest: one REST call through APIClient against a server, printing the reply
// record as compact JSON, or "error: " and the error's user-facing text with exit status 1.
// "create" and "join" followed by "--profile P" also store the pairing as that profile's
// session, so a local trial can start two paired programs without clicking.
#include "driver/DriverApplication.h"
#include "driver/DriverRegistry.h"

#include "core/net/APIClient.h"
#include "core/net/SessionStore.h"
#include "core/records/CatalogResponse.h"
#include "core/records/PomeletJSON.h"
#include "core/records/Profile.h"
#include "core/records/ProfilePaths.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>

#include <cstdio>
#include <exception>
#include <memory>
#include <optional>
#include <string>

namespace pomelet::driver {
namespace {

constexpr const char *usage =
    "--server URL [--token T] create NAME [--profile P] | join CODE NAME [--profile P] | me | "
    "leave | catalog | upload FILE FRAMES FPS | download URL OUT [--auth]";

int usageError()
{
    std::fprintf(stderr, "usage: pomelet-driver rest %s\n", usage);
    return 2;
}

int printError(const std::string &description)
{
    std::fprintf(stderr, "error: %s\n", description.c_str());
    return 1;
}

int printJson(const Json &json)
{
    std::printf("%s\n", PomeletJSON::encodeCompact(json).c_str());
    return 0;
}

// Runs one call and waits for its callback on a local event loop.
template <class T, class E = APIError, class Start>
std::optional<APIResult<T, E>> await(Start start)
{
    // The callback writes to these locals by reference, so this frame has to stay alive until the
    // callback has run; waiting in the loop ensures that.
    std::optional<APIResult<T, E>> result;
    QEventLoop loop;
    start([&](APIResult<T, E> r) {
        result.emplace(std::move(r));
        loop.quit();
    });
    // The callback may already have run inside start(). Its quit() would then have had no effect
    // on a loop not yet running, and entering the loop now would wait for nothing.
    if (!result)
        loop.exec();
    return result;
}

template <class T>
int printRecord(const std::optional<APIResult<T>> &result)
{
    // Failure prints the error text and gives 1, success prints the record and gives 0. The
    // optional has to be filled, as it is once await's callback has run.
    if (!result->ok())
        return printError(result->error().errorDescription());
    return printJson(result->value().toJson());
}

// Accepts the text only when stoll used all of it: "12" passes, while "12x" stops after 2 of 3
// characters and fails. Empty or out-of-range text throws, which becomes false. On false, out may
// already have been changed.
bool parseInt(const std::string &text, std::int64_t &out)
{
    try {
        std::size_t used = 0;
        out = std::stoll(text, &used);
        return used == text.size();
    } catch (const std::exception &) {
        return false;
    }
}

// Follows the same whole-text rule as parseInt: "7.5" passes and "7.5fps" fails.
bool parseDouble(const std::string &text, double &out)
{
    try {
        std::size_t used = 0;
        out = std::stod(text, &used);
        return used == text.size();
    } catch (const std::exception &) {
        return false;
    }
}

// Judges by the last suffix in lower case, not by content: "Cat.PNG" gives image/png.
std::string mimeTypeOf(const QString &path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("png"))
        return "image/png";
    if (suffix == QLatin1String("gif"))
        return "image/gif";
    return "application/octet-stream";
}

// Prints the room's reply and, with a profile, stores it as that profile's session.
template <class T>
int printPairing(const std::optional<APIResult<T>> &result, const std::string &server,
                 const std::optional<std::string> &profile)
{
    // A failed call, or one without a profile, has nothing to store.
    if (!result->ok() || !profile)
        return printRecord(result);
    const T &room = result->value();
    // resolve() takes a whole argument list, so P is wrapped in one. The name it returns is used
    // from here on, not the raw P.
    const std::string name = Profile::resolve({"pomelet", "--profile", *profile}, {});
    const ProfilePaths paths(name);
    try {
        // The folder is made before the session is saved. The reply is printed after both steps,
        // so a failed save gives 1 and no record on standard output.
        if (const std::error_code error = paths.ensureExists())
            return printError("cannot create the folder of profile " + name + ": " +
                              error.message());
        SessionStore(paths).saveSession(Session{room.roomID, room.memberID, room.token, server});
    } catch (const std::exception &e) {
        return printError("cannot save the session of profile " + name + ": " + e.what());
    }
    return printJson(room.toJson());
}

// "--profile P" at the end of a pairing verb; none when the words end without it.
std::optional<std::optional<std::string>> pairingProfile(const std::vector<std::string> &args,
                                                         std::size_t words)
{
    // words counts the verb's required words. The outer optional tells whether the shape fits, the
    // inner one whether a profile was named. For create, words is 1: "create NAME" has 2 arguments
    // and gives an empty profile, "create NAME --profile P" has 4 and gives P, and 3 arguments
    // give none.
    if (args.size() == words + 1)
        return std::optional<std::string>();
    if (args.size() == words + 3 && args[words + 1] == "--profile")
        return std::optional<std::string>(args[words + 2]);
    return std::nullopt;
}

// Needs at least one argument, which restCommand ensures. A known verb with the wrong number of
// words matches no branch and ends at the usage text.
int runVerb(const APIClient &client, const std::vector<std::string> &args)
{
    const std::string &verb = args[0];
    const std::size_t count = args.size() - 1;
    if (verb == "create") {
        if (const auto profile = pairingProfile(args, 1))
            return printPairing(await<CreateRoomResponse>(
                                    [&](auto done) { client.createRoom(args[1], nullptr, done); }),
                                client.baseURL(), *profile);
    }
    if (verb == "join") {
        if (const auto profile = pairingProfile(args, 2))
            return printPairing(await<JoinRoomResponse>([&](auto done) {
                                    client.joinRoom(args[1], args[2], nullptr, done);
                                }),
                                client.baseURL(), *profile);
    }
    if (verb == "me" && count == 0)
        return printRecord(await<MeResponse>([&](auto done) { client.me(nullptr, done); }));
    if (verb == "leave" && count == 0) {
        const auto result = await<APIClient::Done>([&](auto done) { client.leave(nullptr, done); });
        return result->ok() ? 0 : printError(result->error().errorDescription());
    }
    if (verb == "catalog" && count == 0) {
        const auto result =
            await<std::vector<CatalogEntry>>([&](auto done) { client.catalog(nullptr, done); });
        if (!result->ok())
            return printError(result->error().errorDescription());
        return printJson(CatalogResponse{result->value()}.toJson());
    }
    if (verb == "upload" && count == 3) {
        std::int64_t frames = 0;
        double fps = 0;
        // Checked before the file is opened, so malformed numbers send nothing.
        if (!parseInt(args[2], frames) || !parseDouble(args[3], fps))
            return usageError();
        const QString path = QString::fromStdString(args[1]);
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return printError("cannot read " + args[1]);
        const QByteArray image = file.readAll();
        return printRecord(await<UploadStickerResponse>([&](auto done) {
            client.uploadSticker(image, QFileInfo(path).fileName().toStdString(), mimeTypeOf(path),
                                 std::nullopt, frames, fps, nullptr, done);
        }));
    }
    if (verb == "download" && (count == 2 || (count == 3 && args[3] == "--auth"))) {
        // downloadZip works on a catalog entry, so one is filled in here with fixed id and name;
        // only the URL and the auth flag come from the command line.
        CatalogEntry entry;
        entry.id = "download";
        entry.name = "download";
        entry.url = args[1];
        entry.auth = count == 3;
        const auto result = await<std::string, DownloadError>(
            [&](auto done) { client.downloadZip(entry, nullptr, done); });
        if (!result->ok())
            return printError(result->error().description());
        const QString downloaded = QString::fromStdString(result->value());
        const QString target = QString::fromStdString(args[2]);
        // QFile::rename does not replace an existing file, so an old target has to go first. If
        // the move fails, the downloaded file is deleted instead of being left behind.
        QFile::remove(target);
        if (!QFile::rename(downloaded, target)) {
            QFile::remove(downloaded);
            return printError("cannot write " + args[2]);
        }
        std::printf("%s\n", args[2].c_str());
        return 0;
    }
    return usageError();
}

// Reads option pairs up to the first other word, which starts the verb. For "--server U me" the
// loop takes the first pair and stops at index 2, leaving "me" for runVerb. A missing server or
// verb gives the usage text; the token may be absent.
int restCommand(const std::vector<std::string> &args)
{
    std::optional<std::string> server;
    std::optional<std::string> token;
    std::size_t i = 0;
    for (; i + 1 < args.size(); i += 2) {
        if (args[i] == "--server")
            server = args[i + 1];
        else if (args[i] == "--token")
            token = args[i + 1];
        else
            break;
    }
    if (!server || i >= args.size())
        return usageError();

    // The order of these three matters: they are destroyed in reverse, so the client goes before
    // the network manager it points to, and the application object goes last.
    const std::unique_ptr<QCoreApplication> app = ensureApplication();
    QNetworkAccessManager network;
    const APIClient client(*server, token, &network);
    return runVerb(client, std::vector<std::string>(args.begin() + long(i), args.end()));
}

const bool registered = registerCommand("rest", usage, restCommand);

} // namespace
} // namespace pomelet::driver
