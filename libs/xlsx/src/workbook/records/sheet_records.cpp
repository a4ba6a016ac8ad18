// What the readers of the worksheet records share (one file per record kind beside this one),
// and the reader of the worksheet's extension list.

#include "workbook/records/sheet_records.hpp"

#include <algorithm>
#include <map>
#include <string>

#include "xml/text_numbers.hpp"
#include "tabulon/core/cell_ref.hpp"
#include "tabulon/core/unicode.hpp"
#include "workbook/lookup_tables.hpp"
#include "workbook/styles_reader.hpp"
#include "xml/xml_bytes.hpp"

namespace tabulon::xlsx {

std::vector<core::RangeRef> collect_ranges(std::string_view text) {
  std::vector<core::RangeRef> out;
  std::size_t i = 0;
  while (i < text.size()) {
    i = xml::skip_space(text, i);
    std::size_t end = i;
    while (end < text.size() && !xml::is_space(text[end])) ++end;
    // The piece is empty only when trailing white space ran to the end of the text.
    if (end > i)
      if (auto r = core::RangeRef::parse_a1(text.substr(i, end - i))) out.push_back(*r);
    i = end;
  }
  return out;
}

model::ValidationOp parse_comparison_operator(std::optional<std::string_view> text) {
  using Op = model::ValidationOp;
  if (!text) return Op::Between;
  // Names match exactly, case included. "between" needs no entry because the fallback already
  // gives it.
  static constexpr std::pair<std::string_view, Op> kOps[] = {
      {"notBetween", Op::NotBetween},   {"equal", Op::Equal},
      {"notEqual", Op::NotEqual},       {"greaterThan", Op::Greater},
      {"lessThan", Op::Less},           {"greaterThanOrEqual", Op::GreaterOrEqual},
      {"lessThanOrEqual", Op::LessOrEqual}};
  for (const auto& [name, op] : kOps)
    if (*text == name) return op;
  return Op::Between;
}

void read_sheet_extensions(WorkbookReadContext& ctx, const XmlElement& el, model::Sheet& sheet,
                           const SheetRecordState& state) {
  // The choice rests on the child's element name, not on the `uri` of its `ext`; unknown children
  // are ignored. Conditional formats must have been read by now, since their extension looks up
  // rules already recorded in `state`.
  for (const XmlElement& ext : el.children)
    for (const XmlElement& child : ext.children)
      if (child.name == "dataValidations")
        read_validations(child, sheet);
      else if (child.name == "conditionalFormattings")
        merge_conditional_format_extensions(ctx, child, sheet, state);
      else if (child.name == "sparklineGroups")
        read_sparkline_groups(ctx, child, sheet);
      else if (child.name == "slicerList")
        read_slicer_list(ctx, child, sheet, state);
}

}  // namespace tabulon::xlsx
