#pragma once

#include <ctime>

/** The calling thread's CPU time in seconds, so that other work on a shared
    machine does not skew the ratio between sizes. */
inline double threadSeconds()
{
    timespec t {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
    return (double) t.tv_sec + (double) t.tv_nsec * 1.0e-9;
}
