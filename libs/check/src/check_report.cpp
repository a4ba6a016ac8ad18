/*
 * Adds up the results of checked files and presents them as text lines or as JSON.
 * sum_check_totals runs first over the results; its totals then go, with the same results, to
 * check_report_text or check_report_json, which trust the two to belong together. The text form
 * prints the details of the files, a summary table, rankings and closing totals through the
 * LineSink, while the JSON form builds one value. Both take the ranking of functions from
 * function_stats_list, so they agree on its order.
 */
#include "tabulon/check/check_report.hpp"

#include <algorithm>

#include "tabulon/core/unicode.hpp"

namespace tabulon::check {

namespace {

using engine::JsonValue;

constexpr std::size_t kMinPathWidth = 4;
constexpr std::size_t kMaxPathWidth = 50;

// Pads by core::utf8_length, not by bytes, so non-ASCII names still line up. Text wider than the
// column is returned whole and pushes the row out; the test also keeps the unsigned width - length
// from wrapping round.
std::string right(const std::string& text, std::size_t width) {
  const std::size_t length = core::utf8_length(text);
  return length >= width ? text : std::string(width - length, ' ') + text;
}

std::string left(const std::string& text, std::size_t width) {
  const std::size_t length = core::utf8_length(text);
  return length >= width ? text : text + std::string(width - length, ' ');
}

std::string count(std::uint64_t n, std::size_t width) { return right(std::to_string(n), width); }

// False for an empty category list, which is what a failed write leaves, so callers test
// round_trip.error as well before calling a file equal.
bool has_differences(const RoundTripResult& round_trip) {
  return std::ranges::any_of(round_trip.categories, [](const RoundTripCategory& c) { return c.diffs > 0; });
}

void file_lines(const FileCheck& r, const LineSink& out) {
  out("== " + r.path);
  if (r.error) {
    out("  can't open: " + *r.error);
    return;
  }
  // A workbook's name on text, or a format imported without its formulas, would otherwise
  // pass for a workbook whose formulas all agree.
  if (r.format == ReadFormat::Text) out("  read as text, not as a workbook package");
  out("  formulas " + std::to_string(r.formula_cells) + ": " + std::to_string(r.checked) + " checked, " +
      std::to_string(r.matched) + " matched, " + std::to_string(r.mismatched) + " mismatched, " +
      std::to_string(r.no_oracle) + " no oracle, " + std::to_string(r.volatile_cells) + " volatile");
  if (imported_as_data_only(r.format))
    out("  (." + std::string(read_format_name(r.format)) +
        " opens as data only: its formulas come in as their saved results, so none is recomputed)");
  if (r.stale_cache) out("  (the producer asked for a full recalculation on load: its cached values aren't results)");
  if (r.bool_as_number > 0)
    out("  (" + std::to_string(r.bool_as_number) +
        " matched TRUE/FALSE results were saved by the producer as 1/0, without t=\"b\")");
  for (const Mismatch& m : r.mismatches) {
    std::string functions;
    for (const std::string& name : m.functions) functions += (functions.empty() ? "" : " ") + name;
    out(std::string("  ") + (m.primary ? "mismatch" : "  (downstream)") + " " + m.cell + "  " +
        escape_controls(m.formula) + "  expected " + value_report_text(m.expected) + "  got " +
        value_report_text(m.actual) + "  [" + functions + "]");
  }
  // The list may hold fewer entries than the count: with 25 mismatched and 20 kept, this reports 5
  // more.
  if (r.mismatches.size() < r.mismatched)
    out("  \u2026 " + std::to_string(r.mismatched - r.mismatches.size()) + " more mismatches");
  if (r.round_trip.error) out("  round trip: " + *r.round_trip.error);
  // An error and differences can occur together: a failed read-back still carries its "package"
  // category, which the loop below prints after the error line.
  if (!r.round_trip.error && !has_differences(r.round_trip)) out("  round trip: all equal");
  for (const RoundTripCategory& c : r.round_trip.categories) {
    if (c.diffs == 0) continue;
    out("  round trip " + c.name + ": " + std::to_string(c.diffs) + " difference(s)");
    for (const std::string& example : c.examples) out("    " + escape_controls(example));
    if (c.examples.size() < c.diffs) out("    \u2026 " + std::to_string(c.diffs - c.examples.size()) + " more");
  }
}

// The path column fits the longest path within 4 to 50: a longest path of 72 gives 50 and one of 3
// gives 4, the length of the heading "file". The number widths in the heading and in the rows are
// written separately and must be changed together.
void summary_table(std::span<const FileCheck> results, const LineSink& out) {
  std::size_t width = kMinPathWidth;
  for (const FileCheck& r : results) width = std::max(width, core::utf8_length(r.path));
  width = std::min(width, kMaxPathWidth);
  out(left("file", width) + "  " + right("formulas", 8) + "  " + right("checked", 8) + "  " + right("matched", 8) +
      "  " + right("mismatch", 8) + "  " + right("no-oracle", 9) + "  " + right("volatile", 8) + "  round trip");
  for (const FileCheck& r : results) {
    std::string row = left(ellipsize_front(r.path, width), width);
    if (r.error) {
      // Why is said once, in the file's own lines above.
      out(row + "  not opened");
      continue;
    }
    // The last column shows one verdict: "FAILED" hides any category names, otherwise the
    // differing ones are joined as in "values,package", and no differences gives "ok".
    std::string cell;
    if (r.round_trip.error) {
      cell = "FAILED";
    } else {
      for (const RoundTripCategory& c : r.round_trip.categories)
        if (c.diffs > 0) cell += (cell.empty() ? "" : ",") + c.name;
      if (cell.empty()) cell = "ok";
    }
    out(row + "  " + count(r.formula_cells, 8) + "  " + count(r.checked, 8) + "  " + count(r.matched, 8) + "  " +
        count(r.mismatched, 8) + "  " + count(r.no_oracle, 9) + "  " + count(r.volatile_cells, 8) + "  " + cell);
  }
}

JsonValue function_json(const std::string& name, const FunctionStats& stats) {
  return JsonValue{{"checked", stats.checked},
                   {"mismatched", stats.mismatched},
                   {"name", name},
                   {"primary", stats.primary}};
}

// An array, not an object keyed by name, because the order of function_stats_list is the ranking
// and has to survive. An empty map still gives an array.
JsonValue functions_json(const std::map<std::string, FunctionStats>& functions) {
  JsonValue list = JsonValue::array();
  for (const auto& [name, stats] : function_stats_list(functions)) list.push_back(function_json(name, stats));
  return list;
}

JsonValue signatures_json(const std::map<std::string, std::uint64_t>& signatures) {
  JsonValue object = JsonValue::object();
  for (const auto& [text, n] : signatures) object[text] = n;
  return object;
}

JsonValue optional_text(const std::optional<std::string>& text) { return text ? JsonValue(*text) : JsonValue(); }

}  // namespace

// Keeps formulas and examples on one report line. Working byte by byte is sound for UTF-8, whose
// multi-byte sequences contain no ASCII bytes. Backslashes pass unchanged, so the result is for
// reading, not for turning back into the original.
std::string escape_controls(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    if (c == '\n') out += "\\n";
    else if (c == '\r') out += "\\r";
    else if (c == '\t') out += "\\t";
    else out += c;
  }
  return out;
}

// Cells without an oracle, volatile cells, a stale cache and warnings don't fail a file; they
// limit what could be compared without showing a difference.
bool file_check_failed(const FileCheck& r) {
  return r.error || r.mismatched > 0 || r.round_trip.error || has_differences(r.round_trip);
}

// A file that didn't open adds to files and failed_to_open and to nothing else, so opened +
// failed_to_open equals files and the cell counts come from opened files.
CheckTotals sum_check_totals(std::span<const FileCheck> results) {
  CheckTotals t;
  t.files = results.size();
  for (const FileCheck& r : results) {
    if (r.error) {
      ++t.failed_to_open;
      continue;
    }
    ++t.opened;
    t.formula_cells += r.formula_cells;
    t.checked += r.checked;
    t.matched += r.matched;
    t.mismatched += r.mismatched;
    t.no_oracle += r.no_oracle;
    t.volatile_cells += r.volatile_cells;
    t.bool_as_number += r.bool_as_number;
    // A failed round trip counts in both totals, so round_trip_failed is a part of
    // round_trip_differing: one failed file and two differing ones give 3 differing, 1 failed.
    if (r.round_trip.error) {
      ++t.round_trip_failed;
      ++t.round_trip_differing;
    } else if (has_differences(r.round_trip)) {
      ++t.round_trip_differing;
    }
    // Counts files, not differences: a file with 40 differences in "values" adds 1 here. Functions
    // and signatures below add up their full counts instead.
    for (const RoundTripCategory& c : r.round_trip.categories)
      if (c.diffs > 0) ++t.categories_differing[c.name];
    for (const auto& [name, stats] : r.functions) {
      FunctionStats& sum = t.functions[name];
      sum.checked += stats.checked;
      sum.mismatched += stats.mismatched;
      sum.primary += stats.primary;
    }
    for (const auto& [text, n] : r.signatures) t.signatures[text] += n;
  }
  return t;
}

// Takes the totals as given instead of summing again. max_report limits the two rankings here; the
// mismatches of a file are printed as far as the result kept them.
void check_report_text(std::span<const FileCheck> results, const CheckTotals& totals, std::uint64_t max_report,
                       const LineSink& out) {
  for (const FileCheck& r : results) file_lines(r, out);
  out("");
  summary_table(results, out);
  // Zero still shows the top row of each ranking. With 2, shown is 0 and 1 for the printed rows
  // and the loop stops when it finds 2.
  const std::uint64_t rows = max_report == 0 ? 1 : max_report;
  if (!totals.functions.empty()) {
    out("");
    out("top mismatching functions (primary = no mismatching precedent):");
    out("  " + left("function", 20) + "  " + right("primary", 8) + "  " + right("mismatched", 10) + "  " +
        right("checked", 8));
    std::uint64_t shown = 0;
    for (const auto& [name, stats] : function_stats_list(totals.functions)) {
      if (shown++ == rows) break;
      out("  " + left(name, 20) + "  " + count(stats.primary, 8) + "  " + count(stats.mismatched, 10) + "  " +
          count(stats.checked, 8));
    }
  }
  if (!totals.signatures.empty()) {
    out("");
    out("mismatch signatures (expected \u2192 Merrow Tessel):");
    std::vector<std::pair<std::string, std::uint64_t>> list(totals.signatures.begin(), totals.signatures.end());
    // The map supplies the texts in byte order and the stable sort keeps that order among equal
    // counts, so b:5, a:5, c:7 prints as c, a, b and repeated runs give the same report.
    std::ranges::stable_sort(list, [](const auto& a, const auto& b) { return a.second > b.second; });
    std::uint64_t shown = 0;
    for (const auto& [text, n] : list) {
      if (shown++ == rows) break;
      out("  " + count(n, 8) + "  " + text);
    }
  }
  out("");
  out("files: " + std::to_string(totals.files) + " (" + std::to_string(totals.opened) + " opened, " +
      std::to_string(totals.failed_to_open) + " failed to open)");
  out("formula cells: " + std::to_string(totals.formula_cells) + " (" + std::to_string(totals.checked) +
      " checked: " + std::to_string(totals.matched) + " matched, " + std::to_string(totals.mismatched) +
      " mismatched; " + std::to_string(totals.no_oracle) + " no oracle; " + std::to_string(totals.volatile_cells) +
      " volatile)");
  if (totals.bool_as_number > 0)
    out("booleans saved as 1/0 by the producer: " + std::to_string(totals.bool_as_number) + " (counted as matched)");
  // The base is the opened files, since a file that didn't open had no round trip; the failures
  // added in brackets are already within the first number.
  std::string line = "round trip: " + std::to_string(totals.round_trip_differing) + " of " +
                     std::to_string(totals.opened) + " files differ";
  if (totals.round_trip_failed > 0) line += " (" + std::to_string(totals.round_trip_failed) + " failed)";
  if (!totals.categories_differing.empty()) {
    line += "; categories (files): ";
    bool first = true;
    for (const auto& [name, n] : totals.categories_differing) {
      line += (first ? "" : ", ") + name + " " + std::to_string(n);
      first = false;
    }
  }
  out(line);
}

// The formula goes in as it is, without escape_controls, because the JSON form carries line breaks
// itself; the values use the engine's JSON form instead of the report's short text.
JsonValue check_mismatch_json(const Mismatch& m) {
  JsonValue functions = JsonValue::array();
  for (const std::string& name : m.functions) functions.push_back(name);
  return JsonValue{{"actual", engine::value_to_json(m.actual)},
                   {"cell", m.cell},
                   {"expected", engine::value_to_json(m.expected)},
                   {"formula", m.formula},
                   {"functions", std::move(functions)},
                   {"kind", m.kind},
                   {"primary", m.primary}};
}

// "equal" comes from the count, not from the examples, which are capped: with a limit of 0 a
// category can have 30 differences and no example.
std::pair<std::string, JsonValue> round_trip_category_json(const RoundTripCategory& c) {
  JsonValue examples = JsonValue::array();
  for (const std::string& example : c.examples) examples.push_back(example);
  return {c.name, JsonValue{{"diffs", c.diffs}, {"equal", c.diffs == 0}, {"examples", std::move(examples)}}};
}

// Has the same keys whether or not the file opened, so a reader can rely on them. For an unopened
// file "opened" is false, "format" is a default JsonValue and the counts are whatever the result
// holds.
JsonValue check_file_report_json(const FileCheck& r) {
  JsonValue mismatches = JsonValue::array();
  for (const Mismatch& m : r.mismatches) mismatches.push_back(check_mismatch_json(m));
  JsonValue calc{{"boolAsNumber", r.bool_as_number},
                 {"checked", r.checked},
                 {"formulaCells", r.formula_cells},
                 {"functions", functions_json(r.functions)},
                 {"matched", r.matched},
                 {"mismatched", r.mismatched},
                 {"mismatches", std::move(mismatches)},
                 {"noOracle", r.no_oracle},
                 {"signatures", signatures_json(r.signatures)},
                 {"staleCache", r.stale_cache},
                 {"volatile", r.volatile_cells}};
  JsonValue categories = JsonValue::object();
  JsonValue differing = JsonValue::array();
  // The object allows lookup by name, while "differing" lists the names with differences in report
  // order.
  for (const RoundTripCategory& c : r.round_trip.categories) {
    auto [name, object] = round_trip_category_json(c);
    categories[name] = std::move(object);
    if (c.diffs > 0) differing.push_back(c.name);
  }
  return JsonValue{{"calc", std::move(calc)},
                   {"error", optional_text(r.error)},
                   {"format", r.error ? JsonValue() : JsonValue(std::string(read_format_name(r.format)))},
                   {"opened", !r.error.has_value()},
                   {"path", r.path},
                   {"roundTrip",
                    {{"categories", std::move(categories)},
                     {"differing", std::move(differing)},
                     {"error", optional_text(r.round_trip.error)}}},
                   {"warnings", r.warnings}};
}

// Unlike the text report it applies no row limit, so the complete function and signature lists are
// included. The tolerance is recorded because the matched and mismatched counts mean little
// without it.
JsonValue check_report_json(std::span<const FileCheck> results, const CheckTotals& t, double tolerance) {
  JsonValue files = JsonValue::array();
  for (const FileCheck& r : results) files.push_back(check_file_report_json(r));
  JsonValue categories = JsonValue::object();
  for (const auto& [name, n] : t.categories_differing) categories[name] = n;
  JsonValue totals{{"boolAsNumber", t.bool_as_number},
                   {"categoriesDiffering", std::move(categories)},
                   {"checked", t.checked},
                   {"failedToOpen", t.failed_to_open},
                   {"files", t.files},
                   {"formulaCells", t.formula_cells},
                   {"matched", t.matched},
                   {"mismatched", t.mismatched},
                   {"noOracle", t.no_oracle},
                   {"opened", t.opened},
                   {"roundTripDiffering", t.round_trip_differing},
                   {"roundTripFailed", t.round_trip_failed},
                   {"volatile", t.volatile_cells}};
  return JsonValue{{"files", std::move(files)},
                   {"functions", functions_json(t.functions)},
                   {"schema", "tabulon-check/1"},
                   {"signatures", signatures_json(t.signatures)},
                   {"tolerance", tolerance},
                   {"totals", std::move(totals)}};
}

}  // namespace tabulon::check
