// The screens of the system as the display lookup sees them, behind a small interface so that
// tests can hand in any arrangement of monitors and change it.
#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QScreen>
#include <QString>

namespace pomelet {

// What the lookup needs of one screen. `screen` is the Qt screen itself (null for screens made up
// by a test); the identity fields come from the monitor's EDID and the output's name.
struct ScreenEntry
{
    QPointer<QScreen> screen;
    QString outputName;
    QString manufacturer;
    QString model;
    QString serialNumber;
    QRect geometry;
    QRect availableGeometry;
    bool isPrimary = false;
    bool holdsFocus = false; // shows the window that has the keyboard focus
};

class ScreenSource : public QObject
{
    Q_OBJECT

public:
    ~ScreenSource() override = default;
    // In the system's order.
    virtual QList<ScreenEntry> screens() const = 0;

    // QGuiApplication's screens.
    static const ScreenSource &system();

Q_SIGNALS:
    // A screen came or went, moved, resized, or the primary screen changed.
    void changed();
};

} // namespace pomelet
