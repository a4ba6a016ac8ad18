// The compound-file reader over files from the project's own compound-file writer
// (tests/data/encrypted/make_encrypted_books.py): header checks, chains, the directory walk,
// mini-stream and regular streams, and the damaged variants.
#include "cfb/compound_file.hpp"

#include <gtest/gtest.h>

#include "read_file.hpp"
#include "tabulon/xlsx/encryption.hpp"

namespace tabulon::xlsx {
namespace {

std::string cfb_fixture(const std::string& name) {
  std::string bytes = testing::read_file(std::string(TABULON_TEST_DATA_DIR) + "/tests/data/cfb/" + name);
  EXPECT_FALSE(bytes.empty()) << name;
  return bytes;
}

// The byte pattern the writer fills stream `seed` with.
std::string pattern(int seed, std::size_t n) {
  std::string out(n, '\0');
  for (std::size_t k = 0; k < n; ++k) out[k] = static_cast<char>((seed + 7 * k + (k >> 8)) & 0xFF);
  return out;
}

std::string header(std::uint16_t sector_shift, std::uint16_t mini_shift, std::size_t size) {
  std::string bytes("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
  bytes.resize(size, '\0');
  if (size >= 32) bytes[30] = static_cast<char>(sector_shift);
  if (size >= 34) bytes[32] = static_cast<char>(mini_shift);
  return bytes;
}

TEST(CfbOpen, RefusesBadHeadersWithTheirReason) {
  struct Case {
    const char* what;
    std::string bytes;
    const char* reason;
  };
  std::string full_of_free = header(9, 6, 1024);
  for (std::size_t at = 68; at < 512; ++at) full_of_free[at] = '\xFF';
  const Case kCases[] = {
      {"7 bytes", std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A", 7), "missing signature"},
      {"another signature", std::string(64, 'x'), "missing signature"},
      {"signature and 20 bytes", header(9, 6, 28), "truncated header"},
      {"sector shift 10", header(10, 6, 512), "unsupported sector size"},
      {"mini sector shift 7", header(9, 7, 512), "unsupported mini sector size"},
      {"cut before the DIFAT", header(9, 6, 60), "truncated header"},
      {"empty FAT", full_of_free, "sector missing from the FAT"},
      {"DIFAT that loops", cfb_fixture("difat_loop.cfb"), "DIFAT chain loops"},
      {"FAT that links a sector to itself", cfb_fixture("fat_self_loop.cfb"), "sector chain loops"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    auto opened = cfb_open(c.bytes);
    ASSERT_FALSE(opened);
    EXPECT_EQ(opened.error(), std::string("damaged compound file: ") + c.reason);
  }
}

TEST(CfbReadStream, Version3And4ReadAlike) {
  for (const char* name : {"streams_v3.cfb", "streams_v4.cfb"}) {
    SCOPED_TRACE(name);
    const std::string bytes = cfb_fixture(name);
    auto file = cfb_open(bytes);
    ASSERT_TRUE(file) << file.error();
    EXPECT_EQ(file->sector_size, std::string_view(name) == "streams_v3.cfb" ? 512u : 4096u);
    // 4096 bytes come from regular sectors, 4095 from the mini stream (the version 3 file
    // also stores a high size word of 1 for it, which version 3 ignores).
    struct Case {
      const char* name;
      int seed;
      std::size_t size;
    };
    for (const Case& c : {Case{"workbook", 1, 4096}, Case{"SMALL", 2, 4095}, Case{"Tail", 4, 5000}}) {
      auto data = cfb_read_stream(*file, c.name);
      ASSERT_TRUE(data) << data.error();
      ASSERT_TRUE(*data) << c.name;
      EXPECT_TRUE(**data == pattern(c.seed, c.size)) << c.name;
    }
    // Where they come from: "Small" is mini sectors of the root's mini stream, "Workbook"
    // a chain of regular sectors.
    const auto small = cfb_find_stream(*file, "Small");
    const auto workbook = cfb_find_stream(*file, "Workbook");
    ASSERT_TRUE(small && *small && workbook && *workbook);
    const DirectoryEntry& root = file->directory.front();
    const auto mini_stream = cfb_read_chain(*file, root.start, root.size);
    ASSERT_TRUE(mini_stream);
    // Whole mini sectors come back: 4,096 bytes, the last one padding.
    EXPECT_TRUE(cfb_read_mini_chain(*file, *mini_stream, (*small)->start, 4095).value().substr(0, 4095) ==
                pattern(2, 4095));
    EXPECT_TRUE(cfb_read_chain(*file, (*workbook)->start, 4096).value() == pattern(1, 4096));
    // A storage is no stream, and streams inside storages are not found.
    for (const char* absent : {"Nested", "Inner", "Root Entry", "Workboo"}) {
      auto data = cfb_read_stream(*file, absent);
      ASSERT_TRUE(data) << data.error();
      EXPECT_FALSE(*data) << absent;
    }
  }
}

TEST(CfbReadStream, AStorageNamedWorkbookIsNotFound) {
  const std::string bytes = cfb_fixture("storage_named_workbook.cfb");
  auto file = cfb_open(bytes);
  ASSERT_TRUE(file) << file.error();
  auto found = cfb_find_stream(*file, "Workbook");
  ASSERT_TRUE(found);
  EXPECT_FALSE(*found);
}

TEST(CfbReadStream, SiblingCycleEndsTheWalk) {
  const std::string bytes = cfb_fixture("sibling_cycle.cfb");
  auto file = cfb_open(bytes);
  ASSERT_TRUE(file) << file.error();
  auto found = cfb_read_stream(*file, "Missing");
  ASSERT_FALSE(found);
  EXPECT_EQ(found.error(), "damaged compound file: directory tree loops");
  // A stream met before the cycle closes is still found.
  auto a = cfb_read_stream(*file, "A");
  ASSERT_TRUE(a && *a);
  EXPECT_EQ(**a, std::string(10, 'a'));
}

TEST(CfbReadStream, TruncatedFileReadsWhatStillFits) {
  // "Tail" (5000 bytes) ends the file: its last sector holds 392 bytes and 120 of padding.
  const std::string whole = cfb_fixture("streams_v3.cfb");
  const std::string cut_padding = whole.substr(0, whole.size() - 100);
  auto file = cfb_open(cut_padding);
  ASSERT_TRUE(file) << file.error();
  auto tail = cfb_read_stream(*file, "Tail");
  ASSERT_TRUE(tail && *tail);
  EXPECT_TRUE(**tail == pattern(4, 5000));

  const std::string cut_data = whole.substr(0, whole.size() - 200);
  file = cfb_open(cut_data);
  ASSERT_TRUE(file) << file.error();
  tail = cfb_read_stream(*file, "Tail");
  ASSERT_FALSE(tail);
  EXPECT_EQ(tail.error(),
            "damaged compound file: a stream is shorter than its declared size (the file may be truncated)");

  const std::string cut_sector = whole.substr(0, whole.size() - 512 - 100);
  file = cfb_open(cut_sector);
  ASSERT_TRUE(file) << file.error();
  tail = cfb_read_stream(*file, "Tail");
  ASSERT_FALSE(tail);
  EXPECT_EQ(tail.error(), "damaged compound file: sector out of range (the file may be truncated)");
}

// A stream whose sectors lie in order is given in place, as the bytes a read copies; any
// other, and any the read refuses, is not.
TEST(CfbStreamInPlace, GivesWhatTheReadCopies) {
  int given = 0;
  for (const char* name : {"streams_v3.cfb", "streams_v4.cfb"}) {
    const std::string whole = cfb_fixture(name);
    for (std::size_t cut : {std::size_t{0}, std::size_t{100}, std::size_t{200}, std::size_t{612}}) {
      const std::string bytes = whole.substr(0, whole.size() - cut);
      auto file = cfb_open(bytes);
      ASSERT_TRUE(file) << file.error();
      for (const char* stream : {"workbook", "SMALL", "Tail", "Nested", "Missing"}) {
        SCOPED_TRACE(std::string(name) + " " + stream + " cut " + std::to_string(cut));
        const auto in_place = cfb_stream_in_place(*file, stream);
        if (!in_place) continue;
        ++given;
        const auto read = cfb_read_stream(*file, stream);
        ASSERT_TRUE(read && *read);
        EXPECT_TRUE(**read == *in_place);
      }
    }
  }
  EXPECT_GT(given, 0);
  // A chain that loops is never in order.
  const std::string looping = cfb_fixture("fat_self_loop.cfb");
  if (auto file = cfb_open(looping)) {
    for (const DirectoryEntry& entry : file->directory) {
      if (entry.type == 2) {
        EXPECT_FALSE(cfb_stream_in_place(*file, entry.name)) << entry.name;
      }
    }
  }
}

TEST(CfbReadChain, BrokenChainsAreRefused) {
  const std::string bytes = cfb_fixture("streams_v3.cfb");
  auto file = cfb_open(bytes);
  ASSERT_TRUE(file) << file.error();
  EXPECT_EQ(cfb_read_chain(*file, kCfbEndOfChain, 100).value(), "");
  EXPECT_EQ(cfb_read_chain(*file, 0xFFFFFFFD, 100).error(), "damaged compound file: broken sector chain");
  EXPECT_EQ(cfb_read_chain(*file, 100000, 100).error(), "damaged compound file: sector missing from the FAT");
  // The limit stops the walk after the sector that reaches it.
  EXPECT_EQ(cfb_read_chain(*file, file->directory.front().start, 1).value().size(), 512u);

  const std::string mini(64 * 3, 'm');
  EXPECT_EQ(cfb_read_mini_chain(*file, mini, 0xFFFFFFFA, 10).error(),
            "damaged compound file: broken mini sector chain");
  EXPECT_EQ(cfb_read_mini_chain(*file, mini, 1'000'000, 10).error(),
            "damaged compound file: mini sector missing from the mini FAT");
  EXPECT_EQ(cfb_read_mini_chain(*file, mini.substr(0, 10), 1, 10).error(),
            "damaged compound file: mini sector out of range");
}

TEST(CfbIsEncryptedPackage, ReadsNamesAndFallsBackToAScan) {
  const std::string encrypted =
      testing::read_file(std::string(TABULON_TEST_DATA_DIR) + "/tests/data/encrypted/tiny_standard.xlsx");
  EXPECT_TRUE(cfb_is_encrypted_package(encrypted));
  EXPECT_FALSE(cfb_is_encrypted_package(cfb_fixture("streams_v3.cfb")));
  EXPECT_FALSE(cfb_is_encrypted_package(""));
  // A damaged file still names itself by the UTF-16 text of a stream name.
  std::string damaged = header(9, 6, 40);
  for (const char c : std::string_view("EncryptionInfo")) damaged += std::string{c, '\0'};
  EXPECT_TRUE(cfb_is_encrypted_package(damaged));
}

}  // namespace
}  // namespace tabulon::xlsx
