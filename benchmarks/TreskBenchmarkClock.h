#pragma once

#include <chrono>

/** Seconds of wall-clock time since a start taken from
    std::chrono::steady_clock::now(). */
inline double treskSecondsSince (std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
}
