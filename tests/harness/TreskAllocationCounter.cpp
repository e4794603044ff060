/*
 * Counts the heap allocations a thread makes while a given function runs. Sanitizer hooks or the
 * malloc family defined here pass each request to countAllocation, which adds to the thread's
 * totals only while armed. The measuring functions clear their total, arm, run the function and
 * disarm.
 */
#include "TreskAllocationCounter.h"

#include <cstdlib>

namespace
{
    // One per thread, so other threads' allocations stay out.
    thread_local bool countingArmed = false;
    thread_local int allocations = 0;
    thread_local std::size_t allocatedBytes = 0;

    inline void countAllocation (std::size_t size) noexcept
    {
        if (countingArmed)
        {
            ++allocations;
            allocatedBytes += size;
        }
    }
}

#if defined (__SANITIZE_ADDRESS__) || defined (__SANITIZE_THREAD__)
extern "C" int __sanitizer_install_malloc_and_free_hooks (void (*) (const volatile void*, std::size_t),
                                                         void (*) (const volatile void*));

namespace
{
    void onAllocation (const volatile void*, std::size_t size) { countAllocation (size); }
    void onRelease (const volatile void*) {}

    const bool hooksInstalled = __sanitizer_install_malloc_and_free_hooks (onAllocation, onRelease) != 0;
}
#else
extern "C"
{
    // The C library's own entry points; calling malloc from the malloc below would recurse without
    // end.
    void* __libc_malloc (std::size_t);
    void* __libc_calloc (std::size_t, std::size_t);
    void* __libc_realloc (void*, std::size_t);

    void* malloc (std::size_t size) { countAllocation (size); return __libc_malloc (size); }
    void* calloc (std::size_t n, std::size_t size) { countAllocation (n * size); return __libc_calloc (n, size); }
    // Counts the whole new size, not the growth: going from 100 to 150 bytes adds 150.
    void* realloc (void* p, std::size_t size) { countAllocation (size); return __libc_realloc (p, size); }
}

namespace { const bool hooksInstalled = true; }
#endif

int treskAllocationsDuring (const std::function<void()>& f)
{
    allocations = 0;
    countingArmed = true;
    f();
    countingArmed = false;
    return allocations;
}

std::size_t treskBytesAllocatedDuring (const std::function<void()>& f)
{
    allocatedBytes = 0;
    countingArmed = true;
    f();
    countingArmed = false;
    return allocatedBytes;
}

bool treskAllocationsCounted()
{
    return hooksInstalled;
}
