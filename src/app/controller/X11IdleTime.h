// Idle time from the X server's screen-saver extension (XScreenSaverQueryInfo), on a display
// connection that outlives this reader.
#pragma once

#include "app/controller/IdleTime.h"

typedef struct _XDisplay Display;

namespace pomelet {

class X11IdleTime final : public IdleTime
{
public:
    explicit X11IdleTime(Display *display);

    std::chrono::milliseconds sinceLastInput() override;

private:
    Display *m_display;
    bool m_hasExtension = false;
};

} // namespace pomelet
