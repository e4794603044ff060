#pragma once

#include <cstddef>
#include <functional>

/** The heap allocations (malloc, calloc, realloc, new) that this thread makes
    while the function runs: seen through the sanitizer's allocation hooks in
    sanitized builds, otherwise through this program's own malloc in front of
    the C library's. */
int treskAllocationsDuring (const std::function<void()>& f);

/** The bytes those allocations ask for, in all, seen the same way: work
    that copies a growing text at each step shows here as its square. */
std::size_t treskBytesAllocatedDuring (const std::function<void()>& f);

/** Whether allocations are seen at all (the hooks were taken). */
bool treskAllocationsCounted();
