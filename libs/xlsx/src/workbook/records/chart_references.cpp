// The references of chart series: resolved against the workbook for the values a chart part
// caches, and the rule that tells a series name given as a reference from a literal one.

#include <algorithm>
#include <charconv>
#include <cmath>
#include <variant>

#include "workbook/records/chart_parts.hpp"
#include "tabulon/core/unicode.hpp"
#include "tabulon/formula/parser.hpp"

namespace tabulon::xlsx {

namespace {

// Turns the text of a chart reference into one sheet and a rectangle of cells, and reads those
// cells for the caches of a chart part. series_cache_values works through resolve_chart_reference,
// which works through single_reference, so text that is not one lone reference comes back as
// nullopt from each of them. The same parse decides whether a series name is a reference or a
// literal. Small helpers beside it parse literal numbers and flatten rich text.
std::optional<formula::Reference> single_reference(std::string_view text) {
  auto tree = formula::formula_parse(core::trim_white_space(text), formula::ParseOptions::English);
  if (!tree) return std::nullopt;
  const formula::Reference* ref = tree->get_if<formula::Reference>();
  if (ref == nullptr) return std::nullopt;
  return *ref;
}

// One dollar sign anywhere in the area is enough; areas that are neither a cell nor a range carry
// their flags on the first and last edge.
bool has_absolute_part(const formula::RefArea& area) {
  return std::visit(
      [](const auto& a) {
        using T = std::decay_t<decltype(a)>;
        if constexpr (std::is_same_v<T, formula::CellArea>) return a.start.row_abs || a.start.col_abs;
        else if constexpr (std::is_same_v<T, formula::RangeArea>)
          return a.start.row_abs || a.start.col_abs || a.end.row_abs || a.end.col_abs;
        else return a.first_abs || a.last_abs;
      },
      area);
}

}  // namespace

std::optional<ChartReference> resolve_chart_reference(const model::Workbook& workbook, std::size_t sheet_index,
                                                      std::string_view text) {
  const auto ref = single_reference(text);
  if (!ref) return std::nullopt;
  ChartReference out;
  if (std::holds_alternative<formula::NoSheet>(ref->sheet)) {
    // The index is checked here because series_cache_values dereferences the sheet pointer without
    // a test of its own.
    if (sheet_index >= workbook.sheet_count()) return std::nullopt;
    out.sheet = sheet_index;
  } else if (const auto* single = std::get_if<formula::SingleSheet>(&ref->sheet)) {
    const auto found = workbook.sheet_index(single->name);
    if (!found) return std::nullopt;
    out.sheet = *found;
  } else {
    // A ChartReference holds a single sheet index, so any other sheet form has no result.
    return std::nullopt;
  }
  const formula::RefBounds b = ref->bounds();
  out.range = core::RangeRef{{b.first_row, b.first_col}, {b.last_row, b.last_col}};
  return out;
}

std::optional<std::vector<core::Value>> series_cache_values(const model::Workbook& workbook, std::size_t sheet_index,
                                                            std::string_view text) {
  const auto ref = resolve_chart_reference(workbook, sheet_index, text);
  if (!ref) return std::nullopt;
  const model::Sheet& sheet = *workbook.sheet(ref->sheet);
  core::RangeRef range = ref->range;
  // Clipping to the used cells keeps a whole-column reference small: A:A on a sheet used in A1:C10
  // shrinks to A1:A10, ten cells. A reference wholly outside the used cells has no cache.
  if (const auto used = sheet.used_range()) {
    const core::RangeRef u = used->normalized();
    if (range.end.row < u.start.row || range.start.row > u.end.row || range.end.col < u.start.col ||
        range.start.col > u.end.col)
      return std::nullopt;
    range.start.row = std::max(range.start.row, u.start.row);
    range.start.col = std::max(range.start.col, u.start.col);
    range.end.row = std::min(range.end.row, u.end.row);
    range.end.col = std::min(range.end.col, u.end.col);
  }
  // Both ends are inclusive, so rows 2 to 5 count 4. The 1ull widens the counts to 64 bits, so the
  // product of a very large area cannot wrap and slip under the limit.
  const std::uint64_t rows = range.end.row - range.start.row + 1ull;
  const std::uint64_t cols = range.end.col - range.start.col + 1ull;
  if (rows * cols > kMaxSeriesCacheCells) return std::nullopt;
  std::vector<core::Value> values;
  values.reserve(rows * cols);
  // Values go row by row, so B1:C2 gives B1, C1, B2, C2; the writer uses each position as the
  // point index.
  for (std::uint32_t row = range.start.row; row <= range.end.row; ++row)
    for (std::uint32_t col = range.start.col; col <= range.end.col; ++col) values.push_back(sheet.value_at(row, col));
  return values;
}

bool series_name_is_reference(std::string_view name) {
  name = core::trim_white_space(name);
  if (name.starts_with('=')) return true;
  const auto ref = single_reference(name);
  // A bare "Q1" parses as a cell but stays literal; "$Q$1" and "Sheet1!Q1" count as references.
  return ref && (!std::holds_alternative<formula::NoSheet>(ref->sheet) || has_absolute_part(ref->area));
}

std::string series_name_from_reference(std::string_view formula) {
  formula = core::trim_white_space(formula);
  if (formula.starts_with('=')) formula.remove_prefix(1);
  // The equals sign goes back on just where the name would otherwise be taken for a literal: "Q1"
  // becomes "=Q1", while "Sheet1!A1" stays as it is.
  if (series_name_is_reference(formula)) return std::string(formula);
  return "=" + std::string(formula);
}

std::optional<double> parse_chart_number(std::string_view text) {
  text = core::trim_white_space(text);
  if (text.starts_with('+')) text.remove_prefix(1);
  double value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The parse must consume the whole text, so "12abc" fails, and the finite test is needed because
  // from_chars accepts "inf" and "nan".
  if (text.empty() || ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
    return std::nullopt;
  return value;
}

std::optional<std::string> rich_text_paragraphs(const XmlElement& rich) {
  std::string out;
  bool first = true;
  for (const XmlElement* p : rich.children_named("p")) {
    // The newline depends on the paragraph count, not on the text so far, so an empty first
    // paragraph still yields a leading line break.
    if (!first) out += '\n';
    first = false;
    for (const XmlElement* r : p->children_named("r"))
      if (const XmlElement* t = r->child("t")) out += t->text;
  }
  if (out.empty()) return std::nullopt;
  return out;
}

bool is_extended_chart_kind(model::ChartKind kind) noexcept {
  using K = model::ChartKind;
  return kind == K::Histogram || kind == K::Waterfall || kind == K::Funnel || kind == K::Treemap ||
         kind == K::Sunburst || kind == K::BoxWhisker;
}

}  // namespace tabulon::xlsx
