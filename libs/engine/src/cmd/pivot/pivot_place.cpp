#include "cmd/pivot/pivot_place.hpp"

#include <algorithm>
#include <unordered_map>
#include <vector>

#include "cmd/pivot/pivot_charts.hpp"
#include "cmd/pivot/pivot_report.hpp"
#include "cmd/pivot/pivot_source.hpp"
#include "cmd/pivot/pivot_style.hpp"
#include "helpers/sheet_ref_text.hpp"
#include "core/row_fit.hpp"
#include "tabulon/numfmt/format_value.hpp"
#include "tabulon/numfmt/number_format.hpp"

namespace tabulon::engine::pivot {

using core::CellRef;
using core::RangeRef;

namespace {

constexpr std::uint32_t kSheetCols = 16'384;
constexpr std::uint32_t kSheetRows = 1'048'576;
constexpr float kMaxAutoWidth = 320.0f;

std::unexpected<core::Error> refuse(std::string message) {
  return std::unexpected(core::Error{core::ErrorCode::InvalidArgument, std::move(message)});
}

bool meets(const RangeRef& a, const RangeRef& b) { return RangeRef::intersect(a.normalized(), b.normalized()).has_value(); }

// What decides a written cell's style besides the palette.
struct StyleKey {
  PivotRowKind kind;
  bool first_in_row;
  bool last_header;
  bool left;
  std::uint8_t indent;
  std::string_view format;
  bool has_format;
  friend bool operator==(const StyleKey&, const StyleKey&) = default;
};
struct StyleKeyHash {
  std::size_t operator()(const StyleKey& k) const noexcept {
    std::size_t h = std::hash<std::string_view>{}(k.format);
    h ^= (std::size_t{static_cast<std::uint8_t>(k.kind)} | std::size_t{k.first_in_row} << 8 |
          std::size_t{k.last_header} << 9 | std::size_t{k.left} << 10 | std::size_t{k.indent} << 11 |
          std::size_t{k.has_format} << 19) * 0x9E3779B97F4A7C15ull;
    return h;
  }
};

model::Style report_style(const PivotPalette& palette, const StyleKey& key) {
  model::Style style;
  style.font = model::Font{};
  if (key.has_format) style.num_fmt = model::make_format_code(key.format);
  style.align.indent = std::min<std::uint8_t>(key.indent, 15);
  const model::BorderLine rule{model::BorderStyle::Thin, palette.rule};
  switch (key.kind) {
    case PivotRowKind::Filter:
      style.fill = {model::PatternType::Solid, palette.filter_fill, model::Color::automatic()};
      style.font.bold = key.first_in_row;
      break;
    case PivotRowKind::Header:
      style.font.bold = true;
      style.fill = {model::PatternType::Solid, palette.header_fill, model::Color::automatic()};
      style.font.color = palette.header_font;
      if (key.last_header) style.borders.bottom = rule;
      break;
    case PivotRowKind::ItemBold:
    case PivotRowKind::Subtotal: style.font.bold = true; break;
    case PivotRowKind::GrandTotal:
      style.font.bold = true;
      style.borders.top = rule;
      break;
    case PivotRowKind::Hint:
      style.font.italic = true;
      style.font.color = model::Color::theme(1, 500);
      break;
    case PivotRowKind::Item:
    case PivotRowKind::Spacer: break;
  }
  if (key.left) style.align.h = model::HAlign::Left;
  return style;
}

bool aligned_left(const PivotReportCell& cell) {
  switch (cell.role) {
    case PivotCellRole::RowItem:
    case PivotCellRole::ColumnItem: return true;
    case PivotCellRole::Subtotal:
    case PivotCellRole::GrandTotal: return !cell.value.is_number();
    default: return false;
  }
}

std::string already_data(std::string_view sheet, CellRef cell) {
  return "There's already data in " + quote_sheet_name_for_ref(sheet) + "!" + cell.to_a1() +
         ". Do you want to replace it? (Run again with replace: true to overwrite.)";
}

}  // namespace

core::Result<RangeRef> refresh_and_place(model::Workbook& workbook, std::size_t sheet_index, std::size_t pivot_index,
                                         bool replace) {
  if (sheet_index >= workbook.sheets.size() || pivot_index >= workbook.sheets[sheet_index]->pivots.size()) {
    return refuse(std::string(kNoSuchPivot));
  }
  const model::PivotTable record = workbook.sheets[sheet_index]->pivots[pivot_index];
  TB_TRY(const PivotReport report, compute(workbook, record, sheet_index));

  const std::size_t k = report.header_row;
  const std::size_t h = std::max<std::size_t>(report.rows.size(), 1);
  const std::size_t w = std::max<std::size_t>(report.width, 1);
  const CellRef anchor = record.anchor;
  const std::uint32_t top = anchor.row >= k ? anchor.row - static_cast<std::uint32_t>(k) : anchor.row;
  const std::uint32_t left = anchor.col;
  if (std::uint64_t{left} + w > kSheetCols || std::uint64_t{top} + h > kSheetRows) return refuse(std::string(kWillNotFit));
  const RangeRef target{{top, left},
                        {top + static_cast<std::uint32_t>(h - 1), left + static_cast<std::uint32_t>(w - 1)}};

  const model::Sheet& sheet = *workbook.sheets[sheet_index];
  for (std::size_t i = 0; i < sheet.pivots.size(); ++i) {
    if (i != pivot_index && sheet.pivots[i].last_range && meets(*sheet.pivots[i].last_range, target)) {
      return refuse(std::string(kOverlapsPivot));
    }
  }
  if (sheet.protection) return refuse(std::string(kProtectedSheet));
  if (const auto source = resolve_source(workbook, record.source, sheet_index);
      source && source->first == sheet_index && meets(source->second, target)) {
    return refuse(std::string(kOverlapsSource));
  }
  for (const model::Table& table : sheet.tables) {
    if (meets(table.range, target)) return refuse(std::string(kOverlapsTable));
  }
  const std::optional<RangeRef> previous = record.last_range ? std::optional(record.last_range->normalized()) : std::nullopt;
  const auto owned = [&](CellRef cell) { return previous && previous->contains(cell); };
  if (!replace) {
    for (const auto [row, col, cell] : sheet.cells.iter_range(target)) {
      if (cell.has_content() && !owned({row, col})) return refuse(already_data(sheet.name, {row, col}));
    }
    for (const auto& [at, picture] : sheet.cell_pictures) {
      if (target.contains(at) && !owned(at)) return refuse(already_data(sheet.name, at));
    }
  }

  // The cells, built in one pass; each distinct look is interned once.
  const PivotPalette palette = style_family(record.style);
  std::size_t last_header = report.row_kinds.size();
  for (std::size_t r = 0; r < report.row_kinds.size(); ++r) {
    if (report.row_kinds[r] == PivotRowKind::Header) last_header = r;
  }
  std::unordered_map<StyleKey, std::uint32_t, StyleKeyHash> interned;
  std::vector<model::PlacedCell> cells;
  for (std::size_t r = 0; r < report.rows.size() && r < report.row_kinds.size(); ++r) {
    const PivotRowKind kind = report.row_kinds[r];
    if (kind == PivotRowKind::Spacer) continue;
    const std::vector<PivotReportCell>& row = report.rows[r];
    for (std::size_t c = 0; c < row.size(); ++c) {
      const PivotReportCell& cell = row[c];
      if ((kind == PivotRowKind::Filter || kind == PivotRowKind::Hint) && cell.value.is_empty()) continue;
      const StyleKey key{kind,         c == 0,
                         r == last_header, aligned_left(cell),
                         cell.indent,  cell.number_format ? std::string_view(*cell.number_format) : std::string_view(),
                         cell.number_format.has_value()};
      auto found = interned.find(key);
      if (found == interned.end()) found = interned.emplace(key, workbook.styles.intern(report_style(palette, key))).first;
      const std::uint32_t style = found->second;
      if (style == 0 && cell.value.is_empty()) continue;
      model::PlacedCell placed{top + static_cast<std::uint32_t>(r), left + static_cast<std::uint32_t>(c), {}};
      placed.cell.value = cell.value;
      placed.cell.style = style;
      cells.push_back(std::move(placed));
    }
  }

  // The width each column wants for its widest written value.
  std::unordered_map<std::uint32_t, float> wanted;
  {
    std::unordered_map<std::uint32_t, numfmt::NumberFormatPtr> formats;
    const bool date1904 = workbook.date_system == core::DateSystem::D1904;
    for (const model::PlacedCell& placed : cells) {
      if (placed.cell.value.is_empty()) continue;
      const model::Style& style = workbook.styles.get(placed.cell.style);
      auto format = formats.find(placed.cell.style);
      if (format == formats.end()) {
        format = formats.emplace(placed.cell.style, numfmt::cached_number_format(style.number_format())).first;
      }
      const std::string text = numfmt::text_without_width(numfmt::format_value(placed.cell.value, *format->second, date1904));
      const float width = std::min(
          estimate_text_width(text, style.font.size, style.font.bold) + 9.0f * style.align.indent + 14.0f, kMaxAutoWidth);
      float& best = wanted[placed.col];
      best = std::max(best, width);
    }
  }

  if (sheet_index >= workbook.sheets.size()) return refuse(std::string(kNoSuchSheet));
  model::Sheet& out = model::sheet_make_mut(workbook.sheets[sheet_index]);
  if (previous) (void)out.remove_range(*previous);
  (void)out.remove_range(target);
  for (model::PlacedCell& placed : cells) out.set_cell(placed.row, placed.col, std::move(placed.cell));
  for (const auto& [col, width] : wanted) {
    const auto line = out.cols.find(col);
    if (line != out.cols.end() && line->second.hidden) continue;
    const float current = line != out.cols.end() && line->second.size ? *line->second.size : out.default_col_width;
    if (width > current) out.cols[col].size = width;
  }
  out.pivots[pivot_index].last_range = target;
  const std::string sheet_name = out.name;
  refresh_pivot_charts(workbook, sheet_name, record.name, top, left, report);
  return target;
}

}  // namespace tabulon::engine::pivot
