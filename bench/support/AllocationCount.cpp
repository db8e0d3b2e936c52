#include "bench/support/AllocationCount.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<long> g_allocations { 0 };
thread_local long t_allocations = 0;

}

long velka::bench::AllocationCount() { return g_allocations.load(); }
long velka::bench::ThreadAllocationCount() { return t_allocations; }

// Every allocation of the process is counted, so a decoder that allocates
// shows up in the per-frame counter. GCC cannot see that these replace the
// global pair and takes malloc/free here for a mismatch.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
void* operator new(std::size_t size)
{
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    ++t_allocations;
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
