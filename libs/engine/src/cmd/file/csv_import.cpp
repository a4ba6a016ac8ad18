/*
 * Turns the bytes of a CSV file into a workbook of one filled sheet. The bytes are first decoded
 * to UTF-8, then the delimiter is taken from the options or guessed from the opening lines, and a
 * single pass over the text splits it into fields and hands each finished row to a callback. The
 * import's callback stores the row as cells and can end the reading by answering false. Whatever
 * goes over the grid's limits is dropped and flagged in the result, not treated as an error.
 */
#include <array>
#include <span>
#include <string>
#include <unordered_map>

#include "cmd/file/file_format.hpp"
#include "tabulon/core/typed_input.hpp"
#include "tabulon/core/unicode.hpp"
#include "tabulon/core/utf8.hpp"

namespace tabulon::engine {
namespace {

// Passing the row limit ends the whole read, while fields past the column limit are skipped and
// reading goes on with the next row.
constexpr std::uint32_t kMaxRows = 1'048'576;
constexpr std::uint32_t kMaxCols = 16'384;
// The longest text a cell holds, in characters (Unicode scalar values).
constexpr std::size_t kMaxFieldChars = 32'767;

// windows-1252 for 0x80..0x9F; the five undefined bytes keep their own code point.
constexpr char32_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// A single byte left over at the end is ignored.
std::string decode_utf16(std::string_view bytes, bool little) {
  std::string out;
  out.reserve(bytes.size());
  auto unit = [&](std::size_t i) -> char32_t {
    const auto a = static_cast<unsigned char>(bytes[i]), b = static_cast<unsigned char>(bytes[i + 1]);
    return little ? (b << 8 | a) : (a << 8 | b);
  };
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
    const char32_t u = unit(i);
    // A surrogate pair needs its second unit whole, hence the check on i + 3. For example D83D
    // DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
    if (u >= 0xD800 && u < 0xDC00 && i + 3 < bytes.size()) {
      const char32_t low = unit(i + 2);
      if (low >= 0xDC00 && low < 0xE000) {
        core::append_utf8(out, 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00));
        i += 2;
        continue;
      }
    }
    // A surrogate without its partner has no UTF-8 form, so it becomes the replacement character.
    core::append_utf8(out, u >= 0xD800 && u < 0xE000 ? 0xFFFD : u);
  }
  return out;
}

// UTF-16 without a byte order mark: in text of mostly Latin characters every other byte is
// zero, on the odd positions for little-endian and the even ones for big-endian. UTF-8 text
// holds no zero bytes at all.
std::optional<bool> utf16_without_bom(std::string_view bytes) {
  // Rounded down to an even length so that the read of bytes[i + 1] stays inside the text.
  const std::size_t sample = std::min<std::size_t>(bytes.size(), 4096) & ~std::size_t{1};
  if (sample < 4) return std::nullopt;
  std::size_t even_zeros = 0, odd_zeros = 0;
  for (std::size_t i = 0; i < sample; i += 2) {
    even_zeros += bytes[i] == '\0' ? 1 : 0;
    odd_zeros += bytes[i + 1] == '\0' ? 1 : 0;
  }
  const std::size_t pairs = sample / 2;
  // At least half the pairs must have a zero on one side and fewer than one in twenty on the
  // other. Of 100 pairs, 50 odd zeros and 4 even ones mean little-endian; 5 even ones leave it
  // undecided.
  if (odd_zeros * 2 >= pairs && even_zeros * 20 < pairs) return true;
  if (even_zeros * 2 >= pairs && odd_zeros * 20 < pairs) return false;
  return std::nullopt;
}

// The text as UTF-8: the input itself when it already is (no copy), else `storage`.
std::string_view decode_text(std::string_view bytes, std::string& storage) {
  if (bytes.starts_with("\xEF\xBB\xBF")) {
    bytes.remove_prefix(3);
    if (core::is_valid_utf8(bytes)) return bytes;
    storage = core::repair_utf8(bytes);
    return storage;
  }
  if (bytes.starts_with("\xFF\xFE")) return storage = decode_utf16(bytes.substr(2), true);
  if (bytes.starts_with("\xFE\xFF")) return storage = decode_utf16(bytes.substr(2), false);
  // This has to come before the UTF-8 check: a zero byte is valid UTF-8, so plain Latin text in
  // UTF-16 would pass that check and keep its zeros.
  if (const auto little = utf16_without_bom(bytes)) return storage = decode_utf16(bytes, *little);
  if (core::is_valid_utf8(bytes)) return bytes;
  storage.reserve(bytes.size() * 2);
  for (const char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    // Bytes outside 0x80..0x9F equal their code point, so 0xE9 becomes U+00E9, while 0x80 is
    // looked up and becomes U+20AC.
    core::append_utf8(storage, b >= 0x80 && b < 0xA0 ? kCp1252High[b - 0x80] : b);
  }
  return storage;
}

std::string encoded(char32_t cp) {
  std::string out;
  core::append_utf8(out, cp);
  return out;
}

// Stores one row's fields; answers false once the row limit is passed.
struct RowStore {
  model::Workbook& workbook;
  model::Sheet& sheet;
  CsvImportOptions options;
  std::uint32_t row = 0;
  // Style ids by format code, so that a column of dates builds and interns its style once and not
  // for each cell.
  std::unordered_map<std::string, std::uint32_t> format_styles;
  bool rows_dropped = false;

  bool store(std::span<const std::string> fields) {
    // Reached only by a row beyond the limit, so a file of exactly 1,048,576 rows is not reported
    // as cut.
    if (row >= kMaxRows) {
      rows_dropped = true;
      return false;
    }
    const std::size_t count = std::min<std::size_t>(fields.size(), kMaxCols);
    for (std::size_t col = 0; col < count; ++col) {
      const std::string& text = fields[col];
      // An empty field makes no cell, but the column still counts, so the fields after it keep
      // their places.
      if (text.empty()) continue;
      model::Cell cell;
      if (options.infer_types) {
        core::CellInput input = core::parse_cell_input(text, options.date1904 != 0);
        cell.value = std::move(input.value);
        if (input.format) cell.style = format_style(*input.format);
      } else {
        cell.value = core::Value::text_from_str(text);
      }
      sheet.cells.append(row, static_cast<std::uint32_t>(col), std::move(cell));
    }
    // A row with nothing in it advances too, which keeps blank lines of the file as blank rows.
    ++row;
    return true;
  }

  std::uint32_t format_style(std::string_view code) {
    const std::string key(code);
    if (const auto it = format_styles.find(key); it != format_styles.end()) return it->second;
    // Starts from style 0 and changes only the number format, so imported cells otherwise look
    // like default ones.
    model::Style style = workbook.styles.get(0);
    style.num_fmt = model::make_format_code(code);
    const std::uint32_t id = workbook.styles.intern(std::move(style));
    format_styles.emplace(key, id);
    return id;
  }
};

}  // namespace

// Counts each candidate per line outside quotes and picks the one whose poorest line holds the
// most, then the one with the larger total, then the earlier in the list. For the lines "a;b,c"
// and "d;e" the comma counts 1 and 0 and is out, while the semicolon counts 1 and 1 and wins. With
// no winner the answer is a comma.
char32_t detect_csv_delimiter(std::string_view text, char32_t quote_char) {
  const std::string quote = encoded(quote_char);
  char32_t best = U',';
  std::uint64_t best_min = 0, best_total = 0;
  for (const char32_t candidate : {U',', U';', U'\t'}) {
    std::vector<std::uint64_t> counts;
    bool inside = false, line_counts = false;
    std::uint64_t count = 0;
    std::size_t chars = 0;
    for (std::size_t i = 0; i < text.size() && chars < 65'536 && counts.size() < 20; ++i) {
      const char c = text[i];
      if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++chars;
      if (text.compare(i, quote.size(), quote) == 0) {
        // A doubled quote inside a field flips this twice and so changes nothing.
        inside = !inside;
        line_counts = true;
        i += quote.size() - 1;
        continue;
      }
      // A line that is empty or holds only a carriage return is not counted; its zero would rule
      // out every candidate.
      if (c != '\r' && !(c == '\n' && !inside)) line_counts = true;
      if (inside) continue;
      if (c == '\n') {
        if (line_counts) counts.push_back(count);
        count = 0;
        line_counts = false;
      } else if (static_cast<char32_t>(static_cast<unsigned char>(c)) == candidate) {
        ++count;
      }
    }
    // The last line may end without a line break.
    if (line_counts && counts.size() < 20) counts.push_back(count);
    if (counts.empty()) continue;
    std::uint64_t min = counts[0], total = 0;
    for (const auto n : counts) {
      min = std::min(min, n);
      total += n;
    }
    if (min == 0) continue;
    if (min > best_min || (min == best_min && total > best_total)) {
      best = candidate;
      best_min = min;
      best_total = total;
    }
  }
  return best;
}

xlsx::XlsxResult<CsvRowsRead> read_csv_rows(std::string_view bytes, CsvImportOptions options,
                                             const CsvRowSink& store_row) {
  std::string storage;
  const std::string_view text = decode_text(bytes, storage);
  const char32_t quote_char = options.quote ? options.quote : U'"';
  const char32_t delimiter = options.delimiter ? options.delimiter : detect_csv_delimiter(text, quote_char);
  if (quote_char == delimiter)
    return std::unexpected(xlsx::XlsxError::spreadsheet("the delimiter and quote character must differ"));
  // Both are whole UTF-8 characters, so a match always starts on a character boundary.
  const std::string quote = encoded(quote_char), delim = encoded(delimiter);
  // The index must be inside the text. The first byte is compared alone because it settles nearly
  // every call.
  auto at = [&](std::size_t i, const std::string& what) {
    return text[i] == what[0] && (what.size() == 1 || text.compare(i, what.size(), what) == 0);
  };

  CsvRowsRead result;
  result.delimiter = delimiter;
  // Fields past the last column and characters past a cell's longest text are dropped as
  // they are read, so memory follows what is kept, not the size of the line. The fields
  // keep their buffers from row to row.
  std::vector<std::string> fields;
  std::size_t used = 0;  // fields of the row so far
  std::string* field = nullptr;
  auto next_field = [&] {
    if (used == fields.size()) fields.emplace_back();
    // Set again for every field, as growing the vector can move the strings this points to.
    field = &fields[used];
    field->clear();
  };
  next_field();
  std::size_t field_chars = 0;  // characters read into the field, kept or not
  bool quoted = false, inside = false, stopped = false;
  // A character past the limit is dropped whole: its first byte raises the count over the limit,
  // and its continuation bytes leave the count there and are dropped too.
  auto add = [&](char c) {
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++field_chars;
    // Past the last column the pointer still names the last kept field, which must not grow.
    if (used >= kMaxCols) return;
    if (field_chars > kMaxFieldChars) {
      result.texts_cut = true;
      return;
    }
    field->push_back(c);
  };
  // The bytes from `i` up to the next one that can end or quote a field go in at once, as
  // `add` would take them one by one; answers the last byte taken.
  std::array<bool, 256> stops{};
  for (const char c : {quote[0], delim[0], '\n', '\r'}) stops[static_cast<unsigned char>(c)] = true;
  // The byte at i is taken without a test, so the loop always moves on, even at a stray quote
  // within a field or a byte that only resembles the start of a delimiter. Inside quotes only a
  // quote ends the run, since delimiters and line breaks are content there.
  auto add_run = [&](std::size_t i, bool quotes_only) {
    std::size_t end = i + 1;
    std::size_t chars = (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80 ? 1 : 0;
    for (; end < text.size(); ++end) {
      const auto b = static_cast<unsigned char>(text[end]);
      if (quotes_only ? text[end] == quote[0] : stops[b]) break;
      chars += (b & 0xC0) != 0x80 ? 1 : 0;
    }
    if (used < kMaxCols && field_chars + chars <= kMaxFieldChars) {
      field->append(text.substr(i, end - i));
      field_chars += chars;
    } else {
      for (std::size_t k = i; k < end; ++k) add(text[k]);
    }
    return end - 1;
  };
  auto end_field = [&] {
    if (used < kMaxCols) {
      ++used;
      if (used < kMaxCols) next_field();
    } else {
      result.fields_dropped = true;
    }
    field_chars = 0;
    quoted = false;
  };
  auto end_row = [&] {
    end_field();
    // The span covers buffers that the next row reuses, so the callback must copy what it keeps.
    if (!store_row(std::span<const std::string>(fields.data(), used))) stopped = true;
    used = 0;
    next_field();
  };
  for (std::size_t i = 0; i < text.size() && !stopped; ++i) {
    const char c = text[i];
    if (inside) {
      if (!at(i, quote)) {
        i = add_run(i, true);
        continue;
      }
      i += quote.size() - 1;
      // Two quotes in a row stand for one and the field goes on: "a""b" reads as a"b.
      if (i + 1 < text.size() && at(i + 1, quote)) {
        for (const char q : quote) add(q);
        i += quote.size();
        continue;
      }
      // Text after the closing quote joins the same field, so "a"b reads as ab.
      inside = false;
      continue;
    }
    // A quote opens a quoted field only at its very start; later in the field it is an ordinary
    // character.
    if (at(i, quote) && field_chars == 0 && !quoted) {
      quoted = inside = true;
      i += quote.size() - 1;
    } else if (at(i, delim)) {
      end_field();
      i += delim.size() - 1;
    } else if (c == '\n') {
      end_row();
    } else if (c == '\r') {
      end_row();
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      i = add_run(i, false);
    }
  }
  // A file ending in a line break gets no extra row. Text ending in a delimiter still has its
  // last, empty field, and a lone pair of quotes still makes a row.
  if (!stopped && (field_chars > 0 || used > 0 || quoted)) end_row();
  return result;
}

xlsx::XlsxResult<CsvImport> import_csv(std::string_view bytes, CsvImportOptions options) {
  CsvImport result;
  model::Workbook& workbook = result.workbook;
  model::Sheet& sheet = *workbook.sheet_mut(0);
  RowStore rows{workbook, sheet, options};
  auto read = read_csv_rows(bytes, options, [&](std::span<const std::string> fields) { return rows.store(fields); });
  if (!read) return std::unexpected(std::move(read).error());
  const char32_t delimiter = read->delimiter;
  result.delimiter = delimiter;
  // Dropped rows are known to the row store alone; the other two flags come from the reader.
  result.rows_dropped = rows.rows_dropped;
  result.fields_dropped = read->fields_dropped;
  result.texts_cut = read->texts_cut;
  // The workbook keeps the delimiter in one byte, so a character from 256 up is left unset there,
  // though the result still reports it.
  workbook.csv_delimiter = delimiter < 256 ? std::optional<std::uint8_t>(static_cast<std::uint8_t>(delimiter))
                                           : std::nullopt;
  return result;
}

}  // namespace tabulon::engine
