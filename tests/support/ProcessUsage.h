// What a running process costs, read from /proc: for the benchmarks that run the program.
#pragma once

#include <QtGlobal>

namespace pomelet::test {

// User plus system time, in seconds.
double cpuSeconds(qint64 pid);
// Times any thread of the process went to sleep (and so was woken again).
double voluntarySwitches(qint64 pid);
// Resident set size, in MiB.
double residentMegabytes(qint64 pid);

} // namespace pomelet::test
