// Table parts of a worksheet: one part per table, names unique across the workbook.

#include <set>
#include <string>

#include "workbook/sheet_writer.hpp"
#include "tabulon/core/ascii.hpp"
#include "tabulon/core/cell_ref.hpp"
#include "tabulon/core/unicode.hpp"
#include "workbook/formula_convert.hpp"
#include "tabulon/xlsx/xml.hpp"

namespace tabulon::xlsx::detail {

namespace {

constexpr std::string_view kTableType = "application/vnd.openxmlformats-officedocument.spreadsheetml.table+xml";

// Turns a name into one a formula can use, replacing each refused character by "_": "Sales 2024"
// becomes "Sales_2024". If the result is empty, starts with a digit or a dot, or reads as a cell,
// "Table" and the id take its place: "Q1" with id 3 gives "Table3". The result may still clash
// with another table; write_table_parts settles that.
std::string sanitize_table_name(std::string_view name, std::uint32_t id) {
  std::string out;
  bool first = true;
  for (std::size_t i = 0; i < name.size();) {
    const std::size_t start = i;
    // decode_utf8 moves i past the character, which is why the loop has no increment and start to
    // i spans all its bytes.
    const char32_t c = core::decode_utf8(name, i);
    const bool keep = core::is_alphabetic(c) || (c >= '0' && c <= '9') || c == '.' || c == '_' ||
                      (c == '\\' && first);
    if (keep)
      out.append(name.substr(start, i - start));
    else
      out += '_';
    first = false;
  }
  bool usable = !out.empty();
  if (usable) {
    std::size_t pos = 0;
    const char32_t c = core::decode_utf8(out, pos);
    usable = c == '_' || c == '\\' || core::is_alphabetic(c);
    if (auto cell = core::parse_cell_prefix(out); cell && cell->rest.empty()) usable = false;
  }
  return usable ? out : "Table" + std::to_string(id);
}

// Indexed by the enumerator's value, so kNames must keep the order of TotalsFunc, and its words
// must match kFuncs in read_table_column.
std::string_view totals_name(model::TotalsFunc f) {
  static constexpr std::string_view kNames[] = {"none", "average", "count", "countNums", "max",
                                                "min",  "sum",     "stdDev", "var",      "custom"};
  return kNames[static_cast<std::size_t>(f)];
}

// Builds the whole table part as text. The id and name come from the caller, which has already
// made the name unique; package is needed only by write_auto_filter.
std::string table_xml(const model::Sheet& sheet, std::size_t table_index, std::uint32_t id, const std::string& name,
                      PackageWriter& package) {
  const model::Table& table = sheet.tables[table_index];
  const core::RangeRef range = table.range.normalized();
  const std::string n = xml_escape_attr(name);
  std::string out(kXmlDeclaration);
  out += "<table xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" id=\"" +
         std::to_string(id) + "\" name=\"" + n + "\" displayName=\"" + n + "\" ref=\"" + range.to_a1() + "\"";
  if (!table.header_row) out += " headerRowCount=\"0\"";
  out += table.totals_row ? " totalsRowCount=\"1\"" : " totalsRowShown=\"0\"";
  if (table.table_type) out += " tableType=\"" + xml_escape_attr(*table.table_type) + "\"";
  if (table.connection_id) out += " connectionId=\"" + std::to_string(*table.connection_id) + "\"";
  out += ">";
  // The sheet's AutoFilter over the table shows the table's buttons, with or without criteria.
  const std::vector<model::ColumnCriterion> criteria = table_filter_criteria(sheet, table_index);
  const bool holds_sheet_filter = table_holding_sheet_filter(sheet) == table_index;
  if (table.header_row && (table.filter_button || holds_sheet_filter || !criteria.empty())) {
    core::RangeRef filtered = range;
    // The same cut as in read_table_parts: the totals row stays out of the filter range.
    if (table.totals_row && filtered.end.row > filtered.start.row) --filtered.end.row;
    out += write_auto_filter(filtered, criteria, package);
  }
  // The range's width decides how many columns are written, not table.columns. A column without a
  // record gets just an id and a name, and records beyond the width are not written.
  const std::vector<std::string> names = table_column_names(table);
  out += "<tableColumns count=\"" + std::to_string(names.size()) + "\">";
  for (std::size_t k = 0; k < names.size(); ++k) {
    const model::TableColumn* col = k < table.columns.size() ? &table.columns[k] : nullptr;
    // Ids are positions counted from 1; those read from a file are not carried over.
    out += "<tableColumn id=\"" + std::to_string(k + 1) + "\"";
    if (col != nullptr && col->unique_name) out += " uniqueName=\"" + xml_escape_attr(*col->unique_name) + "\"";
    out += " name=\"" + xml_escape_attr(encode_xstring_escapes(names[k])) + "\"";
    // Child elements are gathered apart, because attributes are still being added to the open tag
    // and its ending depends on whether there are any children.
    std::string children;
    if (col != nullptr) {
      if (table.totals_row) {
        // The label goes out only for None. With a function such as Sum it stays in the model
        // unwritten.
        if (col->totals == model::TotalsFunc::None) {
          if (col->totals_label) out += " totalsRowLabel=\"" + xml_escape_attr(*col->totals_label) + "\"";
        } else {
          out += " totalsRowFunction=\"" + std::string(totals_name(col->totals)) + "\"";
        }
      }
      // The schema fixes the order of these children: calculated formula, totals formula, then the
      // XML mapping.
      if (col->formula && !col->formula->empty())
        children += "<calculatedColumnFormula>" + xml_escape_text(formula_to_file(*col->formula)) +
                    "</calculatedColumnFormula>";
      if (col->totals == model::TotalsFunc::Custom && table.totals_row && col->totals_label)
        children += "<totalsRowFormula>" + xml_escape_text(formula_to_file(*col->totals_label)) +
                    "</totalsRowFormula>";
      if (col->xml) {
        children += "<xmlColumnPr mapId=\"" + std::to_string(col->xml->map_id) + "\" xpath=\"" +
                    xml_escape_attr(col->xml->xpath) + "\"";
        if (col->xml->denormalized) children += " denormalized=\"1\"";
        children += " xmlDataType=\"" + xml_escape_attr(col->xml->data_type) + "\"/>";
      }
    }
    out += children.empty() ? "/>" : ">" + children + "</tableColumn>";
  }
  auto flag = [](bool b) { return b ? "1" : "0"; };
  out += "</tableColumns>";
  // A table without a style stays without one: no name, and no element at all when no
  // option is set either, as such a table is read.
  if (!table.style.empty() || table.first_col || table.last_col || table.banded_rows || table.banded_cols) {
    out += "<tableStyleInfo";
    if (!table.style.empty()) out += " name=\"" + xml_escape_attr(table.style) + "\"";
    // The leading std::string is required: two plain character pointers cannot be joined with "+".
    out += std::string(" showFirstColumn=\"") + flag(table.first_col) + "\" showLastColumn=\"" +
           flag(table.last_col) + "\" showRowStripes=\"" + flag(table.banded_rows) +
           "\" showColumnStripes=\"" + flag(table.banded_cols) + "\"/>";
  }
  out += "</table>";
  return out;
}

}  // namespace

// False for a table whose single row is its totals row, which leaves no row for header or data. A
// single row without totals passes.
bool table_written(const model::Table& table) {
  const core::RangeRef range = table.range.normalized();
  return !(table.totals_row && range.start.row == range.end.row);
}

// Gives one name per column of the range, unique without regard to case. Missing or blank names
// become "Column" and the position. "Qty", "qty" gives "Qty", "qty2"; "A", "A2", "A" gives "A",
// "A2", "A3", as the numbering skips names already taken.
std::vector<std::string> table_column_names(const model::Table& table) {
  const core::RangeRef range = table.range.normalized();
  std::vector<std::string> out;
  std::set<std::string> used;
  // The range is normalized above, so this unsigned subtraction cannot wrap.
  for (std::uint32_t k = 0; k <= range.end.col - range.start.col; ++k) {
    std::string base = k < table.columns.size() && !core::trim_white_space(table.columns[k].name).empty()
                           ? table.columns[k].name
                           : "Column" + std::to_string(k + 1);
    std::string candidate = base;
    // The insert tests and claims the name in one step; each retry numbers the base, not the last
    // candidate.
    for (int n = 2; !used.insert(core::to_lower(candidate)).second; ++n)
      candidate = base + std::to_string(n);
    out.push_back(std::move(candidate));
  }
  return out;
}

void write_table_parts(const model::Sheet& sheet, PackageWriter& package, Relationships& rels,
                       const KeptPartsContext& kept, std::string& out) {
  std::string list;
  std::size_t written = 0;
  for (std::size_t table_index = 0; table_index < sheet.tables.size(); ++table_index) {
    const model::Table& table = sheet.tables[table_index];
    if (!table_written(table)) {
      package.warnings.push_back("table \"" + table.name + "\" on sheet \"" + sheet.name +
                                 "\" was saved as plain cells: it has a totals row and no other row");
      continue;
    }
    // One counter for the whole package, raised only for written tables, so part numbers have no
    // gaps. It serves as file number, table id and fallback name. The table_ids map is keyed by
    // address, so sheet.tables must not be reallocated while that map is in use.
    const std::uint32_t p = ++package.table_parts;
    package.table_ids[&table] = p;
    const std::string base = sanitize_table_name(table.name, p);
    std::string name = base;
    // Keys are lowercased, so "SALES" after "Sales" becomes "SALES2".
    for (int n = 2; package.table_names.contains(core::ascii_lower(name)); ++n) name = base + std::to_string(n);
    // Names are unique in the whole workbook, or the package is invalid; a rename because
    // another sheet holds the name is said, as formulas naming the table may now differ.
    if (name != base)
      if (const std::string& owner = package.table_names[core::ascii_lower(base)]; owner != sheet.name)
        package.warnings.push_back("table \"" + base + "\" on sheet \"" + sheet.name +
                                   "\" was saved as \"" + name + "\": another sheet has a table of that name");
    package.table_names[core::ascii_lower(name)] = sheet.name;
    const std::string file = "table" + std::to_string(p) + ".xml";
    package.add_part("xl/tables/" + file, kTableType, table_xml(sheet, table_index, p, name, package));
    Relationships table_rels;
    // Looked up by the model's table.id, not by the new number p.
    add_kept_object_relationships(kept, table.id, table_rels);
    if (!table_rels.empty()) package.add_part("xl/tables/_rels/" + file + ".rels", std::nullopt, table_rels.to_xml());
    // The id returned by the sheet's relationships is what links this entry to the part.
    list += "<tablePart r:id=\"" + rels.add_kind("table", "../tables/" + file) + "\"/>";
    ++written;
  }
  // Written last because the count is known only now; a sheet whose tables were all skipped gets
  // no element.
  if (written != 0) out += "<tableParts count=\"" + std::to_string(written) + "\">" + list + "</tableParts>";
}

}  // namespace tabulon::xlsx::detail
