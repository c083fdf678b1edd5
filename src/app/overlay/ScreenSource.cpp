/*
 * Turns Qt's screens into entries for the display lookup and folds Qt's separate screen signals
 * into the one signal changed(). Entries are built anew on each screens() call, so a listener
 * simply asks again after changed(). The signals are connected only while the source is
 * constructed, on the first call of system(), so the application object must exist by then.
 */
#include "app/overlay/ScreenSource.h"

#include <QGuiApplication>
#include <QWindow>

namespace pomelet {

namespace {

class SystemScreenSource final : public ScreenSource
{
public:
    SystemScreenSource()
    {
        auto *app = qGuiApp;
        if (!app)
            return;
        // Screens already present send no screenAdded, so they are followed here.
        for (QScreen *screen : QGuiApplication::screens())
            follow(screen);
        // The new screen is followed before listeners hear of it, so its later geometry changes
        // are reported too.
        connect(app, &QGuiApplication::screenAdded, this, [this](QScreen *screen) {
            follow(screen);
            Q_EMIT changed();
        });
        connect(app, &QGuiApplication::screenRemoved, this, &ScreenSource::changed);
        connect(app, &QGuiApplication::primaryScreenChanged, this, &ScreenSource::changed);
    }

    QList<ScreenEntry> screens() const override
    {
        QList<ScreenEntry> entries;
        const QScreen *primary = QGuiApplication::primaryScreen();
        const QWindow *focus = QGuiApplication::focusWindow();
        // Null when none of this application's windows has the focus; holdsFocus then stays false
        // in every entry.
        const QScreen *focused = focus ? focus->screen() : nullptr;
        for (QScreen *screen : QGuiApplication::screens()) {
            ScreenEntry entry;
            entry.screen = screen;
            entry.outputName = screen->name();
            entry.manufacturer = screen->manufacturer();
            entry.model = screen->model();
            entry.serialNumber = screen->serialNumber();
            entry.geometry = screen->geometry();
            entry.availableGeometry = screen->availableGeometry();
            entry.isPrimary = screen == primary;
            entry.holdsFocus = screen == focused;
            entries.append(entry);
        }
        return entries;
    }

private:
    void follow(QScreen *screen)
    {
        connect(screen, &QScreen::geometryChanged, this, &ScreenSource::changed);
        connect(screen, &QScreen::availableGeometryChanged, this, &ScreenSource::changed);
    }
};

} // namespace

const ScreenSource &ScreenSource::system()
{
    static const SystemScreenSource source;
    return source;
}

} // namespace pomelet
