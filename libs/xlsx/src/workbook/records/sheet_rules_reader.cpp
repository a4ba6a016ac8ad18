// Worksheet rules: data validation, the sheet filter and sheet protection.

#include <algorithm>
#include <cmath>
#include <string>

#include "workbook/records/sheet_records.hpp"
#include "xml/text_numbers.hpp"
#include "tabulon/core/ascii.hpp"
#include "tabulon/core/unicode.hpp"
#include "workbook/formula_convert.hpp"

namespace tabulon::xlsx {

namespace {

// Turns validation, filter, protection and table elements into model values. A reader of a single
// record answers nothing when its essential part is missing, such as a range or the `sheet` flag,
// and its caller then skips it. The sheet's own filter and the filter inside a table part share
// read_autofilter, which asks read_filter_column for each column's criterion. Only
// read_table_parts can fail; an unsupported date filter just adds a warning to the context. A hex
// value above FFFF is rejected here, not cut to 16 bits.
std::optional<std::uint16_t> read_hex16(std::string_view text) {
  auto value = read_hex_u32(text);
  if (!value || *value > 0xFFFF) return std::nullopt;
  return static_cast<std::uint16_t>(*value);
}

// The formula of `formula1` or `formula2`: the extension form keeps it in an `f` child.
std::optional<std::string_view> validation_source(const XmlElement& el, std::string_view name) {
  const XmlElement* holder = el.child(name);
  if (holder == nullptr) return std::nullopt;
  // Both forms end in the same place: plain text directly in the element, or text in its `f`
  // child, which wins when present.
  if (const XmlElement* f = holder->child("f")) holder = f;
  std::string_view text = core::trim_white_space(holder->text);
  // A formula of white space only counts as absent, so callers can rely on at least one character.
  if (text.empty()) return std::nullopt;
  return text;
}

std::pair<std::string, std::string> read_custom_filter(const XmlElement& el) {
  // A missing or unknown operator means equality.
  const std::string_view op = el.attr_raw("operator").value_or("");
  std::string symbol = op == "lessThan"             ? "<"
                       : op == "lessThanOrEqual"    ? "<="
                       : op == "notEqual"           ? "<>"
                       : op == "greaterThan"        ? ">"
                       : op == "greaterThanOrEqual" ? ">="
                                                    : "=";
  return {std::move(symbol), text_attr(el, "val")};
}

std::optional<model::FilterCriterion> read_filter_column(WorkbookReadContext& ctx, const XmlElement& col) {
  using C = model::FilterCriterion;
  // The first kind of filter found decides, in the order tested here; none found means the column
  // has no criterion.
  if (const XmlElement* filters = col.child("filters")) {
    C::Values values;
    for (const XmlElement& f : filters->children)
      if (f.name == "filter")
        if (auto val = f.attr_raw("val")) values.values.emplace_back(*val);
    values.blanks = is_true(*filters, "blank");
    return C{values};
  }
  if (const XmlElement* custom = col.child("customFilters")) {
    std::vector<const XmlElement*> conditions = custom->children_named("customFilter");
    if (conditions.empty()) return std::nullopt;
    // At most two conditions are kept. "greaterThan" 5 and "lessThan" 10 with `and` true gives a =
    // (">", "5"), b = ("<", "10"); without `and`, either may match.
    C::Custom out;
    out.a = read_custom_filter(*conditions[0]);
    if (conditions.size() > 1) out.b = read_custom_filter(*conditions[1]);
    out.and_ = is_true(*custom, "and");
    return C{out};
  }
  if (const XmlElement* top = col.child("top10")) {
    C::Top10 out;
    // The top is the default, so only an explicit false selects the bottom.
    out.bottom = is_false(*top, "top");
    out.percent = is_true(*top, "percent");
    const double val = top->attr_f64("val").value_or(10.0);
    // The clamp keeps the value within what the 32-bit count can hold: -3 gives 0 and 12.7 gives
    // 12.
    out.count = static_cast<std::uint32_t>(std::trunc(std::clamp(val, 0.0, 1e9)));
    return C{out};
  }
  if (const XmlElement* dynamic = col.child("dynamicFilter")) {
    const auto type = dynamic->attr_raw("type");
    if (type == std::optional<std::string_view>("aboveAverage")) return C{C::AboveAverage{true}};
    if (type == std::optional<std::string_view>("belowAverage")) return C{C::AboveAverage{false}};
    ctx.warn("date filters in AutoFilters are not supported");
    return std::nullopt;
  }
  if (const XmlElement* color = col.child("colorFilter")) {
    auto id = color->attr_u32("dxfId");
    // The id is an index into the differential styles, so those must be loaded before any filter
    // is read. An index past the end drops the criterion.
    if (!id || *id >= ctx.dxfs.size()) return std::nullopt;
    const model::Style& style = ctx.dxfs[*id];
    // Without `cellColor` the filter is on the fill; only an explicit false makes it a filter on
    // the font colour.
    if (is_false(*color, "cellColor")) return C{C::FontColor{style.font.color}};
    return C{C::FillColor{style.fill.fg}};
  }
  if (const XmlElement* icon = col.child("iconFilter")) {
    auto set = icon->attr_raw("iconSet");
    if (!set) return std::nullopt;
    // A missing icon id is kept as missing, apart from id 0.
    return C{C::Icon{std::string(*set), icon->attr_u32("iconId")}};
  }
  return std::nullopt;
}

}  // namespace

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

std::optional<model::PasswordHash> read_password_hash(const XmlElement& el, std::string_view prefix) {
  // Builds the attribute name: the prefix "workbook" with "hashValue" gives "workbookHashValue",
  // while an empty prefix leaves the name as it is.
  auto name = [&](std::string_view base) {
    if (prefix.empty()) return std::string(base);
    return std::string(prefix) + core::ascii_upper(base.front()) + std::string(base.substr(1));
  };
  const auto algorithm = el.attr_raw(name("algorithmName"));
  const auto hash = el.attr_raw(name("hashValue"));
  // One of the two newer attributes is enough to choose the iterated form; the short `password`
  // value is looked at only when both are absent.
  if (!algorithm && !hash) {
    auto legacy = el.attr_raw(name("password"));
    if (!legacy) return std::nullopt;
    if (auto value = read_hex16(*legacy)) return model::PasswordHash{model::PasswordHash::Legacy{*value}};
    // An unreadable short value still answers an empty verifier, so callers can tell it from an
    // element with no password at all.
    return model::PasswordHash{model::PasswordHash::Iterated{}};
  }
  model::PasswordHash::Iterated out;
  // Missing parts become empty text and a spin count of 0; nothing is checked here.
  out.algorithm = std::string(algorithm.value_or(""));
  out.hash = std::string(hash.value_or(""));
  out.salt = text_attr(el, name("saltValue"));
  out.spin_count = el.attr_u32(name("spinCount")).value_or(0);
  return model::PasswordHash{out};
}

std::optional<model::SheetProtection> read_sheet_protection(const XmlElement& el) {
  if (!is_true(el, "sheet")) return std::nullopt;
  model::SheetProtection out;
  out.password = read_password_hash(el, "");
  // The attributes name what is locked, the model what is allowed. Selection is allowed unless its
  // attribute is true, while the actions below are allowed only when theirs is explicitly false.
  // So `formatCells="0"` permits formatting and a missing `formatCells` forbids it.
  out.select_locked = !is_true(el, "selectLockedCells");
  out.select_unlocked = !is_true(el, "selectUnlockedCells");
  out.format_cells = is_false(el, "formatCells");
  out.format_columns = is_false(el, "formatColumns");
  out.format_rows = is_false(el, "formatRows");
  out.insert_columns = is_false(el, "insertColumns");
  out.insert_rows = is_false(el, "insertRows");
  out.delete_columns = is_false(el, "deleteColumns");
  out.delete_rows = is_false(el, "deleteRows");
  out.sort = is_false(el, "sort");
  out.autofilter = is_false(el, "autoFilter");
  return out;
}

std::optional<model::AutoFilter> read_autofilter(WorkbookReadContext& ctx, const XmlElement& el) {
  auto ref = el.attr_raw("ref");
  auto range = ref ? core::RangeRef::parse_a1(*ref) : std::nullopt;
  if (!range) return std::nullopt;
  model::AutoFilter out{*range, {}};
  for (const XmlElement& col : el.children) {
    if (col.name != "filterColumn") continue;
    // The id counts columns from the left edge of the filter's range, not of the sheet. A column
    // without a readable id or a supported criterion is left out, and the others stay.
    auto id = col.attr_u32("colId");
    if (!id) continue;
    if (auto criterion = read_filter_column(ctx, col)) out.criteria.emplace_back(*id, std::move(*criterion));
  }
  return out;
}

std::optional<model::Validation> read_data_validation(const XmlElement& el) {
  using Kind = model::ValidationKind;
  model::Validation v;
  // The worksheet form has the ranges in an attribute, the extension form in a child element.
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
  // For "none" or an unknown type the kind keeps the model's default.
  for (const auto& [name, kind] : kKinds)
    if (type == name) v.kind = kind;
  v.op = parse_comparison_operator(el.attr_raw("operator"));
  if (auto f1 = validation_source(el, "formula1")) {
    // A quoted list stays as written. Any other source of a list gets a leading "=" to tell it
    // from a literal: Sheet2!A1:A3 becomes =Sheet2!A1:A3, but the bound 10 of a whole number rule
    // stays 10.
    if (f1->front() == '"')
      v.f1 = std::string(*f1);
    else
      v.f1 = (v.kind == Kind::List ? "=" : "") + formula_from_file(*f1);
  }
  if (auto f2 = validation_source(el, "formula2")) v.f2 = formula_from_file(*f2);
  v.allow_blank = is_true(el, "allowBlank");
  // The attribute works in reverse: true hides the arrow in the cell.
  v.in_cell_dropdown = !is_true(el, "showDropDown");
  v.show_input = is_true(el, "showInputMessage");
  v.show_error = is_true(el, "showErrorMessage");
  v.input_title = text_attr(el, "promptTitle");
  v.input_message = text_attr(el, "prompt");
  v.error_title = text_attr(el, "errorTitle");
  v.error_message = text_attr(el, "error");
  const auto style = el.attr_raw("errorStyle");
  // A missing or unknown style means Stop, the strictest one.
  v.error_style = style == std::optional<std::string_view>("warning")       ? model::ErrorStyle::Warning
                  : style == std::optional<std::string_view>("information") ? model::ErrorStyle::Information
                                                                            : model::ErrorStyle::Stop;
  return v;
}

}  // namespace tabulon::xlsx

namespace tabulon::xlsx {

namespace {

model::TableColumn read_table_column(const XmlElement& el) {
  using F = model::TotalsFunc;
  model::TableColumn out;
  // Headings may hold characters the format writes as escapes, such as _x000a_ for a line break,
  // so the name is decoded before anything compares it.
  out.name = decode_xstring_escapes(el.attr_raw("name").value_or(""));
  static constexpr std::pair<std::string_view, F> kFuncs[] = {
      {"average", F::Average}, {"count", F::Count},   {"countNums", F::CountNums},
      {"max", F::Max},         {"min", F::Min},       {"sum", F::Sum},
      {"stdDev", F::StdDev},   {"var", F::Var},       {"custom", F::Custom}};
  const std::string_view func = el.attr_raw("totalsRowFunction").value_or("none");
  for (const auto& [name, f] : kFuncs)
    if (func == name) out.totals = f;
  // `totals_label` has two meanings: the formula when the function is custom, the plain label
  // otherwise. Code using it must look at `totals` first.
  if (out.totals == F::Custom) {
    if (const XmlElement* f = el.child("totalsRowFormula"))
      out.totals_label = formula_from_file(core::trim_white_space(f->text));
  } else if (auto label = el.attr_raw("totalsRowLabel")) {
    out.totals_label = std::string(*label);
  }
  if (const XmlElement* f = el.child("calculatedColumnFormula"))
    out.formula = formula_from_file(core::trim_white_space(f->text));
  if (auto unique = el.attr_raw("uniqueName")) out.unique_name = std::string(*unique);
  if (const XmlElement* xml = el.child("xmlColumnPr")) {
    auto map = xml->attr_u32("mapId");
    auto xpath = xml->attr_raw("xpath");
    // The mapping is kept only with both its map id and its path; a missing data type becomes
    // "string".
    if (map && xpath)
      out.xml = model::XmlColumnPr{*map, std::string(*xpath),
                                   std::string(xml->attr_raw("xmlDataType").value_or("string")),
                                   is_true(*xml, "denormalized")};
  }
  return out;
}

}  // namespace

XlsxStatus read_table_parts(WorkbookReadContext& ctx, const XmlElement& el, model::Sheet& sheet,
                            const SheetRecordState& state) {
  for (const XmlElement& part : el.children) {
    if (part.name != "tablePart") continue;
    auto id = part.attr_raw("id");
    if (!id) continue;
    auto rel = std::find_if(state.rels.begin(), state.rels.end(), [&](const Relationship& r) { return r.id == *id; });
    // A part whose relationship id is unknown is skipped, and so is one without a readable range
    // further down.
    if (rel == state.rels.end()) continue;
    auto root = read_part_xml_or_warn(ctx.package, rel->target, ctx.warnings);
    // There are two levels of failure: an error ends the reading of the sheet's tables and goes to
    // the caller, while an empty result skips just this part.
    if (!root) return std::unexpected(root.error());
    if (!*root) continue;
    const XmlElement& t = **root;
    auto ref = t.attr_raw("ref");
    auto range = ref ? core::RangeRef::parse_a1(*ref) : std::nullopt;
    if (!range) continue;
    model::Table table;
    table.range = *range;
    table.name = std::string(t.attr_raw("displayName").value_or(t.attr_raw("name").value_or("Table")));
    // The defaults differ: a table has a header row unless the count is an explicit 0, but a
    // totals row only when the count is present and not 0.
    table.header_row = t.attr_u32("headerRowCount") != std::optional<std::uint32_t>(0);
    table.totals_row = t.attr_u32("totalsRowCount").value_or(0) != 0;
    if (const XmlElement* cols = t.child("tableColumns"))
      for (const XmlElement& col : cols->children)
        if (col.name == "tableColumn") table.columns.push_back(read_table_column(col));
    if (const XmlElement* info = t.child("tableStyleInfo")) {
      table.style = text_attr(*info, "name");
      table.banded_rows = is_true(*info, "showRowStripes");
      table.banded_cols = is_true(*info, "showColumnStripes");
      table.first_col = is_true(*info, "showFirstColumn");
      table.last_col = is_true(*info, "showLastColumn");
    }
    if (t.attr_raw("tableType") == std::optional<std::string_view>("xml")) {
      table.table_type = "xml";
      table.connection_id = t.attr_u32("connectionId");
    }
    if (const XmlElement* filter = t.child("autoFilter")) {
      // The element's presence alone turns the buttons on, even when its own range cannot be read
      // and no criteria follow.
      table.filter_button = true;
      if (auto read = read_autofilter(ctx, *filter)) table.filter = std::move(read->criteria);
    }
    table.id = ctx.next_object_id;
    // The counter is shared with the slicers and stops at its maximum, so it never wraps round to
    // low ids.
    if (ctx.next_object_id != UINT32_MAX) ++ctx.next_object_id;
    sheet.tables.push_back(std::move(table));
  }
  return {};
}

}  // namespace tabulon::xlsx
