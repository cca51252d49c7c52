#pragma once
// What the benchmarks measure by hand beside Google Benchmark's own timing: the time of one call, to put a
// measured run and its baseline side by side in the same iteration, and the heap in use, for what a client
// holds after some work.
#include <QElapsedTimer>
#include <malloc.h>

namespace benchsupport {

// Nanoseconds of one call of fn.
template <typename Fn>
qint64 nanosOf(Fn &&fn)
{
    QElapsedTimer timer;
    timer.start();
    fn();
    return timer.nsecsElapsed();
}

// Bytes of the process's heap in use (every arena).
inline size_t heapInUse() { return mallinfo2().uordblks; }

} // namespace benchsupport
