#pragma once

#include <cstddef>

namespace testing_support {

// Counts the heap allocations of this thread while it lives (the test binary replaces the global
// operator new to count them).
class AllocationCounter {
public:
    AllocationCounter();
    std::size_t count() const;

private:
    std::size_t start_;
};

}  // namespace testing_support
