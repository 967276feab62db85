// The page-cached reader of our own memory: reads across pages, stops at the first
// unreadable byte, and never reads what the snapshot does not mark readable.
#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <cstring>

#include "crash/stack/PageCachedReader.h"

namespace {

class PageCachedReaderTest : public testing::Test {
protected:
  void SetUp() override {
    page_ = size_t(sysconf(_SC_PAGESIZE));
    auto* mapped = static_cast<uint8_t*>(mmap(nullptr, 3 * page_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
    ASSERT_NE(mapped, MAP_FAILED);
    base_ = mapped;
    for (size_t i = 0; i < 2 * page_; ++i) base_[i] = uint8_t(i * 7);
    mprotect(base_ + 2 * page_, page_, PROT_NONE);  // the third page cannot be read
  }
  void TearDown() override { munmap(base_, 3 * page_); }

  uintptr_t At(size_t offset) const { return reinterpret_cast<uintptr_t>(base_) + offset; }

  size_t page_ = 0;
  uint8_t* base_ = nullptr;
};

TEST_F(PageCachedReaderTest, ReadsAcrossPagesUpToTheUnreadableOne) {
  const TReadableRanges snapshot = ReadableRangesSnapshot();
  const TPageCachedReader reader(snapshot);
  uint8_t bytes[64];
  ASSERT_EQ(reader.Read(At(page_ - 32), bytes, sizeof bytes), sizeof bytes);
  EXPECT_EQ(std::memcmp(bytes, base_ + page_ - 32, sizeof bytes), 0);
  EXPECT_EQ(reader.Read(At(2 * page_ - 16), bytes, sizeof bytes), 16u);
  EXPECT_EQ(reader.Read(At(2 * page_), bytes, 1), 0u);
}

TEST_F(PageCachedReaderTest, NothingOutsideTheSnapshotsReadableRanges) {
  TReadableRanges snapshot;  // an empty snapshot marks nothing readable
  const TPageCachedReader reader(snapshot);
  uint8_t byte;
  EXPECT_EQ(reader.Read(At(0), &byte, 1), 0u);
}

}  // namespace
