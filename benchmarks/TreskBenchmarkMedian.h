#pragma once

#include <algorithm>
#include <vector>

/** The median of the times of a case's iterations: one slow iteration on a
    shared machine does not move it. 0 for none. */
inline double treskMedianOf (std::vector<double> times)
{
    if (times.empty())
        return 0.0;

    std::sort (times.begin(), times.end());
    const auto n = times.size();
    return n % 2 == 1 ? times[n / 2] : (times[n / 2 - 1] + times[n / 2]) / 2.0;
}
