// Two partners on one desktop for the tests and benchmarks that run the pomelet program: the
// test pairing server and one Xvfb with a compositor per screen, each partner with a home, a
// profile, an X screen of its own and its program, and what each program shows there.
#pragma once

#include "OverlayPixels.h"
#include "TestPairingServer.h"
#include "XTestPointer.h"
#include "XWindowList.h"
#include "XvfbServer.h"
#include "core/records/ProfilePaths.h"

#include <QDir>
#include <QNetworkAccessManager>
#include <QProcess>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace pomelet::test {

// One run of the program with its standard error collected while the event loop spins.
class ProgramRun
{
public:
    ProgramRun(const QString &program, const QProcessEnvironment &environment,
               const QStringList &arguments);
    ~ProgramRun();
    ProgramRun(const ProgramRun &) = delete;
    ProgramRun &operator=(const ProgramRun &) = delete;

    bool waitForLine(const QByteArray &text, int timeoutMs = 20000);
    std::uint32_t pid() const { return std::uint32_t(process.processId()); }

    QProcess process;
    QByteArray log;
};

struct Partner
{
    Partner(QString name, QString profile, int screen)
        : name(std::move(name)), profile(std::move(profile)), screen(screen)
    {}

    QString name;
    QString profile;
    int screen = 0;
    QTemporaryDir home;
    std::unique_ptr<XDisplay> display;
    std::unique_ptr<XTestPointer> pointer;
    std::unique_ptr<ProgramRun> run;
    // Known once one pet was seen alone; cuts two cuddling pets apart.
    int petWidth = 0;

    QString data() const { return home.filePath(QStringLiteral("data")); }
    ProfilePaths paths() const;
    // The viewable windows of this partner's program that are such, in stacking order.
    std::vector<XWindow> windows(const std::function<bool(const XWindow &)> &is) const;
    // The first of them.
    std::optional<XWindow> window(const std::function<bool(const XWindow &)> &is) const;
    // The pets' window; the first of the program's windows that cover the screen's width at its
    // bottom (it lives as long as the program, so it was made before any rain window).
    std::optional<XWindow> overlay() const;
    // The window of a sticker rain while one falls.
    std::optional<XWindow> rain() const;
    std::optional<XWindow> menu() const;
    // The overlay's pixels placed where they show, on a transparent screen-sized image.
    QImage overlayImage() const;
    // The same of the rain's window; a null image while no rain falls.
    QImage rainImage() const;
    // Whether a window stacked above the overlay covers that point of the screen.
    bool isCovered(QPoint at) const;
    // The pets in the overlay's bottom band, left to right.
    std::vector<Blob> pets() const { return petBlobs(overlayImage(), petWidth); }
};

// A window of the program as wide as the screen and standing on its bottom, as tall as the
// pets or a rain need: its overlay, or a rain's.
bool coversTheBottom(const XWindow &w);

class TwoPartnersDesktop
{
public:
    static constexpr QSize screenSize{1280, 800};
    static constexpr int menuWidth = 340;

    // The program to run; screenshots go to that folder.
    TwoPartnersDesktop(const QString &program, const QString &shotsFolder);

    // Empty once the X server and the pairing server run.
    QString setUpError() const;

    struct Launch
    {
        QString joinCode; // POMELET_DEV_JOIN_CODE
        QString devOpen;  // POMELET_DEV_OPEN
    };
    // Starts the partner's program and waits for its "starting:" line and its overlay window.
    bool launch(Partner &p, const Launch &options = {});
    // Pairs the two profiles through the server's REST API and stores their sessions, as if each
    // had joined before, so the programs start paired.
    bool pairProfiles();
    // Both programs started, both online, each showing two pets, and a pet's width learnt (so
    // that two pets standing close count as two).
    bool launchPaired();

    bool xdotool(const Partner &p, const QStringList &arguments);
    // Moves the pointer there, lets the overlay's pointer tracking take the click over a pet,
    // then clicks.
    bool click(const Partner &p, QPoint at);
    // Presses the first button there, moves the pointer to `to` in that many even steps, a
    // frame or two apart, and releases it there.
    bool drag(const Partner &p, QPoint from, QPoint to, int steps = 10);
    // That many pets seen at the same place in two looks a frame or two apart: a pet that is
    // not walking away from a click.
    std::optional<std::vector<Blob>> standingPets(const Partner &p, std::size_t count,
                                                  int timeoutMs = 10000);
    // Both screens side by side, A's on the left.
    bool shoot(const QString &name) const;
    bool save(const QImage &image, const QString &name) const;

    // What that member sent to the server, of that kind ("t").
    std::vector<Json> framesFrom(const std::string &memberID, const std::string &kind) const;
    // What the server sent that member, of that kind.
    std::vector<Json> framesTo(const std::string &memberID, const std::string &kind) const;

    // What went wrong in the last helper that returned false.
    QString error;

    XvfbServer xvfb{true, screenSize, 2};
    TestPairingServer server;
    QNetworkAccessManager network;
    Partner a{QStringLiteral("Ann"), QStringLiteral("ann"), 0};
    Partner b{QStringLiteral("Bo"), QStringLiteral("bo"), 1};
    std::string idA;
    std::string idB;

private:
    QProcessEnvironment environment(const Partner &p) const;
    // Both partners' pet width, from two pets seen apart or close together.
    void learnPetWidth();

    QString m_program;
    bool m_listening = false;
    QDir m_shots;
};

} // namespace pomelet::test
