// The figures the endurance run and the start-up line read from the process itself.
#include <gtest/gtest.h>

#include <malloc.h>
#include <time.h>

#include <cstdint>
#include <cstring>
#include <memory>

#include "platform/clock.h"
#include "platform/process.h"

namespace {

// Resident memory is the resident field, not the virtual size: touching 64 MiB of a fresh
// block shows, and merely reserving it does not.
TEST(ProcessStatsTest, ResidentMemoryFollowsTouchedPagesNotReservedOnes) {
  constexpr std::size_t kBlock = 64u << 20;
  const std::uint64_t before = plat::ResidentBytes();
  ASSERT_GT(before, 0u);
  std::unique_ptr<char[]> block(new char[kBlock]);
  const std::uint64_t reserved = plat::ResidentBytes();
  EXPECT_LT(reserved, before + kBlock / 4) << "counted pages never touched";
  std::memset(block.get(), 1, kBlock);
  const std::uint64_t touched = plat::ResidentBytes();
  EXPECT_GT(touched, before + kBlock * 3 / 4);
  EXPECT_LT(touched, before + kBlock * 2);
  EXPECT_EQ(block[kBlock - 1], 1);
}

TEST(ProcessStatsTest, ProcessorTimeGrowsWithWorkAndNotWithTheFakeClock) {
  plat::UseFakeClock(true, 0);
  const std::uint64_t start = plat::ProcessCpuMicros();
  plat::AdvanceFakeTimeMs(60000);
  volatile std::uint64_t sink = 0;
  while (plat::ProcessCpuMicros() < start + 20000) sink = sink + 1;  // 20 ms of work
  const std::uint64_t spent = plat::ProcessCpuMicros() - start;
  plat::UseFakeClock(false);
  EXPECT_GE(spent, 20000u);
  EXPECT_LT(spent, 60000000u);
}

TEST(ProcessStatsTest, WallClockIsTheTimeOfDayEvenUnderTheFakeClock) {
  plat::UseFakeClock(true, 5);
  const std::uint64_t us = plat::WallClockMicros();
  plat::UseFakeClock(false);
  const auto now = static_cast<std::uint64_t>(::time(nullptr));
  EXPECT_LE(us / 1000000u, now + 1);
  EXPECT_GE(us / 1000000u + 1, now);
}

#if defined(__GLIBC__) && !defined(__SANITIZE_ADDRESS__)
// Once a large block was freed, glibc would serve the next ones from the heap; after
// MapLargeBlocks a block above the threshold is still mapped on its own (and given back whole).
TEST(ProcessStatsTest, LargeBlocksStayMappedAfterALargerOneWasFreed) {
  plat::MapLargeBlocks(1u << 20);
  char* first = static_cast<char*>(std::malloc(8u << 20));
  ASSERT_NE(first, nullptr);
  first[0] = 1;
  std::free(first);
  const std::size_t mappedBefore = mallinfo2().hblkhd;
  char* picture = static_cast<char*>(std::malloc(2u << 20));
  ASSERT_NE(picture, nullptr);
  picture[0] = 1;
  EXPECT_GE(mallinfo2().hblkhd, mappedBefore + (2u << 20)) << "the block came from the heap";
  std::free(picture);
  EXPECT_EQ(mallinfo2().hblkhd, mappedBefore) << "the block was not given back";
}
#endif

}  // namespace
