// Conditional formats of a worksheet, and the 2010 extension that says a data bar is solid.

#include <algorithm>
#include <string>

#include "workbook/records/sheet_records.hpp"
#include "xml/text_numbers.hpp"
#include "tabulon/core/unicode.hpp"
#include "workbook/formula_convert.hpp"
#include "workbook/styles_reader.hpp"

namespace tabulon::xlsx {

namespace {

using model::CfRule;
using model::CfValue;

// Turns one threshold into a typed value. The order of the tests matters: minimum and maximum need
// no number, so they are settled before the text is looked at. A missing type counts as a number.
CfValue read_cfvo(const XmlElement& el) {
  std::string text(el.attr_raw("val").value_or(""));
  // The extension form keeps the value as element text.
  if (!el.attr_raw("val"))
    if (const XmlElement* f = el.child("f")) text = f->text;
  const std::optional<double> x = read_finite(text);
  const std::string_view type = el.attr_raw("type").value_or("num");
  if (type == "min" || type == "autoMin") return {CfValue::Min{}};
  if (type == "max" || type == "autoMax") return {CfValue::Max{}};
  // Text that is not a finite number is kept as a formula whatever the type says: a percent of
  // $A$1 becomes the formula $A$1. From here on x is known to hold a value, which the lines below
  // rely on.
  if (type == "formula" || !x) return {CfValue::Formula{text}};
  if (type == "percent") return {CfValue::Percent{*x}};
  if (type == "percentile") return {CfValue::Percentile{*x}};
  return {CfValue::Number{*x}};
}

// Keeps document order, because callers use the position: colours are paired by index, and a data
// bar takes the first entry as minimum and the second as maximum.
std::vector<CfValue> read_cfvo_list(const XmlElement& el) {
  std::vector<CfValue> out;
  for (const XmlElement& child : el.children)
    if (child.name == "cfvo") out.push_back(read_cfvo(child));
  return out;
}

// Maps a rule's type to its model form. Returns nothing when the type is unknown, which adds a
// warning, or when a colour scale, data bar or icon set lacks its child element, which does not.
std::optional<CfRule> build_rule(WorkbookReadContext& ctx, const XmlElement& rule, std::string_view type) {
  model::Style style;
  // An index past the end of the format table is ignored, and the rule keeps a default style.
  if (auto id = rule.attr_u32("dxfId"); id && *id < ctx.dxfs.size()) style = ctx.dxfs[*id];
  std::vector<std::string> formulas;
  for (const XmlElement& f : rule.children)
    if (f.name == "formula") formulas.push_back(formula_from_file(core::trim_white_space(f.text)));
  const std::string first = formulas.empty() ? std::string() : formulas.front();
  std::string text(rule.attr_raw("text").value_or(""));
  if (type == "cellIs") {
    CfRule::CellIs out{parse_comparison_operator(rule.attr_raw("operator")), first, std::nullopt, style};
    // The second operand exists only for comparisons that take two. Between 1 and 10 gives a = 1
    // and b = 10, while greater than 5 leaves b empty.
    if (formulas.size() >= 2) out.b = formulas[1];
    return CfRule{out};
  }
  if (type == "expression") return CfRule{CfRule::Expression{first, style}};
  if (type == "containsText") return CfRule{CfRule::ContainsText{text, style}};
  if (type == "notContainsText") return CfRule{CfRule::NotContainsText{text, style}};
  if (type == "beginsWith") return CfRule{CfRule::BeginsWith{text, style}};
  if (type == "endsWith") return CfRule{CfRule::EndsWith{text, style}};
  if (type == "containsBlanks") return CfRule{CfRule::Blanks{style}};
  if (type == "notContainsBlanks") return CfRule{CfRule::NoBlanks{style}};
  if (type == "containsErrors") return CfRule{CfRule::Errors{style}};
  if (type == "notContainsErrors") return CfRule{CfRule::NoErrors{style}};
  if (type == "duplicateValues") return CfRule{CfRule::Duplicate{style}};
  if (type == "uniqueValues") return CfRule{CfRule::Unique{style}};
  if (type == "top10")
    return CfRule{CfRule::Top10{is_true(rule, "bottom"), is_true(rule, "percent"),
                                rule.attr_u32("rank").value_or(10), style}};
  if (type == "aboveAverage") {
    // The cap comes before the narrowing to eight bits. Otherwise 256 would wrap to 0; this way it
    // becomes 3.
    const auto dev = static_cast<std::uint8_t>(std::min<std::uint32_t>(rule.attr_u32("stdDev").value_or(0), 3));
    // The attribute is passed inverted: the first field is true only when the file says the rule
    // is not for values above the average.
    return CfRule{CfRule::AboveAverage{is_false(rule, "aboveAverage"),
                                       is_true(rule, "equalAverage"), dev, style}};
  }
  if (type == "timePeriod")
    return CfRule{CfRule::TimePeriod{std::string(rule.attr_raw("timePeriod").value_or("today")), style}};
  if (type == "colorScale") {
    const XmlElement* scale = rule.child("colorScale");
    if (scale == nullptr) return std::nullopt;
    const std::vector<CfValue> values = read_cfvo_list(*scale);
    CfRule::ColorScale out;
    std::size_t n = 0;
    for (const XmlElement& c : scale->children)
      if (c.name == "color" && n < values.size()) out.stops.emplace_back(values[n++], read_color(c, ctx.palette));
    return CfRule{out};
  }
  if (type == "dataBar") {
    const XmlElement* bar = rule.child("dataBar");
    if (bar == nullptr) return std::nullopt;
    const std::vector<CfValue> values = read_cfvo_list(*bar);
    CfRule::DataBar out;
    // A bar with fewer than two thresholds keeps the model's own default for the missing end.
    if (!values.empty()) out.min = values[0];
    if (values.size() >= 2) out.max = values[1];
    if (const XmlElement* color = bar->child("color")) out.color = read_color(*color, ctx.palette);
    out.show_value = !is_false(*bar, "showValue");
    return CfRule{out};
  }
  if (type == "iconSet") {
    const XmlElement* icons = rule.child("iconSet");
    if (icons == nullptr) return std::nullopt;
    CfRule::IconSet out;
    out.set = std::string(icons->attr_raw("iconSet").value_or("3TrafficLights1"));
    out.thresholds = read_cfvo_list(*icons);
    out.reverse = is_true(*icons, "reverse");
    out.show_value = !is_false(*icons, "showValue");
    return CfRule{out};
  }
  ctx.warn("conditional format type \"" + std::string(type) + "\" is not supported");
  return std::nullopt;
}

// Finds the id that links a rule to its counterpart in the sheet's extension list. An empty result
// means there is no link, and the caller then records nothing.
std::string extension_id(const XmlElement& rule) {
  if (const XmlElement* list = rule.child("extLst"))
    for (const XmlElement& ext : list->children)
      if (ext.name == "ext")
        if (const XmlElement* id = ext.child("id")) return std::string(core::trim_white_space(id->text));
  return {};
}

}  // namespace

// Appends one format per supported rule, each with its own copy of the ranges. An element whose
// ranges cannot be read adds nothing. The ids noted in state are what
// merge_conditional_format_extensions later matches on.
void read_conditional_formatting(WorkbookReadContext& ctx, const XmlElement& el, model::Sheet& sheet,
                                 SheetRecordState& state) {
  const std::vector<core::RangeRef> ranges = collect_ranges(el.attr_raw("sqref").value_or(""));
  if (ranges.empty()) return;
  for (const XmlElement& rule : el.children) {
    if (rule.name != "cfRule") continue;
    auto built = build_rule(ctx, rule, rule.attr_raw("type").value_or(""));
    if (!built) continue;
    if (std::string id = extension_id(rule); !id.empty())
      state.cf_extension_ids.emplace_back(std::move(id), sheet.cond_formats.size());
    sheet.cond_formats.push_back(
        {ranges, std::move(*built), rule.attr_u32("priority").value_or(0), is_true(rule, "stopIfTrue")});
  }
}

// Must run after the sheet's ordinary rules are read, with cond_formats still in the same order,
// since state refers to them by index. Only the gradient flag is carried over; anything else sets
// a flag, so that many skipped parts give one warning.
void merge_conditional_format_extensions(WorkbookReadContext& ctx, const XmlElement& el,
                                         model::Sheet& sheet, const SheetRecordState& state) {
  bool skipped = false;
  for (const XmlElement& format : el.children) {
    if (format.name != "conditionalFormatting") continue;
    for (const XmlElement& rule : format.children) {
      if (rule.name != "cfRule") continue;
      const auto id = rule.attr_raw("id");
      // A rule without an id gets the end iterator, so it takes the same path as an id that
      // matches nothing.
      auto entry = id ? std::find_if(state.cf_extension_ids.begin(), state.cf_extension_ids.end(),
                                     [&](const auto& e) { return e.first == *id; })
                      : state.cf_extension_ids.end();
      // The end test must stay first, because the index can be read only from a real entry. The
      // second test keeps the access below within the list.
      if (entry == state.cf_extension_ids.end() || entry->second >= sheet.cond_formats.size()) {
        skipped = true;
        continue;
      }
      const XmlElement* bar = rule.child("dataBar");
      // Null when the matched rule is of another kind, so an extension can change nothing but a
      // data bar.
      auto* main = std::get_if<CfRule::DataBar>(&sheet.cond_formats[entry->second].rule.kind);
      if (bar == nullptr || main == nullptr) {
        skipped = true;
        continue;
      }
      // The bar stays a gradient unless the extension says otherwise.
      main->gradient = !is_false(*bar, "gradient");
      const bool more_attributes = std::any_of(bar->attributes.begin(), bar->attributes.end(),
                                               [](const auto& a) { return a.first != "gradient"; });
      const bool more_children = std::any_of(bar->children.begin(), bar->children.end(),
                                             [](const XmlElement& c) { return c.name != "cfvo"; });
      // The gradient has been applied by now. This only notes that the bar held more than was
      // taken over, for instance a minLength attribute or a border colour. Thresholds alone do not
      // count.
      if (more_attributes || more_children) skipped = true;
    }
  }
  if (skipped) ctx.warn("some 2010 conditional format extensions were skipped");
}

}  // namespace tabulon::xlsx
