/*
 * Cuts the stream into records and reads fields and strings out of their payload pieces without
 * copying the pieces first. next_biff_record frames one record with the continuation records
 * behind it, and a BiffCursor built from the result then moves through the bytes front to back.
 * The string readers sit on the number readers, which fall back to the _across forms when a field
 * straddles two pieces. Errors come back as values, and a failed read may already have moved the
 * cursor, so callers stop at the first one.
 */
#include "xls/biff_record.hpp"

#include <algorithm>
#include <bit>
#include <cstring>

#include "tabulon/core/unicode.hpp"

namespace tabulon::xlsx {

namespace {

constexpr std::string_view kShort = "record is shorter than its contents";
constexpr std::uint32_t kMaxStringChars = 1'048'576;

// Little-endian and unchecked: the caller makes sure that at + 1 lies inside bytes. Going through
// unsigned char keeps a byte such as 0xFF from sign-extending into the other half.
std::uint16_t u16_at(std::string_view bytes, std::uint64_t at) noexcept {
  return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[at]) |
                                    (static_cast<unsigned char>(bytes[at + 1]) << 8));
}

// One record header and payload; false at or past the end.
XlsxResult<bool> next_raw(BiffStream& stream, std::uint16_t& number, std::string_view& payload) {
  const std::uint64_t size = stream.bytes.size();
  if (stream.position >= size) return false;
  // The test above rules out position past size, so this subtraction cannot wrap. One to three
  // stray bytes at the end are an error, not a quiet end of stream.
  if (size - stream.position < 4) return std::unexpected(xls_error("truncated record header"));
  number = u16_at(stream.bytes, stream.position);
  const std::uint64_t length = u16_at(stream.bytes, stream.position + 2);
  // Comparing what is left with the length avoids adding an untested length to the position. The
  // position moves only after this check, so a truncated record leaves the stream at its header.
  if (size - stream.position - 4 < length) return std::unexpected(xls_error("truncated record"));
  payload = stream.bytes.substr(stream.position + 4, length);
  stream.position += 4 + length;
  return true;
}

}  // namespace

XlsxError xls_error(std::string_view message) {
  return XlsxError::spreadsheet("XLS: " + std::string(message));
}

XlsxResult<bool> next_biff_record(BiffStream& stream, BiffRecord& out) {
  out.fragments.clear();
  std::string_view payload;
  auto first = next_raw(stream, out.number, payload);
  if (!first || !*first) return first;
  out.fragments.push_back(payload);
  // The two-byte test comes before u16_at because the stream may end right here. Once the fragment
  // limit is reached, a further CONTINUE stays in the stream and comes out of the next call as a
  // record of its own.
  while (out.fragments.size() < kMaxBiffFragments && stream.bytes.size() - stream.position >= 2 &&
         u16_at(stream.bytes, stream.position) == kBiffContinue) {
    std::uint16_t number = 0;
    auto more = next_raw(stream, number, payload);
    if (!more) return std::unexpected(std::move(more).error());
    out.fragments.push_back(payload);
  }
  return true;
}

// The cursor only views record.fragments: reading the next record into the same BiffRecord clears
// that list, so a cursor must not be used after that.
BiffCursor::BiffCursor(const BiffRecord& record) noexcept : fragments_(record.fragments) {
  for (std::string_view fragment : fragments_) total_ += fragment.size();
}

bool BiffCursor::settle() noexcept {
  // A loop, since payloads of length zero are kept as fragments and several may follow each other.
  while (index_ < fragments_.size() && offset_ >= fragments_[index_].size()) {
    ++index_;
    offset_ = 0;
  }
  return index_ < fragments_.size();
}

// Copies piece by piece: a 4-byte field with one byte left in its fragment takes 1 byte, settles
// on the next fragment and takes 3. When the record ends first, the bytes already taken stay
// consumed.
XlsxStatus BiffCursor::read_into(std::uint8_t* out, std::size_t count) {
  while (count > 0) {
    if (!settle()) return std::unexpected(xls_error(kShort));
    const std::string_view fragment = fragments_[index_];
    const std::size_t take = std::min(count, fragment.size() - offset_);
    std::memcpy(out, fragment.data() + offset_, take);
    out += take;
    offset_ += take;
    passed_ += take;
    count -= take;
  }
  return {};
}

XlsxResult<std::uint8_t> BiffCursor::read_u8_across() {
  std::uint8_t b = 0;
  if (auto read = read_into(&b, 1); !read) return std::unexpected(std::move(read).error());
  return b;
}

XlsxResult<std::uint16_t> BiffCursor::read_u16_across() {
  std::uint8_t b[2] = {};
  if (auto read = read_into(b, 2); !read) return std::unexpected(std::move(read).error());
  return static_cast<std::uint16_t>(b[0] | (b[1] << 8));
}

XlsxResult<std::uint32_t> BiffCursor::read_u32_across() {
  std::uint8_t b[4] = {};
  if (auto read = read_into(b, 4); !read) return std::unexpected(std::move(read).error());
  return std::uint32_t{b[0]} | (std::uint32_t{b[1]} << 8) | (std::uint32_t{b[2]} << 16) | (std::uint32_t{b[3]} << 24);
}

XlsxResult<double> BiffCursor::read_f64_across() {
  std::uint8_t b[8] = {};
  if (auto read = read_into(b, 8); !read) return std::unexpected(std::move(read).error());
  return f64_of(b);
}

XlsxStatus BiffCursor::skip(std::uint64_t count) {
  while (count > 0) {
    if (!settle()) return std::unexpected(xls_error(kShort));
    const std::uint64_t take = std::min<std::uint64_t>(count, fragments_[index_].size() - offset_);
    offset_ += static_cast<std::size_t>(take);
    passed_ += take;
    count -= take;
  }
  return {};
}

std::uint64_t BiffCursor::bytes_left() const noexcept { return total_ - passed_; }

// Joins the raw pieces as they are, so an option byte at the start of a later fragment stays in
// the result. Setting passed_ to total_ makes bytes_left report 0 afterwards.
std::string BiffCursor::rest_bytes() {
  std::string out;
  out.reserve(static_cast<std::size_t>(bytes_left()));
  for (; index_ < fragments_.size(); ++index_, offset_ = 0)
    if (offset_ < fragments_[index_].size()) out.append(fragments_[index_].substr(offset_));
  offset_ = 0;
  passed_ = total_;
  return out;
}

XlsxResult<std::string> BiffCursor::read_chars(std::uint32_t count, bool wide) {
  if (count > kMaxStringChars) return std::unexpected(xls_error("string too long"));
  std::vector<std::uint16_t> units;
  // A character takes at least one byte, so the bytes left cap the reservation when a count claims
  // more than the record holds.
  units.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(count, bytes_left())));
  bool all_narrow = true;
  for (std::uint32_t i = 0; i < count; ++i) {
    // Tested before each character, the first included, and not after the last one. A string that
    // ends exactly at a join therefore leaves the next fragment's first byte for whatever is read
    // next.
    if (index_ < fragments_.size() && offset_ >= fragments_[index_].size()) {
      // A string continued in the next fragment restates its width there.
      if (!settle()) return std::unexpected(xls_error(kShort));
      wide = (static_cast<unsigned char>(fragments_[index_][offset_++]) & 1) != 0;
      ++passed_;
    }
    if (wide) {
      auto unit = read_u16();
      if (!unit) return std::unexpected(std::move(unit).error());
      if (*unit >= 0x80) all_narrow = false;
      units.push_back(*unit);
    } else {
      auto byte = read_u8();
      if (!byte) return std::unexpected(std::move(byte).error());
      if (*byte >= 0x80) all_narrow = false;
      units.push_back(*byte);
    }
  }
  std::string out;
  // Units all below 0x80 are ASCII, which is already valid UTF-8, so they are copied directly. An
  // 8-bit 0xE9 takes the other path and becomes the two bytes of U+00E9.
  if (all_narrow) {
    out.resize(units.size());
    for (std::size_t i = 0; i < units.size(); ++i) out[i] = static_cast<char>(units[i]);
    return out;
  }
  append_utf16_as_utf8(out, units);
  return out;
}

XlsxResult<std::string> BiffCursor::read_short_string() {
  auto count = read_u8();
  if (!count) return std::unexpected(std::move(count).error());
  auto options = read_u8();
  if (!options) return std::unexpected(std::move(options).error());
  return read_chars(*count, (*options & 1) != 0);
}

XlsxResult<std::string> BiffCursor::read_string() {
  auto count = read_u16();
  if (!count) return std::unexpected(std::move(count).error());
  auto options = read_u8();
  if (!options) return std::unexpected(std::move(options).error());
  return read_chars(*count, (*options & 1) != 0);
}

XlsxResult<std::string> BiffCursor::read_rich_string() {
  auto count = read_u16();
  if (!count) return std::unexpected(std::move(count).error());
  auto options = read_u8();
  if (!options) return std::unexpected(std::move(options).error());
  // Both sizes stand before the characters while the data they measure follows them, so they are
  // held until the text is read.
  std::uint64_t runs = 0, phonetic = 0;
  if ((*options & 0x08) != 0) {
    auto n = read_u16();
    if (!n) return std::unexpected(std::move(n).error());
    runs = *n;
  }
  if ((*options & 0x04) != 0) {
    auto n = read_u32();
    if (!n) return std::unexpected(std::move(n).error());
    phonetic = *n;
  }
  auto text = read_chars(*count, (*options & 1) != 0);
  if (!text) return text;
  // A run takes 4 bytes: 2 runs and 10 phonetic bytes skip 18. Without the skip the next shared
  // string would start inside this data. The sum is 64-bit, so even the largest 32-bit phonetic
  // size cannot wrap it.
  const std::uint64_t formatting = 4 * runs + phonetic;
  if (bytes_left() < formatting)
    return std::unexpected(xls_error("string formatting runs past the end of the record"));
  if (auto skipped = skip(formatting); !skipped) return std::unexpected(std::move(skipped).error());
  return text;
}

XlsxResult<BiffFormulaBytes> read_xls_formula_bytes(BiffCursor& cursor) {
  auto length = cursor.read_u16();
  if (!length) return std::unexpected(std::move(length).error());
  std::string rest = cursor.rest_bytes();
  if (rest.size() < *length) return std::unexpected(xls_error("formula runs past the end of its record"));
  // With a length of 5 and 9 bytes left, tokens gets the first 5 and extra the last 4. The extra
  // part is copied out before resize cuts it off.
  BiffFormulaBytes out;
  out.extra = rest.substr(*length);
  rest.resize(*length);
  out.tokens = std::move(rest);
  return out;
}

XlsxStatus count_xls_cell(XlsLimits& limits) {
  // Counted before the comparison: cell number 4,000,000 still passes and the next one fails.
  if (++limits.cells > kMaxXlsCells) return std::unexpected(XlsxError::too_large("XLS: more than 4 million cells"));
  return {};
}

XlsxStatus add_xls_text(XlsLimits& limits, std::uint64_t bytes) {
  // Saturates instead of wrapping, so a huge addition cannot bring the total back under the limit.
  limits.text_bytes = bytes > UINT64_MAX - limits.text_bytes ? UINT64_MAX : limits.text_bytes + bytes;
  if (limits.text_bytes > kMaxXlsTextBytes)
    return std::unexpected(XlsxError::too_large("XLS: more than 256 MB of text"));
  return {};
}

XlsxStatus count_xls_record(XlsLimits& limits) {
  if (limits.records < UINT64_MAX) ++limits.records;
  // Compared with the field in limits, not the constant, so an import can carry its own bound.
  if (limits.records > limits.max_records) return std::unexpected(XlsxError::too_large("XLS: too many records"));
  return {};
}

void append_utf16_as_utf8(std::string& out, std::span<const std::uint16_t> units) {
  out.reserve(out.size() + units.size());
  for (std::size_t i = 0; i < units.size(); ++i) {
    char32_t cp = units[i];
    // A pair joins into one code point; a lone surrogate becomes U+FFFD as it is appended.
    if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
      // Each half carries 10 bits: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. The
      // extra increment steps over the second half, which would otherwise be appended again as a
      // lone surrogate.
      cp = 0x10000 + ((cp - 0xD800) << 10) + (units[i + 1] - 0xDC00);
      ++i;
    }
    core::append_utf8(out, cp);
  }
}

}  // namespace tabulon::xlsx
