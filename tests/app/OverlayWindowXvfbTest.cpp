// The overlay window on a real X server: the driver's overlay runs on a private Xvfb with a
// compositor, and the test looks at it from its own X connections, moving and clicking the
// pointer through the XTEST extension.
#include "support/XvfbServer.h"

#include <QElapsedTimer>
#include <QList>
#include <QPoint>
#include <QProcess>
#include <QRect>
#include <QStringList>
#include <QThread>
#include <gtest/gtest.h>

#include <xcb/shape.h>
#include <xcb/xcb.h>

#include <X11/Xlib.h>
#include <dlfcn.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

using namespace pomelet;

namespace {

// libXtst comes with the X utilities; only two of its calls are needed.
struct XTest
{
    using Motion = int (*)(Display *, int, int, int, unsigned long);
    using Button = int (*)(Display *, unsigned int, int, unsigned long);
    // The members are initialised in declaration order, so the library handle has to come before
    // the two pointers that are looked up in it. If the library cannot be loaded both pointers are
    // null, and SetUp stops the test before anything calls them.
    void *library = dlopen("libXtst.so.6", RTLD_NOW);
    Motion motion =
        library ? reinterpret_cast<Motion>(dlsym(library, "XTestFakeMotionEvent")) : nullptr;
    Button button =
        library ? reinterpret_cast<Button>(dlsym(library, "XTestFakeButtonEvent")) : nullptr;
    // The looked-up pointers are dead after this. TearDown has closed the X display by then, so no
    // display that used the extension outlives the library.
    ~XTest()
    {
        if (library)
            dlclose(library);
    }
};

// Interns the atom if the server does not know the name yet, and gives 0 when there is no reply.
// Like the other helpers here it waits for the server's answer and frees the reply itself; free
// accepts null.
xcb_atom_t atom(xcb_connection_t *c, const char *name)
{
    xcb_intern_atom_reply_t *r =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t a = r ? r->atom : 0;
    std::free(r);
    return a;
}

// Reads a property of 32-bit values, such as atoms or a desktop number. The 64 in the request
// counts four-byte units, so at most 64 values come back. A missing property or one of another
// format gives an empty list.
std::vector<uint32_t> property(xcb_connection_t *c, xcb_window_t w, const char *name)
{
    xcb_get_property_reply_t *r = xcb_get_property_reply(
        c, xcb_get_property(c, 0, w, atom(c, name), XCB_GET_PROPERTY_TYPE_ANY, 0, 64), nullptr);
    std::vector<uint32_t> values;
    if (r && r->format == 32) {
        const auto *data = static_cast<const uint32_t *>(xcb_get_property_value(r));
        // The length is in bytes: four atoms are 16 bytes, and 16 / 4 gives four values.
        values.assign(data, data + xcb_get_property_value_length(r) / 4);
    }
    std::free(r);
    return values;
}

// The byte-string counterpart of property(): only format 8 is taken, and 256 four-byte units allow
// up to 1024 bytes. The length is passed along because the value has no terminating zero.
std::string text(xcb_connection_t *c, xcb_window_t w, const char *name)
{
    xcb_get_property_reply_t *r = xcb_get_property_reply(
        c, xcb_get_property(c, 0, w, atom(c, name), XCB_GET_PROPERTY_TYPE_ANY, 0, 256), nullptr);
    std::string value;
    if (r && r->format == 8)
        value.assign(static_cast<const char *>(xcb_get_property_value(r)),
                     std::size_t(xcb_get_property_value_length(r)));
    std::free(r);
    return value;
}

// The position is relative to the parent window, so for a child of the root it is the place on the
// screen.
QRect geometry(xcb_connection_t *c, xcb_window_t w)
{
    xcb_get_geometry_reply_t *r = xcb_get_geometry_reply(c, xcb_get_geometry(c, w), nullptr);
    const QRect g = r ? QRect(r->x, r->y, r->width, r->height) : QRect();
    std::free(r);
    return g;
}

// The rectangles are in the window's own coordinates, not the screen's. A window with an empty
// input shape lets pointer events through to whatever lies below it.
QList<QRect> inputShape(xcb_connection_t *c, xcb_window_t w)
{
    QList<QRect> rects;
    xcb_shape_get_rectangles_reply_t *r = xcb_shape_get_rectangles_reply(
        c, xcb_shape_get_rectangles(c, w, XCB_SHAPE_SK_INPUT), nullptr);
    if (r) {
        const xcb_rectangle_t *data = xcb_shape_get_rectangles_rectangles(r);
        for (int i = 0; i < xcb_shape_get_rectangles_rectangles_length(r); ++i)
            rects.append(QRect(data[i].x, data[i].y, data[i].width, data[i].height));
    }
    std::free(r);
    return rects;
}

// Holds two connections of its own to the server: the xcb one reads windows and receives events,
// the Xlib one exists because the XTEST calls take a Display. The overlay itself lives in a
// separate process, seen only through the server and its standard output.
class OverlayWindowXvfbTest : public ::testing::Test
{
protected:
    // A failed assertion here skips the test body but not TearDown, which is why the handles start
    // out null and are checked before they are closed.
    void SetUp() override
    {
        ASSERT_TRUE(xvfb.isRunning()) << xvfb.error().toStdString();
        ASSERT_TRUE(xtest.motion && xtest.button) << "libXtst.so.6 is missing";
        const QByteArray name = xvfb.display().toLocal8Bit();
        c = xcb_connect(name.constData(), nullptr);
        // xcb_connect returns an object even when it fails, so a null check would prove nothing.
        ASSERT_FALSE(xcb_connection_has_error(c));
        root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
        input = XOpenDisplay(name.constData());
        ASSERT_TRUE(input);
    }
    void TearDown() override
    {
        // A failed assertion can leave the driver running. It is ended first, while its X server
        // is still up, and waited for so that the QProcess is not destroyed with a live child.
        if (driver.state() != QProcess::NotRunning) {
            driver.kill();
            driver.waitForFinished(5000);
        }
        if (input)
            XCloseDisplay(input);
        if (c)
            xcb_disconnect(c);
    }
    // The next line of the driver's output that starts with the prefix.
    std::optional<QString> lineStarting(const QString &prefix, int timeoutMs = 10000)
    {
        // Lines that do not match are read and dropped, so calls have to follow the order in which
        // the driver prints.
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < timeoutMs) {
            // Lines already buffered are used up before waiting, since waitForReadyRead only
            // reports new data.
            while (driver.canReadLine()) {
                const QString line = QString::fromUtf8(driver.readLine()).trimmed();
                if (line.startsWith(prefix))
                    return line;
            }
            driver.waitForReadyRead(100);
        }
        return std::nullopt;
    }
    void pointerTo(QPoint p)
    {
        // The coordinates are absolute on screen 0. Xlib buffers requests and no reply is awaited
        // here, so without the flush the pointer might not move.
        xtest.motion(input, 0, p.x(), p.y(), 0);
        XFlush(input);
    }
    // Whether the window's input shape becomes the expected one within a few seconds; the
    // click-through check runs on the overlay's next frames.
    ::testing::AssertionResult inputShapeBecomes(xcb_window_t window, const QList<QRect> &expected)
    {
        // Polls every 10 ms and keeps the last shape seen for the failure message. The comparison
        // includes the order of the rectangles.
        QList<QRect> shape;
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < 5000) {
            shape = inputShape(c, window);
            if (shape == expected)
                return ::testing::AssertionSuccess();
            QThread::msleep(10);
        }
        ::testing::AssertionResult failure = ::testing::AssertionFailure();
        failure << "input shape still";
        for (const QRect &r : shape)
            failure << " (" << r.x() << ", " << r.y() << ", " << r.width() << ", " << r.height()
                    << ")";
        return failure;
    }
    void click()
    {
        // A press followed by a release of button 1, wherever the pointer is at that moment, so
        // pointerTo has to come first.
        xtest.button(input, 1, 1, 0);
        xtest.button(input, 1, 0, 0);
        XFlush(input);
    }
    // The mapped top-level window that the driver titled "Pomelet".
    xcb_window_t overlayWindow()
    {
        // Looks once, without waiting, and gives 0 if nothing matches. The tree lists children
        // from bottom to top, so with several matches the topmost wins.
        xcb_query_tree_reply_t *tree = xcb_query_tree_reply(c, xcb_query_tree(c, root), nullptr);
        xcb_window_t found = 0;
        if (tree) {
            const xcb_window_t *children = xcb_query_tree_children(tree);
            for (int i = 0; i < xcb_query_tree_children_length(tree); ++i) {
                xcb_get_window_attributes_reply_t *a = xcb_get_window_attributes_reply(
                    c, xcb_get_window_attributes(c, children[i]), nullptr);
                const bool viewable = a && a->map_state == XCB_MAP_STATE_VIEWABLE;
                std::free(a);
                if (viewable && text(c, children[i], "WM_NAME") == "Pomelet")
                    found = children[i];
            }
        }
        std::free(tree);
        return found;
    }

    // Declared first so that it is destroyed last, after the driver process that uses the display.
    test::XvfbServer xvfb{true};
    XTest xtest;
    xcb_connection_t *c = nullptr;
    xcb_window_t root = 0;
    Display *input = nullptr;
    QProcess driver;
};

TEST_F(OverlayWindowXvfbTest, overlayFloatsOverTheScreenAndTakesClicksOnlyOverThePet)
{
    // A plain window below the overlay, covering the screen, listening for presses.
    const xcb_window_t below = xcb_generate_id(c);
    const uint32_t mask = XCB_EVENT_MASK_BUTTON_PRESS;
    xcb_create_window(c, XCB_COPY_FROM_PARENT, below, root, 0, 0, 1920, 1080, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK,
                      &mask);
    xcb_map_window(c, below);
    // Sends the requests before the driver starts, so that the plain window is there first and the
    // overlay opens above it.
    xcb_flush(c);

    driver.setProcessEnvironment(xvfb.environment());
    // Errors go to the test's own output, which keeps them out of the lines that are parsed below.
    driver.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    driver.start(
        QStringLiteral(POMELET_DRIVER_PATH),
        {QStringLiteral("overlay"), QStringLiteral("--still"), QStringLiteral("--report")});
    ASSERT_TRUE(driver.waitForStarted(5000));
    // Waiting for this line also gives the overlay time to open before overlayWindow looks for it.
    const std::optional<QString> boxLine = lineStarting(QStringLiteral("box mine "));
    ASSERT_TRUE(boxLine);
    const QStringList n = boxLine->split(u' ');
    // A line such as "box mine 900 950 96 96" splits into six parts, and the last four are x, y,
    // width and height on the screen.
    ASSERT_EQ(n.size(), 6);
    const QRect box(n[2].toInt(), n[3].toInt(), n[4].toInt(), n[5].toInt());
    ASSERT_FALSE(box.isEmpty());

    const xcb_window_t overlay = overlayWindow();
    ASSERT_NE(overlay, 0u);
    // The lowest part of the visible frame (no panels): the medium band (320), the 96-point pet
    // and the effects' headroom (300).
    const QRect window = geometry(c, overlay);
    // 320 + 96 + 300 is a height of 716, and 1080 - 716 puts the top edge at 364.
    EXPECT_EQ(window, QRect(0, 364, 1920, 716));
    const std::vector<uint32_t> states = property(c, overlay, "_NET_WM_STATE");
    for (const char *state : {"_NET_WM_STATE_ABOVE", "_NET_WM_STATE_STICKY",
                              "_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER"})
        EXPECT_NE(std::find(states.begin(), states.end(), atom(c, state)), states.end()) << state;
    // This value is the convention for a window shown on all desktops.
    EXPECT_EQ(property(c, overlay, "_NET_WM_DESKTOP"), std::vector<uint32_t>{0xFFFFFFFF});

    // Away from the pet every click falls through.
    pointerTo({300, 300});
    EXPECT_TRUE(inputShapeBecomes(overlay, {}));
    // Over the pet the input shape is the pet's box, and a click is the pet's.
    pointerTo(box.center());
    // The box is in screen coordinates and the shape in window coordinates. With the window's top
    // at 364, a box at y 950 is expected at y 586. The shape must be in place before the click, or
    // the press would go to the window below.
    ASSERT_TRUE(inputShapeBecomes(overlay, {box.translated(-window.topLeft())}));
    click();
    EXPECT_TRUE(lineStarting(QStringLiteral("click mine"), 5000));

    pointerTo({300, 300});
    ASSERT_TRUE(inputShapeBecomes(overlay, {}));
    // Empties the queue so that only a press made from here on can count.
    while (xcb_generic_event_t *event = xcb_poll_for_event(c))
        std::free(event);
    click();
    bool pressedBelow = false;
    QElapsedTimer waited;
    waited.start();
    while (!pressedBelow && waited.elapsed() < 5000) {
        if (xcb_generic_event_t *event = xcb_poll_for_event(c)) {
            // The top bit of the type marks events sent by another client and is masked off. The
            // cast is valid only once the type is known to be a button press, so the order of the
            // two conditions matters.
            pressedBelow = (event->response_type & 0x7f) == XCB_BUTTON_PRESS &&
                           reinterpret_cast<xcb_button_press_event_t *>(event)->event == below;
            std::free(event);
        } else {
            QThread::msleep(10);
        }
    }
    EXPECT_TRUE(pressedBelow);
    // Gives the driver up to 300 ms to report a click. Silence is the expected outcome, so the
    // result is ignored.
    driver.waitForReadyRead(300);
    EXPECT_FALSE(driver.readAll().contains("click")); // the overlay saw nothing of it
}

} // namespace
