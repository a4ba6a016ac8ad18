// Data validation rules of a worksheet.

#include "workbook/records/sheet_records.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "tabulon/core/unicode.hpp"
#include "workbook/formula_convert.hpp"

namespace tabulon::xlsx {

namespace {

// The formula of `formula1` or `formula2`: the extension form keeps it in an `f` child.
std::optional<std::string_view> validation_source(const XmlElement& el, std::string_view name) {
  // The view returned points into the element's own text, so it must not outlive the tree. A
  // missing element and one holding only white space both give nothing, which lets the caller look
  // at `front()` without a check of its own.
  const XmlElement* holder = el.child(name);
  if (holder == nullptr) return std::nullopt;
  if (const XmlElement* f = holder->child("f")) holder = f;
  std::string_view text = core::trim_white_space(holder->text);
  if (text.empty()) return std::nullopt;
  return text;
}

}  // namespace

// Builds one rule from its element, or gives nothing when the rule covers no cells;
// `read_validations` then leaves it out.
std::optional<model::Validation> read_data_validation(const XmlElement& el) {
  using Kind = model::ValidationKind;
  model::Validation v;
  // The attribute wins: the `sqref` child is looked at only when the attribute is absent, not when
  // it yields no ranges.
  if (auto sqref = el.attr_raw("sqref"))
    v.ranges = collect_ranges(*sqref);
  else if (const XmlElement* child = el.child("sqref"))
    v.ranges = collect_ranges(child->text);
  if (v.ranges.empty()) return std::nullopt;
  const std::string_view type = el.attr_raw("type").value_or("none");
  static constexpr std::pair<std::string_view, Kind> kKinds[] = {
      {"whole", Kind::Whole}, {"decimal", Kind::Decimal},        {"list", Kind::List},
      {"date", Kind::Date},   {"time", Kind::Time},              {"textLength", Kind::TextLength},
      {"custom", Kind::Custom}};
  // "none", a missing type and an unknown one match no entry, so the kind stays as a new
  // `Validation` has it.
  for (const auto& [name, kind] : kKinds)
    if (type == name) v.kind = kind;
  v.op = parse_comparison_operator(el.attr_raw("operator"));
  if (auto f1 = validation_source(el, "formula1")) {
    // A quoted literal such as "Yes,No" is kept as written, quotes included, and skips the formula
    // conversion. Any other list source is converted and gets "=" in front, so $A$1:$A$5 is stored
    // with a leading "=".
    if (f1->front() == '"')
      v.f1 = std::string(*f1);
    else
      v.f1 = (v.kind == Kind::List ? "=" : "") + formula_from_file(*f1);
  }
  if (auto f2 = validation_source(el, "formula2")) v.f2 = formula_from_file(*f2);
  v.allow_blank = is_true(el, "allowBlank");
  // The file's flag has the opposite sense: `showDropDown="1"` hides the arrow in the cell, and
  // leaving it out shows it.
  v.in_cell_dropdown = !is_true(el, "showDropDown");
  v.show_input = is_true(el, "showInputMessage");
  v.show_error = is_true(el, "showErrorMessage");
  v.input_title = text_attr(el, "promptTitle");
  v.input_message = text_attr(el, "prompt");
  v.error_title = text_attr(el, "errorTitle");
  v.error_message = text_attr(el, "error");
  const auto style = el.attr_raw("errorStyle");
  // A missing style equals neither string, so it ends as Stop, as an unknown one does.
  v.error_style = style == std::optional<std::string_view>("warning")       ? model::ErrorStyle::Warning
                  : style == std::optional<std::string_view>("information") ? model::ErrorStyle::Information
                                                                            : model::ErrorStyle::Stop;
  return v;
}

// Rules are appended in file order to those the sheet already has, so calls for several elements
// add up.
void read_validations(const XmlElement& el, model::Sheet& sheet) {
  for (const XmlElement& v : el.children)
    if (v.name == "dataValidation")
      if (auto rule = read_data_validation(v)) sheet.validations.push_back(std::move(*rule));
}

}  // namespace tabulon::xlsx
