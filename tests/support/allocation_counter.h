#pragma once

#include <cstddef>

namespace kurvo::testing {

// Counts the global operator new calls made while an instance is alive.
// The replacement operators live in allocation_counter.cpp and count only
// then; otherwise they are plain malloc and free.
class AllocationCounter {
public:
    AllocationCounter();
    ~AllocationCounter();
    AllocationCounter(const AllocationCounter&) = delete;
    AllocationCounter& operator=(const AllocationCounter&) = delete;

    std::size_t count() const;
};

}  // namespace kurvo::testing
