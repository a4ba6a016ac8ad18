// The worksheet records after the cell data, by element name, each to the reader of its
// kind (one file per kind beside this one), and what those readers share.

#include "workbook/records/sheet_records.hpp"

#include <algorithm>
#include <map>
#include <string>

#include "xml/text_numbers.hpp"
#include "tabulon/core/cell_ref.hpp"
#include "tabulon/core/unicode.hpp"
#include "workbook/lookup_tables.hpp"
#include "workbook/styles_reader.hpp"

namespace tabulon::xlsx {

std::vector<core::RangeRef> collect_ranges(std::string_view text) {
  std::vector<core::RangeRef> out;
  std::size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' || text[i] == '\r')) ++i;
    std::size_t end = i;
    while (end < text.size() && !(text[end] == ' ' || text[end] == '\t' || text[end] == '\n' || text[end] == '\r'))
      ++end;
    if (end > i)
      if (auto r = core::RangeRef::parse_a1(text.substr(i, end - i))) out.push_back(*r);
    i = end;
  }
  return out;
}

model::ValidationOp parse_comparison_operator(std::optional<std::string_view> text) {
  using Op = model::ValidationOp;
  if (!text) return Op::Between;
  static constexpr std::pair<std::string_view, Op> kOps[] = {
      {"notBetween", Op::NotBetween},   {"equal", Op::Equal},
      {"notEqual", Op::NotEqual},       {"greaterThan", Op::Greater},
      {"lessThan", Op::Less},           {"greaterThanOrEqual", Op::GreaterOrEqual},
      {"lessThanOrEqual", Op::LessOrEqual}};
  for (const auto& [name, op] : kOps)
    if (*text == name) return op;
  return Op::Between;
}

bool read_sheet_record(WorkbookReadContext& ctx, const XmlElement& el, model::Sheet& sheet,
                       SheetRecordState& state) {
  model::PrintSettings& print = sheet.print;
  if (el.name == "mergeCells") {
    read_merges(el, sheet);
  } else if (el.name == "hyperlinks") {
    read_hyperlinks(ctx, el, sheet, state);
  } else if (el.name == "printOptions") {
    print.gridlines = is_true(el, "gridLines");
    print.headings = is_true(el, "headings");
    print.center_h = is_true(el, "horizontalCentered");
    print.center_v = is_true(el, "verticalCentered");
  } else if (el.name == "pageMargins") {
    read_margins(el, print);
  } else if (el.name == "pageSetup") {
    read_page_setup(el, state, print);
  } else if (el.name == "headerFooter") {
    read_header_footer(el, print);
  } else if (el.name == "rowBreaks") {
    print.row_breaks = read_breaks(el, core::kLastRow);
  } else if (el.name == "colBreaks") {
    print.col_breaks = read_breaks(el, core::kLastCol);
  } else if (el.name == "sheetProtection") {
    if (auto protection = read_sheet_protection(el)) sheet.protection = std::move(protection);
  } else if (el.name == "protectedRanges") {
    read_edit_ranges(el, sheet);
  } else if (el.name == "autoFilter") {
    sheet.autofilter = read_autofilter(ctx, el);
  } else if (el.name == "dataValidations") {
    read_validations(el, sheet);
  } else if (el.name == "extLst") {
    for (const XmlElement& ext : el.children)
      for (const XmlElement& child : ext.children)
        if (child.name == "dataValidations")
          read_validations(child, sheet);
        else if (child.name == "conditionalFormattings")
          merge_conditional_format_extensions(ctx, child, sheet, state);
        else if (child.name == "sparklineGroups")
          read_sparkline_groups(ctx, child, sheet);
  } else if (el.name == "conditionalFormatting") {
    read_conditional_formatting(ctx, el, sheet, state);
  } else {
    return false;
  }
  return true;
}

}  // namespace tabulon::xlsx
