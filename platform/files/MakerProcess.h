#pragma once
// Whether the process that made a file is gone, told from the process table
// rather than from a lock on the file, which any user who may open the file
// can hold to keep it from being removed.

#include <sys/types.h>

#include <chrono>

// How much later than the file's time a process must have started to be
// taken for another: a file's times come from a coarse clock, up to a clock
// tick behind the one that times a process's start, and the two are compared
// through the offset between the real-time and the boot clocks now, which
// drifts a little while the system runs.
inline constexpr std::chrono::nanoseconds kLaterStartMargin = std::chrono::seconds(1);

// True when the process `pid`, which made the open file `fd`, is known to be
// gone: no such process runs (a zombie has closed its files), or the one that
// runs started more than kLaterStartMargin after the file was made (its
// birth, else its last change), so that it took the number of a process that
// ended. False while the maker may live, and when it cannot be told (no /proc).
bool makerOfFileIsGone(pid_t pid, int fd);
