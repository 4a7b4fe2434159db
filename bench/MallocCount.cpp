/*
 * Replaces the C allocation functions with versions that count each request, failed ones included,
 * and hand it on to glibc.
 */
#include "MallocCount.h"

#include <atomic>
#include <cstddef>

namespace {
// Initialised at compile time, so allocations made before main count too. Relaxed order is enough
// because no other data depends on the number.
std::atomic<std::uint64_t> gMallocs{0};
}  // namespace

extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* pointer, std::size_t size);
void __libc_free(void* pointer);

void* malloc(std::size_t size) {
    gMallocs.fetch_add(1, std::memory_order_relaxed);
    return __libc_malloc(size);
}
void* calloc(std::size_t count, std::size_t size) {
    gMallocs.fetch_add(1, std::memory_order_relaxed);
    return __libc_calloc(count, size);
}
void* realloc(void* pointer, std::size_t size) {
    gMallocs.fetch_add(1, std::memory_order_relaxed);
    return __libc_realloc(pointer, size);
}
// Not counted, so the total never goes down.
void free(void* pointer) {
    __libc_free(pointer);
}
}

namespace bench_support {

std::uint64_t MallocCount() {
    return gMallocs.load(std::memory_order_relaxed);
}

}  // namespace bench_support
