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
  auto v = el.attr_u32(key);
  if (!v) return std::nullopt;
  return static_cast<std::uint16_t>(std::min<std::uint32_t>(*v, 32'767));
}

std::string first_255(const XmlElement& el, std::string_view name) {
  const XmlElement* child = el.child(name);
  if (child == nullptr) return {};
  return core::take_chars(child->text, 255);
}

}  // namespace

void read_print_options(const XmlElement& el, model::PrintSettings& print) {
  print.gridlines = is_true(el, "gridLines");
  print.headings = is_true(el, "headings");
  print.center_h = is_true(el, "horizontalCentered");
  print.center_v = is_true(el, "verticalCentered");
}

void read_margins(const XmlElement& el, model::PrintSettings& print) {
  static constexpr std::string_view kNames[] = {"left", "right", "top", "bottom", "header", "footer"};
  for (std::size_t i = 0; i < std::size(kNames); ++i)
    if (auto raw = el.attr_raw(kNames[i]))
      if (auto v = read_finite(*raw)) print.margins[i] = static_cast<float>(std::clamp(*v, 0.0, 50.0));
}

void read_page_setup(const XmlElement& el, const SheetRecordState& state, model::PrintSettings& print) {
  if (el.attr_raw("orientation") == std::optional<std::string_view>("landscape"))
    print.orientation = model::Orientation::Landscape;
  if (auto code = el.attr_u32("paperSize"))
    if (auto name = paper_size_name(*code)) print.paper = std::string(*name);
  if (auto scale = el.attr_f64("scale"))
    print.scale = static_cast<std::uint16_t>(std::clamp(*scale, 10.0, 400.0));
  bool fit = false;
  if (state.root != nullptr)
    if (const XmlElement* pr = state.root->child("sheetPr"))
      if (const XmlElement* setup = pr->child("pageSetUpPr")) fit = is_true(*setup, "fitToPage");
  print.fit_width = fit_pages(el, "fitToWidth");
  print.fit_height = fit_pages(el, "fitToHeight");
  if (fit) print.fit_to = std::pair{print.fit_width.value_or(1), print.fit_height.value_or(1)};
}

void read_header_footer(const XmlElement& el, model::PrintSettings& print) {
  print.header = first_255(el, "oddHeader");
  print.footer = first_255(el, "oddFooter");
  print.even_header = first_255(el, "evenHeader");
  print.even_footer = first_255(el, "evenFooter");
  print.first_header = first_255(el, "firstHeader");
  print.first_footer = first_255(el, "firstFooter");
  print.different_first = is_true(el, "differentFirst");
  print.different_odd_even = is_true(el, "differentOddEven");
  print.hf_scale_with_doc = !is_false(el, "scaleWithDoc");
  print.hf_align_with_margins = !is_false(el, "alignWithMargins");
}

std::vector<std::uint32_t> read_breaks(const XmlElement& el, std::uint32_t last) {
  std::vector<std::uint32_t> out;
  for (const XmlElement& brk : el.children)
    if (brk.name == "brk")
      if (auto id = brk.attr_u32("id"); id && *id >= 1 && *id <= last) out.push_back(*id);
  return out;
}

}  // namespace tabulon::xlsx
