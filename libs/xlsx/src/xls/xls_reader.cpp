/*
 * Turns the bytes of a legacy .xls compound file into a workbook model. The container is opened,
 * the Workbook stream located and its first BOF checked; then the globals are read, and each
 * worksheet is read at the offset they give. Defined names come last, because their scopes need
 * the map from stored sheet entries to imported sheets. One set of limits passes through the
 * globals and the sheets. Container and stream faults end the import with an error, while
 * unsupported features mostly add a warning and are skipped.
 */
#include "tabulon/xlsx/xls_reader.hpp"

#include "cfb/compound_file.hpp"
#include "tabulon/core/ascii.hpp"
#include "tabulon/core/result.hpp"
#include "workbook/formula_convert.hpp"
#include "workbook/lookup_tables.hpp"
#include "workbook/reader_helpers.hpp"
#include "xls/biff_formula.hpp"
#include "xls/xls_sheet.hpp"

namespace tabulon::xlsx {

namespace {

constexpr std::string_view kBiff5 = "BIFF5 (5.0/95) workbooks are not supported; save the file as .xlsx and try again.";
constexpr std::string_view kSummary =
    "Imported from a legacy 97-2003 (.xls) workbook: values, formulas, number formats, merged cells, column widths, "
    "row heights and defined names were read. Fonts, fills, borders, charts, pictures, comments and other features "
    "are not imported yet. Save as .xlsx; saving .xls is not supported.";

// The Workbook stream: in place in the file where its sectors lie in order, else copied
// into `held`.
XlsxResult<std::string_view> workbook_stream(const CompoundFile& file, std::string& held) {
  if (const std::optional<std::string_view> in_place = cfb_stream_in_place(file, "Workbook")) return *in_place;
  auto stream = cfb_read_stream(file, "Workbook");
  if (!stream) return std::unexpected(xls_error(stream.error()));
  // The outer result fails on a read error; an empty inner value means there is no such stream.
  // The "Book" lookup after it only chooses the message, and a failed lookup falls through to the
  // general one.
  if (*stream) {
    held = std::move(**stream);
    return std::string_view(held);
  }
  auto book = cfb_find_stream(file, "Book");
  if (book && *book) return std::unexpected(xls_error(kBiff5));
  return std::unexpected(xls_error("the file has no Workbook stream, so it is not a BIFF8 workbook"));
}

// Consumes the BOF record, so the stream is left where read_xls_globals expects to start. The
// version is tested before the substream type, so a 5.0/95 file gets its own message.
XlsxStatus check_globals_bof(BiffStream& stream) {
  BiffRecord bof;
  TB_TRY(bool found, next_biff_record(stream, bof));
  if (!found) return std::unexpected(xls_error("empty Workbook stream"));
  if (bof.number != 0x0809) return std::unexpected(xls_error("a substream does not start with a BOF record"));
  BiffCursor cursor(bof);
  TB_TRY(std::uint16_t version, cursor.read_u16());
  TB_TRY(std::uint16_t type, cursor.read_u16());
  if (version == 0x0500) return std::unexpected(xls_error(kBiff5));
  if (version != 0x0600)
    return std::unexpected(xls_error("unsupported BIFF version (only 97-2003 BIFF8 files are read)"));
  if (type != 0x0005) return std::unexpected(xls_error("the Workbook stream does not start with the workbook globals"));
  return {};
}

// The result runs parallel to xf_formats, since cell records carry an XF index and look their
// style up by position. A format the file defines wins over the built-in one with the same id; an
// id found in neither stays General.
std::vector<std::uint32_t> xf_style_indexes(const XlsGlobals& globals, model::StyleTable& styles) {
  std::vector<std::uint32_t> out;
  out.reserve(globals.xf_formats.size());
  for (const std::uint16_t id : globals.xf_formats) {
    std::string_view code = "General";
    if (auto it = globals.num_fmts.find(id); it != globals.num_fmts.end()) {
      code = it->second;
    } else if (auto builtin = builtin_num_fmt(id)) {
      code = *builtin;
    }
    // Index 0 means no style: the sheet reader stores no blank cell that has it, so General must
    // not get an interned entry.
    if (core::eq_ignore_ascii_case(code, "General")) {
      out.push_back(0);
      continue;
    }
    model::Style style;
    style.num_fmt = model::make_format_code(code);
    out.push_back(styles.intern(std::move(style)));
  }
  return out;
}

// sheet_map has one slot per stored sheet entry, empty where that sheet was skipped. With a macro
// sheet followed by two worksheets it is {empty, 0, 1}, so a name with sheet 3 reads slot 2 and is
// scoped to imported sheet 1.
void import_names(const XlsGlobals& globals, std::span<const std::optional<std::size_t>> sheet_map,
                  model::Workbook& workbook, std::vector<std::string>& warnings) {
  for (const XlsName& name : globals.names) {
    std::optional<std::size_t> scope;
    if (name.sheet != 0) {
      // A name whose sheet is out of range or was skipped is dropped; without this it would have
      // no valid index into workbook.sheets.
      if (name.sheet > sheet_map.size() || !sheet_map[name.sheet - 1]) continue;
      scope = sheet_map[name.sheet - 1];
    }
    auto decoded = decode_biff8_formula(name.formula, name.extra, 0, 0, XlsFormulaKind::DefinedName, globals);
    if (!decoded) {
      if (!name.formula.empty())
        add_warning(warnings, "Some defined names use " + std::string(decoded.error()) + " and were skipped.");
      continue;
    }
    const std::string text = decoded->to_text();
    if (name.builtin) {
      // Of the built-in names only the print area (6) and print titles (7) are used, and only with
      // a sheet scope, as they become settings of that sheet instead of entries in workbook.names.
      if (!scope || (name.builtin_code != 6 && name.builtin_code != 7)) continue;
      model::Sheet& sheet = model::sheet_make_mut(workbook.sheets[*scope]);
      if (name.builtin_code == 6) {
        sheet.print.print_area = parse_print_area_ranges(text);
      } else {
        const PrintTitles titles = parse_print_titles(text);
        sheet.print.title_rows = titles.rows;
        sheet.print.title_cols = titles.columns;
      }
      continue;
    }
    if (name.macro) {
      // Newer functions travel as function names; calls through them read as the function.
      if (xlfn_function_name(name.name).empty()) add_warning(warnings, "Macro names were skipped.");
      continue;
    }
    workbook.names.push_back(model::DefinedName{name.name, scope, text, {}, name.hidden});
  }
}

}  // namespace

// Looks at stream names only, so a "Book" stream counts too; read_xls then refuses that file with
// a specific message. A container that can't be opened gives false, not an error.
bool cfb_has_workbook_stream(std::string_view bytes) {
  auto file = cfb_open(bytes);
  if (!file) return false;
  for (std::string_view name : {"Workbook", "Book"}) {
    auto found = cfb_find_stream(*file, name);
    if (found && *found) return true;
  }
  return false;
}

XlsxResult<ImportedWorkbook> read_xls(std::string_view bytes) {
  auto file = cfb_open(bytes);
  if (!file) return std::unexpected(xls_error(file.error()));
  // Must outlive the stream view, which points into it when the sectors had to be copied.
  std::string held;
  TB_TRY(const std::string_view stream, workbook_stream(*file, held));
  BiffStream reader{stream, 0};
  TB_TRY_STATUS(check_globals_bof(reader));

  ImportedWorkbook out;
  XlsLimits limits;
  TB_TRY(XlsGlobals globals, read_xls_globals(reader, limits, out.warnings));
  // Flags and single-value names must be complete before any sheet is read, because cell formulas
  // are decoded against these globals. A name with an empty formula stays unflagged.
  globals.name_refused.assign(globals.names.size(), false);
  for (std::size_t i = 0; i < globals.names.size(); ++i) {
    const XlsName& name = globals.names[i];
    if (name.formula.empty()) continue;
    auto decoded = decode_biff8_formula(name.formula, name.extra, 0, 0, XlsFormulaKind::DefinedName, globals);
    globals.name_refused[i] = !decoded;
    // Keys are lower case because the sheet reader lowers a name before looking it up.
    if (decoded && !name.builtin && is_single_value_formula(decoded->to_text()))
      globals.single_value_names.insert(core::ascii_lower(name.name));
  }

  model::Workbook& workbook = out.workbook;
  workbook.sheets.clear();
  if (globals.date1904) workbook.date_system = core::DateSystem::D1904;
  const std::vector<std::uint32_t> styles = xf_style_indexes(globals, workbook.styles);

  std::vector<std::optional<std::size_t>> sheet_map(globals.sheets.size());
  for (std::size_t i = 0; i < globals.sheets.size(); ++i) {
    const BoundSheet& entry = globals.sheets[i];
    if (entry.kind != 0) {
      add_warning(out.warnings, entry.kind == 1   ? "Version 4.0 macro sheets were skipped."
                                : entry.kind == 2 ? "Chart sheets in .xls files are not imported yet and were skipped."
                                                  : "VBA modules and other non-worksheet sheets were skipped.");
      continue;
    }
    // Runs after the kind check, so a skipped entry's name can't fail the import, while a refused
    // worksheet name ends it.
    if (auto valid = model::validate_sheet_name(workbook, entry.name); !valid)
      return std::unexpected(xls_error(valid.error().message));
    TB_TRY(std::optional<XlsSheetResult> read, read_xls_sheet(stream, entry, out.warnings, limits, styles, globals));
    if (!read) {
      add_warning(out.warnings, "Dialog sheets and unreadable sheets were skipped.");
      continue;
    }
    read->sheet.visibility = entry.visibility;
    // Calculation settings are stored per sheet but kept once per workbook: the first imported
    // sheet supplies them.
    if (workbook.sheets.empty()) {
      workbook.calc = read->calc;
      workbook.calc.precision_as_displayed = false;
    }
    // Taken before the sheet is added, so the size is the index it will get.
    sheet_map[i] = workbook.sheets.size();
    workbook.sheets.emplace_back(std::move(read->sheet));
  }
  if (workbook.sheets.empty()) return std::unexpected(xls_error("the workbook has no worksheets Merrow Tessel can read"));
  // Set after the loop, since the first sheet's settings replace the whole calc object.
  workbook.calc.precision_as_displayed = globals.precision_as_displayed;
  import_names(globals, sheet_map, workbook, out.warnings);

  // Stays 0 if no sheet is visible.
  workbook.active_sheet = 0;
  for (std::size_t i = 0; i < workbook.sheets.size(); ++i) {
    if (workbook.sheets[i]->visibility == model::Visibility::Visible) {
      workbook.active_sheet = i;
      break;
    }
  }
  out.warnings.insert(out.warnings.begin(), std::string(kSummary));
  return out;
}

}  // namespace tabulon::xlsx
