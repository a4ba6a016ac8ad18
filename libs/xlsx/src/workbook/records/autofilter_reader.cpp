// The AutoFilter of a worksheet or a table: its range and column criteria.

#include "workbook/records/sheet_records.hpp"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "xml/text_numbers.hpp"

namespace tabulon::xlsx {

namespace {

// An absent operator, "equal" and any unknown word all come out as "=". write_custom_condition
// relies on this: it writes no operator for "=".
std::pair<std::string, std::string> read_custom_filter(const XmlElement& el) {
  const std::string_view op = el.attr_raw("operator").value_or("");
  std::string symbol = op == "lessThan"             ? "<"
                       : op == "lessThanOrEqual"    ? "<="
                       : op == "notEqual"           ? "<>"
                       : op == "greaterThan"        ? ">"
                       : op == "greaterThanOrEqual" ? ">="
                                                    : "=";
  return {std::move(symbol), text_attr(el, "val")};
}

// The first criterion element found, in the order tested here, decides the kind. Nothing means
// read_autofilter leaves the column out while keeping the filter.
std::optional<model::FilterCriterion> read_filter_column(WorkbookReadContext& ctx, const XmlElement& col) {
  using C = model::FilterCriterion;
  if (const XmlElement* filters = col.child("filters")) {
    C::Values values;
    // Children of other names, and a `filter` without a `val`, add no value.
    for (const XmlElement& f : filters->children)
      if (f.name == "filter")
        if (auto val = f.attr_raw("val")) values.values.emplace_back(*val);
    values.blanks = is_true(*filters, "blank");
    return C{values};
  }
  if (const XmlElement* custom = col.child("customFilters")) {
    std::vector<const XmlElement*> conditions = custom->children_named("customFilter");
    // A criterion holds one or two conditions; a third and later ones are not read.
    if (conditions.empty()) return std::nullopt;
    C::Custom out;
    out.a = read_custom_filter(*conditions[0]);
    if (conditions.size() > 1) out.b = read_custom_filter(*conditions[1]);
    out.and_ = is_true(*custom, "and");
    return C{out};
  }
  if (const XmlElement* top = col.child("top10")) {
    C::Top10 out;
    out.bottom = is_false(*top, "top");
    out.percent = is_true(*top, "percent");
    const double val = top->attr_f64("val").value_or(10.0);
    // Clamping before the cast keeps the number inside 32 bits: 12.7 gives 12, -3 gives 0, and a
    // missing `val` gives 10.
    out.count = static_cast<std::uint32_t>(std::trunc(std::clamp(val, 0.0, 1e9)));
    return C{out};
  }
  if (const XmlElement* dynamic = col.child("dynamicFilter")) {
    const auto type = dynamic->attr_raw("type");
    if (type == std::optional<std::string_view>("aboveAverage")) return C{C::AboveAverage{true}};
    if (type == std::optional<std::string_view>("belowAverage")) return C{C::AboveAverage{false}};
    ctx.warn("date filters in AutoFilters are not supported");
    return std::nullopt;
  }
  if (const XmlElement* color = col.child("colorFilter")) {
    auto id = color->attr_u32("dxfId");
    // The id indexes ctx.dxfs, so the differential formats must be loaded before filters are read;
    // an id past their end drops the criterion.
    if (!id || *id >= ctx.dxfs.size()) return std::nullopt;
    const model::Style& style = ctx.dxfs[*id];
    if (is_false(*color, "cellColor")) return C{C::FontColor{style.font.color}};
    return C{C::FillColor{style.fill.fg}};
  }
  if (const XmlElement* icon = col.child("iconFilter")) {
    auto set = icon->attr_raw("iconSet");
    if (!set) return std::nullopt;
    // The set name is required; a missing `iconId` stays unset, and the writer then omits it too.
    return C{C::Icon{std::string(*set), icon->attr_u32("iconId")}};
  }
  return std::nullopt;
}

}  // namespace

// Without a readable range there is no filter at all. Column ids are kept as read, counted from
// the range's first column; one beyond the range's width is dropped with a warning by
// write_auto_filter when saving.
std::optional<model::AutoFilter> read_autofilter(WorkbookReadContext& ctx, const XmlElement& el) {
  auto ref = el.attr_raw("ref");
  auto range = ref ? core::RangeRef::parse_a1(*ref) : std::nullopt;
  if (!range) return std::nullopt;
  model::AutoFilter out{*range, {}};
  for (const XmlElement& col : el.children) {
    if (col.name != "filterColumn") continue;
    auto id = col.attr_u32("colId");
    if (!id) continue;
    if (auto criterion = read_filter_column(ctx, col)) out.criteria.emplace_back(*id, std::move(*criterion));
  }
  return out;
}

}  // namespace tabulon::xlsx
