/*
 * Runs two copies of a program as partners, each on its partner's X screen with a home folder of
 * its own, and a local pairing server between them. The constructor starts the server and opens
 * both displays and pointers; setUpError() tells whether that worked. pairProfiles() writes a
 * session into each profile before launch() starts the programs, and launchPaired() does both and
 * waits until the partners see each other. Tests then look windows and pets up afresh at each
 * call, drive the pointer, and read the frames the server recorded. Steps that can fail leave a
 * text in `error`.
 */
#include "TwoPartnersDesktop.h"

#include "FilledRoom.h"
#include "WaitUntil.h"
#include "core/net/APIClient.h"
#include "core/net/SessionStore.h"

#include <QElapsedTimer>
#include <QPainter>

#include <algorithm>
#include <cstdlib>

namespace pomelet::test {

ProgramRun::ProgramRun(const QString &program, const QProcessEnvironment &environment,
                       const QStringList &arguments)
{
    process.setProcessEnvironment(environment);
    // Captures `this`, so the object must stay where it was made. The log grows as Qt delivers
    // this signal, so whoever waits for output must let events run.
    QObject::connect(&process, &QProcess::readyReadStandardError,
                     [this] { log += process.readAllStandardError(); });
    process.start(program, arguments);
}

// Asks the program to quit and kills it only if it is still there after 5 seconds, so no program
// outlives its test; the worst case blocks for about 10 seconds.
ProgramRun::~ProgramRun()
{
    if (process.state() != QProcess::NotRunning) {
        process.terminate();
        if (!process.waitForFinished(5000)) {
            process.kill();
            process.waitForFinished(5000);
        }
    }
}

// Searches the whole log since the start: a text printed earlier matches at once, so this cannot
// wait for a second occurrence.
bool ProgramRun::waitForLine(const QByteArray &text, int timeoutMs)
{
    return waitUntil([&] { return log.contains(text); }, timeoutMs);
}

// Built on data(), which environment() also hands the program as XDG_DATA_HOME, so the session
// saved by pairProfiles() and the running program share one folder.
ProfilePaths Partner::paths() const
{
    return ProfilePaths(profile.toStdString(), data() + QStringLiteral("/Pomelet"));
}

// Matches on the process id, so windows of other programs on the same screen never count. Before a
// launch the result is empty.
std::vector<XWindow> Partner::windows(const std::function<bool(const XWindow &)> &is) const
{
    std::vector<XWindow> found;
    if (!display || !run)
        return found;
    for (const XWindow &w : display->windows()) {
        if (w.viewable && w.pid == run->pid() && is(w))
            found.push_back(w);
    }
    return found;
}

std::optional<XWindow> Partner::window(const std::function<bool(const XWindow &)> &is) const
{
    const std::vector<XWindow> found = windows(is);
    if (found.empty())
        return std::nullopt;
    return found.front();
}

// The bottom edge of a frame is its last row, not the one after it: on a screen 1000 high it is
// 999. The least height rules out flat strips along the bottom.
bool coversTheBottom(const XWindow &w)
{
    constexpr QSize screen = TwoPartnersDesktop::screenSize;
    return w.name == QStringLiteral("Pomelet") && w.frame.width() == screen.width() &&
           w.frame.bottom() == screen.height() - 1 && w.frame.height() > 100;
}

namespace {

// X gives each client's windows rising ids: the earliest made comes first.
std::vector<XWindow> bottomWindows(const Partner &p)
{
    std::vector<XWindow> found = p.windows(coversTheBottom);
    // isCovered() relies on the display listing windows by stacking. Sorting by id keeps the
    // choice between overlay() and rain() the same when the stacking changes.
    std::sort(found.begin(), found.end(),
              [](const XWindow &l, const XWindow &r) { return l.id < r.id; });
    return found;
}

// The result is as large as the screen and transparent outside the window, so a position in the
// image is also a position on the screen. No window or a failed grab gives a null image.
QImage placedOnScreen(const XDisplay &display, const std::optional<XWindow> &w)
{
    if (!w)
        return {};
    const QImage own = display.grabWindow(w->id);
    if (own.isNull())
        return {};
    QImage screen(TwoPartnersDesktop::screenSize, QImage::Format_ARGB32_Premultiplied);
    screen.fill(Qt::transparent);
    QPainter painter(&screen);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(w->frame.topLeft(), own);
    return screen;
}

} // namespace

std::optional<XWindow> Partner::overlay() const
{
    const std::vector<XWindow> found = bottomWindows(*this);
    if (found.empty())
        return std::nullopt;
    return found.front();
}

// With a single window, the first and the last would be the same and the overlay would pass for
// the rain, hence the need for two.
std::optional<XWindow> Partner::rain() const
{
    const std::vector<XWindow> found = bottomWindows(*this);
    if (found.size() < 2)
        return std::nullopt;
    return found.back();
}

std::optional<XWindow> Partner::menu() const
{
    return window([](const XWindow &w) {
        return w.name == QStringLiteral("Pomelet") &&
               w.frame.width() == TwoPartnersDesktop::menuWidth;
    });
}

// Walks the windows from the lowest up: those listed after the overlay lie above it. Children of
// the overlay belong to it and do not cover it. Without an overlay the answer is false.
bool Partner::isCovered(QPoint at) const
{
    const std::optional<XWindow> own = overlay();
    bool above = false;
    for (const XWindow &w : display->windows()) {
        if (own && w.id == own->id)
            above = true;
        else if (above && w.viewable && (!own || w.parent != own->id) && w.frame.contains(at))
            return true;
    }
    return false;
}

QImage Partner::overlayImage() const
{
    return display ? placedOnScreen(*display, overlay()) : QImage();
}

QImage Partner::rainImage() const
{
    return display ? placedOnScreen(*display, rain()) : QImage();
}

TwoPartnersDesktop::TwoPartnersDesktop(const QString &program, const QString &shotsFolder)
    : m_program(program), m_shots(shotsFolder)
{
    m_listening = server.listen();
    m_shots.mkpath(QStringLiteral("."));
    for (Partner *p : {&a, &b}) {
        p->display = std::make_unique<XDisplay>(xvfb.display(p->screen));
        p->pointer = std::make_unique<XTestPointer>(xvfb.display(p->screen));
    }
}

// Goes from cause to consequence: without an X server the displays cannot open either, so the
// first text returned names the root of the trouble.
QString TwoPartnersDesktop::setUpError() const
{
    if (!xvfb.isRunning())
        return xvfb.error();
    if (!m_listening)
        return QStringLiteral("the test pairing server did not listen");
    if (!a.display->isOpen() || !b.display->isOpen())
        return QStringLiteral("no connection to the X server");
    if (!a.pointer->isOpen() || !b.pointer->isOpen())
        return QStringLiteral("the X server has no X Test extension");
    return {};
}

QProcessEnvironment TwoPartnersDesktop::environment(const Partner &p) const
{
    QProcessEnvironment env = xvfb.environment(p.screen);
    env.insert(QStringLiteral("HOME"), p.home.path());
    env.insert(QStringLiteral("XDG_DATA_HOME"), p.data());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), p.home.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), p.home.path());
    env.insert(QStringLiteral("POMELET_SERVER"), QString::fromStdString(server.baseURL()));
    // Values inherited from the developer's shell would change the run or connect it to the real
    // session bus. launch() puts the join code and the open option back when asked to.
    for (const char *name : {"POMELET_PROFILE", "POMELET_DEV_JOIN_CODE", "POMELET_DEV_OPEN",
                             "POMELET_RESOURCES", "DBUS_SESSION_BUS_ADDRESS"})
        env.remove(QLatin1String(name));
    env.insert(QStringLiteral("POMELET_DEV_NAME"), p.name);
    return env;
}

bool TwoPartnersDesktop::launch(Partner &p, const Launch &options)
{
    QProcessEnvironment env = environment(p);
    if (!options.joinCode.isEmpty())
        env.insert(QStringLiteral("POMELET_DEV_JOIN_CODE"), options.joinCode);
    if (!options.devOpen.isEmpty())
        env.insert(QStringLiteral("POMELET_DEV_OPEN"), options.devOpen);
    p.run = std::make_unique<ProgramRun>(m_program, env,
                                         QStringList{QStringLiteral("--profile"), p.profile});
    // The awaited line names the profile, which shows that the program took the argument; the
    // overlay is looked for only after that.
    if (!p.run->waitForLine("[pomelet] starting: profile " + p.profile.toUtf8())) {
        error = QStringLiteral("%1 did not start:\n%2").arg(p.name, QString::fromUtf8(p.run->log));
        return false;
    }
    if (!waitUntil([&] { return p.overlay().has_value(); }, 10000)) {
        error = QStringLiteral("no overlay window of %1").arg(p.name);
        return false;
    }
    return true;
}

// Must run before launch(), as the sessions go straight to disk. Partner a becomes the room's
// creator and b the one who joins.
bool TwoPartnersDesktop::pairProfiles()
{
    std::optional<FilledRoom> filled;
    fillRoom(server.baseURL(), &network, filled, a.name.toStdString(), b.name.toStdString());
    if (!filled) {
        error = QStringLiteral("no room with both in it");
        return false;
    }
    const CreateRoomResponse &room = filled->creator;
    const JoinRoomResponse &join = filled->joiner;
    idA = room.memberID;
    idB = join.memberID;
    const std::pair<const Partner *, Session> sessions[] = {
        {&a, Session{room.roomID, room.memberID, room.token, server.baseURL()}},
        {&b, Session{join.roomID, join.memberID, join.token, server.baseURL()}}};
    for (const auto &[p, session] : sessions) {
        const ProfilePaths paths = p->paths();
        // A true value here means failure.
        if (paths.ensureExists()) {
            error = QStringLiteral("no profile folder for %1").arg(p->name);
            return false;
        }
        SessionStore(paths).saveSession(session);
    }
    return true;
}

bool TwoPartnersDesktop::launchPaired()
{
    if (!pairProfiles() || !launch(a) || !launch(b))
        return false;
    if (!waitUntil(
            [&] {
                // Tried again at each look, because the pets may not yet stand in a way that shows
                // their width.
                learnPetWidth();
                return server.isOnline(idA) && server.isOnline(idB) && a.petWidth > 0 &&
                       a.pets().size() == 2 && b.pets().size() == 2;
            },
            30000)) {
        error = QStringLiteral("A shows %1 pets, B %2 (a pet %3 wide)")
                    .arg(a.pets().size())
                    .arg(b.pets().size())
                    .arg(a.petWidth);
        return false;
    }
    return true;
}

// Measures once and keeps the result for both partners. Shapes between one pet and two teach
// nothing, and the next call tries again.
void TwoPartnersDesktop::learnPetWidth()
{
    if (a.petWidth > 0)
        return;
    // Pets are about as tall as wide: a blob clearly wider than tall is two standing close,
    // and anything wider still is not pets.
    const auto onePet = [](const Blob &blob) { return blob.width() * 4 <= blob.height() * 5; };
    // More than 1.5 and less than 2.5 times as wide as tall, in whole numbers: at a height of 100,
    // widths 151 to 249 pass, and 200 gives a pet 100 wide. A single pet reaches at most 125.
    const auto twoPets = [](const Blob &blob) {
        return blob.width() * 4 > blob.height() * 6 && blob.width() * 2 < blob.height() * 5;
    };
    for (const Partner *p : {&a, &b}) {
        const std::vector<Blob> seen = p->pets();
        int width = 0;
        // The wider of two: a pet in a narrow pose would cut single pets in two.
        if (seen.size() == 2 && onePet(seen[0]) && onePet(seen[1]))
            width = std::max(seen[0].width(), seen[1].width());
        else if (seen.size() == 1 && twoPets(seen[0]))
            width = seen[0].width() / 2;
        // Stays 0 when neither shape fits, and tiny blobs are refused too; then the other
        // partner's screen is tried.
        if (width > 20) {
            a.petWidth = b.petWidth = width;
            return;
        }
    }
}

bool TwoPartnersDesktop::xdotool(const Partner &p, const QStringList &arguments)
{
    QProcess process;
    process.setProcessEnvironment(xvfb.environment(p.screen));
    process.start(QStringLiteral("xdotool"), arguments);
    // Also false when xdotool could not be started, so a missing tool is reported as an error like
    // a failing one.
    if (!process.waitForFinished(5000) || process.exitCode() != 0) {
        error = QStringLiteral("xdotool %1: %2")
                    .arg(arguments.join(QLatin1Char(' ')),
                         QString::fromUtf8(process.readAllStandardError()));
        return false;
    }
    return true;
}

bool TwoPartnersDesktop::click(const Partner &p, QPoint at)
{
    if (!p.pointer->moveTo(at)) {
        error = QStringLiteral("the pointer did not move on %1's screen").arg(p.name);
        return false;
    }
    // Gives the program time to notice the pointer's arrival before the button goes down.
    spin(200);
    if (!p.pointer->click()) {
        error = QStringLiteral("no click on %1's screen").arg(p.name);
        return false;
    }
    return true;
}

bool TwoPartnersDesktop::drag(const Partner &p, QPoint from, QPoint to, int steps)
{
    // Set in advance so that each early return below carries it; cleared once the button is
    // released.
    error = QStringLiteral("the pointer did not drag on %1's screen").arg(p.name);
    if (!p.pointer->moveTo(from))
        return false;
    spin(200);
    if (!p.pointer->press())
        return false;
    for (int i = 1; i <= steps; ++i) {
        spin(50);
        // Multiplies before dividing, so the last step lands exactly on `to`: from x 100 to 200 in
        // 4 steps gives 125, 150, 175, 200.
        if (!p.pointer->moveTo(from + (to - from) * i / steps))
            return false;
    }
    spin(50);
    if (!p.pointer->release())
        return false;
    error.clear();
    return true;
}

// Pets count as standing when two looks in a row show the wanted number in the same places. The
// first look has only an empty list to compare with, so it can succeed only for a count of 0.
std::optional<std::vector<Blob>> TwoPartnersDesktop::standingPets(const Partner &p,
                                                                  std::size_t count, int timeoutMs)
{
    // A pet standing still still blinks and breathes: its outline may change by a pixel or two.
    const auto samePlaces = [](const std::vector<Blob> &l, const std::vector<Blob> &r) {
        // The sizes come first because std::equal reads as many blobs from the second list as the
        // first one has. A centre moving from 300 to 302 still counts as standing, 303 does not.
        return l.size() == r.size() &&
               std::equal(l.begin(), l.end(), r.begin(), [](const Blob &x, const Blob &y) {
                   return std::abs(x.centre().x() - y.centre().x()) <= 2 &&
                          std::abs(x.bottom - y.bottom) <= 2;
               });
    };
    std::optional<std::vector<Blob>> standing;
    std::vector<Blob> last;
    waitUntil(
        [&] {
            std::vector<Blob> now = p.pets();
            if (now.size() == count && samePlaces(now, last))
                standing = now;
            // `standing` holds its own copy by now, so the list can be moved; `last` also supplies
            // the count for the error text.
            last = std::move(now);
            return standing.has_value();
        },
        timeoutMs);
    if (!standing)
        error = QStringLiteral("%1 never showed %2 pets standing (%3 at the last look)")
                    .arg(p.name)
                    .arg(count)
                    .arg(last.size());
    return standing;
}

// Puts a on the left and b on the right with a red gap of 8 pixels: with screens 1000 wide, b
// starts at 1008. The area of a failed grab stays red.
bool TwoPartnersDesktop::shoot(const QString &name) const
{
    const QImage left = a.display->grab();
    const QImage right = b.display->grab();
    QImage both(screenSize.width() * 2 + 8, screenSize.height(), QImage::Format_RGB32);
    both.fill(Qt::darkRed);
    QPainter painter(&both);
    painter.drawImage(0, 0, left);
    painter.drawImage(screenSize.width() + 8, 0, right);
    painter.end();
    return save(both, name);
}

bool TwoPartnersDesktop::save(const QImage &image, const QString &name) const
{
    return image.save(m_shots.filePath(name + QStringLiteral(".png")));
}

namespace {

std::vector<Json> framesOf(const std::vector<RecordedFrame> &frames,
                           RecordedFrame::Direction direction, const std::string &kind)
{
    std::vector<Json> found;
    for (const RecordedFrame &f : frames) {
        if (f.direction != direction)
            continue;
        const Json j = f.json();
        // A payload that is not JSON comes back as a discarded value and fails the object test,
        // which must precede value(), as that throws on anything but an object.
        if (j.is_object() && j.value("t", "") == kind)
            found.push_back(j);
    }
    return found;
}

} // namespace

// Frames come in the order the server kept them. The ids to ask for are idA and idB, set by
// pairProfiles().
std::vector<Json> TwoPartnersDesktop::framesFrom(const std::string &memberID,
                                                 const std::string &kind) const
{
    return framesOf(server.framesFrom(memberID), RecordedFrame::Direction::FromClient, kind);
}

std::vector<Json> TwoPartnersDesktop::framesTo(const std::string &memberID,
                                               const std::string &kind) const
{
    return framesOf(server.framesTo(memberID), RecordedFrame::Direction::ToClient, kind);
}

} // namespace pomelet::test
