// The workbook package: checks, then every part in a fixed order, so the relationship ids and
// the archive are the same for the same workbook.

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <unordered_set>

#include "workbook/rich_runs.hpp"
#include "workbook/sheet_writer.hpp"
#include "tabulon/core/ascii.hpp"
#include "tabulon/core/pieces.hpp"
#include "tabulon/core/worker_pool.hpp"
#include "tabulon/core/text_build.hpp"
#include "tabulon/core/unicode.hpp"
#include "tabulon/formula/printer.hpp"
#include "workbook/formula_convert.hpp"
#include "package/package_writer.hpp"
#include "passthrough/passthrough.hpp"
#include "workbook/lookup_tables.hpp"
#include "workbook/part_writers.hpp"
#include "workbook/records/pivot_parts.hpp"
#include "tabulon/xlsx/xlsx_writer.hpp"
#include "tabulon/xlsx/xml.hpp"

namespace tabulon::xlsx {

namespace {

constexpr std::string_view kWorksheetType =
    "application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml";
// One metadata type with one record. In the cellMetadata entry, t="1" picks the first metadataType
// counting from one, and v="0" picks the first futureMetadata block counting from zero, so adding
// another type or block means renumbering these.
constexpr std::string_view kDynamicArrayMetadata =
    "<metadata xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
    "xmlns:xda=\"http://schemas.microsoft.com/office/spreadsheetml/2017/dynamicarray\">"
    "<metadataTypes count=\"1\"><metadataType name=\"XLDAPR\" minSupportedVersion=\"120000\" "
    "copy=\"1\" pasteAll=\"1\" pasteValues=\"1\" merge=\"1\" splitFirst=\"1\" rowColShift=\"1\" "
    "clearFormats=\"1\" clearComments=\"1\" assign=\"1\" coerce=\"1\" cellMeta=\"1\"/>"
    "</metadataTypes><futureMetadata name=\"XLDAPR\" count=\"1\"><bk><extLst>"
    "<ext uri=\"{bdbb8cdc-fa1e-496e-a857-3c3f30c029c3}\">"
    "<xda:dynamicArrayProperties fDynamic=\"1\" fCollapsed=\"0\"/></ext></extLst></bk>"
    "</futureMetadata><cellMetadata count=\"1\"><bk><rc t=\"1\" v=\"0\"/></bk></cellMetadata>"
    "</metadata>";

// The bags point at one another by position from zero: XFControls names bag 0 (Checkbox),
// XFComplement names bag 1, and the XFComplements list names bag 2. Reordering or inserting a bag
// changes what those numbers mean, and count must follow.
constexpr std::string_view kCheckboxBags =
    "<FeaturePropertyBags xmlns=\"http://schemas.microsoft.com/office/spreadsheetml/2022/"
    "featurepropertybag\" count=\"4\"><bag type=\"Checkbox\"/><bag type=\"XFControls\">"
    "<bagId k=\"CellControl\">0</bagId></bag><bag type=\"XFComplement\">"
    "<bagId k=\"XFControls\">1</bagId></bag><bag type=\"XFComplements\">"
    "<a k=\"MappedFeaturePropertyBags\"><bagId>2</bagId></a></bag></FeaturePropertyBags>";

// Stops at the first sheet that fails and reports the first reason that applies to it. Later code
// relies on a pass here: active_index falls back to sheet 0, which exists because an empty
// workbook is refused.
XlsxStatus check_workbook(const model::Workbook& workbook) {
  if (workbook.sheets.empty())
    return std::unexpected(XlsxError::spreadsheet("a workbook needs at least one sheet"));
  std::vector<std::string> seen;
  for (std::size_t i = 0; i < workbook.sheet_count(); ++i) {
    const std::string& name = workbook.sheet(i)->name;
    // Stays empty while no rule has failed, so it also serves as the result of the chain below.
    // The texts are string literals, so the view stays valid.
    std::string_view reason;
    // Names are compared in folded form, so "Data" and "DATA" count as the same sheet name. The
    // error message still shows the name as the user typed it.
    const std::string folded = core::ascii_lower(name);
    if (name.empty())
      reason = "is blank";
    else if (core::utf8_length(name) > model::kMaxSheetNameLength)
      reason = "is longer than 31 characters";
    else if (name.find_first_of(":\\/?*[]") != std::string::npos)
      reason = "contains one of : \\ / ? * [ ]";
    else if (std::find(seen.begin(), seen.end(), folded) != seen.end())
      reason = "is used by another sheet";
    if (!reason.empty())
      return std::unexpected(XlsxError::spreadsheet("sheet name \"" + name + "\" " +
                                                    std::string(reason) +
                                                    "; rename the sheet before saving as XLSX"));
    seen.push_back(folded);
  }
  return {};
}

// Picks the workbook's own active sheet if it exists and is visible, otherwise the first visible
// sheet, otherwise 0. With sheets hidden, visible, hidden and active_sheet 2, the result is 1. A
// hidden sheet comes back only when all are hidden, and write_xlsx_pieces uses that to detect the
// case.
std::size_t active_index(const model::Workbook& workbook) {
  auto visible = [&](std::size_t i) {
    return workbook.sheet(i)->visibility == model::Visibility::Visible;
  };
  // The range test has to come first, because visible() dereferences the sheet at that index.
  if (workbook.active_sheet < workbook.sheet_count() && visible(workbook.active_sheet))
    return workbook.active_sheet;
  for (std::size_t i = 0; i < workbook.sheet_count(); ++i)
    if (visible(i)) return i;
  return 0;
}

// Whether a name's formula points into another workbook through a link the package does not
// hold: "[n]" (the n-th external link) outside text literals, where a reference may start,
// with n past the `links` written.
bool refers_to_missing_link(std::string_view text, std::size_t links) {
  bool in_string = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    // A doubled quote inside a literal flips the flag twice, so the scan is still inside the
    // literal afterwards.
    if (c == '"') in_string = !in_string;
    if (in_string || c != '[') continue;
    // A bracket at the very start is treated as if it followed "=", a place where a reference may
    // start.
    const char before = i == 0 ? '=' : text[i - 1];
    // A bracket right after a name belongs to that name, as in Table1[2], and is not a link
    // number. In '[2]Sheet 1'!A1 the bracket follows an apostrophe and is examined. The cast is
    // needed because isalnum is undefined for negative char values, which UTF-8 bytes can be.
    if (std::isalnum(static_cast<unsigned char>(before)) || before == '_' || before == '.' || before == ']') continue;
    std::size_t j = i + 1;
    while (j < text.size() && text[j] >= '0' && text[j] <= '9') ++j;
    // Only digits closed by "]" count as a link number; "[]" and "[Rate]" are passed over.
    if (j == i + 1 || j >= text.size() || text[j] != ']') continue;
    std::size_t link = 0;
    // Links count from one, so 0 is missing, and so is a number too large for size_t, which
    // from_chars reports as an error. With one link written, "[1]" passes and "[2]" returns true.
    if (std::from_chars(text.data() + i + 1, text.data() + j, link).ec != std::errc{} || link == 0 || link > links)
      return true;
  }
  return false;
}

// `tab_index`: each worksheet's index among the written `sheet` entries (kept chart sheets
// take places among them).
std::string defined_names_xml(const model::Workbook& workbook, const std::vector<std::size_t>& tab_index,
                              std::size_t links, PackageWriter& package) {
  // Ordinary names go first, then each sheet's print names, then the chart names. The result is
  // the bare elements, empty if there are none; the caller adds the enclosing element.
  std::string out;
  // Keyed by folded name and scope (none as the sheet count, past every sheet index).
  std::unordered_set<std::string> written;
  written.reserve(workbook.names.size());
  // Keeps the warning to one per save, however many names are affected. Those names are still
  // written.
  bool external_noted = false;
  for (const model::DefinedName& name : workbook.names) {
    if (name.name.empty()) continue;
    // A name scoped to a sheet that does not exist is dropped; its scope would also index past the
    // end of tab_index below.
    if (name.scope && *name.scope >= workbook.sheet_count()) continue;
    std::string key = core::ascii_lower(name.name);
    // The zero byte keeps name and scope apart: without it, "a1" in scope 2 and "a" in scope 12
    // would both give "a12".
    key += '\0';
    key += std::to_string(name.scope.value_or(workbook.sheet_count()));
    // The first name with a given key wins and later duplicates are skipped. "Rate" and "RATE"
    // clash in the same scope, but one of them may be global and the other local to a sheet.
    if (!written.insert(std::move(key)).second) continue;
    out += "<definedName name=\"" + xml_escape_attr(name.name) + "\"";
    // localSheetId counts the written sheet entries, chart sheets included, so the model's own
    // index would point at the wrong tab once a chart sheet comes before it.
    if (name.scope) out += " localSheetId=\"" + std::to_string(tab_index[*name.scope]) + "\"";
    if (name.hidden) out += " hidden=\"1\"";
    if (!name.comment.empty()) out += " comment=\"" + xml_escape_attr(name.comment) + "\"";
    out += ">" + xml_escape_text(name_formula_to_file(name.formula)) + "</definedName>";
    if (!external_noted && refers_to_missing_link(name.formula, links)) {
      package.warnings.emplace_back("names that refer to other workbooks were saved without the links to those workbooks");
      external_noted = true;
    }
  }
  for (std::size_t j = 0; j < workbook.sheet_count(); ++j) {
    const model::Sheet& sheet = *workbook.sheet(j);
    const std::string quoted = formula::quote_sheet_name(sheet.name);
    const std::string local = " localSheetId=\"" + std::to_string(tab_index[j]) + "\"";
    if (sheet.print.print_area)
      out += "<definedName name=\"_xlnm.Print_Area\"" + local + ">" +
             xml_escape_text(quoted + "!" + absolute_range_text(*sheet.print.print_area)) +
             "</definedName>";
    // Title columns and rows share one name, columns first. Columns 0 to 1 with rows 0 to 1 give
    // $A:$B and $1:$2, each with the sheet name in front, joined by a comma; with only one of them
    // set there is no comma.
    if (sheet.print.title_cols || sheet.print.title_rows) {
      std::string text;
      if (const auto& cols = sheet.print.title_cols)
        text += quoted + "!" + absolute_range_text(core::RangeRef::whole_columns(cols->first, cols->second));
      if (const auto& rows = sheet.print.title_rows) {
        if (!text.empty()) text += ",";
        text += quoted + "!" + absolute_range_text(core::RangeRef::whole_rows(rows->first, rows->second));
      }
      out += "<definedName name=\"_xlnm.Print_Titles\"" + local + ">" + xml_escape_text(text) +
             "</definedName>";
    }
  }
  // The references of extended charts, which point at them by these names.
  for (std::size_t k = 0; k < package.chart_names.size(); ++k)
    out += "<definedName name=\"_xlchart.v1." + std::to_string(k) + "\" hidden=\"1\">" +
           xml_escape_text(name_formula_to_file(package.chart_names[k])) + "</definedName>";
  return out;
}

// Writes mainly what differs from the defaults: automatic mode adds no calcMode, and 100
// iterations or a change of 0.001 are left out unless iteration is on, when both are spelled out.
std::string calc_pr_xml(const model::CalcSettings& calc, bool full_calc_on_load) {
  std::string out = "<calcPr calcId=\"191029\"";
  if (calc.mode == model::CalcMode::AutomaticExceptTables) out += " calcMode=\"autoNoTable\"";
  if (calc.mode == model::CalcMode::Manual) out += " calcMode=\"manual\"";
  if (calc.iterative) out += " iterate=\"1\"";
  if (calc.iterative || calc.max_iterations != 100)
    out += " iterateCount=\"" + std::to_string(calc.max_iterations) + "\"";
  if (calc.iterative || !(calc.max_change == 0.001))
    out += " iterateDelta=\"" + xml_number(calc.max_change) + "\"";
  // The file's flag has the opposite sense to the model's: full precision is switched off when
  // values are calculated as displayed.
  if (calc.precision_as_displayed) out += " fullPrecision=\"0\"";
  if (full_calc_on_load) out += " fullCalcOnLoad=\"1\"";
  out += "/>";
  return out;
}

// The items of many texts are written in runs side by side and joined in order.
std::string shared_strings_xml(const SharedStrings& strings) {
  constexpr std::uint64_t kItemsPerThread = 16384;
  const std::vector<std::string>& texts = strings.texts();
  // Appends items from up to but not including to. It reads the shared strings and writes to the
  // given string alone, so several calls can run at once on separate outputs. An item without rich
  // runs is written as plain text.
  const auto write_items = [&](std::size_t from, std::size_t to, std::string& out) {
    for (std::size_t i = from; i < to; ++i) {
      out += "<si>";
      if (const model::RichText* runs = strings.runs(i)) out += rich_string_item_body(*runs);
      else append_t_element(out, texts[i]);
      out += "</si>";
    }
  };
  std::string out(kXmlDeclaration);
  out += "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" count=\"";
  // count is the number of references to the strings, while uniqueCount is the number of items
  // listed here.
  out += std::to_string(strings.references());
  out += "\" uniqueCount=\"";
  out += std::to_string(texts.size());
  out += "\">";
  const unsigned runs = core::pieces_for(texts.size(), kItemsPerThread, core::kMostWorkThreads);
  if (runs <= 1) {
    // A first guess that covers the markup of each item but not its text; the string grows as
    // needed.
    out.reserve(out.size() + texts.size() * 16 + 8);
    write_items(0, texts.size(), out);
  } else {
    // Each piece fills its own string, so no locking is needed, and joining them by piece number
    // gives the same bytes as the single-run branch.
    std::vector<std::string> parts(runs);
    core::run_in_pieces(runs, texts.size(), [&](unsigned piece, std::uint64_t from, std::uint64_t to) {
      std::size_t bytes = 0;
      // The 16 covers the tags of a plain item: 9 characters for <si></si> and 7 for <t></t>.
      // Escapes and rich runs take more, which costs a reallocation but not correctness.
      for (std::uint64_t i = from; i < to; ++i) bytes += texts[i].size() + 16;
      parts[piece].reserve(bytes);
      write_items(from, to, parts[piece]);
    });
    // The spare 8 leaves room for the 6 characters of the closing </sst>.
    std::size_t total = out.size() + 8;
    for (const std::string& part : parts) total += part.size();
    out.reserve(total);
    for (std::string& part : parts) {
      out += part;
      // Swapping with a temporary releases the piece's memory at once, so the pieces and the
      // joined text are not all held until the end.
      std::string().swap(part);
    }
  }
  out += "</sst>";
  return out;
}

}  // namespace

// Returns attributes with a leading space, ready to append inside an open tag. A prefix
// capitalises the first letter of the base name: "workbook" turns "spinCount" into
// workbookSpinCount, while an empty prefix leaves it as it is.
std::string password_hash_attributes(const model::PasswordHash& hash, std::string_view prefix) {
  auto name = [&](std::string_view base) {
    if (prefix.empty()) return std::string(base);
    return std::string(prefix) + core::ascii_upper(base.front()) + std::string(base.substr(1));
  };
  if (const auto* legacy = std::get_if<model::PasswordHash::Legacy>(&hash.kind)) {
    char hex[8];
    // The verifier is padded to four upper-case hex digits, so 0x1F becomes "001F".
    std::snprintf(hex, sizeof hex, "%04X", legacy->verifier);
    return " " + name("password") + "=\"" + hex + "\"";
  }
  // std::get throws if the variant holds neither of the two kinds handled here.
  const auto& iterated = std::get<model::PasswordHash::Iterated>(hash.kind);
  return " " + name("algorithmName") + "=\"" + xml_escape_attr(iterated.algorithm) + "\" " +
         name("hashValue") + "=\"" + xml_escape_attr(iterated.hash) + "\" " + name("saltValue") +
         "=\"" + xml_escape_attr(iterated.salt) + "\" " + name("spinCount") + "=\"" +
         std::to_string(iterated.spin_count) + "\"";
}

// Chooses the shortest absolute form. Full-height columns 1 to 3 give $B:$D, full-width rows 0 to
// 1 give $1:$2, a single cell gives $B$2, and other ranges give both corners.
std::string absolute_range_text(const core::RangeRef& range_in) {
  // Corners given in reverse order are put right first; the whole-row and whole-column tests below
  // depend on start coming before end.
  const core::RangeRef range = range_in.normalized();
  const bool all_cols = range.start.col == 0 && range.end.col == core::kLastCol;
  const bool all_rows = range.start.row == 0 && range.end.row == core::kLastRow;
  auto row_text = [](std::uint32_t row) { return "$" + std::to_string(row + 1); };
  auto col_text = [](std::uint32_t col) { return "$" + core::column_letters(col); };
  // A range over the entire sheet meets both tests, so it takes neither short form and is written
  // as two corners.
  if (all_cols && !all_rows) return row_text(range.start.row) + ":" + row_text(range.end.row);
  if (all_rows && !all_cols) return col_text(range.start.col) + ":" + col_text(range.end.col);
  auto cell = [&](core::CellRef at) { return col_text(at.col) + row_text(at.row); };
  if (range.start == range.end) return cell(range.start);
  return cell(range.start) + ":" + cell(range.end);
}

XlsxResult<SaveResult> write_xlsx(const model::Workbook& workbook, XlsxVariant variant) {
  auto saved = write_xlsx_pieces(workbook, variant);
  if (!saved) return std::unexpected(saved.error());
  return SaveResult{join_pieces(std::move(saved->pieces)), std::move(saved->warnings)};
}

// The order of steps matters. Writing the sheets fills the package's shared strings, differential
// formats, chart names and flags, so the parts made from those come after. The workbook
// relationships are written once the last part that adds to them is done. A failure returns the
// error and no partial archive.
XlsxResult<SavedPieces> write_xlsx_pieces(const model::Workbook& workbook, XlsxVariant variant) {
  if (auto checked = check_workbook(workbook); !checked) return std::unexpected(checked.error());

  PackageWriter package;
  Relationships workbook_rels;
  PivotWriteState pivots;
  const std::size_t active = active_index(workbook);
  // active_index returns a sheet that is not visible only when no sheet is visible.
  const bool all_hidden = workbook.sheet(active)->visibility != model::Visibility::Visible;

  // Kept parts first, so the kept workbook relationships take the first ids.
  const WorkbookKeptOutput kept = write_workbook_kept_parts(workbook, workbook_rels, package);
  reserve_kept_vml_blocks(workbook, package);
  // Each worksheet moves right by the number of chart sheets whose position is not past its own
  // index. With chart sheets at positions 0 and 2, worksheets 0, 1 and 2 get tabs 1, 2 and 4.
  std::vector<std::size_t> tab_index(workbook.sheet_count());
  for (std::size_t i = 0; i < workbook.sheet_count(); ++i) {
    tab_index[i] = i;
    for (const KeptChartSheet& chart_sheet : kept.chart_sheets) tab_index[i] += chart_sheet.position <= i ? 1 : 0;
  }

  std::string sheets_xml;
  std::uint32_t sheet_id = 1;
  // The sheetId given to each worksheet, by model index. It is recorded as it is assigned and used
  // afterwards for the slicer caches.
  std::vector<std::uint32_t> sheet_ids;
  // A sheet's pivot caches are read from their sources, which takes about as long as writing
  // the source's sheet: they are built on a worker while the sheets are written. A sheet with
  // tables then waits at its mark in the package, its cache parts, its own part and its
  // relationships put there once the caches are in, so the package is the one a save on one
  // thread makes.
  struct WaitingSheet {
    std::size_t sheet;
    PackageWriter::Mark mark;
    DeflatedEntry part;
    // Held back with the sheet because writing the pivot caches is given these relationships; the
    // .rels part can be made only after that.
    Relationships rels;
  };
  std::vector<WaitingSheet> waiting;
  // Caches go first, then the sheet, then its relationships, so the .rels part includes whatever
  // the cache step added. A null built means no caches were prepared ahead for this sheet.
  const auto add_sheet = [&](std::size_t i, DeflatedEntry part, Relationships& sheet_rels,
                             std::vector<detail::BuiltPivotCache>* built) -> XlsxStatus {
    if (auto cached = detail::write_sheet_pivot_caches(pivots, workbook, i, package, sheet_rels, built); !cached)
      return std::unexpected(cached.error());
    const std::string file = "sheet" + std::to_string(i + 1) + ".xml";
    package.add_part("xl/worksheets/" + file, kWorksheetType, std::move(part));
    if (!sheet_rels.empty())
      package.add_part("xl/worksheets/_rels/" + file + ".rels", std::nullopt, sheet_rels.to_xml());
    return {};
  };
  detail::PivotCachesAhead ahead(workbook);
  const auto write_sheets = [&]() -> XlsxStatus {
    for (std::size_t i = 0; i < workbook.sheet_count(); ++i) {
      sheets_xml += write_kept_chart_sheet_entries(kept.chart_sheets, i, false, sheet_id);
      Relationships sheet_rels;
      auto part = detail::write_sheet_part(workbook, i, i == active, package, sheet_rels);
      if (!part) return std::unexpected(part.error());
      const model::Sheet& sheet = *workbook.sheet(i);
      if (ahead.any() && !sheet.pivots.empty()) {
        // The mark is taken after write_sheet_part, at the point where add_sheet would otherwise
        // have added its parts, so the later insertion lands in the same place.
        waiting.push_back({i, package.mark(), std::move(*part), std::move(sheet_rels)});
      } else if (auto added = add_sheet(i, std::move(*part), sheet_rels, nullptr); !added) {
        return added;
      }
      const std::string file = "sheet" + std::to_string(i + 1) + ".xml";
      // Waiting sheets get their workbook relationship here too, so ids follow sheet order whether
      // or not a sheet waits.
      const std::string id = workbook_rels.add_kind("worksheet", "worksheets/" + file);
      sheet_ids.push_back(sheet_id);
      sheets_xml += "<sheet name=\"" + xml_escape_attr(core::take_chars(sheet.name, 31)) +
                    "\" sheetId=\"" + std::to_string(sheet_id++) + "\"";
      // If all sheets are hidden, the first is written without a state and so opens visible, since
      // Excel needs one visible sheet. It is also the active tab, because active_index returns 0
      // in that case.
      if (!(all_hidden && i == 0)) {
        if (sheet.visibility == model::Visibility::Hidden) sheets_xml += " state=\"hidden\"";
        if (sheet.visibility == model::Visibility::VeryHidden) sheets_xml += " state=\"veryHidden\"";
      }
      sheets_xml += " r:id=\"" + id + "\"/>";
    }
    // Runs after the loop so that a sheet waiting for its caches does not hold up writing the
    // sheets after it.
    for (WaitingSheet& sheet : waiting) {
      std::vector<detail::BuiltPivotCache> built = ahead.take(sheet.sheet);
      XlsxStatus added;
      package.add_at(sheet.mark, [&] { added = add_sheet(sheet.sheet, std::move(sheet.part), sheet.rels, &built); });
      if (!added) return added;
    }
    return {};
  };
  XlsxStatus sheets_written;
  if (ahead.any()) {
    // The sheets come first, so that the caller takes them; a worker builds the caches
    // meanwhile, or when none is free (or one thread is all the process may use) the first
    // sheet to wait for them builds them.
    core::PoolLease lease(std::min(2u, core::work_threads()));
    lease.run_each(2, [&](std::size_t job) {
      // Only this job sets sheets_written, and it is read after run_each, so the two jobs share no
      // result.
      if (job == 0) sheets_written = write_sheets();
      else ahead.build();
    });
  } else {
    sheets_written = write_sheets();
  }
  if (!sheets_written) return std::unexpected(sheets_written.error());
  // Chart sheets placed after the last worksheet have no later sheet to bring them in, so they are
  // added here.
  sheets_xml += write_kept_chart_sheet_entries(kept.chart_sheets, workbook.sheet_count(), true, sheet_id);
  detail::write_pivot_slicer_caches(pivots, sheet_ids, workbook, package);

  // The children of the workbook element follow the order the schema fixes, from fileVersion to
  // extLst; Excel may refuse or repair a file that has them in another order.
  std::string book(kXmlDeclaration);
  book +=
      "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
      "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">";
  book += kept_workbook_elements(workbook, "fileVersion");
  book += workbook.date_system == core::DateSystem::D1904 ? "<workbookPr date1904=\"1\"/>"
                                                           : "<workbookPr/>";
  // The structure can be locked without a password; then only lockStructure is written.
  if (workbook.protected_structure) {
    book += "<workbookProtection";
    if (workbook.structure_password)
      book += password_hash_attributes(*workbook.structure_password, "workbook");
    book += " lockStructure=\"1\"/>";
  }
  book += "<bookViews><workbookView activeTab=\"" + std::to_string(tab_index[active]) +
          "\"/></bookViews><sheets>" + sheets_xml + "</sheets>";
  book += kept.external_references;
  // Has to follow the sheets, because the chart names it writes are gathered in the package while
  // they are written.
  std::string names = defined_names_xml(workbook, tab_index, kept.external_links, package);
  names += detail::slicer_cache_names_xml(package);
  // The schema does not allow an empty definedNames element, so it is left out when there are no
  // names.
  if (!names.empty()) book += "<definedNames>" + names + "</definedNames>";
  book += calc_pr_xml(workbook.calc, package.full_calc_on_load);
  book += detail::pivot_caches_xml(pivots, workbook_rels);
  // The element may appear once, so kept extensions and slicer caches are joined into a single
  // list.
  const std::string ext = kept_workbook_elements(workbook, "ext") + detail::slicer_caches_xml(package, workbook_rels);
  if (!ext.empty()) book += "<extLst>" + ext + "</extLst>";
  book += "</workbook>";

  // The number formats used by pivot values are collected first so that the styles part can give
  // them ids; the pivot definitions then look those ids up.
  const std::vector<std::string> value_formats = detail::pivot_value_number_formats(pivots, workbook);
  WrittenStyles styles_part = write_styles_part(workbook, package.dxfs, value_formats);
  package.add_part("xl/styles.xml",
                   "application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml",
                   std::move(styles_part.xml));
  // Turns a format code into its id: built-in ids first, then the ids the styles part assigned,
  // otherwise none.
  detail::write_pivot_table_definitions(pivots, workbook, package, [&](std::string_view code) -> std::optional<std::uint32_t> {
    if (is_builtin_num_fmt_code(code))
      for (std::uint32_t id = 0; id <= 49; ++id)
        if ((id < 5 || id > 8) && (id < 41 || id > 44) && builtin_num_fmt(id) == code) return id;
    if (auto it = styles_part.custom_ids.find(std::string(code)); it != styles_part.custom_ids.end()) return it->second;
    return std::nullopt;
  });
  workbook_rels.add_kind("styles", "styles.xml");
  // Checkbox cell formats point into this part.
  const auto styles = workbook.styles.styles();
  // The part and its relationship are added only if some style uses the "checkbox" format.
  if (std::any_of(styles.begin(), styles.end(),
                  [](const model::Style& style) { return style.number_format() == "checkbox"; })) {
    package.add_part("xl/featurePropertyBag/featurePropertyBag.xml",
                     "application/vnd.ms-excel.featurepropertybag+xml",
                     std::string(kXmlDeclaration) + std::string(kCheckboxBags));
    workbook_rels.add_type("http://schemas.microsoft.com/office/2022/11/relationships/FeaturePropertyBag",
                           "featurePropertyBag/featurePropertyBag.xml");
  }
  package.add_part("xl/theme/theme1.xml", "application/vnd.openxmlformats-officedocument.theme+xml",
                   write_theme_part(workbook.theme));
  workbook_rels.add_kind("theme", "theme/theme1.xml");
  package.add_part("xl/sharedStrings.xml",
                   "application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml",
                   shared_strings_xml(package.shared_strings));
  workbook_rels.add_kind("sharedStrings", "sharedStrings.xml");
  if (auto pictures = write_cell_pictures(workbook, package, workbook_rels); !pictures)
    return std::unexpected(pictures.error());
  // The fixed metadata text describes dynamic arrays alone, so it is used only when no cell has
  // rich values.
  if (package.dynamic_array_written && package.cell_rich_values().empty()) {
    package.add_part("xl/metadata.xml",
                     "application/vnd.openxmlformats-officedocument.spreadsheetml.sheetMetadata+xml",
                     std::string(kXmlDeclaration) + std::string(kDynamicArrayMetadata));
    workbook_rels.add_kind("sheetMetadata", "metadata.xml");
  }
  if (!package.persons.empty()) {
    package.add_part("xl/persons/person.xml", "application/vnd.ms-excel.person+xml",
                     detail::persons_xml(package.persons));
    workbook_rels.add_type("http://schemas.microsoft.com/office/2017/10/relationships/person",
                           "persons/person.xml");
  }
  package.add_part("xl/workbook.xml", workbook_content_type(variant), std::move(book));
  if (workbook.vba_project) {
    // The lowest bit of the variant's value marks the file types that can hold macros, so the
    // enum's values must keep to that. Without the bit the save still succeeds, with a warning.
    if (static_cast<unsigned>(variant) & 1u) {
      workbook_rels.add_kind("vbaProject", "vbaProject.bin");
      package.add_part("xl/vbaProject.bin", "application/vnd.ms-office.vbaProject",
                       std::string(workbook.vba_project->begin(), workbook.vba_project->end()));
    } else {
      package.warnings.push_back(
          "the macros were left out: this file type cannot hold them (save as .xlsm to keep them)");
    }
  }
  package.add_part("xl/_rels/workbook.xml.rels", std::nullopt, workbook_rels.to_xml());
  package.add_part("docProps/core.xml", "application/vnd.openxmlformats-package.core-properties+xml",
                   write_core_properties(workbook.props));
  package.add_part("docProps/app.xml",
                   "application/vnd.openxmlformats-officedocument.extended-properties+xml",
                   write_app_properties(workbook.props));
  // The package's own relationships, from which a reader finds the workbook. Kept ones are added
  // last, so the three fixed ones take the first ids.
  Relationships root_rels;
  root_rels.add_kind("officeDocument", "xl/workbook.xml");
  root_rels.add_kind("core-properties", "docProps/core.xml");
  root_rels.add_kind("extended-properties", "docProps/app.xml");
  add_kept_package_relationships(root_rels, package);
  package.add_part("_rels/.rels", std::nullopt, root_rels.to_xml());

  SavedPieces result;
  // The warnings are taken out first, because finish_pieces is called on an rvalue and may use up
  // the package.
  result.warnings = std::move(package.warnings);
  auto pieces = std::move(package).finish_pieces();
  if (!pieces) return std::unexpected(pieces.error());
  result.pieces = std::move(*pieces);
  return result;
}

}  // namespace tabulon::xlsx
