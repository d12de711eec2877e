/*
 * Checks the heap figures against a real 8 MB allocation, which must raise the used amount by at
 * least its size until it is freed.
 */
#include "platform/heapinfo.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

TEST(HeapInfo, FiguresFollowTheAllocator) {
    const unsigned long before = platform::heap_used();
    EXPECT_GT(before, 0UL);
    constexpr std::size_t block_size = 8 * 1024 * 1024;
    auto block = std::make_unique<char[]>(block_size);
    block[block_size - 1] = 1;
    asm volatile("" : : "r"(block.get()) : "memory"); // keep the block
    const unsigned long during = platform::heap_used();
    // Not an exact match, since the allocator may add bytes of its own.
    EXPECT_GE(during, before + block_size);
    block.reset();
    EXPECT_LT(platform::heap_used(), during);
}

TEST(HeapInfo, SystemMemoryAndCheck) {
    EXPECT_GT(platform::heap_free(), 1024UL * 1024UL);
    EXPECT_EQ(platform::heap_check(), 2);
}

} // namespace
