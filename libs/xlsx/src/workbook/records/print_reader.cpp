// Print settings of a worksheet: options, margins, page setup, header and footer, page breaks.

#include "workbook/records/sheet_records.hpp"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tabulon/core/text_build.hpp"
#include "workbook/lookup_tables.hpp"
#include "xml/text_numbers.hpp"

namespace tabulon::xlsx {

namespace {

// A stated page count; 0 stays 0 (as many pages as it takes).
std::optional<std::uint16_t> fit_pages(const XmlElement& el, std::string_view key) {
  // Without a readable count the result is empty rather than 0, so the caller can tell "not
  // stated" from "as many pages as it takes".
  auto v = el.attr_u32(key);
  if (!v) return std::nullopt;
  // Capped before the cast, which would otherwise wrap a large count: 70000 becomes 32767, not
  // 4464.
  return static_cast<std::uint16_t>(std::min<std::uint32_t>(*v, 32'767));
}

// The first 255 characters of the child's text; `cut` is set when there were more.
std::string first_255(const XmlElement& el, std::string_view name, bool& cut) {
  // A missing child gives an empty string and leaves `cut` alone.
  const XmlElement* child = el.child(name);
  if (child == nullptr) return {};
  std::string kept = core::take_chars(child->text, 255);
  // take_chars counts characters while size() counts bytes, so the test compares the two byte
  // lengths: they differ exactly when something was dropped. `cut` is set but not cleared here,
  // which lets several calls share one flag.
  if (kept.size() != child->text.size()) cut = true;
  return kept;
}

}  // namespace

void read_print_options(const XmlElement& el, model::PrintSettings& print) {
  print.gridlines = is_true(el, "gridLines");
  print.headings = is_true(el, "headings");
  print.center_h = is_true(el, "horizontalCentered");
  print.center_v = is_true(el, "verticalCentered");
}

void read_margins(const XmlElement& el, model::PrintSettings& print) {
  // The position of a name is its index in print.margins, so this order has to match the list in
  // write_page_margins.
  static constexpr std::string_view kNames[] = {"left", "right", "top", "bottom", "header", "footer"};
  // A margin that is missing or not a finite number keeps the value already in `print`. Others are
  // clamped: -1 becomes 0 and 60 becomes 50.
  for (std::size_t i = 0; i < std::size(kNames); ++i)
    if (auto raw = el.attr_raw(kNames[i]))
      if (auto v = read_finite(*raw)) print.margins[i] = static_cast<float>(std::clamp(*v, 0.0, 50.0));
}

// Combines the page setup element with a flag held elsewhere in the sheet: fitToPage sits under
// sheetPr, so it is looked up from state.root and not from `el`.
void read_page_setup(const XmlElement& el, const SheetRecordState& state, model::PrintSettings& print) {
  if (el.attr_raw("orientation") == std::optional<std::string_view>("landscape"))
    print.orientation = model::Orientation::Landscape;
  // A code that paper_size_name does not know leaves the paper as it was.
  if (auto code = el.attr_u32("paperSize"))
    if (auto name = paper_size_name(*code)) print.paper = std::string(*name);
  // The clamp comes before the cast so that the value fits 16 bits; the cast then drops any
  // fraction. 5 becomes 10, 85.7 becomes 85 and 1000 becomes 400.
  if (auto scale = el.attr_f64("scale"))
    print.scale = static_cast<std::uint16_t>(std::clamp(*scale, 10.0, 400.0));
  bool fit = false;
  if (state.root != nullptr)
    if (const XmlElement* pr = state.root->child("sheetPr"))
      if (const XmlElement* setup = pr->child("pageSetUpPr")) fit = is_true(*setup, "fitToPage");
  // The stated counts are kept even when fitting is off, so that write_page_setup can write them
  // back.
  print.fit_width = fit_pages(el, "fitToWidth");
  print.fit_height = fit_pages(el, "fitToHeight");
  // fit_to holds the counts in force, with 1 for a missing one. With fitting on, no width and a
  // height of 0, it becomes {1, 0}: one page wide and as many tall as it takes.
  if (fit) print.fit_to = std::pair{print.fit_width.value_or(1), print.fit_height.value_or(1)};
}

void read_header_footer(const XmlElement& el, WorkbookReadContext& ctx, const model::Sheet& sheet,
                        model::PrintSettings& print) {
  // One flag covers all six texts, so a sheet gets at most one warning from here however many were
  // cut.
  bool cut = false;
  print.header = first_255(el, "oddHeader", cut);
  print.footer = first_255(el, "oddFooter", cut);
  print.even_header = first_255(el, "evenHeader", cut);
  print.even_footer = first_255(el, "evenFooter", cut);
  print.first_header = first_255(el, "firstHeader", cut);
  print.first_footer = first_255(el, "firstFooter", cut);
  if (cut) ctx.warn("sheet \"" + sheet.name + "\": a header or footer past 255 characters was cut to 255");
  print.different_first = is_true(el, "differentFirst");
  print.different_odd_even = is_true(el, "differentOddEven");
  // These two are on unless the file turns them off, hence the negated is_false where the flags
  // above use is_true.
  print.hf_scale_with_doc = !is_false(el, "scaleWithDoc");
  print.hf_align_with_margins = !is_false(el, "alignWithMargins");
}

// Collects break positions from 1 to `last` in file order, without sorting or removing duplicates.
// Entries with a missing, zero or too large id are skipped.
std::vector<std::uint32_t> read_breaks(const XmlElement& el, std::uint32_t last) {
  std::vector<std::uint32_t> out;
  for (const XmlElement& brk : el.children)
    if (brk.name == "brk")
      if (auto id = brk.attr_u32("id"); id && *id >= 1 && *id <= last) out.push_back(*id);
  return out;
}

}  // namespace tabulon::xlsx
