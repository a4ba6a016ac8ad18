// Data validation rules of a worksheet.

#include "workbook/sheet_writer.hpp"

#include <string>
#include <string_view>
#include <utility>

#include "tabulon/xlsx/xml.hpp"

namespace tabulon::xlsx::detail {

namespace {

std::string_view validation_kind_name(model::ValidationKind kind) {
  // Indexed by the enumerator's value, so the names must stay in the order of `ValidationKind`,
  // and a new kind needs its name at the same position.
  static constexpr std::string_view kNames[] = {"none", "whole",  "decimal",    "list",
                                                "date", "time",   "textLength", "custom"};
  return kNames[static_cast<std::size_t>(kind)];
}

}  // namespace

void write_validations(const model::Sheet& sheet, std::string& out) {
  using Kind = model::ValidationKind;
  // The rules are gathered apart from `out` because the count stands in the opening tag and is
  // known only after the loop.
  std::string rules;
  std::size_t n = 0;
  for (const model::Validation& v : sheet.validations) {
    // Skipped before counting: of three rules with one lacking ranges, two are written under
    // count="2".
    if (v.ranges.empty()) continue;
    ++n;
    rules += "<dataValidation type=\"" + std::string(validation_kind_name(v.kind)) + "\"";
    // Stop gets no attribute, since `read_data_validation` takes a missing style as Stop.
    if (v.error_style == model::ErrorStyle::Warning) rules += " errorStyle=\"warning\"";
    if (v.error_style == model::ErrorStyle::Information) rules += " errorStyle=\"information\"";
    // Between is the format's default and is left out; the kinds excluded here compare with no
    // operator.
    if (v.op != model::ValidationOp::Between && v.kind != Kind::Any && v.kind != Kind::List &&
        v.kind != Kind::Custom)
      rules += " operator=\"" + std::string(comparison_operator_name(v.op)) + "\"";
    if (v.allow_blank) rules += " allowBlank=\"1\"";
    if (!v.in_cell_dropdown) rules += " showDropDown=\"1\"";
    if (v.show_input) rules += " showInputMessage=\"1\"";
    if (v.show_error) rules += " showErrorMessage=\"1\"";
    const std::pair<std::string_view, const std::string*> texts[] = {
        {"errorTitle", &v.error_title}, {"error", &v.error_message},
        {"promptTitle", &v.input_title}, {"prompt", &v.input_message}};
    for (const auto& [name, text] : texts)
      if (!text->empty()) rules += " " + std::string(name) + "=\"" + xml_escape_attr(*text) + "\"";
    // This closes the start tag, so every attribute has to be added above it and the formulas
    // below.
    rules += " sqref=\"" + reference_list_text(v.ranges) + "\">";
    if (std::string f1 = validation_formula_text(v.f1); !f1.empty())
      rules += "<formula1>" + f1 + "</formula1>";
    // The second formula is optional in the model; one that is absent or converts to empty text
    // leaves no element.
    if (v.f2)
      if (std::string f2 = validation_formula_text(*v.f2); !f2.empty())
        rules += "<formula2>" + f2 + "</formula2>";
    rules += "</dataValidation>";
  }
  // With no rule counted, `out` is left untouched rather than given an empty container.
  if (n != 0) out += "<dataValidations count=\"" + std::to_string(n) + "\">" + rules + "</dataValidations>";
}

}  // namespace tabulon::xlsx::detail
