/*
 * Writes a workbook to bytes, reads those bytes back and reports what changed, as a count and some
 * example texts per category. check_round_trip drives it: the written package is first compared
 * with the input bytes, then the reread model with the model in memory, sheet by sheet and name by
 * name. All comparisons add to one Notes object, whose categories are moved into the result at the
 * end. Many compare by key text, built by helpers such as table_key and chart_key, so what a key
 * leaves out is no difference to that comparison.
 */
#include "tabulon/check/round_trip.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <set>

#include "file_texts.hpp"
#include "tabulon/check/package_check.hpp"
#include "tabulon/core/ascii.hpp"
#include "tabulon/check/record_text.hpp"
#include "tabulon/engine/headless.hpp"
#include "tabulon/formula/parser.hpp"
#include "tabulon/formula/printer.hpp"
#include "tabulon/jsonbook/json_writer.hpp"
#include "tabulon/model/formula.hpp"
#include "tabulon/model/reference_fields.hpp"

namespace tabulon::check {

namespace {

constexpr std::string_view kChangeArrow = " \u2192 ";
constexpr std::string_view kWrittenName = "roundtrip.xlsx";
constexpr std::string_view kWrittenMacroName = "roundtrip.xlsm";

// The values index both kCategoryNames and the array in Notes, and they set the order of the
// result. A new category goes before kCategoryCount, with its name at the same position in the
// table below.
enum Category : std::size_t {
  kSheets, kValues, kFormulas, kNumFmts, kMerges, kNames, kTables, kCondFormats, kValidations, kCharts,
  kComments, kHyperlinks, kPivots, kDrawings, kTableStyles, kPrint, kPanes, kPackage, kCategoryCount
};
constexpr std::string_view kCategoryNames[kCategoryCount] = {
    "sheets", "values", "formulas", "numFmts", "merges", "names", "tables", "condFormats", "validations",
    "charts", "comments", "hyperlinks", "pivots", "drawings", "tableStyles", "print", "panes", "package"};

/// The categories while the comparison runs; a text is built only while its category has room.
class Notes {
 public:
  explicit Notes(std::uint64_t limit) : limit_(limit) {
    for (std::size_t i = 0; i < kCategoryCount; ++i) categories_[i].name = kCategoryNames[i];
  }
  // Counts each difference but calls make_text only while there is room for another example. With
  // a limit of 2 and five differences, diffs is 5 and two texts are built; with a limit of 0 only
  // the count is kept. The callbacks run before note returns, so they may capture locals by
  // reference.
  template <class F>
  void note(Category category, F&& make_text) {
    RoundTripCategory& c = categories_[category];
    // The count stays at its maximum instead of wrapping to 0, which would read as no difference.
    if (c.diffs != std::numeric_limits<std::uint64_t>::max()) ++c.diffs;
    if (c.examples.size() < limit_) c.examples.push_back(make_text());
  }
  // Moves the category out, so take each one once and only after its last note.
  RoundTripCategory take(Category category) { return std::move(categories_[category]); }

 private:
  std::uint64_t limit_;
  RoundTripCategory categories_[kCategoryCount];
};

std::string json_quote(std::string_view text) {
  std::string out;
  jsonbook::append_escaped(out, text);
  return out;
}

// Whole numbers below 1e15 in size print without a fraction, so 3.0 reads 3; the bound also keeps
// the cast to long long in range. Other values print in fixed form, never with an exponent, and
// the buffer has room for the more than 300 digits that very large or very small doubles need.
std::string number_report_text(double x) {
  if (std::isfinite(x) && std::abs(x) < 1e15 && x == std::trunc(x)) return std::to_string(static_cast<long long>(x));
  char buffer[400];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, x, std::chars_format::fixed);
  return ec == std::errc{} ? std::string(buffer, end) : std::string("?");
}

// Values of different kinds are never equal, so the number 1 and the text "1" differ. Numbers are
// compared exactly, without a tolerance.
bool same_value(const core::Value& a, const core::Value& b) {
  if (a.kind() != b.kind()) return false;
  switch (a.kind()) {
    case core::ValueKind::Empty: return true;
    case core::ValueKind::Number: return a.as_number() == b.as_number();
    case core::ValueKind::Text: return a.as_text() == b.as_text();
    case core::ValueKind::Bool: return a.as_bool() == b.as_bool();
    case core::ValueKind::Error: return a.as_error() == b.as_error();
    case core::ValueKind::Array: {
      const core::Array& x = a.as_array();
      const core::Array& y = b.as_array();
      // The shapes are checked before the elements: a 1x4 and a 2x2 array hold equally many
      // elements, and the loop alone could not tell them apart.
      if (x.rows() != y.rows() || x.cols() != y.cols()) return false;
      for (std::size_t i = 0; i < x.data().size(); ++i)
        if (!same_value(x.data()[i], y.data()[i])) return false;
      return true;
    }
  }
  return false;
}

// No cell and a cell without a formula both give empty text, so a formula that appears or goes is
// a difference. The braces make an array formula differ from an ordinary one with the same text.
std::string formula_text(const std::optional<model::Cell>& cell) {
  if (!cell || !cell->formula) return {};
  if (cell->formula->array) return "{=" + cell->formula->text + "}";
  return "=" + cell->formula->text;
}

/// What one sheet pair's cell comparison needs.
struct CellContext {
  // Holds references only, so it must not outlive the sheet pair being compared.
  const std::string& sheet;
  const model::Workbook& input;
  const model::Workbook& reread;
  Notes& notes;
};

// Compares value, formula and number format separately, so one cell can add up to three notes. A
// missing cell stands for an empty value, no formula and style 0; a blank cell that is dropped is
// therefore no difference if its number format is that of style 0.
void compare_round_trip_cell(CellContext& ctx, std::uint32_t row, std::uint32_t col,
                             const std::optional<model::Cell>& a, const std::optional<model::Cell>& b) {
  const auto place = [&] { return ctx.sheet + "!" + core::CellRef{row, col}.to_a1() + ": "; };
  const core::Value va = normalise_round_trip_value(a ? a->value : core::Value());
  const core::Value vb = normalise_round_trip_value(b ? b->value : core::Value());
  if (!same_value(va, vb))
    ctx.notes.note(kValues, [&] { return place() + value_report_text(va) + std::string(kChangeArrow) + value_report_text(vb); });
  const std::string fa = formula_text(a);
  const std::string fb = formula_text(b);
  if (fa != fb) ctx.notes.note(kFormulas, [&] { return place() + fa + std::string(kChangeArrow) + fb; });
  // Each style index is looked up in its own workbook, because the numbering may change when the
  // file is written and read. Only the number format texts are compared, not the indices.
  const std::string_view na = ctx.input.styles.get(a ? a->style : 0).number_format();
  const std::string_view nb = ctx.reread.styles.get(b ? b->style : 0).number_format();
  if (na != nb) ctx.notes.note(kNumFmts, [&] { return place() + std::string(na) + std::string(kChangeArrow) + std::string(nb); });
}

// Works on sets, so order plays no part. An element whose key text changed shows up twice, as one
// lost and one gained.
void report_lost_gained(Notes& notes, Category category, const std::string& label, const std::set<std::string>& before,
                        const std::set<std::string>& after) {
  for (const std::string& element : before)
    if (!after.contains(element)) notes.note(category, [&] { return label + ": lost " + element; });
  for (const std::string& element : after)
    if (!before.contains(element)) notes.note(category, [&] { return label + ": gained " + element; });
}

// Items with equal keys fall together, so the loss of one of two identical items is not seen
// through these sets.
template <class T, class F>
std::set<std::string> key_set(const std::vector<T>& items, F&& key) {
  std::set<std::string> keys;
  for (const T& item : items) keys.insert(key(item));
  return keys;
}

// Tells only that the number changed, not which item went; equal counts add no note.
void compare_counts(Notes& notes, Category category, const std::string& sheet, std::size_t a, std::size_t b) {
  if (a != b) notes.note(category, [&] { return sheet + ": " + std::to_string(a) + std::string(kChangeArrow) + std::to_string(b); });
}

// The category of each record kind's reference fields (`model::RecordKind` order); none
// where the comparison above reads the whole record (merges, conditional formats, print
// settings, names) or no category covers the record (allow-edit ranges).
constexpr std::optional<Category> kReferenceCategories[] = {
    std::nullopt, std::nullopt, kValidations, kTables, kTables, kComments, kHyperlinks,
    kDrawings,    kCharts,      kDrawings,    kPivots, std::nullopt, std::nullopt, std::nullopt};

// Every reference field of a sheet's records by its place, from the model's list of them;
// a formula as the printer writes it, so spacing and letter case are no difference.
struct ReferenceTexts : model::ReferenceReader {
  // Place -> category and text. The map is sorted by place, so notes come out in the same order on
  // each run.
  std::map<std::string, std::pair<Category, std::string>> fields;
  std::set<std::string> records;  ///< "validation[0]": the records that have a field here
  // Files a field under its category, or drops it when its record kind has none or lies beyond the
  // table.
  void add(const model::FieldPlace& at, std::string text) {
    const auto kind = static_cast<std::size_t>(at.record);
    if (kind >= std::size(kReferenceCategories) || !kReferenceCategories[kind]) return;
    if (at.record == model::RecordKind::Table && at.field == "range") return;  // in the table's key
    std::string place = at.text();
    // The record is the part of the place before the first dot. It is cut off before the place is
    // moved into fields on the next line; after the move the text could no longer be relied on.
    records.insert(place.substr(0, place.find('.')));
    fields.emplace(std::move(place), std::pair{*kReferenceCategories[kind], std::move(text)});
  }
  // A formula that does not parse is kept as written, so it is still compared, only literally. The
  // leading equals sign is put back only where the text had one, so a formula that gains or loses
  // it counts as changed.
  void formula(const model::FieldPlace& at, const std::string& text) override {
    auto tree = formula::formula_parse(text, formula::ParseOptions::English);
    add(at, tree ? (text.starts_with('=') ? "=" : "") + tree->to_text() : text);
  }
  void range(const model::FieldPlace& at, const core::RangeRef& range) override { add(at, range.to_a1()); }
  void cell(const model::FieldPlace& at, const core::CellRef& cell) override { add(at, cell.to_a1()); }
  void sheet_link(const model::FieldPlace& at, const std::string& text) override { add(at, text); }
};

// A reference field that reads differently after the round trip, or that a record kept
// lost or gained; a record lost or gained whole is the counts' to report.
void compare_reference_fields(Notes& notes, const std::string& sheet, const model::Sheet& a, const model::Sheet& b) {
  // The first pass finds changed and lost fields, the second gained ones. A record counts as kept
  // when it still has at least one field on the other side: if validation[0] had two fields and
  // one is left, the other is noted as lost; if none is left, nothing is noted here.
  ReferenceTexts before;
  ReferenceTexts after;
  model::read_references(a, before);
  model::read_references(b, after);
  const auto record_of = [](const std::string& place) { return place.substr(0, place.find('.')); };
  for (const auto& [place, field] : before.fields) {
    const auto it = after.fields.find(place);
    if (it == after.fields.end()) {
      if (after.records.contains(record_of(place)))
        notes.note(field.first, [&] { return sheet + ": " + place + " lost " + field.second; });
    } else if (it->second.second != field.second) {
      notes.note(field.first,
                 [&] { return sheet + ": " + place + " " + field.second + std::string(kChangeArrow) + it->second.second; });
    }
  }
  for (const auto& [place, field] : after.fields) {
    if (!before.fields.contains(place) && before.records.contains(record_of(place)))
      notes.note(field.first, [&] { return sheet + ": " + place + " gained " + field.second; });
  }
}

// The sheets are paired by position, so index must be valid in both workbooks. Notes carry the
// input's sheet name, also when the reread sheet is named differently.
void compare_sheet_pair(Notes& notes, const model::Workbook& input, const model::Workbook& reread, std::size_t index) {
  const model::Sheet& a = *input.sheets[index];
  const model::Sheet& b = *reread.sheets[index];
  const std::string sheet = formula::quote_sheet_name(a.name);
  CellContext ctx{sheet, input, reread, notes};
  for (const model::CellEntry& entry : a.cells.iter())
    compare_round_trip_cell(ctx, entry.row, entry.col, entry.cell, b.cells.get(entry.row, entry.col));
  // The first loop has already compared each cell the input holds, so only cells new in the reread
  // sheet are left. Without the holds test, shared cells would be noted twice.
  for (const model::CellEntry& entry : b.cells.iter())
    if (!a.cells.holds(entry.row, entry.col)) compare_round_trip_cell(ctx, entry.row, entry.col, std::nullopt, entry.cell);

  const auto range_text = [](const core::RangeRef& range) { return range.to_a1(); };
  report_lost_gained(notes, kMerges, sheet, key_set(a.merges, range_text), key_set(b.merges, range_text));
  report_lost_gained(notes, kTables, sheet, key_set(a.tables, table_key), key_set(b.tables, table_key));

  // With different counts only the counts are noted. With equal counts the texts are compared in
  // priority order and the first differing pair is noted; the break keeps this to one note per
  // sheet, since two swapped rules would otherwise show as two changes.
  const std::vector<std::string> cf_a = cond_format_texts(a);
  const std::vector<std::string> cf_b = cond_format_texts(b);
  if (cf_a.size() != cf_b.size()) {
    compare_counts(notes, kCondFormats, sheet, cf_a.size(), cf_b.size());
  } else {
    for (std::size_t i = 0; i < cf_a.size(); ++i) {
      if (cf_a[i] == cf_b[i]) continue;
      notes.note(kCondFormats, [&] { return sheet + ": " + cf_a[i] + std::string(kChangeArrow) + cf_b[i]; });
      break;
    }
  }
  compare_counts(notes, kValidations, sheet, a.validations.size(), b.validations.size());
  std::vector<std::string> charts_a;
  std::vector<std::string> charts_b;
  for (const model::Chart& chart : a.charts) charts_a.push_back(chart_key(chart));
  for (const model::Chart& chart : b.charts) charts_b.push_back(chart_key(chart));
  // Charts are compared as an ordered list, so a changed order is a difference too, and one note
  // shows both lists whole.
  if (charts_a != charts_b)
    notes.note(kCharts, [&] { return sheet + ": " + record_text(charts_a) + std::string(kChangeArrow) + record_text(charts_b); });
  compare_counts(notes, kComments, sheet, a.comments.size(), b.comments.size());
  // Compares texts only where both sheets have a comment at the same cell.
  for (const auto& [at, comment] : a.comments) {
    auto other = b.comments.find(at);
    if (other == b.comments.end() || other->second.text == comment.text) continue;
    notes.note(kComments, [&] {
      return sheet + "!" + at.to_a1() + ": " + json_quote(comment.text) + std::string(kChangeArrow) + json_quote(other->second.text);
    });
  }
  compare_counts(notes, kHyperlinks, sheet, a.hyperlinks.size(), b.hyperlinks.size());
  // A shape's click link is a hyperlink too, kept with the shape rather than a cell.
  const auto shape_links = [](const model::Sheet& s) {
    return static_cast<std::size_t>(std::ranges::count_if(s.shapes, [](const model::Shape& shape) { return shape.link.has_value(); }));
  };
  if (const std::size_t la = shape_links(a), lb = shape_links(b); la != lb)
    notes.note(kHyperlinks, [&] { return sheet + ": shape links " + std::to_string(la) + std::string(kChangeArrow) + std::to_string(lb); });
  compare_counts(notes, kPivots, sheet, a.pivots.size(), b.pivots.size());
  compare_reference_fields(notes, sheet, a, b);
  // Pictures in cells are drawings too: a cell that lost its picture keeps its value.
  const auto drawing_count = [](const model::Sheet& s) { return s.images.size() + s.shapes.size() + s.cell_pictures.size(); };
  compare_counts(notes, kDrawings, sheet, drawing_count(a), drawing_count(b));

  // The table's name is part of the text, so a style is tied to its table. Switching off banded
  // rows changes rows=1 to rows=0 and is noted as one text lost and one gained.
  const auto table_style = [](const model::Table& table) {
    return table.name + " " + (table.style.empty() ? std::string("(no style)") : table.style) + " rows=" +
           (table.banded_rows ? "1" : "0") + " cols=" + (table.banded_cols ? "1" : "0") + " first=" +
           (table.first_col ? "1" : "0") + " last=" + (table.last_col ? "1" : "0");
  };
  report_lost_gained(notes, kTableStyles, sheet, key_set(a.tables, table_style), key_set(b.tables, table_style));
  if (!(a.print == b.print)) notes.note(kPrint, [&] { return sheet + ": the print settings differ"; });
  // A freeze of 0 rows and 0 columns holds nothing in place, so it does not count as one: the
  // split is looked at next, and without a split the text is "none".
  const auto pane_text = [](const model::Sheet& s) {
    std::string text = "none";
    if (s.freeze && (s.freeze->first != 0 || s.freeze->second != 0))
      text = "frozen " + std::to_string(s.freeze->first) + " rows, " + std::to_string(s.freeze->second) + " columns";
    else if (s.split)
      text = "split at " + number_report_text(s.split->x) + ", " + number_report_text(s.split->y);
    return text;
  };
  if (const std::string pa = pane_text(a), pb = pane_text(b); pa != pb)
    notes.note(kPanes, [&] { return sheet + ": " + pa + std::string(kChangeArrow) + pb; });
}

// Works on the two packages' bytes and does not need the written file to be readable as a
// workbook. The fit-to-page differences go to the print category, all others to the package
// category. A comparison that returns an error adds no note, except check_package, whose error is
// itself noted.
void check_written_package(Notes& notes, const model::Workbook& workbook, std::string_view input_bytes,
                           std::string_view written) {
  if (auto problems = check_package(written)) {
    for (const std::string& problem : *problems) notes.note(kPackage, [&] { return problem; });
  } else {
    notes.note(kPackage, [&] { return problems.error(); });
  }
  // A kind counts as kept when the written package relates a part of it, whatever that
  // part holds: what the part loses, the other categories report.
  auto before = package_relationship_types(input_bytes);
  auto after = package_relationship_types(written, false);
  // Without the relationship types of both packages, the part, rich value and fit-to-page
  // comparisons below are not run either.
  if (!before || !after) return;
  for (const auto& [key, type] : *before) {
    // The calculation chain is exempt here, just as compared_part leaves it out of the part
    // comparison.
    if (key == "calcchain" || after->contains(key)) continue;
    notes.note(kPackage, [&] { return "lost relationship " + type; });
  }
  // What each part holds the other categories compare; here only that it is there, and for
  // the parts kept as read, that their bytes are.
  if (auto lost = compare_package_parts(input_bytes, written, xlsx::kept_part_bytes(workbook)))
    for (const std::string& problem : *lost) notes.note(kPackage, [&] { return problem; });
  // Error details linked from cells are not in the model: the packages show them lost.
  if (auto cells = compare_rich_value_cells(input_bytes, written))
    for (const std::string& difference : *cells) notes.note(kPackage, [&] { return difference; });
  // The model may read a setting as absent; the packages say what was lost.
  if (auto fits = compare_fit_to_page(input_bytes, written))
    for (const std::string& difference : *fits) notes.note(kPrint, [&] { return difference; });
}

// A formula's file text without the prefixes the file form puts on newer functions and
// their parameters: a save that adds one a file left out writes the proper form, no loss.
std::string without_file_prefixes(std::string_view text) {
  // Copies the text character by character and skips each prefix wherever it stands, in any letter
  // case: _xlfn.XLOOKUP(A1,B:B,C:C) becomes XLOOKUP(A1,B:B,C:C). Each of the three prefixes is six
  // characters long, which is the step taken below.
  std::string out;
  for (std::size_t i = 0; i < text.size();) {
    const std::string_view rest = text.substr(i);
    if (rest.size() >= 6 && (core::starts_with_ignore_ascii_case(rest, "_xlfn.") ||
                             core::starts_with_ignore_ascii_case(rest, "_xlws.") ||
                             core::starts_with_ignore_ascii_case(rest, "_xlpm."))) {
      i += 6;
      continue;
    }
    out += text[i++];
  }
  return out;
}

// What the model cannot tell apart but a reader of the file can: a formula's text and a
// note's text as written, sheet by sheet in workbook order (the fit counts are compared with
// the package's parts).
void compare_file_texts(Notes& notes, std::string_view input_bytes, std::string_view written) {
  // If either file's texts cannot be read, nothing is compared. Sheets are paired by position, and
  // those beyond the shorter list are passed over.
  auto before = read_sheet_texts(input_bytes);
  auto after = read_sheet_texts(written);
  if (!before || !after) return;
  for (std::size_t i = 0; i < std::min(before->size(), after->size()); ++i) {
    const SheetTexts& a = (*before)[i];
    const SheetTexts& b = (*after)[i];
    const std::string sheet = formula::quote_sheet_name(a.name);
    for (const auto& [cell, text] : a.formulas) {
      const auto it = b.formulas.find(cell);
      // A cell without a formula in the written file is passed over; compare_round_trip_cell
      // compares whether formulas are there. The prefixes are ignored only for the test, and the
      // note shows both texts as they stand in the files.
      if (it == b.formulas.end() || without_file_prefixes(it->second) == without_file_prefixes(text)) continue;
      notes.note(kFormulas, [&] { return sheet + "!" + cell + ": file text " + text + std::string(kChangeArrow) + it->second; });
    }
    for (const auto& [cell, text] : a.notes) {
      const auto it = b.notes.find(cell);
      if (it == b.notes.end() || it->second == text) continue;
      notes.note(kComments, [&] { return sheet + "!" + cell + ": note text " + json_quote(text) + std::string(kChangeArrow) + json_quote(it->second); });
    }
  }
}

}  // namespace

// An array is shown by its first element only; an empty one, or one whose first element has no
// text form, gives an empty string. Text is quoted with escapes, so the text "5" and the number 5
// look different in a report.
std::string value_report_text(const core::Value& value) {
  switch (value.kind()) {
    case core::ValueKind::Empty: return "(blank)";
    case core::ValueKind::Number: return number_report_text(value.as_number());
    case core::ValueKind::Text: return json_quote(value.as_text());
    case core::ValueKind::Bool: return value.as_bool() ? "TRUE" : "FALSE";
    case core::ValueKind::Error: return std::string(value.as_error().text());
    case core::ValueKind::Array: {
      const core::Array& array = value.as_array();
      if (array.data().empty()) return {};
      auto text = array.data().front().to_text();
      return text ? *text : std::string();
    }
  }
  return {};
}

// Brings both sides to a common form before they are compared, so that differences accepted in a
// round trip are not counted. It is applied to the input's values and the reread ones alike.
core::Value normalise_round_trip_value(const core::Value& value) {
  core::Value v = value;
  if (v.is_array()) {
    const core::Array& array = v.as_array();
    // The conditional yields a separate value before the assignment starts. This matters because
    // the element belongs to the array that v holds, and the assignment replaces that array.
    v = array.data().empty() ? core::Value() : array.data().front();
  }
  if (v.is_error()) {
    // Runs after the array step, so an array that starts with one of these errors is mapped as
    // well. Spill and Calc compare equal to Value, and a circular reference compares equal to the
    // number 0.
    const auto code = v.as_error().code();
    if (code == core::CellError::Spill || code == core::CellError::Calc) return core::Value::error(core::CellError::Value);
    if (code == core::CellError::Circ) return core::Value::number(0);
  }
  return v;
}

// The formula is part of the key, so a name that now refers elsewhere counts as one lost and one
// gained. A sheet-scoped name starts with its sheet, as in Sheet1!Rate=..., which keeps it apart
// from a workbook-wide Rate; a scope whose sheet is not found gives "?".
std::string defined_name_key(const model::Workbook& workbook, const model::DefinedName& name) {
  std::string key;
  if (name.scope) {
    const model::Sheet* sheet = workbook.sheet(*name.scope);
    key = sheet ? formula::quote_sheet_name(sheet->name) : std::string("?");
    key += '!';
  }
  return key + name.name + "=" + name.formula;
}

// A table "Sales" over A1:B3 gives: Sales A1:B3 [Item, Price]. A changed name, range, column name
// or column order makes it another table to the comparison.
std::string table_key(const model::Table& table) {
  std::string columns;
  for (std::size_t i = 0; i < table.columns.size(); ++i) {
    if (i > 0) columns += ", ";
    columns += table.columns[i].name;
  }
  return table.name + " " + table.range.to_a1() + " [" + columns + "]";
}

std::string chart_key(const model::Chart& chart) {
  return std::string(chart_kind_name(chart.kind)) + " (" + std::to_string(chart.series.size()) + " series)";
}

// Sorts pointers, so the sheet's own order stays as it is, and the stable sort keeps formats of
// equal priority in that order. The priority is not in the text: renumbering 1, 2 to 5, 9 changes
// nothing, while swapping two different rules does.
std::vector<std::string> cond_format_texts(const model::Sheet& sheet) {
  std::vector<const model::CondFormat*> formats;
  for (const model::CondFormat& format : sheet.cond_formats) formats.push_back(&format);
  std::ranges::stable_sort(formats, {}, [](const model::CondFormat* f) { return f->priority; });
  std::vector<std::string> texts;
  for (const model::CondFormat* format : formats) {
    texts.push_back(record_text(format->ranges) + " " + record_text(format->rule) +
                    " stopIfTrue=" + (format->stop_if_true ? "true" : "false"));
  }
  return texts;
}

// A non-empty error tells that the round trip did not finish. After a failed write there are no
// categories; after a failed reread there is only the package category.
RoundTripResult check_round_trip(const model::Workbook& workbook, std::string_view input_bytes,
                                 std::uint64_t example_limit) {
  RoundTripResult result;
  // A workbook with macros is written as the kind that keeps them, as a save would.
  const std::string_view written_name = workbook.vba_project ? kWrittenMacroName : kWrittenName;
  auto written = engine::export_workbook_bytes(workbook, written_name);
  if (!written) {
    result.error = "write failed: " + written.error().text();
    return result;
  }
  Notes notes(example_limit);
  // These two checks need the written bytes, so they must run before the bytes are released below.
  // Running them before the reread also lets a file that cannot be opened still report its package
  // problems.
  check_written_package(notes, workbook, input_bytes, *written);
  compare_file_texts(notes, input_bytes, *written);
  auto reread = engine::open_bytes(written_name, *written);
  // Swapping with an empty string frees the written bytes, so they are not held in memory during
  // the model comparison. Nothing after this line may read them.
  std::string().swap(*written);
  if (!reread) {
    result.categories.push_back(notes.take(kPackage));
    result.error = "reading the written file failed: " + reread.error().text();
    return result;
  }
  const model::Workbook& back = reread->workbook;

  std::vector<std::string> names_a;
  std::vector<std::string> names_b;
  for (const auto& sheet : workbook.sheets) names_a.push_back(sheet->name);
  for (const auto& sheet : back.sheets) names_b.push_back(sheet->name);
  // The names are compared as one ordered list, so a lost, added, renamed or moved sheet gives a
  // single note that shows both lists.
  if (names_a != names_b)
    notes.note(kSheets, [&] { return record_text(names_a) + std::string(kChangeArrow) + record_text(names_b); });
  // Sheets beyond the shorter list have no partner and are not compared; their names already
  // differ in the lists above.
  for (std::size_t i = 0; i < std::min(workbook.sheets.size(), back.sheets.size()); ++i)
    compare_sheet_pair(notes, workbook, back, i);
  const auto name_keys = [](const model::Workbook& book) {
    std::set<std::string> keys;
    for (const model::DefinedName& name : book.names) keys.insert(defined_name_key(book, name));
    return keys;
  };
  report_lost_gained(notes, kNames, "workbook", name_keys(workbook), name_keys(back));

  // Each category is handed over in enum order, also those without differences, so a finished
  // round trip has kCategoryCount entries.
  for (std::size_t i = 0; i < kCategoryCount; ++i) result.categories.push_back(notes.take(static_cast<Category>(i)));
  return result;
}

}  // namespace tabulon::check
