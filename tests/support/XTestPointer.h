// The pointer of a private X server moved and clicked from inside the test through the X Test
// extension, as if a user did it: no helper program starts, and each call returns once the
// server has taken the events.
#pragma once

#include <QPoint>
#include <QString>

#include <cstdint>

struct xcb_connection_t;

namespace pomelet::test {

class XTestPointer
{
public:
    // The display name with its screen ("host:N.S"): moves go to that screen.
    explicit XTestPointer(const QString &display);
    ~XTestPointer();
    XTestPointer(const XTestPointer &) = delete;
    XTestPointer &operator=(const XTestPointer &) = delete;

    // The server has the X Test extension and the screen exists.
    bool isOpen() const;
    // To that point of the screen, in root coordinates.
    bool moveTo(QPoint at);
    bool press(int button = 1);
    bool release(int button = 1);
    // A press and its release at once, where the pointer is.
    bool click(int button = 1);

private:
    bool fake(std::uint8_t type, std::uint8_t detail, QPoint at = {});

    xcb_connection_t *m_connection = nullptr;
    std::uint32_t m_root = 0;
};

} // namespace pomelet::test
