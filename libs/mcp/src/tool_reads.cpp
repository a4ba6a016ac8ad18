// The tools that read cells or arrays, in pages: read_range reads only the page it answers,
// and evaluate_formula answers one page of an array result. Each reply names the rest
// (`next_range`) and is held to the reply budget, rows past it left for the next call.
#include <algorithm>

#include "reply_budget.hpp"
#include "tabulon/core/ascii.hpp"
#include "tabulon/mcp/tools.hpp"
#include "text.hpp"
#include "tool_rows.hpp"

namespace tabulon::mcp {

namespace {

std::unexpected<std::string> fail_read(std::string text) { return std::unexpected(std::move(text)); }

// Room left in a reply for everything beside the rows. Both reading tools send their reply
// as structured content too, so each row goes out twice in the line.
constexpr std::size_t kRowBudget = kMaxReplyBytes - 64 * 1024;
constexpr Copies kReadCopies = Copies::kTextAndValue;
// Areas one range text may name, so that the next_range of a reply stays short.
constexpr std::size_t kMaxAreas = 1000;

constexpr std::string_view kCutNote =
    "this page was cut to fit 1 MiB; read the rest with next_range (or ask a smaller max_cells)";

std::size_t max_cells_of(const JsonValue& arguments) {
  const auto it = arguments.find("max_cells");
  if (it == arguments.end() || !it->is_number()) return kDefaultMaxCells;
  const double cells = it->get<double>();
  return cells < 1 ? 1 : static_cast<std::size_t>(std::min(cells, 1e6));
}

std::string quoted_sheet(std::string_view name) {
  std::string text = "'";
  for (const char c : name) text += c == '\'' ? std::string("''") : std::string(1, c);
  return text + "'";
}

std::string unquoted_sheet(std::string_view prefix) {
  if (prefix.size() < 2 || prefix.front() != '\'' || prefix.back() != '\'')
    return std::string(prefix);
  std::string name;
  for (std::size_t i = 1; i + 1 < prefix.size(); ++i) {
    name += prefix[i];
    if (prefix[i] == '\'' && i + 2 < prefix.size() && prefix[i + 1] == '\'') ++i;
  }
  return name;
}

// The used range of the sheet an area names (by its prefix, else by `sheet`, else the
// active one), from the workbook's summary; null when the sheet is empty.
JsonValue used_range(const JsonValue& summary, const std::string& prefix, const JsonValue* sheet) {
  const JsonValue* sheets =
      summary.is_object() && summary.contains("sheets") ? &summary["sheets"] : nullptr;
  if (!sheets || !sheets->is_array()) return JsonValue(nullptr);
  std::optional<std::size_t> index;
  std::optional<std::string> name;
  if (!prefix.empty()) {
    name = unquoted_sheet(prefix);
  } else if (sheet && sheet->is_string()) {
    name = sheet->get<std::string>();
  } else if (sheet && sheet->is_number_unsigned()) {
    index = sheet->get<std::size_t>();
  } else if (summary.contains("activeSheet") && summary["activeSheet"].is_number_unsigned()) {
    index = summary["activeSheet"].get<std::size_t>();
  }
  for (std::size_t i = 0; i < sheets->size(); ++i) {
    const JsonValue& each = (*sheets)[i];
    const bool named =
        name && each.contains("name") && each["name"].is_string() &&
        core::ascii_lower(each["name"].get<std::string>()) == core::ascii_lower(*name);
    if (named || index == i)
      return each.contains("usedRange") ? each["usedRange"] : JsonValue(nullptr);
  }
  return JsonValue(nullptr);
}

// The areas a read covers: the range's areas, with whole rows and columns, and a read without
// a range, cut to the sheet's used range; a range that is no plain cells (a defined name, a
// table) as the engine resolves it. An empty list: nothing is used.
std::expected<std::vector<Area>, std::string> read_areas(Backend& backend,
                                                         const JsonValue& arguments,
                                                         const JsonValue& params) {
  const auto range_it = arguments.find("range");
  const JsonValue* sheet = arguments.contains("sheet") ? &arguments["sheet"] : nullptr;
  std::vector<Area> areas;
  if (range_it != arguments.end() && range_it->is_string()) {
    auto parsed = parse_areas(range_it->get<std::string>());
    if (parsed && parsed->size() > kMaxAreas)
      return std::unexpected(
          std::string("`range` names more than 1,000 areas; read them in fewer calls"));
    if (!parsed) {
      auto whole = backend.call("sheet.read", params);
      if (!whole) return std::unexpected(whole.error());
      if (!whole->is_object() || !(*whole)["range"].is_string()) return areas;
      parsed = parse_areas(
          quoted_sheet((*whole)["sheet"].is_string() ? (*whole)["sheet"].get<std::string>() : "") +
          "!" + (*whole)["range"].get<std::string>());
      if (!parsed) return areas;
    }
    areas = std::move(*parsed);
  } else {
    areas.push_back({sheet && sheet->is_string() ? quoted_sheet(sheet->get<std::string>()) : "",
                     core::RangeRef::whole_sheet()});
  }
  std::optional<JsonValue> summary;
  std::vector<Area> clipped;
  for (Area& area : areas) {
    if (!area.range.spans_all_rows() && !area.range.spans_all_columns()) {
      clipped.push_back(std::move(area));
      continue;
    }
    if (!summary) {
      auto inspected = backend.call("document.inspect", JsonValue::object());
      if (!inspected) return std::unexpected(inspected.error());
      summary = std::move(*inspected);
    }
    const JsonValue used = used_range(*summary, area.sheet, sheet);
    if (!used.is_string()) continue;
    const auto used_rect = core::RangeRef::parse_a1(used.get<std::string>());
    if (!used_rect) continue;
    area.range = core::RangeRef::intersect(area.range, *used_rect)
                     .value_or(core::RangeRef::single(area.range.start));
    clipped.push_back(std::move(area));
  }
  return clipped;
}

// Cuts a page's rows to the budget: the first rows that fit, or the first cells of a row that
// alone is too long; what is cut goes back in front of the rest.
bool cut_to_budget(JsonValue& rows, Page& page) {
  const std::size_t keep = rows_within(rows, kRowBudget, kReadCopies);
  if (keep >= rows.size()) return false;
  core::RangeRef& range = page.area.range;
  if (keep > 0) {
    core::RangeRef below = range;
    below.start.row = range.start.row + static_cast<std::uint32_t>(keep);
    range.end.row = below.start.row - 1;
    page.rest.insert(page.rest.begin(), {page.area.sheet, below});
    rows.erase(rows.begin() + static_cast<std::ptrdiff_t>(keep), rows.end());
    return true;
  }
  JsonValue& row = rows[0];
  const std::size_t cells = std::max<std::size_t>(rows_within(row, kRowBudget, kReadCopies), 1);
  core::RangeRef right = range;
  right.end.row = range.start.row;
  right.start.col = range.start.col + static_cast<std::uint32_t>(cells);
  if (range.end.row > range.start.row) {
    core::RangeRef below = range;
    below.start.row = range.start.row + 1;
    page.rest.insert(page.rest.begin(), {page.area.sheet, below});
  }
  if (right.start.col <= right.end.col)
    page.rest.insert(page.rest.begin(), {page.area.sheet, right});
  range.end = {range.start.row, right.start.col - 1};
  row.erase(row.begin() + static_cast<std::ptrdiff_t>(cells), row.end());
  rows.erase(rows.begin() + 1, rows.end());
  return true;
}

}  // namespace

CallResult tool_read_range(Backend& backend, const JsonValue& arguments) {
  JsonValue params = JsonValue::object();
  for (const std::string_view name : copied_arguments(*tool_row("read_range"))) {
    if (const auto it = arguments.find(name); it != arguments.end() && !it->is_null())
      params[std::string(name)] = *it;
  }
  auto areas = read_areas(backend, arguments, params);
  if (!areas) return fail_read(areas.error());
  if (areas->empty()) return JsonValue{{"range", nullptr}, {"values", JsonValue::array()}};
  Page page = plan_page(*areas, max_cells_of(arguments));
  params["range"] = areas_text({page.area});
  // A date reads as the cell shows it, with its serial beside it.
  params["dates"] = true;
  auto read = backend.call("sheet.read", std::move(params));
  if (!read || !read->is_object() || !read->contains("values")) return read;
  JsonValue& rows = (*read)["values"];
  if (cut_to_budget(rows, page)) {
    (*read)["range"] = page.area.range.to_a1();
    (*read)["truncated"] = kCutNote;
  }
  drop_trailing_empties(rows);
  if (!page.rest.empty()) (*read)["next_range"] = areas_text(page.rest);
  return read;
}

JsonValue page_of_array(JsonValue result, const JsonValue& arguments) {
  if (!result.is_array() || result.empty() || !result[0].is_array() || result[0].empty())
    return result;
  const auto height = static_cast<std::uint32_t>(result.size());
  const auto width = static_cast<std::uint32_t>(result[0].size());
  const core::RangeRef whole{{0, 0}, {height - 1, width - 1}};
  std::vector<Area> areas;
  if (const auto it = arguments.find("range"); it != arguments.end() && it->is_string()) {
    if (auto parsed = parse_areas(it->get<std::string>())) {
      if (parsed->size() > kMaxAreas) parsed->resize(kMaxAreas);
      for (Area& area : *parsed) {
        if (auto inside = core::RangeRef::intersect(area.range, whole))
          areas.push_back({"", *inside});
      }
    }
    if (areas.empty()) return JsonValue{{"values", JsonValue::array()}, {"size", {height, width}}};
  } else if (whole.cell_count() <= max_cells_of(arguments) &&
             rows_within(result, kRowBudget, kReadCopies) >= result.size()) {
    // Small enough in cells and in bytes: the array as it is. Past either it comes in pages.
    return result;
  } else {
    areas.push_back({"", whole});
  }
  Page page = plan_page(areas, max_cells_of(arguments));
  JsonValue rows = JsonValue::array();
  for (std::uint32_t row = page.area.range.start.row; row <= page.area.range.end.row; ++row) {
    JsonValue line = JsonValue::array();
    for (std::uint32_t col = page.area.range.start.col; col <= page.area.range.end.col; ++col)
      line.push_back(std::move(result[row][col]));
    rows.push_back(std::move(line));
  }
  JsonValue out = JsonValue::object();
  if (cut_to_budget(rows, page)) out["truncated"] = kCutNote;
  out["range"] = page.area.range.to_a1();
  out["size"] = {height, width};
  out["values"] = std::move(rows);
  if (!page.rest.empty()) out["next_range"] = areas_text(page.rest);
  return out;
}

}  // namespace tabulon::mcp
