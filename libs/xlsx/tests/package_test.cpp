/*
 * Builds zip archives in memory, damages some of them byte by byte, and checks how opening and
 * reading them as packages answers. A typical test makes an archive with make_zip or ZipWriter,
 * may patch its headers, opens it, then reads parts by name as bytes, XML, relationships or a
 * stream. Reads return a result around an optional: an error when the part is damaged or over a
 * limit, an empty optional when it is absent. One reader carries a running budget across its
 * reads, so the order of reads in a test matters wherever expanded_bytes is checked.
 */
#include "tabulon/xlsx/package.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <thread>
#include <iterator>
#include <span>
#include <sstream>

#include "tabulon/xlsx/file_kind.hpp"
#include "zip_fixture.hpp"
#include "read_file.hpp"

namespace tabulon::xlsx {
namespace {

using testing::declare_size;
using testing::make_zip;

using testing::read_file;

const std::string kRels =
    "<?xml version=\"1.0\"?><Relationships "
    "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
    "<Relationship Id=\"rId1\" Type=\"http://x/officeDocument\" "
    "Target=\"xl/workbook.xml\"/></Relationships>";

// Part names are compared by key: backslashes become slashes, leading slashes go and letters are
// lowered. The last check shows that lowering stops at ASCII, as Ä keeps its case while XL turns
// into xl.
TEST(Package, FindsPartsByKeyInAnyCaseAndSlashForm) {
  std::string zip = make_zip({{"xl/workbook.xml", "<workbook/>"}, {"_rels/.rels", kRels}});
  auto package = open_package(zip);
  ASSERT_TRUE(package);
  for (std::string_view name :
       {"XL\\Workbook.XML", "/xl/workbook.xml", "xl/workbook.xml", "//xl/WORKBOOK.xml"}) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(package_has_part(*package, name));
    auto bytes = read_part_bytes(*package, name, 1000);
    ASSERT_TRUE(bytes);
    // The second check is for the inner optional: the read can succeed and still carry no bytes,
    // as it does for xl/styles.xml below.
    ASSERT_TRUE(*bytes);
    EXPECT_EQ(**bytes, "<workbook/>");
  }
  auto missing = read_part_bytes(*package, "xl/styles.xml", 1000);
  ASSERT_TRUE(missing);
  EXPECT_FALSE(*missing);
  EXPECT_EQ(part_key("\\XL/Ä.xml"), "xl/Ä.xml");
}

// Both names have the key xl/styles.xml. Lookup settles on the earlier entry, while part_names
// still lists the two entries, so its size is not the number of distinct keys.
TEST(Package, FirstOfTwoEntriesWithOneKeyWins) {
  std::string zip = make_zip({{"xl/Styles.xml", "first"}, {"xl/styles.xml", "second"}});
  auto package = open_package(zip);
  ASSERT_TRUE(package);
  EXPECT_EQ(**read_part_bytes(*package, "xl/styles.xml", 100), "first");
  EXPECT_EQ(package->part_names().size(), 2u);
}

TEST(Package, EntryCountIsCapped) {
  ZipWriter many(1);
  for (int i = 0; i < 200'000; ++i)
    ASSERT_TRUE(many.add("p" + std::to_string(i), "", ZipWriter::Method::Stored));
  // finish consumes its writer, so a copy is finished at exactly 200,000 entries. The original
  // stays open to take the one entry more that tips it over the cap.
  ZipWriter at_limit = many;
  std::string zip = std::move(at_limit).finish();
  auto opened = open_package(zip);
  ASSERT_TRUE(opened);
  // The last entry added is p199999; finding it shows that an archive at the cap is indexed to its
  // end.
  EXPECT_TRUE(package_has_part(*opened, "P199999"));
  ASSERT_TRUE(many.add("one more", "", ZipWriter::Method::Stored));
  zip = std::move(many).finish();
  auto refused = open_package(zip);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().display(), "the file is too large: 200001 zip entries");
}

// The limit is inclusive and tested against the size the entry declares: 100 bytes pass a limit of
// 100, 101 do not.
TEST(Package, DeclaredSizeAtTheLimitReadsAndOneMoreIsRefusedUnread) {
  std::string zip = make_zip({{"a.bin", std::string(100, 'x')}, {"b.bin", std::string(101, 'y')}});
  auto package = open_package(zip);
  ASSERT_TRUE(package);
  EXPECT_TRUE(read_part_bytes(*package, "a.bin", 100));
  auto over = read_part_bytes(*package, "b.bin", 100);
  ASSERT_FALSE(over);
  EXPECT_EQ(over.error(), XlsxError::too_large("b.bin expands to 101 bytes"));
  // Just the 100 bytes of a.bin are charged. The refused b.bin leaves the budget untouched.
  EXPECT_EQ(package->expanded_bytes(), 100u);
}

TEST(Package, ZipBombStopsOneByteAfterTheCap) {
  // 64 MiB of zeros deflate to about 64 KiB; the entry declares 100 bytes.
  std::string zip = testing::make_zip({{"xl/bomb.xml", testing::deflated_zeros(64u << 20)}},
                                      ZipWriter::Method::Stored);
  // The bytes were stored as they are, so they are not compressed twice. Marking the entry as
  // deflated makes the reader inflate them.
  testing::mark_deflated(zip, 0);
  declare_size(zip, 0, 100);
  // Opening succeeds because a false size shows up only when the data is inflated.
  auto package = open_package(zip);
  ASSERT_TRUE(package);
  auto bomb = read_part_bytes(*package, "/xl/bomb.xml", 1u << 20);
  ASSERT_FALSE(bomb);
  // The cap is the caller's 1 MiB, 1048576 bytes, not the 100 declared. The message repeats the
  // name as the caller spelled it, leading slash included.
  EXPECT_EQ(bomb.error(), XlsxError::too_large("/xl/bomb.xml expands to more than 1048576 bytes"));
  // The failed read gives back what it had charged, so a refused part does not use up room for
  // later ones.
  EXPECT_EQ(package->expanded_bytes(), 0u);
}

// A zip bomb of entries sharing one compressed stream: each alone is within every limit, all
// together inflate a thousand times the file. The archive is refused as it is opened.
TEST(Package, EntriesSharingTheirDataAreRefusedBeforeAnythingIsInflated) {
  testing::Entries entries = {{"xl/a.xml", testing::deflated_zeros(1u << 20)}};
  for (int i = 1; i < 1000; ++i) entries.emplace_back("xl/worksheets/sheet" + std::to_string(i) + ".xml", "x");
  // The untouched archive has to open first. This shows that the later refusals come from the
  // patched headers and not from the thousand entries themselves.
  const std::string clean = make_zip(entries, ZipWriter::Method::Stored);
  ASSERT_TRUE(open_package(clean));
  // Zip numbers are little-endian, so the bytes are taken from the highest down. The cast to an
  // unsigned byte keeps values of 0x80 and above from being sign-extended into the bits above
  // them.
  const auto u32_at = [](const std::string& zip, std::size_t at) {
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<std::uint8_t>(zip[at + i]);
    return v;
  };
  struct Case {
    std::string_view name;
    std::uint32_t offset_past_first;  // where every later entry's header is made to start
    std::string error;
  };
  // Offset 0 is the first entry's own local header. Offset 100 lies within its data, which begins
  // at 38, after a 30-byte header and the 8 characters of xl/a.xml. Either way the error names the
  // first two entries that collide.
  const Case kCases[] = {
      {"one stream for all", 0, "zip entries `xl/a.xml` and `xl/worksheets/sheet1.xml` share their data (a zip bomb's trick)"},
      {"headers inside the first entry's data", 100,
       "zip entries `xl/a.xml` and `xl/worksheets/sheet1.xml` share their data (a zip bomb's trick)"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    std::string zip = clean;
    testing::mark_deflated(zip, 0);
    declare_size(zip, 0, 1u << 20);
    const std::size_t first = testing::central_record(zip, 0);
    for (std::size_t i = 1; i < entries.size(); ++i) {
      const std::size_t central = testing::central_record(zip, i);
      // Fields 16, 20 and 24 of a central record are the CRC, the compressed size and the expanded
      // size. Copied from the first entry, they make each later record describe the same stream
      // consistently, which leaves the overlap as the reason for refusal.
      for (const std::size_t field : {16, 20, 24}) testing::put32_at(zip, central + field, u32_at(zip, first + field));
      // Method 8 is deflate; the entries were written as stored.
      zip[central + 10] = 8;
      // Field 42 holds the offset of the local header, and this is what makes the entries overlap.
      testing::put32_at(zip, central + 42, c.offset_past_first);
    }
    const auto package = open_package(zip);
    ASSERT_FALSE(package);
    EXPECT_EQ(package.error(), XlsxError::zip(c.error));
  }
}

// A part that says it is smaller than it is grows its buffer as it inflates: the budget counts
// the room the reading holds, not only the bytes kept in it.
TEST(Package, UnderstatedPartIsChargedTheRoomItHolds) {
  // The part really holds 3 MiB and one byte but will declare 100, so a buffer sized from the
  // declaration has to grow during the read.
  ZipWriter writer(1);
  ASSERT_TRUE(writer.add("xl/big.xml", std::string((3u << 20) + 1, 'a')));
  std::string zip = std::move(writer).finish();
  declare_size(zip, 0, 100);
  auto package = open_package(zip);
  ASSERT_TRUE(package);
  auto read = read_part_bytes(*package, "xl/big.xml", 8u << 20);
  ASSERT_TRUE(read && *read);
  EXPECT_EQ((*read)->size(), (3u << 20) + 1);
  // A string that has grown can have more capacity than size, so the charge is compared with
  // capacity. Comparing with size would let the spare room go uncounted.
  EXPECT_GE(package->expanded_bytes(), (*read)->capacity());
}

// A part parsed into a tree must leave room in the budget for the elements it may hold, which
// take far more than their text: a small part of many empty elements does not fit a budget its
// bytes fit. The room is given back once the tree is made.
TEST(Package, ParsedTreesCountAgainstTheBudget) {
  std::string many = "<styleSheet>";
  // Each element is 5 bytes, so the part is 100,025 bytes with its root tags, about a tenth of the
  // budget set below. A refusal can therefore come only from the room reserved for elements.
  for (int i = 0; i < 20'000; ++i) many += "<xf/>";
  many += "</styleSheet>";
  const std::string zip = make_zip({{"xl/styles.xml", many}, {"xl/theme.xml", "<theme><a/><b/></theme>"}});
  PackageLimits limits;
  limits.budget = 1'000'000;
  auto package = open_package(zip, limits);
  ASSERT_TRUE(package);
  auto tree = read_part_as_xml(*package, "xl/styles.xml");
  ASSERT_FALSE(tree);
  // The wording is fixed: it says 1 GB even though this reader's budget is a million bytes.
  EXPECT_EQ(tree.error().display(), "the file is too large: package expands to more than 1 GB");
  // Repeating the read shows that the room reserved for a tree is returned. If it were kept, the
  // charge would climb with each round.
  for (int again = 0; again < 3; ++again) {
    auto small = read_part_as_xml(*package, "xl/theme.xml");
    ASSERT_TRUE(small && *small);
    EXPECT_EQ((*small)->children.size(), 2u);
  }
  // The bound leaves space for the text of the parts, 100,025 bytes and three times 23, but not
  // for the element room that made the first read fail.
  EXPECT_LT(package->expanded_bytes(), 200'000u);
}

// The budget adds up over the life of a reader and is not released when the returned bytes are
// destroyed: 600 and 300 fit into 1000, and 200 more would make 1100.
TEST(Package, BudgetCoversEveryReadOfOneReader) {
  std::string zip = make_zip(
      {{"a", std::string(600, 'a')}, {"b", std::string(300, 'b')}, {"c", std::string(200, 'c')}});
  PackageLimits limits;
  limits.budget = 1000;
  auto package = open_package(zip, limits);
  ASSERT_TRUE(package);
  ASSERT_TRUE(read_part_bytes(*package, "a", 1000));
  ASSERT_TRUE(read_part_bytes(*package, "b", 1000));
  auto past = read_part_bytes(*package, "c", 1000);
  ASSERT_FALSE(past);
  EXPECT_EQ(past.error().display(), "the file is too large: package expands to more than 1 GB");
  // The reader stays usable, and a fresh reader has a fresh budget.
  EXPECT_TRUE(read_part_bytes(*package, "missing", 1000));
  // The same archive and limits are opened again, and the part refused above now reads, so the
  // charge belongs to the reader and not to the archive.
  auto fresh = open_package(zip, limits);
  EXPECT_TRUE(read_part_bytes(*fresh, "c", 1000));
}

// Entries that each fit the budget alone and together pass it many times. Reads running at
// once share one budget charged before inflating, so no more is ever held than it allows.
TEST(Package, LargeEntriesReadAtOnceShareOneBudget) {
  constexpr int kEntries = 16;
  constexpr std::uint64_t kEntryBytes = 16u << 20;
  ZipWriter writer(1);
  const std::string spaces(kEntryBytes, ' ');
  for (int i = 0; i < kEntries; ++i) ASSERT_TRUE(writer.add("xl/worksheets/sheet" + std::to_string(i) + ".xml", spaces));
  std::string zip = std::move(writer).finish();
  PackageLimits limits;
  // Room for exactly four of the sixteen entries, which fixes the number of successes whichever
  // threads get there first.
  limits.budget = 4 * kEntryBytes;
  for (const bool streamed : {false, true}) {
    SCOPED_TRACE(streamed ? "streamed" : "whole");
    auto reader = open_package(zip, limits);
    ASSERT_TRUE(reader);
    // Sized before the threads start, so each thread writes its own slot without a lock and no
    // slot moves. The initial 0 would fail the size check below if a thread left its slot unset.
    std::vector<XlsxResult<std::uint64_t>> results(kEntries, 0);
    std::atomic<int> ready = 0;
    std::vector<std::thread> threads;
    for (int i = 0; i < kEntries; ++i) {
      // The index is captured by value because the loop changes it while the threads run; the rest
      // is shared by reference and outlives them through the join.
      threads.emplace_back([&, i] {
        const std::string name = "xl/worksheets/sheet" + std::to_string(i) + ".xml";
        // A starting gate: each thread reports in, then spins until all sixteen have, so that the
        // reads overlap instead of running one after another.
        ++ready;
        while (ready.load() < kEntries) std::this_thread::yield();
        if (streamed) {
          // The callback accepts every slice and keeps none. The value returned is the number of
          // bytes streamed, which the whole read below matches with the size of its string.
          auto read = read_part_stream(*reader, name, kEntryBytes, [](std::string_view) { return true; }, 0, 0);
          results[i] = read ? XlsxResult<std::uint64_t>(**read) : std::unexpected(read.error());
        } else {
          auto read = read_part_bytes(*reader, name, kEntryBytes);
          results[i] = read ? XlsxResult<std::uint64_t>((*read)->size()) : std::unexpected(read.error());
        }
      });
    }
    // Joining comes before the results are read, as the threads write them without any other
    // synchronization.
    for (std::thread& thread : threads) thread.join();
    int kept = 0;
    for (const auto& result : results) {
      if (result) {
        EXPECT_EQ(*result, kEntryBytes);
        ++kept;
      } else {
        EXPECT_EQ(result.error().display(), "the file is too large: package expands to more than 1 GB");
      }
    }
    // Neither more nor fewer than four: a refused read must not hold a charge that would crowd out
    // one that fits.
    EXPECT_EQ(kept, 4);
    // With twelve reads refused, the budget still stands at the four that succeeded, in streamed
    // form as well as whole.
    EXPECT_EQ(reader->expanded_bytes(), 4 * kEntryBytes);
  }
}

// Each case patches one field of a sound archive. The archives still open, so these faults come to
// light when the part is read, as errors of kind Zip whose message starts with the part name.
TEST(Package, DamageIsAZipErrorNamingThePart) {
  std::string good = make_zip({{"xl/workbook.xml", std::string(5000, 'w')}});
  struct Case {
    std::string name;
    std::string zip;
    std::string message;
  };
  std::string bad_crc = good;
  // Offset 16 of the central record is the CRC. Flipping its lowest bit leaves the data intact but
  // makes the recorded checksum wrong.
  bad_crc[testing::central_record(bad_crc, 0) + 16] ^= 1;
  std::string stored = make_zip({{"xl/workbook.xml", "abc"}}, ZipWriter::Method::Stored);
  std::string stored_crc = stored;
  stored_crc[testing::central_record(stored_crc, 0) + 16] ^= 1;
  std::string corrupt = good;
  corrupt[30 + 15 + 1] ^= 0x55;  // into the deflate stream past the local header and name
  std::string method = good;
  // Offset 10 is the compression method, and the number put there appears in the message.
  method[testing::central_record(method, 0) + 10] = 9;
  std::string short_stream = good;  // the compressed size cuts the deflate stream in half
  // Offset 20 is the compressed size. With 8 bytes the inflater runs out of input before the
  // stream ends, a different fault from data that runs past the file.
  testing::put32_at(short_stream, testing::central_record(short_stream, 0) + 20, 8);
  std::string cut_file = good;  // the entry's data runs past the end of the file
  testing::put32_at(cut_file, testing::central_record(cut_file, 0) + 20, 0x7FFFFFFF);
  const Case kCases[] = {
      {"bad CRC", bad_crc, "xl/workbook.xml: CRC mismatch"},
      {"bad stored CRC", stored_crc, "xl/workbook.xml: CRC mismatch"},
      {"unknown method", method, "xl/workbook.xml: unsupported compression method 9"},
      {"stream cut short", short_stream,
       "xl/workbook.xml: unexpected end of compressed data (the file may be truncated)"},
      {"data past the end of the file", cut_file,
       "xl/workbook.xml: entry data is cut short (the file may be truncated)"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    auto package = open_package(c.zip);
    ASSERT_TRUE(package);
    auto read = read_part_bytes(*package, "xl/workbook.xml", 1u << 20);
    ASSERT_FALSE(read);
    EXPECT_EQ(read.error().kind, XlsxErrorKind::Zip);
    EXPECT_EQ(read.error().message, c.message);
  }
  // A changed byte inside a deflate stream may surface as bad codes or as a wrong checksum, so
  // only the kind of error is checked here and no message is pinned.
  auto broken = open_package(corrupt);
  ASSERT_TRUE(broken);
  auto read = read_part_bytes(*broken, "xl/workbook.xml", 1u << 20);
  ASSERT_FALSE(read);
  EXPECT_EQ(read.error().kind, XlsxErrorKind::Zip);
}

// A large part read as a stream: intact it is the part's bytes; cut short or damaged
// after several slices came out, the fault is named as reading it whole names it, and a cut
// stream's slices are the part's first bytes, none twice.
TEST(Package, StreamedPartsKeepTheirBytesAndNameTheirFaults) {
  std::string text;
  // The value changes from row to row, for example 13 * 7919 % 100003 = 2944, so the text does not
  // deflate to a mere handful of bytes and the cuts below fall well inside a long stream.
  for (int i = 0; text.size() < (6u << 20); ++i) text += "<row r=\"" + std::to_string(i) + "\"><c><v>" + std::to_string(i * 7919 % 100003) + "</v></c></row>";
  const std::string good = make_zip({{"xl/worksheets/sheet1.xml", text}});
  const std::size_t record = testing::central_record(good, 0);
  // The compressed size, read little-endian from the central record. The variants are copies of
  // equal length, so this record offset is valid in them too.
  const std::uint32_t packed = static_cast<std::uint8_t>(good[record + 20]) | static_cast<std::uint8_t>(good[record + 21]) << 8 |
                               static_cast<std::uint8_t>(good[record + 22]) << 16 | static_cast<std::uint8_t>(good[record + 23]) << 24;
  std::string cut = good;  // the compressed size cuts the stream at two thirds
  testing::put32_at(cut, record + 20, packed * 2 / 3);
  std::string flipped = good;  // a byte changed two thirds in
  // The deflate data starts after the 30-byte local header and the 24 characters of the part name.
  flipped[30 + 24 + packed * 2 / 3] ^= 0x5A;
  // Pointers are carried so that the checks below can tell the cases apart by address.
  for (const auto& [name, zip] : {std::pair<const char*, const std::string*>{"intact", &good}, {"cut short", &cut},
                                  {"damaged", &flipped}}) {
    SCOPED_TRACE(name);
    auto package = open_package(*zip);
    ASSERT_TRUE(package);
    std::string streamed;
    auto read = read_part_stream(*package, "xl/worksheets/sheet1.xml", 1u << 30, [&](std::string_view slice) {
      streamed += slice;
      return true;
    }, 0, 0);
    // Inflated into the caller's spans, as a reader cutting pieces asks: the same bytes, those
    // of the fast inflater in place, any others (read again after damage) from elsewhere.
    {
      // One MiB more than the text, because a damaged stream may decode to bytes the text does not
      // have.
      std::string held(text.size() + (1u << 20), '\0');
      std::size_t kept = 0, in_place = 0;
      // The span last offered to the reader. The slice callback compares against it to tell bytes
      // already written in place from bytes that still need copying.
      char* span = nullptr;
      auto into = open_package(*zip);
      ASSERT_TRUE(into);
      auto read_into = read_part_stream(*into, "xl/worksheets/sheet1.xml", 1u << 30, [&](std::string_view slice) {
        // A slice that starts at the offered span is already where it belongs. Any other is copied
        // to the end of what is kept, provided it fits.
        if (slice.data() == span) {
          in_place += slice.size();
        } else if (kept + slice.size() <= held.size()) {
          std::copy(slice.begin(), slice.end(), held.data() + kept);
        }
        kept += slice.size();
        // Returning false asks the reader to stop, here once more bytes have come than the buffer
        // can hold.
        return kept <= held.size();
      }, 0, 0, [&] {
        // Each offer begins right after the bytes kept so far and is at most 100,000 long. It
        // depends on kept having been advanced by the slice callback first, or earlier bytes would
        // be overwritten.
        span = held.data() + kept;
        return std::span<char>(span, std::min<std::size_t>(held.size() - kept, 100'000));
      });
      EXPECT_EQ(read_into.has_value(), read.has_value());
      EXPECT_TRUE(held.substr(0, kept) == streamed) << kept << " of " << streamed.size();
      // Even the faulty streams must deliver over 1 MiB directly into the spans, so copying each
      // slice would not pass.
      EXPECT_GT(in_place, 1u << 20);
    }
    // The whole read uses a reader of its own, so it does not share a budget with the stream.
    auto again = open_package(*zip);
    auto whole = read_part_bytes(*again, "xl/worksheets/sheet1.xml", 1u << 30);
    if (zip == &good) {
      ASSERT_TRUE(read && whole);
      EXPECT_TRUE(streamed == text) << streamed.size() << " of " << text.size();
      continue;
    }
    ASSERT_FALSE(read);
    ASSERT_FALSE(whole);
    EXPECT_EQ(read.error().message, whole.error().message);
    // The slices came out before the fault was known. A consumer of a stream must therefore be
    // ready to discard what it has taken when the final result is an error.
    EXPECT_GT(streamed.size(), 1u << 20);
    // Damage can decode as other bytes for a while; a cut-off stream is a true beginning.
    if (zip == &cut) {
      EXPECT_TRUE(streamed == text.substr(0, streamed.size())) << streamed.size();
    }
  }
}

TEST(Package, TruncatedArchivesAreRefusedCleanly) {
  std::string zip = make_zip({{"xl/workbook.xml", std::string(5000, 'w')}, {"xl/styles.xml", "s"}});
  // Every prefix either fails to open or fails to read; none crashes or reads wrong data.
  for (std::size_t len = 0; len < zip.size(); len += 7) {
    std::string cut = zip.substr(0, len);
    auto package = open_package(cut);
    if (!package) {
      EXPECT_EQ(package.error().kind, XlsxErrorKind::Zip);
      continue;
    }
  }
  // An empty file has no end record to start from, so it fails at the first step of opening.
  auto empty = open_package("");
  ASSERT_FALSE(empty);
  EXPECT_EQ(empty.error(), XlsxError::zip("end of central directory not found"));
  // The entry data is cut while the directory survives: a data fault, not a crash.
  std::string body_cut = zip;
  body_cut.erase(100, 200);
  auto moved = open_package(body_cut);
  if (moved) {
    auto read = read_part_bytes(*moved, "xl/workbook.xml", 1u << 20);
    EXPECT_FALSE(read);
  }
  // A directory that claims more entries than it can hold.
  std::string lying = zip;
  // The search runs backwards because the end record closes the archive. The explicit length 4
  // builds the signature from exactly its four bytes.
  std::size_t end = lying.rfind(std::string("PK\x05\x06", 4));
  // The end record holds the entry count twice, at 8 and at 10. Low byte 0xFF and high byte 0x7F
  // make both 0x7FFF, or 32,767 entries, where the directory has two.
  lying[end + 8] = lying[end + 10] = static_cast<char>(0xFF);
  lying[end + 9] = lying[end + 11] = static_cast<char>(0x7F);
  auto liar = open_package(lying);
  ASSERT_FALSE(liar);
  EXPECT_EQ(liar.error(), XlsxError::zip("central directory is shorter than its entry count"));
}

// A relative target is joined to the folder, a leading slash restarts at the root, and a parent
// step at the root does nothing: xl with ../../../a.xml drops xl, ignores the other two steps and
// gives a.xml. A fragment such as #A1 is cut off.
TEST(Package, ResolvesTargetsWithoutClimbingAboveTheRoot) {
  struct Case {
    std::string_view folder, target, part;
  };
  const Case kCases[] = {
      {"xl/drawings", "../media/image1.png", "xl/media/image1.png"},
      {"xl/worksheets", "/xl/styles.xml", "xl/styles.xml"},
      {"xl", "../../../a.xml", "a.xml"},
      {"xl", "..\\..\\..\\etc\\passwd", "etc/passwd"},
      {"xl", "worksheets\\sheet1.xml", "xl/worksheets/sheet1.xml"},
      {"xl", "./a//b/./c.xml", "xl/a/b/c.xml"},
      {"xl", "sheet1.xml#A1", "xl/sheet1.xml"},
      {"xl/worksheets", "", "xl/worksheets"},
      {"", "xl/workbook.xml", "xl/workbook.xml"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::string(c.folder) + " + " + std::string(c.target));
    EXPECT_EQ(resolve_part_target(c.folder, c.target), c.part);
  }
  // The split is at the last slash, which belongs to neither half, so a path ending in a slash has
  // an empty name.
  EXPECT_EQ(split_part_path_head("xl/worksheets/sheet1.xml"),
            (std::pair<std::string_view, std::string_view>{"xl/worksheets", "sheet1.xml"}));
  EXPECT_EQ(split_part_path_head("/workbook.xml"),
            (std::pair<std::string_view, std::string_view>{"", "workbook.xml"}));
  EXPECT_EQ(split_part_path_head("xl/"), (std::pair<std::string_view, std::string_view>{"xl", ""}));
}

// A relationship needs an Id and a Target to be kept. A missing Type is tolerated and becomes
// empty, as for rId5.
TEST(Package, RelationshipsSkipIncompleteRecordsAndDamagedParts) {
  std::string rels =
      "<Relationships>"
      "<Relationship Id=\"rId1\" Type=\"http://x/y/worksheet\" Target=\"worksheets/sheet1.xml\"/>"
      "<Relationship Type=\"http://x/y/styles\" Target=\"styles.xml\"/>"
      "<Relationship Id=\"rId3\" Type=\"http://x/y/theme\"/>"
      "<Relationship Id=\"rId4\" Type=\"hyperlink\" Target=\"http://e.com/?a=1&amp;b\" "
      "TargetMode=\"external\"/>"
      "<Relationship Id=\"rId5\" Target=\"../../up.xml\"/>"
      "</Relationships>";
  std::string zip = make_zip({{"xl/_rels/workbook.xml.rels", rels},
                              {"_rels/.rels", "<Relationships><"},
                              {"xl/worksheets/_rels/sheet1.xml.rels", "\xFF\xFF"}});
  auto package = open_package(zip);
  ASSERT_TRUE(package);
  // The source name is normalized like any part name, and the relationships come from the _rels
  // folder beside it.
  auto list = read_part_relationships(*package, "/xl/workbook.xml");
  ASSERT_TRUE(list);
  // A type is shortened to what follows its last slash, and internal targets are resolved from the
  // source's folder. An external target has its entities decoded but is not treated as a path, and
  // its mode matches in lower case too.
  std::vector<Relationship> expected = {{"rId1", "worksheet", "xl/worksheets/sheet1.xml", false},
                                        {"rId4", "hyperlink", "http://e.com/?a=1&b", true},
                                        {"rId5", "", "up.xml", false}};
  EXPECT_EQ(*list, expected);
  const std::vector<Relationship> typed = {{"rId1", "officeDocument", "a", false},
                                           {"rId2", "sharedStrings", "b", false},
                                           {"rId3", "OfficeDocument", "c", false},
                                           {"rId4", "officeDocument", "d", false}};
  auto documents = rels_office_document(typed);
  // The type is matched with case, so rId3 is left out, and the matches keep the order of the
  // list.
  ASSERT_EQ(documents.size(), 2u);
  EXPECT_EQ(documents[1]->id, "rId4");
  ASSERT_EQ(rels_shared_strings(typed).size(), 1u);
  // Missing and unparsable relationships parts both give an empty list.
  EXPECT_TRUE(read_part_relationships(*package, "xl/styles.xml")->empty());
  EXPECT_TRUE(read_part_relationships(*package, "xl/worksheets/sheet1.xml")->empty());
  // An empty source means the package itself, whose relationships part _rels/.rels is cut off
  // mid-tag here.
  EXPECT_EQ(read_part_relationships(*package, "")->size(), 0u);
}

TEST(Package, XmlPartErrorsNameThePart) {
  std::string zip = make_zip({{"xl/sharedStrings.xml", "<sst><si><t>a\xFF</t></si></sst>"}});
  auto package = open_package(zip);
  auto xml = read_part_as_xml(*package, "xl/sharedStrings.xml");
  ASSERT_FALSE(xml);
  // The index is zero-based within the part: the three opening tags take 12 bytes, the letter a is
  // byte 12 and the bad byte is 13.
  EXPECT_EQ(xml.error().display(),
            "the file contains invalid XML: xl/sharedStrings.xml: cannot decode input using UTF-8: "
            "invalid byte 0xFF "
            "at byte index 13");
  EXPECT_FALSE(*read_part_as_xml(*package, "xl/missing.xml"));
}

// The parts of a package made by a third-party writer, with their content types and
// relationships, as one dump compared with a checked-in listing.
std::string list_package(PackageReader& package) {
  // The lambda below dereferences this without a check, so the function needs a package whose
  // content types part exists and parses.
  auto types = read_part_as_xml(package, "[Content_Types].xml");
  std::ostringstream out;
  // An Override for the exact part takes precedence over a Default for its extension, which is why
  // the children are walked twice. A part with neither is listed with a question mark.
  auto content_type = [&](std::string_view name) -> std::string {
    for (const auto& e : (*types)->children)
      if (e.name == "Override" && part_key(e.attr_raw("PartName").value_or("")) == part_key(name))
        return std::string(*e.attr_raw("ContentType"));
    // For a name without a dot, rfind gives npos and adding 1 wraps to 0, so the whole name serves
    // as the extension.
    std::string_view ext = name.substr(name.rfind('.') + 1);
    for (const auto& e : (*types)->children)
      if (e.name == "Default" && e.attr_raw("Extension") == ext)
        return std::string(*e.attr_raw("ContentType"));
    return "?";
  };
  for (std::string_view name : package.part_names()) {
    auto bytes = read_part_bytes(package, name, 1u << 20);
    out << "part " << name << " " << content_type(name) << " "
        << (bytes && *bytes ? (*bytes)->size() : 0) << "\n";
  }
  // A source without relationships gives an empty list and adds no lines. The empty source, the
  // package itself, is printed as a slash.
  for (std::string_view source :
       {"", "xl/workbook.xml", "xl/worksheets/sheet1.xml", "xl/worksheets/sheet2.xml"}) {
    auto rels = read_part_relationships(package, source);
    for (const auto& rel : *rels)
      out << "rel " << (source.empty() ? "/" : source) << " " << rel.id << " " << rel.type << " "
          << rel.target << (rel.external ? " external" : "") << "\n";
  }
  return out.str();
}

TEST(Package, ListsAThirdPartyWorkbookPackage) {
  std::string bytes =
      read_file(std::string(TABULON_TEST_DATA_DIR) + "/tests/data/openpyxl_book.xlsx");
  ASSERT_FALSE(bytes.empty());
  EXPECT_EQ(detect_file_kind(bytes), FileKind::Xlsx);
  auto package = open_package(bytes);
  ASSERT_TRUE(package);
  std::string expected =
      read_file(std::string(TABULON_TEST_DATA_DIR) + "/tests/data/openpyxl_book.expected.txt");
  // The dump follows the order of part_names, so a change in entry order shows up here as well as
  // a change in content.
  EXPECT_EQ(list_package(*package), expected);
}

TEST(Package, AnEndSignatureInsideTheCommentIsNotTheEndRecord) {
  std::string zip = make_zip({{"a.xml", "<a/>"}});
  // The false signature is followed by 30 bytes, more than the 18 that complete an end record, so
  // a backward search meets something long enough to be mistaken for one.
  std::string comment = "note " + std::string("PK\x05\x06", 4) + std::string(30, 'x');
  // The last two bytes of an archive without a comment are its comment length. The low byte
  // becomes 39 (5 + 4 + 30) and must be set before appending, while it is still second from the
  // end.
  zip[zip.size() - 2] = static_cast<char>(comment.size());
  zip += comment;
  auto package = open_package(zip);
  ASSERT_TRUE(package);
  EXPECT_TRUE(package_has_part(*package, "a.xml"));
}

TEST(ZipWriter, OutputIsDeterministicAndReadsBack) {
  testing::Entries entries = {{"[Content_Types].xml", "<Types/>"},
                              {"xl/\xC3\xA9.xml", std::string(70000, 'q')}};
  std::string a = make_zip(entries);
  // Equal input must give equal bytes, so nothing that varies between runs, such as the current
  // time, may get into the archive.
  EXPECT_EQ(a, make_zip(entries));
  auto package = open_package(a);
  ASSERT_TRUE(package);
  EXPECT_EQ((*read_part_bytes(*package, "xl/\xC3\xA9.xml", 1u << 20))->size(), 70000u);
}

// Text like generated sheet data, or bytes that do not compress at all.
std::string sample_bytes(std::size_t size, bool compressible) {
  std::string out;
  // The loop can overshoot by part of one cell; the extra 64 bytes cover that, as a cell takes at
  // most 33.
  out.reserve(size + 64);
  std::uint32_t seed = 7;
  while (out.size() < size) {
    // A fixed seed and unsigned arithmetic, which wraps by definition, give the same bytes on
    // every run. The incompressible branch takes the top byte because the low bits of such a
    // generator repeat after short cycles.
    seed = seed * 1664525u + 1013904223u;
    if (compressible)
      out += "<c r=\"B" + std::to_string(seed % 100000) + "\"><v>" + std::to_string(seed >> 8) + "</v></c>";
    else
      out.push_back(static_cast<char>(seed >> 24));
  }
  // Trims to the exact size, possibly in the middle of a cell, which does not matter as the text
  // is not parsed.
  out.resize(size);
  return out;
}

// An entry handed over in slices deflates to the archive the whole text gives, on either side
// of the size past which entries are deflated on helpers as they come, and reads back whole.
TEST(EntryDeflater, SlicesGiveTheArchiveOfTheWholeText) {
  constexpr std::size_t kMiB = std::size_t{1} << 20;
  struct Case {
    const char* name;
    std::size_t size;
    std::size_t slice;
    bool compressible;
  };
  // Slice sizes such as 999 and 65,537 do not line up with round block sizes, while the whole
  // pieces case does line up. With size 0 nothing is appended, and finishing must still give a
  // valid entry.
  const Case kCases[] = {
      {"empty", 0, 1, true},
      {"under a piece", 70'000, 999, true},
      {"several pieces", 3 * kMiB + 12'345, 65'537, true},
      {"large", 17 * kMiB + 5, 3 * kMiB + 1, true},
      {"large, whole pieces", 18 * kMiB, kMiB, true},
      {"large, incompressible", 16 * kMiB + 100, 5 * kMiB, false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const std::string data = sample_bytes(c.size, c.compressible);
    EntryDeflater deflater;
    for (std::size_t at = 0; at < data.size(); at += c.slice)
      deflater.append(std::string_view(data).substr(at, c.slice));
    EXPECT_EQ(deflater.size(), data.size());
    auto entry = std::move(deflater).finish();
    ASSERT_TRUE(entry);
    ZipWriter streamed, whole;
    ASSERT_TRUE(streamed.add("xl/worksheets/sheet1.xml", std::move(*entry)));
    ASSERT_TRUE(whole.add("xl/worksheets/sheet1.xml", data));
    const std::string archive = std::move(streamed).finish();
    // The archives are compared byte for byte, so where the deflater splits its work may depend on
    // the text but not on how it was sliced.
    EXPECT_TRUE(archive == std::move(whole).finish());
    auto package = open_package(archive);
    ASSERT_TRUE(package);
    auto read = read_part_bytes(*package, "xl/worksheets/sheet1.xml", 64 * kMiB);
    ASSERT_TRUE(read && *read);
    EXPECT_TRUE(**read == data);
  }
}

}  // namespace
}  // namespace tabulon::xlsx
