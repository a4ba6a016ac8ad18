// A chart record's reference texts evaluated into the numbers, names, colours and labels
// the layouts draw. Every text is evaluated as a formula at A1 of the chart's sheet, so
// ranges on any sheet, names, array constants and function calls all work.
#include <algorithm>
#include <array>
#include <cmath>

#include "chart_data_parts.hpp"
#include "tabulon/calc/evaluate.hpp"
#include "tabulon/chart/chart.hpp"
#include "tabulon/core/ascii.hpp"
#include "tabulon/core/coercion.hpp"
#include "tabulon/core/unicode.hpp"
#include "tabulon/numfmt/format_value.hpp"
#include "tabulon/numfmt/number_format.hpp"

namespace tabulon::chart {

using core::Value;
using model::ChartKind;

namespace {

// Turns a chart record's texts into plain data. build_chart_data walks the series in order,
// evaluating the values, resolving name, colour and kind, and reading the number format from the
// cell where the values start. Reference texts go through series_values, which splits lists and
// passes the rest to the formula evaluator, while resolve_range_text serves the cases where the
// place itself matters, such as cell formats. What cannot be resolved falls back to blanks,
// default names, palette colours or the General format.
constexpr int kMaxListDepth = 4;
constexpr std::size_t kMaxNameTexts = 8;
constexpr std::array<double, 6> kPaletteTints = {0.0, 0.4, -0.25, 0.6, -0.5, 0.2};
// Zero-based last row and column of a sheet; format_category_value checks its computed cell
// against them before reading a style.
constexpr std::uint32_t kLastRow = 1'048'575;
constexpr std::uint32_t kLastCol = 16'383;

bool is_scatter_kind(ChartKind kind) {
  return kind == ChartKind::Scatter || kind == ChartKind::ScatterLines || kind == ChartKind::Bubble;
}

// The pieces of "(a,b,...)" split at top-level commas; fewer than two when it is no list
// (or its parentheses do not balance). Single quotes protect sheet names.
std::vector<std::string_view> list_pieces(std::string_view text) {
  std::vector<std::string_view> pieces;
  const std::string_view inside = text.substr(1, text.size() - 2);
  int nesting = 0;
  bool quoted = false;
  std::size_t start = 0;
  for (std::size_t i = 0; i < inside.size(); ++i) {
    const char c = inside[i];
    if (c == '\'') {
      // A doubled quote inside a sheet name flips the state twice, so the name stays quoted.
      quoted = !quoted;
    } else if (quoted) {
      continue;
    } else if (c == '(') {
      ++nesting;
    } else if (c == ')') {
      // With the outer pair removed, (A1)+(B1) closes a parenthesis it has not opened; the empty
      // result sends the text to the evaluator as a formula.
      if (--nesting < 0) return {};
    } else if (c == ',' && nesting == 0) {
      // Commas inside a call do not separate: (SUM(A1,B1),C1) gives SUM(A1,B1) and C1.
      pieces.push_back(inside.substr(start, i - start));
      start = i + 1;
    }
  }
  pieces.push_back(inside.substr(start));
  return pieces;
}

// A scalar result becomes a list of one, and an array is cut to kMaxReferenceValues. A sheet index
// out of range gives a single #REF! value, which to_numbers reads as a blank.
std::vector<Value> evaluate_text(const model::Workbook& workbook, std::size_t sheet, std::string_view text) {
  if (sheet >= workbook.sheets.size()) return {Value::error(core::CellError::Ref)};
  Value result = calc::evaluate_formula_text(workbook, sheet, 0, 0, text);
  if (!result.is_array()) return {std::move(result)};
  const auto cells = result.as_array().data();
  return {cells.begin(), cells.begin() + static_cast<std::ptrdiff_t>(std::min(cells.size(), kMaxReferenceValues))};
}

// Keeps one entry per input, blank for anything but a finite number, so positions still line up
// with the categories; dropping entries would shift the later points.
std::vector<std::optional<double>> to_numbers(const std::vector<Value>& values) {
  std::vector<std::optional<double>> numbers;
  numbers.reserve(values.size());
  for (const Value& v : values) {
    if (v.is_number() && std::isfinite(v.as_number())) {
      numbers.emplace_back(v.as_number());
    } else {
      numbers.emplace_back();
    }
  }
  return numbers;
}

// The text between a pair of quotes, each doubled quote inside read as one.
std::string unquoted(std::string_view quoted, char quote) {
  const std::string_view inside = quoted.substr(1, quoted.size() - 2);
  std::string text;
  for (std::size_t i = 0; i < inside.size(); ++i) {
    text += inside[i];
    // Skips the second of a doubled quote, so 'It''s' becomes It's.
    if (inside[i] == quote && i + 1 < inside.size() && inside[i + 1] == quote) ++i;
  }
  return text;
}

bool is_quoted(std::string_view text, char quote) {
  // The length test keeps a lone quote from counting as both ends.
  return text.size() > 1 && text.front() == quote && text.back() == quote;
}

std::string default_name(std::size_t index) { return "Series" + std::to_string(index + 1); }

// The display text of a name written as a formula: its first non-empty value texts.
std::string formula_name(const model::Workbook& workbook, std::size_t sheet, std::string_view text) {
  // Empty texts neither count towards the limit nor add spaces: cells holding North, nothing and
  // East give "North East".
  std::string name;
  std::size_t taken = 0;
  for (const Value& v : series_values(workbook, sheet, text)) {
    std::string part = value_text(v);
    if (part.empty()) continue;
    if (taken++ > 0) name += ' ';
    name += part;
    if (taken == kMaxNameTexts) break;
  }
  return name;
}

// Tries the forms in order: a leading = marks a formula, double quotes enclose a literal, and a
// sheet-qualified reference is read from its cells. Sales!B1 is read only if that sheet exists;
// otherwise the text itself is the name. A missing name, or one that resolves to nothing, becomes
// Series1, Series2 and so on by position.
std::string series_name(const model::Workbook& workbook, std::size_t sheet, const model::Series& series,
                        std::size_t index) {
  const std::string_view name = series.name ? core::trim_white_space(*series.name) : std::string_view();
  std::string resolved;
  if (name.empty()) {
    return default_name(index);
  } else if (name.front() == '=') {
    resolved = formula_name(workbook, sheet, name);
  } else if (is_quoted(name, '"')) {
    resolved = unquoted(name, '"');
  } else if (name.find('!') != std::string_view::npos && resolve_range_text(workbook.sheets, sheet, name)) {
    resolved = formula_name(workbook, sheet, name);
  } else {
    // A bare reference such as B1 is a name, not a cell: only sheet-qualified ones are read.
    return std::string(name);
  }
  return resolved.empty() ? default_name(index) : resolved;
}

// An unset colour and one that the theme cannot resolve both fall back to the palette entry for
// the series index.
Rgba resolve_color(const model::Theme& theme, const std::optional<model::Color>& color, std::size_t index) {
  const auto resolved = color ? color->resolve_rgb(theme) : std::nullopt;
  if (!resolved) return theme_palette_color(theme, index);
  return Rgba{resolved->r, resolved->g, resolved->b, 255};
}

// A series kind of Combo counts as not set, so the result for a combo chart is a concrete kind:
// columns by default for the first series and lines for the later ones.
ChartKind series_kind(ChartKind chart_kind, const std::optional<ChartKind>& own, std::size_t index) {
  const bool inherits = !own || *own == ChartKind::Combo;
  if (chart_kind == ChartKind::Combo) {
    if (!inherits) return *own;
    return index == 0 ? ChartKind::ColumnClustered : ChartKind::Line;
  }
  return inherits ? chart_kind : *own;
}

// The top-left cell of the range speaks for the whole series. Texts that do not resolve to a range
// on an existing sheet get General.
std::string values_number_format(const model::Workbook& workbook, std::size_t sheet, std::string_view text) {
  const auto place = resolve_range_text(workbook.sheets, sheet, text);
  if (!place || place->first >= workbook.sheets.size()) return "General";
  return std::string(effective_format_code(workbook, place->first, place->second.start.row, place->second.start.col));
}

}  // namespace

std::vector<Value> series_values(const model::Workbook& workbook, std::size_t sheet, std::string_view text,
                                 int depth) {
  text = core::trim_white_space(text);
  if (text.empty()) return {};
  // Parentheses alone do not make a list: (A1:A3) yields one piece and is evaluated whole. So is a
  // list nested deeper than kMaxListDepth, which bounds the recursion.
  if (depth < kMaxListDepth && text.size() > 1 && text.front() == '(' && text.back() == ')') {
    const std::vector<std::string_view> pieces = list_pieces(text);
    if (pieces.size() >= 2) {
      std::vector<Value> values;
      for (std::string_view piece : pieces) {
        if (values.size() >= kMaxReferenceValues) break;
        std::vector<Value> part = series_values(workbook, sheet, piece, depth + 1);
        // The cap holds for the joined list, so a piece that overruns it is cut to the room left.
        const std::size_t room = kMaxReferenceValues - values.size();
        if (part.size() > room) part.resize(room);
        values.insert(values.end(), std::make_move_iterator(part.begin()), std::make_move_iterator(part.end()));
      }
      return values;
    }
  }
  return evaluate_text(workbook, sheet, text);
}

std::vector<std::optional<double>> series_numbers(const model::Workbook& workbook, std::size_t sheet,
                                                  std::string_view text) {
  return to_numbers(series_values(workbook, sheet, text));
}

// Without a sheet part the given index is returned unchecked, so callers must compare it with the
// sheet count before indexing.
std::optional<std::pair<std::size_t, core::RangeRef>> resolve_range_text(
    const std::vector<model::CowPtr<model::Sheet>>& sheets, std::size_t sheet, std::string_view text) {
  text = core::trim_white_space(text);
  while (text.starts_with('=')) text.remove_prefix(1);
  text = core::trim_white_space(text);
  std::size_t sheet_index = sheet;
  std::string_view range_part = text;
  // Searches from the end because a quoted sheet name may itself hold an exclamation mark, as in
  // 'A!B'!C1.
  if (const std::size_t bang = text.rfind('!'); bang != std::string_view::npos) {
    std::string_view sheet_part = core::trim_white_space(text.substr(0, bang));
    const std::string sheet_name = is_quoted(sheet_part, '\'') ? unquoted(sheet_part, '\'') : std::string(sheet_part);
    const auto found = std::find_if(sheets.begin(), sheets.end(), [&](const model::CowPtr<model::Sheet>& s) {
      return core::eq_ignore_ascii_case(s->name, sheet_name);
    });
    if (found == sheets.end()) return std::nullopt;
    sheet_index = static_cast<std::size_t>(found - sheets.begin());
    range_part = text.substr(bang + 1);
  }
  const auto range = core::RangeRef::parse_a1(range_part);
  if (!range) return std::nullopt;
  return std::pair{sheet_index, *range};
}

std::string value_text(const Value& value) {
  const Value* v = &value;
  // A nested array's first cell, and so on; arrays cannot nest deeper than they were built.
  while (v->is_array()) {
    const auto cells = v->as_array().data();
    if (cells.empty()) return {};
    v = &cells.front();
  }
  switch (v->kind()) {
    case core::ValueKind::Number:
      return core::format_general_number(v->as_number());
    case core::ValueKind::Text:
      return std::string(v->as_text());
    case core::ValueKind::Bool:
      return v->as_bool() ? "TRUE" : "FALSE";
    case core::ValueKind::Error:
      return std::string(v->as_error().text());
    default:
      return {};
  }
}

// Indexes the sheet without a check; the callers here test the index first.
std::string_view effective_format_code(const model::Workbook& workbook, std::size_t sheet, std::uint32_t row,
                                       std::uint32_t col) {
  return workbook.styles.get(workbook.sheets[sheet]->style_index_at(row, col)).number_format();
}

// Finds the cell behind a value by counting in row-major order: in the range B2:D9, index 4 is one
// row down and one column right, so C3. Only numbers need the cell's format; other values, and
// numbers without a known cell, keep their plain text.
std::string format_category_value(const model::Workbook& workbook,
                                  const std::optional<std::pair<std::size_t, core::RangeRef>>& reference,
                                  std::size_t index, const Value& value) {
  if (!reference || reference->first >= workbook.sheets.size() || !value.is_number()) return value_text(value);
  const core::RangeRef& range = reference->second;
  const std::size_t width = std::max<std::size_t>(range.end.col - range.start.col + 1, 1);
  const std::size_t row = range.start.row + index / width;
  const std::size_t col = range.start.col + index % width;
  if (row > kLastRow || col > kLastCol) return value_text(value);
  const std::string_view code = effective_format_code(workbook, reference->first, static_cast<std::uint32_t>(row),
                                                      static_cast<std::uint32_t>(col));
  if (core::eq_ignore_ascii_case(code, "General")) return value_text(value);
  return numfmt::format_value(value, *numfmt::cached_number_format(code), core::uses_1904(workbook.date_system))
      .text;
}

Rgba theme_palette_color(const model::Theme& theme, std::size_t index) noexcept {
  // The six accents come first, then the same six under each further tint: index 7 is the second
  // accent with tint 0.4. After 36 entries the sequence repeats.
  const std::uint32_t accent = theme.colors[static_cast<std::size_t>(model::ThemeSlot::Accent1) + index % 6];
  const double tint = kPaletteTints[(index / 6) % kPaletteTints.size()];
  const model::Rgb8 base{static_cast<std::uint8_t>(accent >> 16), static_cast<std::uint8_t>(accent >> 8),
                         static_cast<std::uint8_t>(accent)};
  const model::Rgb8 tinted = model::apply_tint(base, tint);
  return Rgba{tinted.r, tinted.g, tinted.b, 255};
}

ChartData build_chart_data(const model::Workbook& workbook, std::size_t sheet, const model::Chart& chart) {
  ChartData data;
  bool categories_set = false;
  std::size_t longest = 0;
  for (std::size_t i = 0; i < chart.series.size(); ++i) {
    const model::Series& series = chart.series[i];
    SeriesData out;
    out.values = series_numbers(workbook, sheet, series.values);
    out.name = series_name(workbook, sheet, series, i);
    out.color = resolve_color(workbook.theme, series.color, i);
    out.kind = series_kind(chart.kind, series.kind, i);
    out.secondary = series.secondary;
    out.smooth = series.smooth;
    const bool wants_x = is_scatter_kind(chart.kind) || is_scatter_kind(out.kind);
    // Scatter kinds evaluate the categories of each series for its X values; for the others the
    // first non-empty list labels the whole chart, and later ones are not evaluated.
    if (series.categories && (wants_x || !categories_set)) {
      const std::vector<Value> categories = series_values(workbook, sheet, *series.categories);
      if (wants_x) {
        const bool has_text = std::any_of(categories.begin(), categories.end(), [](const Value& v) { return v.is_text(); });
        // One text entry leaves x_values empty for the whole series, as the list then holds names
        // rather than coordinates.
        if (!has_text) out.x_values = to_numbers(categories);
      }
      // An empty result leaves the flag down, so a later series may still supply the labels.
      if (!categories_set && !categories.empty()) {
        const auto reference = resolve_range_text(workbook.sheets, sheet, *series.categories);
        data.categories.reserve(categories.size());
        for (std::size_t k = 0; k < categories.size(); ++k) {
          data.categories.push_back(format_category_value(workbook, reference, k, categories[k]));
        }
        categories_set = true;
      }
    }
    if (series.bubble_sizes) out.bubble_sizes = series_numbers(workbook, sheet, *series.bubble_sizes);
    for (const model::Trendline& line : series.trendlines) {
      // A trendline without a colour, or with an automatic one, takes the colour of its series.
      const bool own = line.color && !line.color->is_auto();
      out.trendlines.push_back({line, own ? resolve_color(workbook.theme, line.color, i) : out.color});
    }
    out.number_format = values_number_format(workbook, sheet, series.values);
    longest = std::max(longest, out.values.size());
    data.series.push_back(std::move(out));
  }
  if (!categories_set) {
    // Without categories the points are numbered from 1 up to the length of the longest series.
    data.categories.reserve(longest);
    for (std::size_t k = 1; k <= longest; ++k) data.categories.push_back(std::to_string(k));
  }
  for (std::size_t k = 0; k < std::min(longest, kMaxPointColors); ++k) {
    data.point_colors.push_back(theme_palette_color(workbook.theme, k));
  }
  const auto title_color = [&](const model::ChartTextLook& look) -> std::optional<Rgba> {
    // An unset or unresolvable title colour stays empty, unlike a series colour, which falls back
    // to the palette.
    const auto rgb = look.color ? look.color->resolve_rgb(workbook.theme) : std::nullopt;
    if (!rgb) return std::nullopt;
    return Rgba{rgb->r, rgb->g, rgb->b, 255};
  };
  data.title_colors = {title_color(chart.title_look), title_color(chart.x_title_look), title_color(chart.y_title_look)};
  return data;
}

}  // namespace tabulon::chart
