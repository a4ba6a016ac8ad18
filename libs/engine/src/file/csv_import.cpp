#include <string>
#include <unordered_map>

#include "file/file_format.hpp"
#include "tabulon/core/typed_input.hpp"
#include "tabulon/core/unicode.hpp"

namespace tabulon::engine {
namespace {

constexpr std::uint32_t kMaxRows = 1'048'576;
constexpr std::uint32_t kMaxCols = 16'384;

// windows-1252 for 0x80..0x9F; the five undefined bytes keep their own code point.
constexpr char32_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Decodes UTF-8; invalid sequences become U+FFFD, or make the result nothing when `strict`.
std::optional<std::u32string> decode_utf8(std::string_view bytes, bool strict) {
  std::u32string out;
  out.reserve(bytes.size());
  std::size_t pos = 0;
  while (pos < bytes.size()) {
    const std::size_t start = pos;
    const char32_t cp = core::decode_utf8(bytes, pos);
    // A real U+FFFD takes three bytes; a bad sequence gives it for one.
    if (strict && cp == 0xFFFD && pos == start + 1) return std::nullopt;
    out.push_back(cp);
  }
  return out;
}

std::u32string decode_utf16(std::string_view bytes, bool little) {
  std::u32string out;
  out.reserve(bytes.size() / 2);
  auto unit = [&](std::size_t i) -> char32_t {
    const auto a = static_cast<unsigned char>(bytes[i]), b = static_cast<unsigned char>(bytes[i + 1]);
    return little ? (b << 8 | a) : (a << 8 | b);
  };
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
    const char32_t u = unit(i);
    if (u >= 0xD800 && u < 0xDC00 && i + 3 < bytes.size()) {
      const char32_t low = unit(i + 2);
      if (low >= 0xDC00 && low < 0xE000) {
        out.push_back(0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00));
        i += 2;
        continue;
      }
    }
    out.push_back(u >= 0xD800 && u < 0xE000 ? 0xFFFD : u);
  }
  return out;
}

std::u32string decode_text(std::string_view bytes) {
  if (bytes.starts_with("\xEF\xBB\xBF")) return *decode_utf8(bytes.substr(3), false);
  if (bytes.starts_with("\xFF\xFE")) return decode_utf16(bytes.substr(2), true);
  if (bytes.starts_with("\xFE\xFF")) return decode_utf16(bytes.substr(2), false);
  if (auto utf8 = decode_utf8(bytes, true)) return std::move(*utf8);
  std::u32string out;
  out.reserve(bytes.size());
  for (const char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    out.push_back(b >= 0x80 && b < 0xA0 ? kCp1252High[b - 0x80] : b);
  }
  return out;
}

// Stores one row's fields; answers false once the row limit is passed.
struct RowStore {
  model::Workbook& workbook;
  model::Sheet& sheet;
  CsvImportOptions options;
  std::uint32_t row = 0;
  std::unordered_map<std::string, std::uint32_t> format_styles;
  bool rows_dropped = false;
  bool fields_dropped = false;

  bool store(std::vector<std::string>& fields) {
    if (row >= kMaxRows) {
      rows_dropped = true;
      return false;
    }
    if (fields.size() > kMaxCols) fields_dropped = true;
    const std::size_t count = std::min<std::size_t>(fields.size(), kMaxCols);
    for (std::size_t col = 0; col < count; ++col) {
      const std::string& text = fields[col];
      if (text.empty()) continue;
      model::Cell cell;
      if (options.infer_types) {
        core::CellInput input = core::parse_cell_input(text, options.date1904 != 0);
        cell.value = std::move(input.value);
        if (input.format) cell.style = format_style(*input.format);
      } else {
        cell.value = core::Value::text_from_str(text);
      }
      sheet.cells.set(row, static_cast<std::uint32_t>(col), std::move(cell));
    }
    ++row;
    return true;
  }

  std::uint32_t format_style(std::string_view code) {
    const std::string key(code);
    if (const auto it = format_styles.find(key); it != format_styles.end()) return it->second;
    model::Style style = workbook.styles.get(0);
    style.num_fmt = model::make_format_code(code);
    const std::uint32_t id = workbook.styles.intern(std::move(style));
    format_styles.emplace(key, id);
    return id;
  }
};

}  // namespace

char32_t detect_csv_delimiter(std::u32string_view text, char32_t quote) {
  char32_t best = U',';
  std::uint64_t best_min = 0, best_total = 0;
  for (const char32_t candidate : {U',', U';', U'\t'}) {
    std::vector<std::uint64_t> counts;
    bool inside = false, line_counts = false;
    std::uint64_t count = 0;
    const std::size_t end = std::min<std::size_t>(text.size(), 65'536);
    for (std::size_t i = 0; i < end && counts.size() < 20; ++i) {
      const char32_t c = text[i];
      if (c == quote) inside = !inside;
      if (c != U'\r' && !(c == U'\n' && !inside)) line_counts = true;
      if (inside || c == quote) continue;
      if (c == U'\n') {
        if (line_counts) counts.push_back(count);
        count = 0;
        line_counts = false;
      } else if (c == candidate) {
        ++count;
      }
    }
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

xlsx::XlsxResult<CsvImport> import_csv(std::string_view bytes, CsvImportOptions options) {
  const std::u32string text = decode_text(bytes);
  const char32_t quote = options.quote ? options.quote : U'"';
  const char32_t delimiter = options.delimiter ? options.delimiter : detect_csv_delimiter(text, quote);
  if (quote == delimiter)
    return std::unexpected(xlsx::XlsxError::spreadsheet("the delimiter and quote character must differ"));

  CsvImport result;
  result.delimiter = delimiter;
  model::Workbook& workbook = result.workbook;
  model::Sheet& sheet = *workbook.sheet_mut(0);
  RowStore rows{workbook, sheet, options};

  std::vector<std::string> fields;
  std::string field;
  bool quoted = false, inside = false, stopped = false;
  auto end_field = [&] {
    fields.push_back(std::move(field));
    field.clear();
    quoted = false;
  };
  auto end_row = [&] {
    end_field();
    if (!rows.store(fields)) stopped = true;
    fields.clear();
  };
  for (std::size_t i = 0; i < text.size() && !stopped; ++i) {
    const char32_t c = text[i];
    if (inside) {
      if (c != quote) {
        core::append_utf8(field, c);
        continue;
      }
      if (i + 1 < text.size() && text[i + 1] == quote) {
        core::append_utf8(field, quote);
        ++i;
        continue;
      }
      inside = false;
      continue;
    }
    if (c == quote && field.empty() && !quoted) {
      quoted = inside = true;
    } else if (c == delimiter) {
      end_field();
    } else if (c == U'\n') {
      end_row();
    } else if (c == U'\r') {
      end_row();
      if (i + 1 < text.size() && text[i + 1] == U'\n') ++i;
    } else {
      core::append_utf8(field, c);
    }
  }
  if (!stopped && (!field.empty() || !fields.empty() || quoted)) end_row();
  result.rows_dropped = rows.rows_dropped;
  result.fields_dropped = rows.fields_dropped;
  workbook.csv_delimiter = delimiter < 256 ? std::optional<std::uint8_t>(static_cast<std::uint8_t>(delimiter))
                                           : std::nullopt;
  return result;
}

}  // namespace tabulon::engine
