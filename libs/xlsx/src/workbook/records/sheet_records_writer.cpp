// What the writers of the worksheet records share (one file per record kind beside this one),
// and the closing extension list.

#include <string>

#include "workbook/sheet_writer.hpp"
#include "tabulon/core/ascii.hpp"
#include "tabulon/core/unicode.hpp"
#include "tabulon/formula/printer.hpp"
#include "workbook/formula_convert.hpp"
#include "workbook/lookup_tables.hpp"
#include "workbook/part_writers.hpp"
#include "tabulon/xlsx/xml.hpp"

namespace tabulon::xlsx::detail {

// Gives record writers their shared text forms and closes the worksheet with its extension list.
// The texts mirror what the readers accept: references separated by spaces, formulas without a
// leading "=".
std::string reference_list_text(const std::vector<core::RangeRef>& ranges) {
  std::string out;
  for (const core::RangeRef& range : ranges) {
    if (!out.empty()) out += ' ';
    out += range.to_a1();
  }
  return out;
}

std::string validation_formula_text(std::string_view text) {
  text = core::trim_white_space(text);
  if (text.empty()) return {};
  // A quoted list such as "a,b" is a literal and must not go through the formula conversion.
  if (text.front() == '"') return xml_escape_text(text);
  if (text.front() == '=') text.remove_prefix(1);
  return xml_escape_text(formula_to_file(text));
}

std::string_view comparison_operator_name(model::ValidationOp op) {
  static constexpr std::string_view kNames[] = {"between",     "notBetween",  "equal",
                                                "notEqual",    "greaterThan", "lessThan",
                                                "greaterThanOrEqual", "lessThanOrEqual"};
  // The enumerator's value is the index, so this table must follow the order of ValidationOp and
  // grow with it.
  return kNames[static_cast<std::size_t>(op)];
}

void write_sheet_ext_list(const model::Sheet& sheet, const std::vector<std::uint32_t>& priorities,
                          std::string_view slicers, std::string& out) {
  const std::string bars = solid_data_bar_extension(sheet, priorities);
  // Nothing is written when all three sources are empty, so no empty `extLst` appears. `slicers`
  // is appended as is and must be finished XML.
  if (bars.empty() && sheet.sparklines.empty() && slicers.empty()) return;
  out += "<extLst>" + bars;
  write_sparkline_groups(sheet, out);
  out += slicers;
  out += "</extLst>";
}

}  // namespace tabulon::xlsx::detail
