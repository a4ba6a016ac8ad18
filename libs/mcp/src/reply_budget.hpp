// Keeping tool replies within what an agent's host takes: ranges and arrays read in pages,
// values printed compactly, any reply cut at 1 MiB with a note, echoed texts cut short.
//
//   std::vector<Area> areas = parse_areas("Sheet2!A1:C3000").value();
//   Page page = plan_page(areas, 2000);          // A1:C666, then A667:C3000
//   std::string text = compact_text(value);      // one line, integral numbers without ".0"
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tabulon/core/cell_ref.hpp"
#include "tabulon/mcp/backend.hpp"

namespace tabulon::mcp {

/// Bytes one tool result's text may hold.
inline constexpr std::size_t kMaxReplyBytes = 1 << 20;
/// Cells one page of a range or an array holds unless the call asks otherwise.
inline constexpr std::size_t kDefaultMaxCells = 2000;
/// Characters of an argument an error message repeats.
inline constexpr std::size_t kMaxEchoChars = 200;

/// One rectangle of a range text, with the sheet prefix as written ("'My Sheet'"), or none.
struct Area {
  std::string sheet;
  core::RangeRef range;
};

/// The areas of "A1:B2,Sheet2!C3:D4"; none when a part is not a cell, range, row or column
/// span (a defined name, a table reference).
[[nodiscard]] std::optional<std::vector<Area>> parse_areas(std::string_view text);
/// "Sheet2!A1:B2", or "A1:B2" without a prefix; areas joined with commas.
[[nodiscard]] std::string areas_text(const std::vector<Area>& areas);

/// The first page of the areas, at most `max_cells` cells (at least one), and what is left.
struct Page {
  Area area;
  std::vector<Area> rest;
};
[[nodiscard]] Page plan_page(const std::vector<Area>& areas, std::size_t max_cells);

/// How often a reply's printed JSON goes out in its line: as the result's text (escaped as a
/// string), and once more as itself where the tool sends it as structured content too.
enum class Copies { kText, kTextAndValue };
/// Bytes the printed JSON takes in the reply line.
[[nodiscard]] std::size_t line_bytes(std::string_view printed, Copies copies);

/// How many of the first elements of an array go out within `budget` bytes of the line.
[[nodiscard]] std::size_t rows_within(const JsonValue& rows, std::size_t budget,
                                      Copies copies = Copies::kText);
/// The rows with trailing empty cells and trailing empty rows left out.
void drop_trailing_empties(JsonValue& rows);
/// The value with integral numbers held as integers, so they print without a fraction.
[[nodiscard]] JsonValue shortest_numbers(JsonValue value);
/// One line of JSON with numbers in their shortest form.
[[nodiscard]] std::string compact_text(const JsonValue& value);

/// Elements of a list that fit in `budget` bytes beside the rest of a reply, taken whole: the
/// list is the reply itself or its largest member that is a list.
struct ListCut {
  std::string member;  ///< the list's member, or empty when the reply is the list
  std::size_t kept = 0;
};
/// How a reply past `budget` bytes is cut at a value boundary; none when it cannot be (no
/// list, or not even its first element fits).
[[nodiscard]] std::optional<ListCut> plan_list_cut(const JsonValue& reply, std::size_t budget,
                                                   Copies copies = Copies::kText);

/// The text cut at a character boundary to at most `bytes` bytes.
[[nodiscard]] std::string_view utf8_prefix(std::string_view text, std::size_t bytes);
/// The error text with every quoted part (between backticks) longer than 200 characters cut
/// to 200 and marked, and the whole held to the reply budget.
[[nodiscard]] std::string cut_echoes(std::string_view text);
/// The tool's text held to the reply budget, as it goes out escaped in the line: a longer text
/// is cut and ends with a note saying how much was left out and how to ask for less.
[[nodiscard]] std::string fit_reply(std::string text);

}  // namespace tabulon::mcp
