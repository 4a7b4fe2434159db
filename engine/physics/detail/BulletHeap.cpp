#include "engine/physics/detail/BulletHeap.h"

#include <LinearMath/btAlignedAllocator.h>

#include <array>
#include <bit>
#include <cstddef>
#include <cstdlib>

namespace engine::physics_detail {
namespace {

// Size classes are powers of two from 32 bytes to 1 MiB; larger blocks go straight to the heap.
constexpr int kSmallestClass = 5;
constexpr int kClassCount = 16;
constexpr std::uint32_t kDirect = ~std::uint32_t{0};

struct Header {
    void* block;
    std::uint32_t sizeClass;
};

struct FreeBlock {
    FreeBlock* next;
};

// Bullet runs on the engine's main thread only, so the lists take no lock.
std::array<FreeBlock*, kClassCount> g_free{};
std::uint64_t g_heapAllocations = 0;

void* Allocate(std::size_t size, int alignment) {
    const auto align = static_cast<std::size_t>(alignment < 16 ? 16 : alignment);
    const std::size_t total = size + align + sizeof(Header);
    const int log = std::bit_width(total - 1);
    const int index = log < kSmallestClass ? 0 : log - kSmallestClass;
    void* block = nullptr;
    std::uint32_t sizeClass = kDirect;
    if (index < kClassCount) {
        sizeClass = static_cast<std::uint32_t>(index);
        if (FreeBlock* head = g_free[sizeClass]) {
            g_free[sizeClass] = head->next;
            block = head;
        } else {
            ++g_heapAllocations;
            block = std::malloc(std::size_t{1} << (index + kSmallestClass));
        }
    } else {
        ++g_heapAllocations;
        block = std::malloc(total);
    }
    if (!block) {
        return nullptr;
    }
    const auto start = reinterpret_cast<std::uintptr_t>(block) + sizeof(Header);
    const std::uintptr_t aligned = (start + align - 1) & ~(std::uintptr_t{align} - 1);
    auto* header = reinterpret_cast<Header*>(aligned) - 1;
    *header = {block, sizeClass};
    return reinterpret_cast<void*>(aligned);
}

void Free(void* memory) {
    if (!memory) {
        return;
    }
    const Header header = *(static_cast<Header*>(memory) - 1);
    if (header.sizeClass == kDirect) {
        std::free(header.block);
        return;
    }
    auto* block = static_cast<FreeBlock*>(header.block);
    block->next = g_free[header.sizeClass];
    g_free[header.sizeClass] = block;
}

// Before main, so that no block Bullet holds came from its default allocator.
const bool g_installed = [] {
    btAlignedAllocSetCustomAligned(Allocate, Free);
    return true;
}();

}  // namespace

std::uint64_t BulletHeapAllocations() {
    return g_installed ? g_heapAllocations : 0;
}

}  // namespace engine::physics_detail
