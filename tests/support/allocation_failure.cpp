/*
 * Replaces the nothrow forms of new for the whole program so that a test can make one chosen
 * allocation return null. Both forms share one countdown and otherwise pass on to the throwing
 * forms, turning an exception into null.
 */
#include "support/allocation_failure.h"

#include <cstddef>
#include <new>

namespace {

int countdown = -1; // allocations to let through before the failing one; -1: none fails

bool fails_now()
{
    if (countdown < 0) return false;
    // With a skip of 2 the calls see 2, 1 and 0: the third fails and leaves -1, which disarms the
    // countdown.
    return countdown-- == 0;
}

} // namespace

void fail_nothrow_allocation(int skip)
{
    countdown = skip < 0 ? 0 : skip;
}

void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    if (fails_now()) return nullptr;
    try {
        return ::operator new(size);
    } catch (...) {
        return nullptr;
    }
}

void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    if (fails_now()) return nullptr;
    try {
        return ::operator new[](size);
    } catch (...) {
        return nullptr;
    }
}
