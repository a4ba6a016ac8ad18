#include "tabulon/core/kept_pages.hpp"

#include <sys/mman.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <new>

#include "tabulon/core/worker_pool.hpp"

namespace tabulon::core {
namespace {

constexpr std::size_t kPage = 4096;
constexpr std::size_t kHugePage = std::size_t{2} << 20;

// A mapping of `bytes` from a 2 MiB boundary, each page stamped with its number at its start.
char* stamped_mapping(std::size_t bytes) {
  void* at = ::mmap(nullptr, bytes + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (at == MAP_FAILED) return nullptr;
  const auto begin = reinterpret_cast<std::uintptr_t>(at);
  const std::uintptr_t aligned = (begin + kHugePage - 1) & ~std::uintptr_t{kHugePage - 1};
  if (aligned > begin) ::munmap(at, aligned - begin);
  if (begin + kHugePage > aligned) ::munmap(reinterpret_cast<void*>(aligned + bytes), begin + kHugePage - aligned);
  char* const mapped = reinterpret_cast<char*>(aligned);
  for (std::size_t page = 0; page < bytes / kPage; ++page) {
    const std::uint64_t stamp = 0x5ea1'0000'0000ULL + page;
    std::memcpy(mapped + page * kPage, &stamp, sizeof stamp);
  }
  return mapped;
}

std::uint64_t stamp_at(const char* page) {
  std::uint64_t stamp = 0;
  std::memcpy(&stamp, page, sizeof stamp);
  return stamp;
}

class KeptPages : public ::testing::Test {
 protected:
  void SetUp() override { discard_kept_pages(); }
  void TearDown() override { discard_kept_pages(); }
};

TEST_F(KeptPages, StorageTakesKeptPagesWithTheirBytesAndTheyLeaveTheList) {
  constexpr std::size_t kKept = 8 * kHugePage;
  char* const kept = stamped_mapping(kKept);
  ASSERT_NE(kept, nullptr);
  keep_pages(kept, kKept);
  EXPECT_EQ(kept_page_bytes(), kKept);

  constexpr std::size_t kBytes = 3 * kHugePage + 12'345;
  auto* const storage = static_cast<char*>(::operator new(kBytes));
  const std::size_t mapped = take_kept_pages(storage, kBytes);
  const auto first = (reinterpret_cast<std::uintptr_t>(storage) + kPage - 1) & ~std::uintptr_t{kPage - 1};
  const auto last = (reinterpret_cast<std::uintptr_t>(storage) + kBytes) & ~std::uintptr_t{kPage - 1};
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(storage) + mapped, last);
  // Every whole page came from the kept mapping, in order, each where it lay in a 2 MiB page.
  std::uint64_t previous = 0;
  for (std::uintptr_t page = first; page < last; page += kPage) {
    const std::uint64_t stamp = stamp_at(reinterpret_cast<const char*>(page));
    ASSERT_EQ(stamp >> 32, 0x5ea1U) << "page " << (page - first) / kPage;
    const std::uint64_t number = stamp & 0xffff'ffffU;
    EXPECT_EQ(number * kPage % kHugePage, page % kHugePage);
    if (page > first) {
      EXPECT_EQ(number, previous + 1);
    }
    previous = number;
  }
  EXPECT_EQ(kept_page_bytes(), kKept - (last - first));
  // The storage is the caller's as any other: written whole and freed.
  std::memset(storage, 7, kBytes);
  ::operator delete(storage);

  discard_kept_pages();
  EXPECT_EQ(kept_page_bytes(), 0U);
}

TEST_F(KeptPages, TakesWhatIsKeptAndLeavesTheRestToItsFirstWrites) {
  char* const kept = stamped_mapping(kHugePage);
  ASSERT_NE(kept, nullptr);
  keep_pages(kept, kHugePage);

  constexpr std::size_t kBytes = 6 * kHugePage;
  auto* const storage = static_cast<char*>(::operator new(kBytes));
  const std::size_t mapped = take_kept_pages(storage, kBytes);
  EXPECT_GT(mapped, 0U);
  EXPECT_LE(mapped, kHugePage + kPage);
  std::memset(storage, 1, kBytes);
  for (std::size_t i = 0; i < kBytes; i += kPage) ASSERT_EQ(storage[i], 1);
  ::operator delete(storage);

  // Nothing kept, or storage too small to be worth a move: nothing taken.
  discard_kept_pages();
  auto* const more = static_cast<char*>(::operator new(kBytes));
  EXPECT_EQ(take_kept_pages(more, kBytes), 0U);
  ::operator delete(more);
  char* const again = stamped_mapping(kHugePage);
  ASSERT_NE(again, nullptr);
  keep_pages(again, kHugePage);
  auto* const small = static_cast<char*>(::operator new(kHugePage / 2));
  EXPECT_EQ(take_kept_pages(small, kHugePage / 2), 0U);
  EXPECT_EQ(kept_page_bytes(), kHugePage);
  ::operator delete(small);
}

// A stretch too short to give pages where they lie within a large page still serves.
TEST_F(KeptPages, ShortStretchesServeWhereLargePagesCannotMoveWhole) {
  char* const kept = stamped_mapping(kHugePage);
  ASSERT_NE(kept, nullptr);
  ::munmap(kept + kHugePage / 2, kHugePage / 2);
  keep_pages(kept, kHugePage / 2);
  // Storage whose pages begin three quarters into a large page: the kept half cannot lie
  // there in place.
  char* const room = stamped_mapping(3 * kHugePage);
  ASSERT_NE(room, nullptr);
  char* const storage = room + 3 * kHugePage / 4;
  EXPECT_EQ(take_kept_pages(storage, kHugePage), kHugePage / 2);
  EXPECT_EQ(kept_page_bytes(), 0U);
  EXPECT_EQ(stamp_at(storage), 0x5ea1'0000'0000ULL);
  EXPECT_EQ(stamp_at(storage + kHugePage / 2 - kPage), 0x5ea1'0000'0000ULL + kHugePage / 2 / kPage - 1);
  ::munmap(room, 3 * kHugePage);
}

TEST_F(KeptPages, TouchingFreshStorageTakesKeptPagesFirst) {
  char* const kept = stamped_mapping(4 * kHugePage);
  ASSERT_NE(kept, nullptr);
  keep_pages(kept, 4 * kHugePage);
  constexpr std::size_t kBytes = 3 * kHugePage;
  auto* const storage = static_cast<std::uint64_t*>(::operator new(kBytes));
  touch_pages(storage, kBytes, 1);
  EXPECT_LT(kept_page_bytes(), 2 * kHugePage);
  for (std::size_t i = 0; i < kBytes / sizeof(std::uint64_t); ++i) storage[i] = i;
  for (std::size_t i = 0; i < kBytes / sizeof(std::uint64_t); i += 997) ASSERT_EQ(storage[i], i);
  ::operator delete(storage);
}

}  // namespace
}  // namespace tabulon::core
