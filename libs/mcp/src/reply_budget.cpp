// Pages, compact printing and the reply budget of the tools.
#include "reply_budget.hpp"

#include <cmath>

#include "tabulon/jsonbook/json_writer.hpp"
#include "text.hpp"

namespace tabulon::mcp {

namespace {

// The parts of a text split at a separator outside single-quoted sheet names.
std::vector<std::string_view> split_outside_quotes(std::string_view text, char separator) {
  // A doubled quote inside a sheet name flips the flag twice, so the name stays quoted after it.
  // The parts are views into the caller's text and live only as long as it does. Split at commas,
  // "'a,b'!A1,C3" gives "'a,b'!A1" and "C3".
  std::vector<std::string_view> parts;
  bool quoted = false;
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\'') quoted = !quoted;
    if (!quoted && text[i] == separator) {
      parts.push_back(text.substr(start, i - start));
      start = i + 1;
    }
  }
  // What follows the last separator is a part even when it is empty, so n separators give n + 1
  // parts and an empty text gives one.
  parts.push_back(text.substr(start));
  return parts;
}

// Prints the whole value only to measure it, so each call costs as much as writing the value out.
std::size_t byte_length(const JsonValue& value, Copies copies) {
  return line_bytes(jsonbook::json_text(value), copies);
}

// Bytes one character of a text takes once escaped inside a JSON string.
std::size_t escaped_size(char c) {
  if (c == '"' || c == '\\') return 2;
  if (static_cast<unsigned char>(c) < 0x20) return 6;
  return 1;
}

}  // namespace

// All or nothing: one part that does not parse refuses the whole text. The sheet keeps its quotes,
// so areas_text can write the prefix back unchanged.
std::optional<std::vector<Area>> parse_areas(std::string_view text) {
  std::vector<Area> areas;
  for (std::string_view part : split_outside_quotes(text, ',')) {
    Area area;
    // Split again at "!" outside quotes: one piece means no prefix, two mean sheet and range, more
    // are refused. The pieces are views into `text`, so `part` stays valid after this vector is
    // gone.
    if (const std::vector<std::string_view> pieces = split_outside_quotes(part, '!');
        pieces.size() == 2) {
      area.sheet = std::string(pieces[0]);
      part = pieces[1];
      if (area.sheet.empty()) return std::nullopt;
    } else if (pieces.size() > 2) {
      return std::nullopt;
    }
    const auto range = core::RangeRef::parse_a1(part);
    if (!range) return std::nullopt;
    // plan_page counts rows and columns from start towards end, so the corners must be in order,
    // as for "B2:A1".
    area.range = range->normalized();
    areas.push_back(std::move(area));
  }
  if (areas.empty()) return std::nullopt;
  return areas;
}

std::string areas_text(const std::vector<Area>& areas) {
  std::string text;
  for (const Area& area : areas) {
    if (!text.empty()) text += ',';
    if (!area.sheet.empty()) text += area.sheet + "!";
    text += area.range.to_a1();
  }
  return text;
}

// Rows are taken whole while they fit; a row wider than a page is read in pieces, and what
// is left of it comes back as an area of its own, ahead of the rows below.
Page plan_page(const std::vector<Area>& areas, std::size_t max_cells) {
  // The list of areas must not be empty, since its first element is read unchecked. A limit of 0
  // becomes 1, so each page takes at least one cell and repeated paging comes to an end.
  const std::uint64_t cells = std::max<std::size_t>(max_cells, 1);
  Page page{areas.front(), {}};
  const core::RangeRef whole = areas.front().range;
  const std::string& sheet = areas.front().sheet;
  if (whole.col_count() <= cells) {
    // The branch guarantees a quotient of at least 1, so a page here holds one whole row or more.
    const std::uint64_t rows =
        std::min<std::uint64_t>(whole.row_count(), cells / whole.col_count());
    // The end is inclusive, hence the minus one: 666 rows from row r end at r + 665.
    page.area.range.end.row = static_cast<std::uint32_t>(whole.start.row + rows - 1);
    if (page.area.range.end.row < whole.end.row) {
      core::RangeRef below = whole;
      below.start.row = page.area.range.end.row + 1;
      page.rest.push_back({sheet, below});
    }
  } else {
    // With at most 2 cells, A1:E3 gives the page A1:B1 and leaves C1:E1, then A2:E3.
    page.area.range.end = {whole.start.row,
                           static_cast<std::uint32_t>(whole.start.col + cells - 1)};
    core::RangeRef right = whole;
    right.end.row = whole.start.row;
    right.start.col = page.area.range.end.col + 1;
    page.rest.push_back({sheet, right});
    if (whole.end.row > whole.start.row) {
      core::RangeRef below = whole;
      below.start.row = whole.start.row + 1;
      page.rest.push_back({sheet, below});
    }
  }
  // A page never reaches into a second area, even when the first one leaves room; later areas wait
  // in their given order.
  page.rest.insert(page.rest.end(), areas.begin() + 1, areas.end());
  return page;
}

// Works in place. Rows are trimmed first, so a row of nulls becomes [] and can then go if it is at
// the end. An empty row in the middle stays, which keeps the rows below at their index:
// [[null],[2,null],[null]] becomes [[],[2]].
void drop_trailing_empties(JsonValue& rows) {
  if (!rows.is_array()) return;
  for (JsonValue& row : rows) {
    if (!row.is_array()) continue;
    while (!row.empty() && row.back().is_null()) row.erase(row.size() - 1);
  }
  while (!rows.empty() && rows.back().is_array() && rows.back().empty())
    rows.erase(rows.size() - 1);
}

JsonValue shortest_numbers(JsonValue value) {
  // Integers up to 2^53 are held exactly by a double, so the conversion loses nothing.
  constexpr double kExact = 9007199254740992.0;
  if (value.is_number_float()) {
    const double x = value.get<double>();
    // The range test comes before the cast, which is undefined for a double that int64 cannot
    // hold. Negative zero stays a double, because an integer would lose its sign.
    if (std::isfinite(x) && x == std::floor(x) && std::fabs(x) <= kExact &&
        !(x == 0 && std::signbit(x)))
      return JsonValue(static_cast<std::int64_t>(x));
    return value;
  }
  if (value.is_array()) {
    for (JsonValue& element : value) element = shortest_numbers(std::move(element));
  } else if (value.is_object()) {
    for (auto& [key, element] : value.items()) element = shortest_numbers(std::move(element));
  }
  return value;
}

std::string compact_text(const JsonValue& value) {
  return jsonbook::json_text(shortest_numbers(value));
}

std::string_view utf8_prefix(std::string_view text, std::size_t bytes) {
  if (text.size() <= bytes) return text;
  // text[end] is the first byte left out. While it is a continuation byte the cut lies inside a
  // character, so it moves back: "aé" cut to 2 bytes gives "a".
  std::size_t end = bytes;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return text.substr(0, end);
}

std::string cut_echoes(std::string_view text) {
  std::string out;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t open = text.find('`', pos);
    const std::size_t close = open == text.npos ? text.npos : text.find('`', open + 1);
    // A backtick without a partner quotes nothing, so the rest is copied as it stands.
    if (close == text.npos) {
      out.append(text.substr(pos));
      break;
    }
    out.append(text.substr(pos, open + 1 - pos));
    const std::string_view quoted = text.substr(open + 1, close - open - 1);
    std::size_t chars = 0;
    std::size_t end = 0;
    // Each round takes a lead byte and its continuation bytes, so the limit counts characters: 201
    // times "é" keeps 400 bytes and is marked as cut from 402.
    while (end < quoted.size() && chars < kMaxEchoChars) {
      ++end;
      while (end < quoted.size() && (static_cast<unsigned char>(quoted[end]) & 0xC0) == 0x80) ++end;
      ++chars;
    }
    out.append(quoted.substr(0, end));
    if (end < quoted.size())
      out += format_text("…` (cut from {} bytes)", std::to_string(quoted.size()));
    else
      out += '`';
    pos = close + 1;
  }
  return fit_reply(std::move(out));
}

std::size_t line_bytes(std::string_view printed, Copies copies) {
  // Starts with the two quotes around the escaped text. The printed text "a" with its quotes has 3
  // bytes and takes 7 as text, or 10 when it also goes out as itself.
  std::size_t bytes = 2;
  for (const char c : printed) bytes += escaped_size(c);
  return copies == Copies::kTextAndValue ? bytes + printed.size() : bytes;
}

std::string fit_reply(std::string text) {
  // The limit applies to the escaped form, so a text with many quotes or line feeds is cut well
  // before it holds 1 MiB itself.
  if (line_bytes(text, Copies::kText) <= kMaxReplyBytes) return text;
  const std::string note = format_text(
      "\n[truncated: this reply holds {} bytes and was cut at 1 MiB; ask for less: a smaller range "
      "or max_cells, a narrower search, or fewer cells per command]",
      std::to_string(text.size()));
  // The note's line bytes already include the two outer quotes, so they need no further allowance
  // here.
  const std::size_t room = kMaxReplyBytes - line_bytes(note, Copies::kText);
  std::size_t end = 0;
  for (std::size_t used = 0; end < text.size() && used + escaped_size(text[end]) <= room; ++end)
    used += escaped_size(text[end]);
  // The loop counts single bytes and may stop inside a character; utf8_prefix moves the cut back
  // to its start.
  std::string cut(utf8_prefix(text, end));
  return cut + note;
}

std::optional<ListCut> plan_list_cut(const JsonValue& reply, std::size_t budget, Copies copies) {
  ListCut cut;
  const JsonValue* list = &reply;
  std::size_t beside = 0;
  if (reply.is_object()) {
    std::size_t largest = 0;
    list = nullptr;
    for (const auto& [key, member] : reply.items()) {
      if (!member.is_array()) continue;
      const std::size_t bytes = byte_length(member, copies);
      // Only a strictly larger list replaces the one found, so the first of equals is cut.
      if (bytes > largest || list == nullptr) {
        largest = bytes;
        list = &member;
        cut.member = key;
      }
    }
    if (list == nullptr) return std::nullopt;
    beside = byte_length(reply, copies) - largest;
  }
  // Also keeps the unsigned subtraction below from wrapping around when the other members alone
  // use up the budget.
  if (!list->is_array() || beside >= budget) return std::nullopt;
  cut.kept = rows_within(*list, budget - beside, copies);
  if (cut.kept == 0) return std::nullopt;
  return cut;
}

std::size_t rows_within(const JsonValue& rows, std::size_t budget, Copies copies) {
  // The brackets, counted twice when the value goes out twice. As text only, [10,20] counts 2 + 3
  // + 3, so a budget of 8 keeps both elements and 7 keeps one.
  std::size_t used = copies == Copies::kTextAndValue ? 4 : 2;
  std::size_t count = 0;
  const std::size_t separator = copies == Copies::kTextAndValue ? 2 : 1;
  for (const JsonValue& row : rows) {
    // An element's line bytes less the two quotes its own printing does not have.
    used += byte_length(row, copies) - 2 + separator;
    // Stops at the first element that does not fit, even if a later one would, because only a
    // leading run is kept.
    if (used > budget) break;
    ++count;
  }
  return count;
}

}  // namespace tabulon::mcp
