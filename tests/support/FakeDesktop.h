// Stand-ins for the desktop around the controller in headless tests: screens, the overlay's
// window system, a file chooser that answers a preset path and a clipboard that keeps its text.
#pragma once

#include "app/controller/Clipboard.h"
#include "app/controller/FileChooser.h"
#include "app/overlay/OverlayPlatform.h"
#include "app/overlay/ScreenSource.h"

#include <QStringList>

namespace pomelet::test {

class FakeScreenList final : public ScreenSource
{
public:
    FakeScreenList()
    {
        ScreenEntry entry;
        entry.outputName = QStringLiteral("eDP-1");
        entry.geometry = QRect(0, 0, 1512, 982);
        entry.availableGeometry = QRect(0, 25, 1512, 957);
        entry.isPrimary = true;
        entries = {entry};
    }
    QList<ScreenEntry> screens() const override { return entries; }
    QList<ScreenEntry> entries;
};

// Shapes nothing; the pointer stays off screen unless a test moves it.
class FakeWindowSystem final : public WindowShape, public WindowServer, public PointerSource
{
public:
    void setInputRegion(QWidget &, const QRegion &region) override { input = region; }
    void setDrawnRegion(QWidget &, const std::optional<QRegion> &) override {}
    bool compositorRunning() override { return true; }
    std::optional<QRect> frameOf(QWidget &) override { return std::nullopt; }
    void markAsOverlay(QWidget &) override {}
    PointerState state() override { return pointer; }

    OverlayPlatform platform() { return {this, this, this}; }

    QRegion input;
    PointerState pointer{{-100, -100}, false};
};

class FakeFileChooser final : public FileChooser
{
public:
    std::optional<QString> choosePicture(const QString &message) override
    {
        messages.append(message);
        return answer;
    }
    std::optional<QString> answer;
    QStringList messages;
};

class FakeClipboard final : public Clipboard
{
public:
    void setText(const QString &value) override { text = value; }
    QString text;
};

} // namespace pomelet::test
