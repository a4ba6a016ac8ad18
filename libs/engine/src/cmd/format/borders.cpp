// "home.borders": a preset drawn on every rectangle of the target, each position taking the
// lines its place in the rectangle (top, bottom, left, right) calls for. "none" also clears
// the facing edges of the cells just outside. "home.drawBorder" names an edge and runs it.
#include <array>
#include <unordered_map>

#include "cmd/format/format_commands.hpp"
#include "cmd/format/format_params.hpp"
#include "cmd/format/format_ranges.hpp"
#include "helpers/color_param.hpp"
#include "helpers/style_rewrite.hpp"

namespace tabulon::engine::format {
namespace {

using model::BorderStyle;

/// A rectangle of more cells than this is refused.
constexpr std::uint64_t kMaxBorderCells = 2'000'000;

// Any other word draws thin lines, and so does "mediumDashDotDot": no word gives that style.
BorderStyle style_of_word(const std::optional<std::string>& word) {
  const auto style = word ? model::border_style_of_word(*word) : std::nullopt;
  return style && *style != BorderStyle::MediumDashDotDot ? *style : BorderStyle::Thin;
}

// The style an empty position shows: its row's line style, else its column's, else 0.
std::uint32_t line_style_at(const model::Sheet& sheet, std::uint32_t row, std::uint32_t col) {
  if (!sheet.rows.empty()) {
    const auto line = sheet.rows.find(row);
    if (line != sheet.rows.end() && line->second.style) return *line->second.style;
  }
  if (sheet.cols.empty()) return 0;
  const auto line = sheet.cols.find(col);
  return line != sheet.cols.end() && line->second.style ? *line->second.style : 0;
}

// The result of a preset depends only on the old style and the position's place, so each
// pair is worked out once per command.
class BorderCache {
 public:
  BorderCache(model::StyleTable& table, const BorderPreset& preset) : table_(table), preset_(preset) {}

  std::uint32_t operator()(std::uint32_t old_id, BorderPlace place) {
    const std::uint64_t key = (std::uint64_t{old_id} << 4) | (place.first_row ? 1u : 0u) |
                              (place.last_row ? 2u : 0u) | (place.first_col ? 4u : 0u) | (place.last_col ? 8u : 0u);
    auto [it, fresh] = map_.try_emplace(key, 0);
    if (fresh) it->second = restyle_borders(table_, old_id, preset_, place);
    return it->second;
  }

 private:
  model::StyleTable& table_;  // the working copy's; outlives the cache
  const BorderPreset& preset_;
  std::unordered_map<std::uint64_t, std::uint32_t> map_;
};

// Clears the edge that the cells of `strip` share with the rectangle; a position is written
// only when its style changes.
void clear_facing_edges(model::Sheet& sheet, model::StyleTable& styles, core::RangeRef strip, int row_step,
                        int col_step) {
  std::unordered_map<std::uint32_t, std::uint32_t> done;
  sheet.cells.restyle_rect(strip, /*empty_too=*/true,
                           [&](std::uint32_t row, std::uint32_t col,
                               std::optional<std::uint32_t> old) -> std::optional<std::uint32_t> {
                             const std::uint32_t shown = old ? *old : line_style_at(sheet, row, col);
                             auto [it, fresh] = done.try_emplace(shown, 0);
                             if (fresh) it->second = restyle_border_edge(styles, shown, row_step, col_step);
                             if (it->second == shown) return std::nullopt;
                             return it->second;
                           });
}

// The neighbours of "none": the row above, the row below, the column to the left and the
// column to the right of the rectangle, where the sheet has them.
void clear_neighbour_edges(model::Sheet& sheet, model::StyleTable& styles, const core::RangeRef& rect) {
  const core::CellRef start = rect.start;
  const core::CellRef end = rect.end;
  if (start.row > 0) clear_facing_edges(sheet, styles, {{start.row - 1, start.col}, {start.row - 1, end.col}}, -1, 0);
  if (end.row < core::kLastRow) {
    clear_facing_edges(sheet, styles, {{end.row + 1, start.col}, {end.row + 1, end.col}}, 1, 0);
  }
  if (start.col > 0) clear_facing_edges(sheet, styles, {{start.row, start.col - 1}, {end.row, start.col - 1}}, 0, -1);
  if (end.col < core::kLastCol) {
    clear_facing_edges(sheet, styles, {{start.row, end.col + 1}, {end.row, end.col + 1}}, 0, 1);
  }
}

EngineResult<JsonValue> commit_home_borders(Engine& engine, const FormatTarget& target, const BorderPreset& preset) {
  return engine.commit_edit([&](Txn& txn) -> EngineResult<JsonValue> {
    BorderCache cache(txn.workbook.styles, preset);
    for (const core::RangeRef& rect : target.ranges) {
      const std::uint64_t rows = std::uint64_t{rect.end.row} - rect.start.row + 1;
      const std::uint64_t cols = std::uint64_t{rect.end.col} - rect.start.col + 1;
      if (rows * cols > kMaxBorderCells) return std::unexpected(EngineError::invalid_params_here("selection too large"));
      if (target.sheet >= txn.workbook.sheets.size()) {
        return std::unexpected(failed_error_from_str("no such sheet"));
      }
      model::Sheet& sheet = model::sheet_make_mut(txn.workbook.sheets[target.sheet]);
      // Every position is written back, changed or not: an empty one keeps the style it
      // showed as a style of its own.
      sheet.cells.restyle_rect(rect, /*empty_too=*/true,
                               [&](std::uint32_t row, std::uint32_t col, std::optional<std::uint32_t> old) {
                                 const std::uint32_t shown = old ? *old : line_style_at(sheet, row, col);
                                 const BorderPlace place{row == rect.start.row, row == rect.end.row,
                                                         col == rect.start.col, col == rect.end.col};
                                 return std::optional<std::uint32_t>(cache(shown, place));
                               });
      if (preset.name == "none") clear_neighbour_edges(sheet, txn.workbook.styles, rect);
    }
    return JsonValue(nullptr);
  });
}

EngineResult<JsonValue> run_borders(Engine& engine, const JsonValue& params) {
  TB_TRY(const BorderParams p, read_params<BorderParams>(params));
  const std::optional<model::Color> color = parse_color_param(p.color);
  const std::string preset_name = p.preset.value_or("bottom");
  const BorderPreset preset{preset_name, color.value_or(model::Color{}), style_of_word(p.style)};
  TB_TRY(const FormatTarget target, resolve_format_target(engine, p.sheet, p.range, p.cell));
  TB_TRY_STATUS(check_may_format(engine, target.sheet));
  return commit_home_borders(engine, target, preset);
}

/// A border drawn along one edge of the range, or on every line of it.
struct DrawBorderParams : CellTarget {
  std::optional<std::string> edge;
  std::optional<std::string> style;
  std::optional<ColorParam> color;
  static const jsonbook::RecordSpec& record_spec() {
    using P = DrawBorderParams;
    return describe_params<P>("DrawBorderParams", target_params<P>(),
                              {param<&P::edge>("edge"), param<&P::style>("style"), param<&P::color>("color")});
  }
};

// The edge becomes a preset of "home.borders", which draws it; any other word is the grid.
EngineResult<JsonValue> run_draw_border(Engine& engine, const JsonValue& params) {
  TB_TRY(const DrawBorderParams p, read_params<DrawBorderParams>(params));
  constexpr std::array<std::pair<std::string_view, std::string_view>, 5> kEdges = {
      {{"top", "top"}, {"left", "left"}, {"right", "right"}, {"bottom", "bottom"}, {"outline", "outside"}}};
  std::string_view preset = "all";
  for (const auto& [edge, word] : kEdges) {
    if (p.edge == edge) preset = word;
  }
  JsonValue forwarded = params.is_object() ? params : JsonValue::object();
  forwarded.erase("edge");
  forwarded["preset"] = preset;
  return engine.execute("home.borders", std::move(forwarded));
}

}  // namespace

std::vector<CommandSpec> border_rows() {
  return {
      {.id = "home.borders", .label = "Borders", .menu = {"Home", "Font"},
       .params = "{range?, preset: bottom|top|left|right|none|all|outside|thickOutside|thickBottom|doubleBottom|"
                 "topBottom|topThickBottom|topDoubleBottom|insideHorizontal|insideVertical|inside|diagonalDown|"
                 "diagonalUp, style?: thin|medium|thick|dashed|dotted|double|hair…, color?}",
       .enabled = enabled_when_workbook_open, .run = run_borders, .params_spec = &BorderParams::record_spec},
      {.id = "home.drawBorder", .label = "Draw Border", .menu = {"Home", "Font"},
       .params = "{range, edge: top|bottom|left|right|outline|grid, style?, color?}",
       .enabled = enabled_when_workbook_open, .run = run_draw_border, .params_spec = &DrawBorderParams::record_spec},
  };
}

}  // namespace tabulon::engine::format
