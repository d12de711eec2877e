/*
 * Checks the allocation helpers and the heap figures built on top of them. An allocation that
 * fails ends the process, so that case runs in a child under a lowered memory limit. The figures
 * are tested first on the real heap and then with heap_check_function replaced, a global that the
 * last test has to put back.
 */
#include "foundation/genmem.h"

#include <gtest/gtest.h>
#if !defined(_WIN32)
#include <sys/resource.h>
#endif

#include <cstring>
#include <memory>

#include "found_support.h"
#include "platform/heapinfo.h"

namespace {

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
// The nested conditions keep __has_feature away from preprocessors that do not know it and could
// not parse the call.
#define SANITIZED 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define SANITIZED 1
#endif

TEST(CreatePtr, CopiesTextsAndZeroFillsBlocks) {
    char text[] = "GENMEM";
    // The unique_ptr releases the copy with delete[], while the zero-filled blocks below go back
    // through delete_ptr.
    std::unique_ptr<char[]> copy(create_ptr(text));
    ASSERT_NE(copy.get(), nullptr);
    EXPECT_NE(copy.get(), text);
    text[0] = 'X';
    EXPECT_STREQ(copy.get(), "GENMEM");
    std::unique_ptr<char[]> empty(create_ptr(""));
    ASSERT_NE(empty.get(), nullptr);
    EXPECT_EQ(empty[0], '\0');
    EXPECT_EQ(create_ptr(static_cast<const char*>(nullptr)), nullptr);

    for (const unsigned size : {1U, 7U, 4096U, 100000U}) {
        auto* block = static_cast<unsigned char*>(create_ptr(size));
        ASSERT_NE(block, nullptr);
        for (unsigned i = 0; i < size; ++i)
            ASSERT_EQ(block[i], 0) << size << " at " << i;
        delete_ptr(block);
    }
    EXPECT_EQ(create_ptr(0U), nullptr);
    delete_ptr(nullptr);
}

TEST(CreatePtr, FailureIsFatal) {
#if defined(_WIN32)
    GTEST_SKIP() << "Windows has no limit of a process's address space to set from inside it";
#elif defined(SANITIZED)
    GTEST_SKIP() << "the sanitizer's allocator needs the address space";
#else
    const auto result = found_test::run_child([] {
        found_test::start_foundation();
        // Without this limit of 512 MiB a 64-bit system might grant the request of nearly 4 GiB.
        // It is set in the child, so the parent keeps its own.
        const rlimit limit{512UL * 1024 * 1024, 512UL * 1024 * 1024};
        ::setrlimit(RLIMIT_AS, &limit);
        create_ptr(0xFFFFFFF0U);
    });
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_TRUE(result.out.ends_with("Error Message: Could not allocate memory for pointer!\n"
                                     "    create_ptr() - *temp_ptr (4294967280)\n\n"))
        << result.out;
#endif
}

TEST(HeapFigures, SoundHeap) {
    EXPECT_EQ(get_heapcheck(), 2);
    EXPECT_STREQ(get_heapstring(), "Ok");
    // The system's free memory moves between any two calls, so only the
    // figures' relations are checked, never their values against each other.
    const unsigned long used = get_memused();
    EXPECT_GT(used, 0UL);
    EXPECT_GT(get_memleft(), 0UL);
    EXPECT_GT(get_memtotal(), get_memused()); // used plus a free part

    constexpr unsigned block_size = 4 * 1024 * 1024;
    auto* block = static_cast<char*>(create_ptr(block_size));
    const unsigned long with_block = get_memused();
    // The block adds at least its 4194304 bytes to the used figure, and freeing it must take at
    // least as much away again.
    EXPECT_GE(with_block, used + block_size);
    EXPECT_GT(get_memtotal(), with_block);
    delete_ptr(block);
    EXPECT_LE(get_memused(), with_block - block_size);
}

TEST(HeapFigures, UnsoundHeapReportsNoUsedOrTotal) {
    struct Case {
        int check;
        const char* word;
    } cases[] = {{-1, "Corrupt"}, {1, "Empty"}, {0, "Undefined"}, {3, "Undefined"}};
    for (const Case& c : cases) {
        // Static, so that the lambda can read it without a capture and still convert to a plain
        // function pointer.
        static int reported;
        reported = c.check;
        heap_check_function = [] { return reported; };
        EXPECT_EQ(get_heapcheck(), c.check);
        EXPECT_STREQ(get_heapstring(), c.word);
        EXPECT_EQ(get_memused(), 0UL) << c.word;
        EXPECT_EQ(get_memtotal(), 0UL) << c.word;
        EXPECT_GT(get_memleft(), 0UL) << c.word;
    }
    // Later tests in the same process would otherwise see the last faked result, 3. The loop uses
    // only EXPECT checks, so a failure there does not skip this line.
    heap_check_function = platform::heap_check;
    EXPECT_STREQ(get_heapstring(), "Ok");
}

} // namespace
