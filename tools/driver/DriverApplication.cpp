/*
 * Creates the Qt application object on demand, with static arguments because QCoreApplication
 * refers to them for its whole life.
 */
#include "driver/DriverApplication.h"

namespace pomelet::driver {

std::unique_ptr<QCoreApplication> ensureApplication()
{
    if (QCoreApplication::instance())
        return nullptr;
    static int argc = 1;
    static char name[] = "pomelet-driver";
    static char *argv[] = {name, nullptr};
    return std::make_unique<QCoreApplication>(argc, argv);
}

} // namespace pomelet::driver
