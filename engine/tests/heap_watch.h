// The global operator new and delete of a test or benchmark program, replaced by ones over malloc and free
// that count every allocation and can be made to fail. Include this file in exactly one translation unit of
// the program.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>

namespace kiv::testing {

// Allocations made since the program started.
inline std::atomic<std::size_t> heapAllocations{0};
// How many more allocations succeed before one fails with std::bad_alloc; below zero, none fails.
inline std::atomic<long> allocationsBeforeFailure{-1};

}  // namespace kiv::testing

void* operator new(std::size_t size) {
    using kiv::testing::allocationsBeforeFailure;
    for (long left = allocationsBeforeFailure.load(); left >= 0;) {
        if (allocationsBeforeFailure.compare_exchange_weak(left, left - 1)) {
            if (left == 0) throw std::bad_alloc();
            break;
        }
    }
    kiv::testing::heapAllocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
