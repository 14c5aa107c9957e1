// The shim's two pure rules: CreateFile2's flags-and-attributes value and the path buffer test.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "create_file2_flags.h"
#include "path_terminator.h"

namespace {

using oldhostshim::CreateFile2FlagsAndAttributes;
using oldhostshim::FindPathTerminator;

TEST(CreateFile2FlagsAndAttributes, CombinesAttributesFlagsAndQualityOfService) {
    struct Row {
        std::uint32_t attributes, flags, qos, expected;
    };
    const Row rows[] = {
        {0, 0, 0, 0x80},                             // no attributes: FILE_ATTRIBUTE_NORMAL
        {0, 0x04000000, 0, 0x04000080},              // FILE_FLAG_DELETE_ON_CLOSE keeps NORMAL beside it
        {0x2, 0, 0, 0x2},                            // FILE_ATTRIBUTE_HIDDEN alone, no NORMAL
        {0x1, 0x40000000, 0, 0x40000001},            // READONLY with FILE_FLAG_OVERLAPPED
        {0, 0, 0x00010000, 0x00110080},              // SECURITY_IDENTIFICATION sets SECURITY_SQOS_PRESENT
        {0x20, 0x08000000, 0x000C0000, 0x081C0020},  // tracking and effective-only, with attributes
        {0x80, 0x02000000, 0, 0x02000080},           // NORMAL given by the caller stays as it is
    };
    for (const Row& row : rows) {
        EXPECT_EQ(CreateFile2FlagsAndAttributes(row.attributes, row.flags, row.qos), row.expected)
            << std::hex << "attributes 0x" << row.attributes << " flags 0x" << row.flags << " qos 0x" << row.qos;
    }
}

TEST(FindPathTerminator, AcceptsOnlyTerminatedBuffersOfOneTo32768Characters) {
    struct Row {
        const char* what;
        std::size_t capacity;  // characters allocated, all 'a' except the NULs below
        std::vector<std::size_t> nuls;
        std::size_t size;  // the size the caller claims
        bool usable;
        std::size_t index;
    };
    const Row rows[] = {
        {"NUL in the last character", 8, {7}, 8, true, 7},
        {"NUL just past the size", 8, {7}, 7, false, 0},
        {"first of two NULs", 8, {2, 5}, 8, true, 2},
        {"empty path", 4, {0}, 4, true, 0},
        {"size 0", 4, {0}, 0, false, 0},
        {"size 32768", 32768, {32767}, 32768, true, 32767},
        {"size 32769", 32769, {0}, 32769, false, 0},
    };
    for (const Row& row : rows) {
        std::vector<char16_t> buffer(row.capacity, u'a');
        for (std::size_t at : row.nuls) {
            buffer[at] = u'\0';
        }
        std::size_t index = 12345;
        EXPECT_EQ(FindPathTerminator(buffer.data(), row.size, &index), row.usable) << row.what;
        if (row.usable) {
            EXPECT_EQ(index, row.index) << row.what;
        }
    }
    std::size_t index = 0;
    EXPECT_FALSE(FindPathTerminator(static_cast<const char16_t*>(nullptr), 10, &index));
}

TEST(FindPathTerminator, ReadsNoFurtherThanTheSize) {
    // An allocation of exactly the claimed size with no NUL: a read past it shows under the sanitizers.
    constexpr std::size_t kSize = 40;
    auto buffer = std::make_unique<char16_t[]>(kSize);
    for (std::size_t i = 0; i < kSize; ++i) {
        buffer[i] = u'x';
    }
    std::size_t index = 0;
    EXPECT_FALSE(FindPathTerminator(buffer.get(), kSize, &index));
}

}  // namespace
