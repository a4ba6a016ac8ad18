// Table parts of a worksheet.

#include "workbook/records/sheet_records.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "tabulon/core/unicode.hpp"
#include "workbook/formula_convert.hpp"

namespace tabulon::xlsx {

namespace {

model::TableColumn read_table_column(const XmlElement& el) {
  using F = model::TotalsFunc;
  model::TableColumn out;
  out.name = decode_xstring_escapes(el.attr_raw("name").value_or(""));
  static constexpr std::pair<std::string_view, F> kFuncs[] = {
      {"average", F::Average}, {"count", F::Count},   {"countNums", F::CountNums},
      {"max", F::Max},         {"min", F::Min},       {"sum", F::Sum},
      {"stdDev", F::StdDev},   {"var", F::Var},       {"custom", F::Custom}};
  const std::string_view func = el.attr_raw("totalsRowFunction").value_or("none");
  // "none" and unknown names match no entry, so totals keeps its initial value.
  for (const auto& [name, f] : kFuncs)
    if (func == name) out.totals = f;
  // totals_label has two meanings: the totals formula when totals is Custom, otherwise the label
  // text. table_xml chooses between totalsRowFormula and totalsRowLabel by the same test, so the
  // two must change together.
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
    // The mapping is kept only when both mapId and xpath are there; a missing xmlDataType becomes
    // "string".
    auto map = xml->attr_u32("mapId");
    auto xpath = xml->attr_raw("xpath");
    if (map && xpath)
      out.xml = model::XmlColumnPr{*map, std::string(*xpath),
                                   std::string(xml->attr_raw("xmlDataType").value_or("string")),
                                   is_true(*xml, "denormalized")};
  }
  return out;
}

}  // namespace

// Follows each tablePart id through the sheet's relationships to its part and adds one model table
// per usable part. An entry without an id, a matching relationship or a valid ref is skipped; only
// an error from reading the part ends the loop, and tables added before it stay in the sheet.
XlsxStatus read_table_parts(WorkbookReadContext& ctx, const XmlElement& el, model::Sheet& sheet,
                            const SheetRecordState& state) {
  for (const XmlElement& part : el.children) {
    if (part.name != "tablePart") continue;
    auto id = part.attr_raw("id");
    if (!id) continue;
    auto rel = std::find_if(state.rels.begin(), state.rels.end(), [&](const Relationship& r) { return r.id == *id; });
    if (rel == state.rels.end()) continue;
    auto root = read_part_xml_or_warn(ctx.package, rel->target, ctx.warnings);
    if (!root) return std::unexpected(root.error());
    // Two layers: the outer result holds an error that stops the read, the inner one may be empty,
    // and then just this table is left out.
    if (!*root) continue;
    const XmlElement& t = **root;
    auto ref = t.attr_raw("ref");
    auto range = ref ? core::RangeRef::parse_a1(*ref) : std::nullopt;
    if (!range) continue;
    model::Table table;
    table.range = *range;
    table.name = std::string(t.attr_raw("displayName").value_or(t.attr_raw("name").value_or("Table")));
    // A header row is assumed unless the count is exactly 0, so a missing attribute means true.
    // The totals row is the reverse: it needs a count other than 0.
    table.header_row = t.attr_u32("headerRowCount") != std::optional<std::uint32_t>(0);
    table.totals_row = t.attr_u32("totalsRowCount").value_or(0) != 0;
    std::map<std::uint32_t, std::size_t> column_ids;
    if (const XmlElement* cols = t.child("tableColumns"))
      for (const XmlElement& col : cols->children)
        if (col.name == "tableColumn") {
          // Must run before the push_back, while size() is still the index this column will get:
          // ids 5 and 7 map to 0 and 1. For a repeated id, emplace keeps the first index.
          if (const auto column_id = col.attr_u32("id")) column_ids.emplace(*column_id, table.columns.size());
          table.columns.push_back(read_table_column(col));
        }
    // Keyed by the id in the file, not by the table.id given out below. The name is copied, as the
    // table still needs it.
    if (const auto file_id = t.attr_u32("id")) ctx.table_file_ids[*file_id] = {table.name, std::move(column_ids)};
    if (const XmlElement* info = t.child("tableStyleInfo")) {
      table.style = text_attr(*info, "name");
      table.banded_rows = is_true(*info, "showRowStripes");
      table.banded_cols = is_true(*info, "showColumnStripes");
      table.first_col = is_true(*info, "showFirstColumn");
      table.last_col = is_true(*info, "showLastColumn");
    }
    // A query table's table keeps its kind and connection, as its kept query table part needs them.
    if (const auto type = t.attr_raw("tableType"); type == "xml" || type == "queryTable") {
      table.table_type = std::string(*type);
      table.connection_id = t.attr_u32("connectionId");
    }
    if (const XmlElement* filter = t.child("autoFilter")) {
      // Set for the element itself, so a filter without readable criteria still shows its buttons.
      table.filter_button = true;
      if (auto read = read_autofilter(ctx, *filter)) table.filter = std::move(read->criteria);
    }
    // The filter commands work on the sheet's AutoFilter, also over a table: a table's
    // criteria become it while the sheet has none of its own.
    if (!table.filter.empty() && table.header_row && !sheet.autofilter) {
      core::RangeRef filtered = table.range.normalized();
      // The totals row is not filtered: A1:C10 becomes A1:C9. A one-row range is left alone, so
      // the end never passes the start.
      if (table.totals_row && filtered.end.row > filtered.start.row) --filtered.end.row;
      sheet.autofilter = model::AutoFilter{filtered, std::move(table.filter)};
      // A moved-from container has no guaranteed content, so it is emptied explicitly; the
      // criteria now live in the sheet's AutoFilter alone.
      table.filter.clear();
    }
    table.id = ctx.next_object_id;
    // Stops at the maximum, so the counter never wraps to 0.
    if (ctx.next_object_id != UINT32_MAX) ++ctx.next_object_id;
    // Ties the model id to the part it came from; write_table_parts later passes the same id to
    // add_kept_object_relationships.
    ctx.object_parts.emplace_back(table.id, rel->target);
    sheet.tables.push_back(std::move(table));
  }
  return {};
}

}  // namespace tabulon::xlsx
