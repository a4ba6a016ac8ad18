// The AutoFilter of a worksheet or a table; colour filters add differential formats. A sheet's
// filter lying inside a table is written as that table's own.

#include "workbook/sheet_writer.hpp"

#include <algorithm>
#include <cstdint>
#include <optional>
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
  // The rest of the style keeps its defaults. The format goes to the package as the filter is
  // written, because the criterion refers to its colour by the id returned here.
  model::Style style;
  if (fill)
    style.fill = {model::PatternType::Solid, color, {}};
  else
    style.font.color = color;
  return package.intern_dxf(style);
}

// The operator is trimmed first, so " >= " is still recognised. "=" and unknown operators write no
// attribute, which read_custom_filter reads back as "=". For example {"<>", "0"} gives
// operator="notEqual" val="0".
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

// Gives the index of the first table that can take over the sheet's filter. Both
// table_filter_criteria and write_sheet_filter ask this one function, so a filter that moves into
// a table is left out of the sheet by the same test.
std::optional<std::size_t> table_holding_sheet_filter(const model::Sheet& sheet) {
  if (!sheet.autofilter) return std::nullopt;
  const core::RangeRef filtered = sheet.autofilter->range.normalized();
  for (std::size_t i = 0; i < sheet.tables.size(); ++i) {
    const model::Table& table = sheet.tables[i];
    const core::RangeRef range = table.range.normalized();
    // The filter must start on the table's header row and stay within its columns and last row.
    // With a table at B3:F20, a filter over C3:E15 is inside, while C4:E15 is not, as its first
    // row differs.
    const bool inside = table.header_row && table_written(table) && filtered.start.row == range.start.row &&
                        filtered.end.row <= range.end.row && filtered.start.col >= range.start.col &&
                        filtered.end.col <= range.end.col;
    if (inside) return i;
  }
  return std::nullopt;
}

// The criteria to save with one table: its own, overlaid with those of the sheet's filter when
// that filter lies inside this table. The index must be valid for sheet.tables.
std::vector<model::ColumnCriterion> table_filter_criteria(const model::Sheet& sheet, std::size_t table_index) {
  const model::Table& table = sheet.tables[table_index];
  std::vector<model::ColumnCriterion> out = table.filter;
  // An empty result differs from every index, so a sheet without a filter also leaves here and the
  // dereferences below always find one.
  if (table_holding_sheet_filter(sheet) != table_index) return out;
  // The sheet's filter counts columns from its own first one, the table's from the table's.
  const std::uint32_t shift = sheet.autofilter->range.normalized().start.col - table.range.normalized().start.col;
  for (const auto& [column, criterion] : sheet.autofilter->criteria) {
    const std::uint32_t at = column + shift;
    // The sheet's criterion replaces the table's on the same column, so a column does not end up
    // with both.
    std::erase_if(out, [&](const model::ColumnCriterion& c) { return c.first == at; });
    out.emplace_back(at, criterion);
  }
  return out;
}

// Writes the sheet's filter, or leaves it to a table, or gives it up with a warning when it
// straddles one.
void write_sheet_filter(const model::Sheet& sheet, PackageWriter& package, std::string& out) {
  if (!sheet.autofilter) return;
  // A filter inside a table is the table's own, written in its part.
  if (table_holding_sheet_filter(sheet)) return;
  const core::RangeRef filtered = sheet.autofilter->range.normalized();
  // This must come after the test above: a filter inside a table also intersects it and would
  // otherwise be reported as lost.
  for (const model::Table& table : sheet.tables) {
    if (core::RangeRef::intersect(table.range.normalized(), filtered)) {
      package.warnings.push_back("the AutoFilter on sheet \"" + sheet.name + "\" (" + filtered.to_a1() +
                                 ") was not saved: it overlaps table \"" + table.name + "\" without lying inside it");
      return;
    }
  }
  out += write_auto_filter(sheet.autofilter->range, sheet.autofilter->criteria, package);
}

// Serves any filter range. Criteria outside the range are sorted out before the opening tag is
// closed, since whether any remain decides between an empty element and one with columns.
std::string write_auto_filter(const core::RangeRef& range,
                              const std::vector<model::ColumnCriterion>& criteria,
                              PackageWriter& package) {
  using C = model::FilterCriterion;
  std::string out = "<autoFilter ref=\"" + range.to_a1() + "\"";
  // A criterion counts its column from the filter's first one; past its last it names a
  // column of no filter, which other programs would carry on as it is.
  const std::uint64_t width = std::uint64_t{range.normalized().end.col} - range.normalized().start.col + 1;
  // These point into `criteria`, which stays unchanged until the loop below has used them.
  std::vector<const model::ColumnCriterion*> kept;
  for (const model::ColumnCriterion& c : criteria) {
    if (c.first < width) {
      kept.push_back(&c);
    } else {
      package.warnings.push_back("a filter criterion on column " + std::to_string(c.first + 1) + " of the filter over " +
                                 range.normalized().to_a1() + " lies outside it and was not saved");
    }
  }
  // With no criterion left the range alone is still written, so the filter itself survives.
  if (kept.empty()) return out + "/>";
  out += ">";
  for (const model::ColumnCriterion* kept_criterion : kept) {
    const auto& [column, criterion] = *kept_criterion;
    out += "<filterColumn colId=\"" + std::to_string(column) + "\">";
    // One branch per criterion kind, each writing the element that read_filter_column looks for.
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
      // Top is the format's default, so the attribute is written for bottom filters alone; the
      // reader takes a missing one as top.
      if (top->bottom) out += " top=\"0\"";
      if (top->percent) out += " percent=\"1\"";
      out += " val=\"" + std::to_string(top->count) + "\"/>";
    } else if (const auto* average = std::get_if<C::AboveAverage>(&criterion.kind)) {
      out += average->above ? "<dynamicFilter type=\"aboveAverage\"/>"
                            : "<dynamicFilter type=\"belowAverage\"/>";
    } else if (const auto* fill = std::get_if<C::FillColor>(&criterion.kind)) {
      // Fill and font colours differ twice: in the format stored, and in the cellColor="0" that
      // tells the reader to take the font's colour instead of the fill's.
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
