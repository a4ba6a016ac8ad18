/*
 * Turns a computed report into stored cells, in two phases. The first only reads: it computes the
 * report, fixes the target rectangle and runs through every reason to refuse. The second starts
 * when the sheet is made mutable and has no refusal left in it: it clears, writes cells in
 * row-major order, widens columns, records the new rectangle and hands over to the charts. Styles
 * and text widths are looked up through small per-call caches, since a report has many cells but
 * few distinct looks. The rectangle recorded by one run is what the next run may overwrite without
 * asking.
 */
#include "cmd/pivot/pivot_place.hpp"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <string>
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
// Caps the width a value can ask for; a column that is already wider keeps its size.
constexpr float kMaxAutoWidth = 320.0f;

std::unexpected<core::Error> refuse(std::string message) {
  return std::unexpected(core::Error{core::ErrorCode::InvalidArgument, std::move(message)});
}

// Both ranges are normalized first, so corners given in reverse order still compare properly.
bool meets(const RangeRef& a, const RangeRef& b) { return RangeRef::intersect(a.normalized(), b.normalized()).has_value(); }

// What decides a written cell's style besides the palette.
struct StyleKey {
  PivotRowKind kind;
  bool first_in_row;
  bool last_header;
  bool left;
  std::uint8_t indent;
  // Borrowed from the report cell's own format text, which must outlive the map of interned looks.
  // The write loop moves a cell's value away but leaves its format in place.
  std::string_view format;
  // Keeps a cell without a format apart from one whose format text is empty, since `format` is
  // empty for both.
  bool has_format;
  friend bool operator==(const StyleKey&, const StyleKey&) = default;
};
struct StyleKeyHash {
  std::size_t operator()(const StyleKey& k) const noexcept {
    std::size_t h = std::hash<std::string_view>{}(k.format);
    // The small fields are packed into separate bits before mixing: kind in bits 0 to 7, the three
    // flags in 8 to 10, indent in 11 to 18, has_format in 19. A wider indent or a new field needs
    // the shifts moved.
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
  // Compact labels can carry an indent of up to 250, so it is cut to 15 here; deeper levels all
  // look alike.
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
      // Only the lowest header row gets the line, which then separates the header block from the
      // body.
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

// What measuring a written value needs of its style.
struct Look {
  std::uint32_t style = 0;
  numfmt::NumberFormatPtr format;
  float font_size = 11.0f;
  bool bold = false;
  float indent = 0.0f;  // in pixels
};

Look look_of(std::uint32_t id, const model::Style& style) {
  // Each indent step counts as 9 pixels, so an indent of 2 adds 18 to the measured width.
  return {id, numfmt::cached_number_format(style.number_format()), style.font.size, style.font.bold,
          9.0f * style.align.indent};
}

// The width a value wants under a look. A text under a format without a text section shows as
// itself, so it is measured as it stands; numbers repeat down a report's value columns, so the
// last width found for a number under a look is kept in a small direct-mapped table.
class WidthCache {
 public:
  float width(const core::Value& value, const Look& look, bool date1904) {
    if (value.is_text() && !(look.format->text_section && *look.format->text_section < look.format->sections.size())) {
      return measure(value.as_text(), look);
    }
    // Values that are neither plain text nor numbers are formatted afresh each time; only numbers
    // use the table.
    if (!value.is_number()) return measure(shown(value, look, date1904), look);
    const auto bits = std::bit_cast<std::uint64_t>(value.as_number());
    // The top 10 bits of the product pick one of 1024 slots. A colliding number simply replaces
    // the slot's content, which costs a new measurement but never gives a wrong width.
    Entry& entry = entries_[((bits ^ std::uint64_t{look.style} << 20) * 0x9E3779B97F4A7C15ull) >> (64 - kEntryBits)];
    // `held` is needed because an unused slot has zero bits and style 0, just like the number 0.0
    // under style 0, and would otherwise answer with width 0.
    if (entry.held && entry.bits == bits && entry.style == look.style) return entry.width;
    entry = {bits, look.style, measure(shown(value, look, date1904), look), true};
    return entry.width;
  }

 private:
  static std::string shown(const core::Value& value, const Look& look, bool date1904) {
    return numfmt::text_without_width(numfmt::format_value(value, *look.format, date1904));
  }
  static float measure(std::string_view text, const Look& look) {
    // The 14 pixels are added to every value: a text of 100 with an indent of 18 asks for 132,
    // while one of 400 is held at 320.
    return std::min(estimate_text_width(text, look.font_size, look.bold) + look.indent + 14.0f, kMaxAutoWidth);
  }
  struct Entry {
    std::uint64_t bits = 0;
    std::uint32_t style = 0;
    float width = 0;
    bool held = false;
  };
  static constexpr unsigned kEntryBits = 10;
  std::vector<Entry> entries_ = std::vector<Entry>(std::size_t{1} << kEntryBits);
};

bool aligned_left(const PivotReportCell& cell) {
  switch (cell.role) {
    case PivotCellRole::RowItem:
    case PivotCellRole::ColumnItem: return true;
    case PivotCellRole::Subtotal:
    // A total's label is text and goes left; its numbers keep their default alignment.
    case PivotCellRole::GrandTotal: return !cell.value.is_number();
    default: return false;
  }
}

std::string already_data(std::string_view sheet, CellRef cell) {
  return "There's already data in " + quote_sheet_name_for_ref(sheet) + "!" + cell.to_a1() +
         ". Do you want to replace it? (Run again with replace: true to overwrite.)";
}

}  // namespace

// Every return with an error lies before sheet_make_mut, and that order is what keeps a refusal
// from leaving a half-written sheet. A new check belongs above that call.
core::Result<RangeRef> refresh_and_place(model::Workbook& workbook, std::size_t sheet_index, std::size_t pivot_index,
                                         bool replace) {
  if (sheet_index >= workbook.sheets.size() || pivot_index >= workbook.sheets[sheet_index]->pivots.size()) {
    return refuse(std::string(kNoSuchPivot));
  }
  // A copy, so the record stays readable after the sheet is made mutable and its pivots are
  // edited.
  const model::PivotTable record = workbook.sheets[sheet_index]->pivots[pivot_index];
  if (!record.unrefreshable.empty()) return refuse(record.unrefreshable);
  TB_TRY(PivotReport report, compute(workbook, record, sheet_index));

  const std::size_t k = report.header_row;
  const std::size_t h = std::max<std::size_t>(report.rows.size(), 1);
  const std::size_t w = std::max<std::size_t>(report.width, 1);
  const CellRef anchor = record.anchor;
  // The anchor marks the header row, and page filters go above it. With 3 rows above the header,
  // an anchor at row 5 starts the report at row 2. An anchor at row 1 has no such room, so the
  // report starts there and its header moves down to row 4.
  const std::uint32_t top = anchor.row >= k ? anchor.row - static_cast<std::uint32_t>(k) : anchor.row;
  const std::uint32_t left = anchor.col;
  // The sums are 64-bit and cannot wrap. At column 16383 a width of 1 just fits, and 2 is refused.
  if (std::uint64_t{left} + w > kSheetCols || std::uint64_t{top} + h > kSheetRows) return refuse(std::string(kWillNotFit));
  const RangeRef target{{top, left},
                        {top + static_cast<std::uint32_t>(h - 1), left + static_cast<std::uint32_t>(w - 1)}};

  const model::Sheet& sheet = *workbook.sheets[sheet_index];
  for (std::size_t i = 0; i < sheet.pivots.size(); ++i) {
    // The pivot's own old rectangle is skipped, as a refresh normally lands on it again.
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
  // Content inside the previous rectangle belongs to this report, so it never asks for `replace`.
  const auto owned = [&](CellRef cell) { return previous && previous->contains(cell); };
  if (!replace) {
    for (const auto [row, col, cell] : sheet.cells.iter_range(target)) {
      if (cell.has_content() && !owned({row, col})) return refuse(already_data(sheet.name, {row, col}));
    }
    for (const auto& [at, picture] : sheet.cell_pictures) {
      if (target.contains(at) && !owned(at)) return refuse(already_data(sheet.name, at));
    }
  }

  // The cells, built in one pass; each distinct look is interned once, and the width each
  // column wants for its widest written value is found on the way.
  const PivotPalette palette = style_family(record.style);
  // Without a header row this stays one past the last row index, so no row is taken for the last
  // header.
  std::size_t last_header = report.row_kinds.size();
  for (std::size_t r = 0; r < report.row_kinds.size(); ++r) {
    if (report.row_kinds[r] == PivotRowKind::Header) last_header = r;
  }
  const bool date1904 = workbook.date_system == core::DateSystem::D1904;
  std::unordered_map<StyleKey, Look, StyleKeyHash> interned;
  WidthCache width_cache;
  std::vector<float> wanted(w, 0.0f);  // per report column; 0 while nothing is written there

  model::Sheet& out = model::sheet_make_mut(workbook.sheets[sheet_index]);
  // The old rectangle goes as well as the new one: a report that shrank from 20 rows to 12 would
  // otherwise leave 8 stale rows behind.
  if (previous) (void)out.remove_range(*previous);
  (void)out.remove_range(target);
  // Row-major into the emptied rectangle: the store's bulk path, which falls back to a plain
  // write wherever cells below the report are already stored.
  for (std::size_t r = 0; r < report.rows.size() && r < report.row_kinds.size(); ++r) {
    const PivotRowKind kind = report.row_kinds[r];
    if (kind == PivotRowKind::Spacer) continue;
    std::vector<PivotReportCell>& row = report.rows[r];
    for (std::size_t c = 0; c < row.size() && c < w; ++c) {
      PivotReportCell& cell = row[c];
      if ((kind == PivotRowKind::Filter || kind == PivotRowKind::Hint) && cell.value.is_empty()) continue;
      const StyleKey key{kind,         c == 0,
                         r == last_header, aligned_left(cell),
                         cell.indent,  cell.number_format ? std::string_view(*cell.number_format) : std::string_view(),
                         cell.number_format.has_value()};
      auto found = interned.find(key);
      if (found == interned.end()) {
        const std::uint32_t id = workbook.styles.intern(report_style(palette, key));
        found = interned.emplace(key, look_of(id, workbook.styles.get(id))).first;
      }
      const Look& look = found->second;
      // An empty cell is still stored when it has a style, so that fills and total lines run
      // across the full row.
      if (look.style == 0 && cell.value.is_empty()) continue;
      if (!cell.value.is_empty()) {
        float& best = wanted[c];
        // The width is taken before the value is moved into the sheet below; afterwards there is
        // nothing left to measure.
        best = std::max(best, width_cache.width(cell.value, look, date1904));
      }
      out.cells.append(top + static_cast<std::uint32_t>(r), left + static_cast<std::uint32_t>(c),
                       model::Cell{std::move(cell.value), nullptr, look.style});  // the charts read no values
    }
  }
  out.cells.fit_appended();  // the sheet lives on in the history: no room kept for rows not written

  for (std::size_t c = 0; c < wanted.size(); ++c) {
    const float width = wanted[c];
    if (width <= 0.0f) continue;
    const auto col = left + static_cast<std::uint32_t>(c);
    const auto line = out.cols.find(col);
    // Hidden columns keep their size, and the test below lets the others only grow, so a refresh
    // never narrows a column.
    if (line != out.cols.end() && line->second.hidden) continue;
    const float current = line != out.cols.end() && line->second.size ? *line->second.size : out.default_col_width;
    if (width > current) out.cols[col].size = width;
  }
  // The next refresh reads this to know which cells are its own and what to clear.
  out.pivots[pivot_index].last_range = target;
  const std::string sheet_name = out.name;
  refresh_pivot_charts(workbook, sheet_name, record.name, top, left, report);
  return target;
}

}  // namespace tabulon::engine::pivot
