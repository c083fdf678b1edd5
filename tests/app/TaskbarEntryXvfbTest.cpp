// The taskbar entry on a real X server: the property of a window that is not mapped yet, and
// the request to the window manager for one that is (this test listens where a window
// manager would).
#include "app/windows/TaskbarEntry.h"
#include "support/WaitUntil.h"
#include "support/XvfbServer.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QProcess>
#include <QWidget>

#include <xcb/xcb.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <optional>
#include <vector>

using namespace pomelet;

namespace {

// Each test gets its own X server and a plain xcb connection as the client that owns the window.
// The window is created but left unmapped, so a test that needs a mapped one maps it itself. A
// failed assertion in SetUp skips the test body but not TearDown, which is why the connection
// starts null and is checked there.
class TaskbarEntryXvfbTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(xvfb.isRunning()) << xvfb.error().toStdString();
        const QByteArray name = xvfb.display().toLocal8Bit();
        c = xcb_connect(name.constData(), nullptr);
        ASSERT_FALSE(xcb_connection_has_error(c));
        root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
        window = xcb_generate_id(c);
        xcb_create_window(c, XCB_COPY_FROM_PARENT, window, root, 0, 0, 100, 100, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
        xcb_flush(c);
    }
    void TearDown() override
    {
        if (c)
            xcb_disconnect(c);
    }

    // Creates the name if the server does not know it yet, so the result can be compared even
    // before other code has used it. Atoms belong to the server, not to a connection, so they also
    // match those in events another client receives.
    xcb_atom_t atom(const char *name)
    {
        auto *reply = xcb_intern_atom_reply(
            c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
        const xcb_atom_t a = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
        return a;
    }

    std::vector<xcb_atom_t> states()
    {
        // Reads at most 64 atoms, as the length is counted in 32-bit units, while the value's
        // length comes back in bytes, hence the division by 4. A property that is not set has
        // format 0 and gives an empty list.
        auto *reply = xcb_get_property_reply(
            c, xcb_get_property(c, 0, window, atom("_NET_WM_STATE"), XCB_ATOM_ATOM, 0, 64),
            nullptr);
        std::vector<xcb_atom_t> atoms;
        if (reply && reply->format == 32) {
            const auto *values = static_cast<const xcb_atom_t *>(xcb_get_property_value(reply));
            atoms.assign(values, values + xcb_get_property_value_length(reply) / 4);
        }
        std::free(reply);
        return atoms;
    }

    test::XvfbServer xvfb{false, QSize(800, 600)};
    xcb_connection_t *c = nullptr;
    xcb_window_t root = 0;
    xcb_window_t window = 0;
};

} // namespace

TEST_F(TaskbarEntryXvfbTest, anUnmappedWindowCarriesTheStateAndKeepsItsOtherStates)
{
    const xcb_atom_t above = atom("_NET_WM_STATE_ABOVE");
    const xcb_atom_t skip = atom("_NET_WM_STATE_SKIP_TASKBAR");
    // The window starts with a state of its own, so a call that replaced the whole list instead of
    // adding to it would show. The comparisons below also fix the order: the new atom comes after
    // the existing one.
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, atom("_NET_WM_STATE"), XCB_ATOM_ATOM, 32,
                        1, &above);

    setTaskbarEntry(c, root, window, TaskbarEntry::Hidden);
    EXPECT_EQ(states(), (std::vector<xcb_atom_t>{above, skip}));
    setTaskbarEntry(c, root, window, TaskbarEntry::Hidden);
    EXPECT_EQ(states(), (std::vector<xcb_atom_t>{above, skip})) << "set once, not twice";
    setTaskbarEntry(c, root, window, TaskbarEntry::Shown);
    EXPECT_EQ(states(), (std::vector<xcb_atom_t>{above}));
}

TEST_F(TaskbarEntryXvfbTest, aMappedWindowAsksTheWindowManagerThroughTheRootWindow)
{
    // A second client stands in for the window manager, listening on the root window.
    const QByteArray name = xvfb.display().toLocal8Bit();
    xcb_connection_t *manager = xcb_connect(name.constData(), nullptr);
    ASSERT_FALSE(xcb_connection_has_error(manager));
    // Many clients may select this mask on the root, and it leaves mapping alone. The redirect
    // mask would turn the map request below into an event for this client, and the window would
    // stay unmapped.
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(manager, root, XCB_CW_EVENT_MASK, &mask);
    // The focus itself does not matter: waiting for a reply proves that the server has handled the
    // mask change. Requests on two connections have no fixed order, so without this the message
    // could be sent before anyone listens and the wait below would hang.
    free(xcb_get_input_focus_reply(manager, xcb_get_input_focus(manager), nullptr));
    xcb_map_window(c, window);
    xcb_flush(c);
    free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));

    // The numbers are the actions of a _NET_WM_STATE message: 1 adds the state, 0 removes it.
    const std::pair<TaskbarEntry, uint32_t> requests[] = {{TaskbarEntry::Hidden, 1},
                                                          {TaskbarEntry::Shown, 0}};
    for (const auto &[entry, action] : requests) {
        setTaskbarEntry(c, root, window, entry);
        std::optional<xcb_client_message_event_t> message;
        // Other events, such as the one for the mapping, are dropped until a client message
        // arrives. The wait has no time limit; it returns null only when the connection fails,
        // which leaves the message empty for the assertion below.
        while (xcb_generic_event_t *event = xcb_wait_for_event(manager)) {
            // The top bit marks an event sent by a client rather than made by the server: 161 &
            // 0x7f is 33, the client message type.
            const bool isMessage = (event->response_type & 0x7f) == XCB_CLIENT_MESSAGE;
            if (isMessage)
                message = *reinterpret_cast<xcb_client_message_event_t *>(event);
            std::free(event);
            if (isMessage)
                break;
        }
        ASSERT_TRUE(message);
        EXPECT_EQ(message->window, window);
        EXPECT_EQ(message->type, atom("_NET_WM_STATE"));
        EXPECT_EQ(message->data.data32[0], action);
        EXPECT_EQ(message->data.data32[1], atom("_NET_WM_STATE_SKIP_TASKBAR"));
        EXPECT_EQ(message->data.data32[3], 1u) << "a normal application asks";
    }
    // Nobody acts on the requests here, so a property on the window could only come from a direct
    // write.
    EXPECT_TRUE(states().empty()) << "a mapped window's state is the window manager's to write";
    xcb_disconnect(manager);
}

namespace {

const char *policyChildKey = "POMELET_TEST_TASKBAR_POLICY_CHILD";

// Asks over Qt's own connection, so whatever Qt has already sent there is handled before this
// read. The native interface exists only on the xcb platform, so the caller must check the
// platform first.
bool hasSkipTaskbar(QWidget &window)
{
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t *c = x11->connection();
    auto intern = [c](const char *name) {
        auto *reply = xcb_intern_atom_reply(
            c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
        const xcb_atom_t a = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
        return a;
    };
    auto *reply =
        xcb_get_property_reply(c,
                               xcb_get_property(c, 0, static_cast<xcb_window_t>(window.winId()),
                                                intern("_NET_WM_STATE"), XCB_ATOM_ATOM, 0, 64),
                               nullptr);
    bool found = false;
    if (reply && reply->format == 32) {
        const auto *values = static_cast<const xcb_atom_t *>(xcb_get_property_value(reply));
        const xcb_atom_t skip = intern("_NET_WM_STATE_SKIP_TASKBAR");
        for (int i = 0; i < xcb_get_property_value_length(reply) / 4; ++i)
            found = found || values[i] == skip;
    }
    std::free(reply);
    return found;
}

// What a window manager does when a window is withdrawn.
void dropState(QWidget &window)
{
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t *c = x11->connection();
    const char *name = "_NET_WM_STATE";
    auto *reply = xcb_intern_atom_reply(
        c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
    xcb_delete_property(c, static_cast<xcb_window_t>(window.winId()), reply->atom);
    std::free(reply);
    xcb_flush(c);
}

} // namespace

// The platform plugin is chosen when the application object is made, so this process cannot switch
// to xcb. It starts its own executable again on a fresh X server, with a filter for the child test
// and a variable that lets it run.
TEST(TaskbarPolicyXvfb, ourWindowsKeepTheEntryThroughQtsMappingAndEveryNewShow)
{
    test::XvfbServer xvfb(false, QSize(800, 600));
    ASSERT_TRUE(xvfb.isRunning()) << xvfb.error().toStdString();
    QProcessEnvironment environment = xvfb.environment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.insert(policyChildKey, QStringLiteral("1"));
    QProcess child;
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=TaskbarPolicyXvfbChild.*")});
    ASSERT_TRUE(child.waitForFinished(60000));
    const QString out = QString::fromLocal8Bit(child.readAll());
    EXPECT_EQ(child.exitCode(), 0) << out.toStdString();
    // The exit code alone proves little: it is also 0 when the child test is skipped or the filter
    // matches nothing. Only a test that really ran is counted as passed.
    EXPECT_TRUE(out.contains(QStringLiteral("[  PASSED  ] 1 test"))) << out.toStdString();
}

// Runs only as the child of the test above, on the xcb platform.
TEST(TaskbarPolicyXvfbChild, keepsTheEntryOnAWindowOfThisProgram)
{
    if (!qEnvironmentVariableIsSet(policyChildKey))
        GTEST_SKIP() << "runs only as the child of the X11 policy test";
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    TaskbarPolicy policy(TaskbarEntry::Hidden);
    QWidget window;
    window.resize(120, 80);
    // Tracked before the first show, so the entry has to survive the state Qt writes while
    // mapping.
    policy.track(&window);
    window.show();
    ASSERT_TRUE(test::waitUntil([&] { return window.windowHandle()->isExposed(); }));
    EXPECT_TRUE(hasSkipTaskbar(window)) << "Qt's own state on mapping keeps ours";

    window.hide();
    // With the property gone, the old value cannot satisfy the next check; the state must be
    // written anew on show.
    dropState(window);
    window.show();
    EXPECT_TRUE(hasSkipTaskbar(window)) << "set again when shown after a withdrawal";

    window.hide();
    // Changed while the window is hidden, so the next show must not bring the earlier state back.
    policy.setEntry(TaskbarEntry::Shown);
    window.show();
    EXPECT_FALSE(hasSkipTaskbar(window));
}
