// The pomelet program: one process per profile (a second start opens the first one's menu
// window and exits), the controller built with the running desktop's services, the shell
// launched around it; it runs until it is told to quit (SIGTERM, SIGINT, SIGHUP or a Quit
// command), when the quit steps run from aboutToQuit.
#include "app/controller/AppModel.h"
#include "app/overlay/OverlayPlatform.h"
#include "app/windows/AppShell.h"
#include "app/windows/SingleInstance.h"
#include "core/records/Profile.h"

#include <QApplication>
#include <QProcessEnvironment>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

int quitPipe[2] = {-1, -1};

extern "C" void requestQuit(int)
{
    const char byte = 1;
    // Only async-signal-safe calls here; a full pipe already holds a request.
    const int saved = errno;
    [[maybe_unused]] const ssize_t written = ::write(quitPipe[1], &byte, 1);
    errno = saved;
}

// Turns the termination signals into QCoreApplication::quit() on the event loop.
void quitOnSignals(QCoreApplication &app)
{
    if (::pipe2(quitPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    auto *notifier = new QSocketNotifier(quitPipe[0], QSocketNotifier::Read, &app);
    QObject::connect(notifier, &QSocketNotifier::activated, &app, [] {
        char buffer[16];
        while (::read(quitPipe[0], buffer, sizeof buffer) > 0) {
        }
        QCoreApplication::quit();
    });
    struct sigaction action = {};
    action.sa_handler = requestQuit;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signal : {SIGTERM, SIGINT, SIGHUP})
        ::sigaction(signal, &action, nullptr);
}

std::map<std::string, std::string> variables()
{
    std::map<std::string, std::string> map;
    const QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const QString &key : environment.keys())
        map[key.toStdString()] = environment.value(key).toStdString();
    return map;
}

std::vector<std::string> arguments(int argc, char **argv)
{
    return std::vector<std::string>(argv, argv + argc);
}

} // namespace

int main(int argc, char **argv)
{
    std::signal(SIGPIPE, SIG_IGN);
    // X11 under Wayland (the overlay places itself and shapes its input), and window contents
    // sent without shared memory, whose waits would wake the process twice a frame.
    pomelet::OverlayPlatform::prepareProcess();
    const std::vector<std::string> commandLine = arguments(argc, argv);
    const std::map<std::string, std::string> environment = variables();

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Pomelet"));
    QApplication::setQuitOnLastWindowClosed(false);
    quitOnSignals(app);

    pomelet::SingleInstance instance(pomelet::SingleInstance::socketName(
        QString::fromStdString(pomelet::Profile::resolve(commandLine, environment))));
    if (instance.claim() == pomelet::SingleInstance::Claim::Second)
        return 0;

    pomelet::AppModel model(pomelet::AppModel::Environment::system(commandLine, environment));
    pomelet::AppShell shell(model);
    QObject::connect(&instance, &pomelet::SingleInstance::activationRequested, &shell,
                     &pomelet::AppShell::showMenuWindow);
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &shell,
                     [&shell] { shell.prepareForQuit(); });
    shell.launch();
    return app.exec();
}
