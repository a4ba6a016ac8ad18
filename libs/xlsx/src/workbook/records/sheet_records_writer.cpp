// Worksheet records after the cell data: merged ranges, hyperlinks and the page setup.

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

namespace {

void write_protection(const model::Sheet& sheet, std::string& out) {
  if (const auto& p = sheet.protection) {
    out += "<sheetProtection sheet=\"1\" objects=\"1\" scenarios=\"1\"";
    const std::pair<bool, std::string_view> allowed[] = {
        {p->format_cells, "formatCells"},      {p->format_columns, "formatColumns"},
        {p->format_rows, "formatRows"},        {p->insert_columns, "insertColumns"},
        {p->insert_rows, "insertRows"},        {p->delete_columns, "deleteColumns"},
        {p->delete_rows, "deleteRows"},        {p->sort, "sort"},
        {p->autofilter, "autoFilter"}};
    for (const auto& [yes, name] : allowed)
      if (yes) out += " " + std::string(name) + "=\"0\"";
    if (!p->select_locked) out += " selectLockedCells=\"1\"";
    if (!p->select_unlocked) out += " selectUnlockedCells=\"1\"";
    if (p->password) out += password_hash_attributes(*p->password, "");
    out += "/>";
  }
  std::string ranges;
  for (const model::EditRange& range : sheet.edit_ranges) {
    if (range.ranges.empty()) continue;
    ranges += "<protectedRange name=\"" + xml_escape_attr(range.title) + "\" sqref=\"" +
              reference_list_text(range.ranges) + "\"";
    if (range.password) ranges += password_hash_attributes(*range.password, "");
    if (range.security_descriptor)
      ranges += " securityDescriptor=\"" + xml_escape_attr(*range.security_descriptor) + "\"";
    ranges += "/>";
  }
  if (!ranges.empty()) out += "<protectedRanges>" + ranges + "</protectedRanges>";
}

void write_sheet_filter(const model::Sheet& sheet, PackageWriter& package, std::string& out) {
  if (!sheet.autofilter) return;
  const core::RangeRef filtered = sheet.autofilter->range.normalized();
  for (const model::Table& table : sheet.tables)
    if (core::RangeRef::intersect(table.range.normalized(), filtered)) return;
  out += write_auto_filter(sheet.autofilter->range, sheet.autofilter->criteria, package);
}

std::string_view validation_kind_name(model::ValidationKind kind) {
  static constexpr std::string_view kNames[] = {"none", "whole",  "decimal",    "list",
                                                "date", "time",   "textLength", "custom"};
  return kNames[static_cast<std::size_t>(kind)];
}

void write_validations(const model::Sheet& sheet, std::string& out) {
  using Kind = model::ValidationKind;
  std::string rules;
  std::size_t n = 0;
  for (const model::Validation& v : sheet.validations) {
    if (v.ranges.empty()) continue;
    ++n;
    rules += "<dataValidation type=\"" + std::string(validation_kind_name(v.kind)) + "\"";
    if (v.error_style == model::ErrorStyle::Warning) rules += " errorStyle=\"warning\"";
    if (v.error_style == model::ErrorStyle::Information) rules += " errorStyle=\"information\"";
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
    rules += " sqref=\"" + reference_list_text(v.ranges) + "\">";
    if (std::string f1 = validation_formula_text(v.f1); !f1.empty())
      rules += "<formula1>" + f1 + "</formula1>";
    if (v.f2)
      if (std::string f2 = validation_formula_text(*v.f2); !f2.empty())
        rules += "<formula2>" + f2 + "</formula2>";
    rules += "</dataValidation>";
  }
  if (n != 0) out += "<dataValidations count=\"" + std::to_string(n) + "\">" + rules + "</dataValidations>";
}

void write_merges(const model::Sheet& sheet, std::string& out) {
  std::string cells;
  std::size_t n = 0;
  for (const core::RangeRef& range : sheet.merges) {
    if (range.normalized().cell_count() < 2) continue;
    cells += "<mergeCell ref=\"" + range.normalized().to_a1() + "\"/>";
    ++n;
  }
  if (n != 0) out += "<mergeCells count=\"" + std::to_string(n) + "\">" + cells + "</mergeCells>";
}

bool looks_external(std::string_view target) {
  const std::string lower = core::ascii_lower(target);
  return lower.find("://") != std::string::npos || lower.starts_with("mailto:") ||
         lower.starts_with("file:") || target.starts_with("\\\\");
}

void write_hyperlinks(const model::Sheet& sheet, Relationships& rels, std::string& out) {
  std::string links;
  for (const auto& [at, link] : sheet.hyperlinks) {
    const std::string_view target = core::trim_white_space(link.target);
    if (target.empty()) continue;
    links += "<hyperlink ref=\"" + at.to_a1() + "\"";
    if (link.external || looks_external(target)) {
      const std::size_t hash = target.find('#');
      const bool split = hash != std::string_view::npos && hash != 0;
      const std::string id = rels.add_external_kind("hyperlink", split ? target.substr(0, hash) : target);
      links += " r:id=\"" + id + "\"";
      if (split) links += " location=\"" + xml_escape_attr(target.substr(hash + 1)) + "\"";
    } else {
      std::string_view place = target;
      while (!place.empty() && place.front() == '#') place.remove_prefix(1);
      const std::string escaped = xml_escape_attr(place);
      links += " location=\"" + escaped + "\" display=\"" + escaped + "\"";
    }
    if (link.tooltip) links += " tooltip=\"" + xml_escape_attr(*link.tooltip) + "\"";
    links += "/>";
  }
  if (!links.empty()) out += "<hyperlinks>" + links + "</hyperlinks>";
}

void write_breaks(std::string_view name, const std::vector<std::uint32_t>& breaks,
                  std::uint32_t max, std::string& out) {
  std::string items;
  std::size_t n = 0;
  for (std::uint32_t at : breaks) {
    if (at == 0) continue;
    items += "<brk id=\"" + std::to_string(at) + "\" max=\"" + std::to_string(max) + "\" man=\"1\"/>";
    ++n;
  }
  if (n == 0) return;
  const std::string count = std::to_string(n);
  out += "<" + std::string(name) + " count=\"" + count + "\" manualBreakCount=\"" + count + "\">" +
         items + "</" + std::string(name) + ">";
}

void write_print(const model::PrintSettings& print, std::string& out) {
  if (print.gridlines || print.headings || print.center_h || print.center_v) {
    out += "<printOptions";
    if (print.center_h) out += " horizontalCentered=\"1\"";
    if (print.center_v) out += " verticalCentered=\"1\"";
    if (print.headings) out += " headings=\"1\"";
    if (print.gridlines) out += " gridLines=\"1\"";
    out += "/>";
  }
  static constexpr std::string_view kMargins[] = {"left", "right", "top", "bottom", "header", "footer"};
  out += "<pageMargins";
  for (std::size_t i = 0; i < std::size(kMargins); ++i)
    out += " " + std::string(kMargins[i]) + "=\"" + xml_number(print.margins[i]) + "\"";
  out += "/><pageSetup";
  if (auto code = paper_size_code(print.paper); code && *code != 1)
    out += " paperSize=\"" + std::to_string(*code) + "\"";
  if (print.scale != 100 && print.scale >= 10 && print.scale <= 400)
    out += " scale=\"" + std::to_string(print.scale) + "\"";
  if (print.fit_to)
    out += " fitToWidth=\"" + std::to_string(print.fit_to->first) + "\" fitToHeight=\"" +
           std::to_string(print.fit_to->second) + "\"";
  out += print.orientation == model::Orientation::Landscape ? " orientation=\"landscape\"/>"
                                                            : " orientation=\"portrait\"/>";
  const bool texts = !print.header.empty() || !print.footer.empty() || !print.even_header.empty() ||
                     !print.even_footer.empty() || !print.first_header.empty() ||
                     !print.first_footer.empty();
  if (texts || print.different_first || print.different_odd_even || !print.hf_scale_with_doc ||
      !print.hf_align_with_margins) {
    out += "<headerFooter";
    if (print.different_odd_even) out += " differentOddEven=\"1\"";
    if (print.different_first) out += " differentFirst=\"1\"";
    if (!print.hf_scale_with_doc) out += " scaleWithDoc=\"0\"";
    if (!print.hf_align_with_margins) out += " alignWithMargins=\"0\"";
    out += ">";
    const std::pair<std::string_view, const std::string*> parts[] = {
        {"oddHeader", &print.header},          {"oddFooter", &print.footer},
        {"evenHeader", &print.even_header},    {"evenFooter", &print.even_footer},
        {"firstHeader", &print.first_header},  {"firstFooter", &print.first_footer}};
    for (const auto& [name, text] : parts)
      if (!text->empty())
        out += "<" + std::string(name) + ">" + xml_escape_text(*text) + "</" + std::string(name) + ">";
    out += "</headerFooter>";
  }
  write_breaks("rowBreaks", print.row_breaks, core::kLastCol, out);
  write_breaks("colBreaks", print.col_breaks, core::kLastRow, out);
}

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
  if (text.front() == '"') return xml_escape_text(text);
  if (text.front() == '=') text.remove_prefix(1);
  return xml_escape_text(formula_to_file(text));
}

std::string_view comparison_operator_name(model::ValidationOp op) {
  static constexpr std::string_view kNames[] = {"between",     "notBetween",  "equal",
                                                "notEqual",    "greaterThan", "lessThan",
                                                "greaterThanOrEqual", "lessThanOrEqual"};
  return kNames[static_cast<std::size_t>(op)];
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

void write_sheet_records(const model::Sheet& sheet, const std::vector<std::uint32_t>& priorities,
                         PackageWriter& package, Relationships& rels, std::string& out) {
  write_protection(sheet, out);
  write_sheet_filter(sheet, package, out);
  write_merges(sheet, out);
  write_cond_formats(sheet, priorities, package, out);
  write_validations(sheet, out);
  write_hyperlinks(sheet, rels, out);
  write_print(sheet.print, out);
}

void write_sheet_ext_list(const model::Sheet& sheet, const std::vector<std::uint32_t>& priorities,
                          std::string& out) {
  const std::string bars = solid_data_bar_extension(sheet, priorities);
  if (bars.empty() && sheet.sparklines.empty()) return;
  out += "<extLst>" + bars;
  if (!sheet.sparklines.empty()) {
    out +=
        "<ext uri=\"{05C60535-1F16-4fd2-B633-F4F36F0B64E0}\" "
        "xmlns:x14=\"http://schemas.microsoft.com/office/spreadsheetml/2009/9/main\"><x14:sparklineGroups "
        "xmlns:xm=\"http://schemas.microsoft.com/office/excel/2006/main\">";
    for (const model::Sparkline& line : sheet.sparklines) {
      out += "<x14:sparklineGroup displayEmptyCellsAs=\"gap\"";
      if (line.kind == model::SparklineKind::Column) out += " type=\"column\"";
      if (line.kind == model::SparklineKind::WinLoss) out += " type=\"stacked\"";
      if (line.markers) out += " markers=\"1\"";
      out += "><x14:colorSeries " +
             (line.color == model::Color{} ? std::string("rgb=\"FF376092\"") : color_attrs(line.color)) + "/>";
      const std::string source = line.source.find('!') != std::string::npos
                                     ? line.source
                                     : formula::quote_sheet_name(sheet.name) + "!" + line.source;
      out += "<x14:sparklines><x14:sparkline><xm:f>" + xml_escape_text(source) + "</xm:f><xm:sqref>" +
             line.cell.to_a1() + "</xm:sqref></x14:sparkline></x14:sparklines></x14:sparklineGroup>";
    }
    out += "</x14:sparklineGroups></ext>";
  }
  out += "</extLst>";
}

}  // namespace tabulon::xlsx::detail
