// The AutoFilter of a worksheet or a table; colour filters add differential formats.

#include "workbook/sheet_writer.hpp"

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tabulon/core/unicode.hpp"
#include "tabulon/xlsx/xml.hpp"

namespace tabulon::xlsx::detail {

namespace {

// A colour filter's differential format: default font and number format, and the colour.
std::uint32_t filter_dxf(const model::Color& color, bool fill, PackageWriter& package) {
  model::Style style;
  if (fill)
    style.fill = {model::PatternType::Solid, color, {}};
  else
    style.font.color = color;
  return package.intern_dxf(style);
}

void write_custom_condition(const std::pair<std::string, std::string>& condition, std::string& out) {
  const std::string_view op = core::trim_white_space(condition.first);
  out += "<customFilter";
  if (op == ">") out += " operator=\"greaterThan\"";
  if (op == "<") out += " operator=\"lessThan\"";
  if (op == ">=") out += " operator=\"greaterThanOrEqual\"";
  if (op == "<=") out += " operator=\"lessThanOrEqual\"";
  if (op == "<>") out += " operator=\"notEqual\"";
  out += " val=\"" + xml_escape_attr(condition.second) + "\"/>";
}

}  // namespace

void write_sheet_filter(const model::Sheet& sheet, PackageWriter& package, std::string& out) {
  if (!sheet.autofilter) return;
  const core::RangeRef filtered = sheet.autofilter->range.normalized();
  for (const model::Table& table : sheet.tables)
    if (core::RangeRef::intersect(table.range.normalized(), filtered)) return;
  out += write_auto_filter(sheet.autofilter->range, sheet.autofilter->criteria, package);
}

std::string write_auto_filter(const core::RangeRef& range,
                              const std::vector<model::ColumnCriterion>& criteria,
                              PackageWriter& package) {
  using C = model::FilterCriterion;
  std::string out = "<autoFilter ref=\"" + range.to_a1() + "\"";
  if (criteria.empty()) return out + "/>";
  out += ">";
  for (const auto& [column, criterion] : criteria) {
    out += "<filterColumn colId=\"" + std::to_string(column) + "\">";
    if (const auto* values = std::get_if<C::Values>(&criterion.kind)) {
      out += values->blanks ? "<filters blank=\"1\">" : "<filters>";
      for (const std::string& value : values->values)
        out += "<filter val=\"" + xml_escape_attr(value) + "\"/>";
      out += "</filters>";
    } else if (const auto* custom = std::get_if<C::Custom>(&criterion.kind)) {
      out += custom->and_ ? "<customFilters and=\"1\">" : "<customFilters>";
      write_custom_condition(custom->a, out);
      if (custom->b) write_custom_condition(*custom->b, out);
      out += "</customFilters>";
    } else if (const auto* top = std::get_if<C::Top10>(&criterion.kind)) {
      out += "<top10";
      if (top->bottom) out += " top=\"0\"";
      if (top->percent) out += " percent=\"1\"";
      out += " val=\"" + std::to_string(top->count) + "\"/>";
    } else if (const auto* average = std::get_if<C::AboveAverage>(&criterion.kind)) {
      out += average->above ? "<dynamicFilter type=\"aboveAverage\"/>"
                            : "<dynamicFilter type=\"belowAverage\"/>";
    } else if (const auto* fill = std::get_if<C::FillColor>(&criterion.kind)) {
      out += "<colorFilter dxfId=\"" + std::to_string(filter_dxf(fill->color, true, package)) + "\"/>";
    } else if (const auto* font = std::get_if<C::FontColor>(&criterion.kind)) {
      out += "<colorFilter dxfId=\"" + std::to_string(filter_dxf(font->color, false, package)) +
             "\" cellColor=\"0\"/>";
    } else if (const auto* icon = std::get_if<C::Icon>(&criterion.kind)) {
      out += "<iconFilter iconSet=\"" + xml_escape_attr(icon->set) + "\"";
      if (icon->id) out += " iconId=\"" + std::to_string(*icon->id) + "\"";
      out += "/>";
    }
    out += "</filterColumn>";
  }
  return out + "</autoFilter>";
}

}  // namespace tabulon::xlsx::detail
