// Runs one step of the overlay from a timer or an event and logs what it throws, so that no
// exception leaves a Qt event handler.
#pragma once

#include "support/Log.h"

#include <exception>
#include <string>

namespace pomelet {

template <typename Step>
void guardedStep(const char *what, Step &&step)
{
    try {
        step();
    } catch (const std::exception &e) {
        Log::error(std::string("overlay: ") + what + " failed: " + e.what());
    }
}

} // namespace pomelet
