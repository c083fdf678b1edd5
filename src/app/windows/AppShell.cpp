/*
 * Connects the tray, the window router and the taskbar policy to one AppModel. Requests from the
 * tray and the menus arrive as signals and end in openWindow or in the application's quit. Windows
 * reach the taskbar policy by two ways: those of the tray and router through their windowCreated
 * signals, the development windows by a direct call after they are opened. The constructor only
 * wires things up; launch then starts the tray and the model.
 */
#include "app/windows/AppShell.h"

#include "app/controller/AppModel.h"
#include "app/windows/DevWindows.h"
#include "app/windows/MenuView.h"
#include "app/windows/PetStudioView.h"
#include "app/windows/SettingsView.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>

#include <algorithm>

namespace pomelet {

namespace {

TaskbarEntry entryFor(bool showInTaskbar)
{
    return showInTaskbar ? TaskbarEntry::Shown : TaskbarEntry::Hidden;
}

// Tells a variable that is not set (nullopt) from one that is set to an empty text.
std::optional<QString> variable(const AppModel &model, const char *name)
{
    const auto &variables = model.environment().variables;
    const auto found = variables.find(name);
    if (found == variables.end())
        return std::nullopt;
    return QString::fromStdString(found->second);
}

} // namespace

AppShell::AppShell(AppModel &model, TrayShell::Tray tray, QObject *parent)
    : QObject(parent), m_model(model), m_taskbar(entryFor(model.showInDock())),
      m_tray([this] { return makeMenu(); }, tray)
{
    m_router.add(QStringLiteral("studio"), PetStudioView::windowFactory(m_model));
    connect(&m_tray, &TrayShell::studioRequested, this,
            [this] { openWindow(QStringLiteral("studio")); });
    connect(&m_tray, &TrayShell::settingsRequested, this,
            [this] { openWindow(QStringLiteral("settings")); });
    // Queued, so the quit runs from the event loop after the code that emitted the signal has
    // returned.
    connect(&m_tray, &TrayShell::quitRequested, qApp, &QCoreApplication::quit,
            Qt::QueuedConnection);
    connect(&m_tray, &TrayShell::windowCreated, &m_taskbar, &TaskbarPolicy::track);
    // The router gets a factory instead of a window, so the settings view is built when the
    // factory is called.
    m_router.add(QStringLiteral("settings"),
                 [this] { return std::make_unique<SettingsView>(m_model); });
    connect(&m_router, &WindowRouter::windowCreated, this,
            [this](const QString &, QWidget *window) { m_taskbar.track(window); });
    connect(&m_model, &AppModel::showInDockChanged, this, [this] {
        applyTaskbarSetting();
        // The setting's change also brings the application forward.
        if (QWidget *active = QApplication::activeWindow()) {
            // With no active window of this application nothing is raised.
            active->raise();
            active->activateWindow();
        }
    });
}

AppShell::~AppShell() = default;

void AppShell::launch()
{
    // Comes before the steps that can create windows, so the policy already holds the current
    // setting when they are tracked.
    applyTaskbarSetting();
    m_tray.start();
    m_model.start();
    openDevWindows();
}

void AppShell::prepareForQuit()
{
    m_model.prepareForQuit();
}

void AppShell::showMenuWindow()
{
    m_tray.showMenuWindow();
}

void AppShell::openWindow(const QString &id)
{
    m_router.open(id);
}

MenuView *AppShell::makeMenu()
{
    // Made without a parent: whoever asks for the menu has to take ownership of it.
    auto *menu = new MenuView(m_model);
    connect(menu, &MenuView::windowRequested, this, &AppShell::openWindow);
    connect(menu, &MenuView::quitRequested, qApp, &QCoreApplication::quit, Qt::QueuedConnection);
    return menu;
}

void AppShell::openDevWindows()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    std::vector<DevWindows::Planned> planned =
        DevWindows::plan(variable(m_model, DevWindows::environmentKey),
                         screen ? std::optional<QRect>(screen->availableGeometry()) : std::nullopt);
    // Each branch hands over a raw pointer without an owner, hence the release(). DevWindows::open
    // puts the widget into a window's layout, which makes that window its parent and so its owner.
    m_devWindows = DevWindows::open(planned, [this](DevWindows::Content content) -> QWidget * {
        if (content == DevWindows::Content::Studio)
            return PetStudioView::makeWindow(m_model).release();
        if (content == DevWindows::Content::Settings)
            return new SettingsView(m_model);
        return makeMenu();
    });
    // These windows pass through neither the router nor the tray, so no signal would bring them to
    // the taskbar policy.
    for (const std::unique_ptr<QWidget> &window : m_devWindows)
        m_taskbar.track(window.get());
}

void AppShell::applyTaskbarSetting()
{
    m_taskbar.setEntry(entryFor(m_model.showInDock()));
}

} // namespace pomelet
