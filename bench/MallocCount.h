#pragma once

#include <cstdint>

namespace bench_support {

// Heap allocations of the whole program so far, whether through operator new or straight from
// malloc, calloc or realloc (Bullet's allocator calls malloc): the benchmark binary wraps glibc's
// entry points.
std::uint64_t MallocCount();

}  // namespace bench_support
