#include "tabulon/check/file_check.hpp"

#include <algorithm>
#include <cmath>
#include <exception>
#include <new>
#include <set>
#include <unordered_map>

#include "tabulon/calc/recalc.hpp"
#include "tabulon/core/ascii.hpp"
#include "tabulon/check/volatile_cells.hpp"
#include "tabulon/core/unicode.hpp"
#include "tabulon/engine/headless.hpp"
#include "tabulon/formula/printer.hpp"
#include "tabulon/model/formula.hpp"
#include "tabulon/xlsx/file_kind.hpp"
#include "tabulon/xlsx/xls_reader.hpp"

namespace tabulon::check {

namespace {

constexpr std::string_view kNoFunction = "(no function)";
constexpr std::string_view kUnparsed = "(unparsed)";

/// A mismatch found by the classification pass, before its record is built.
struct Pending {
  calc::CellKey cell;
  std::vector<std::string> functions;
  bool primary = true;
};

// What the opening read the bytes as: it goes by what they hold, the name deciding only
// between the text forms.
ReadFormat detect_read_format(std::string_view path, std::string_view bytes) {
  static const xlsx::FileKindProbes probes = [] {
    xlsx::FileKindProbes p = xlsx::default_file_kind_probes();
    p.cfb_has_workbook_stream = &xlsx::cfb_has_workbook_stream;
    return p;
  }();
  switch (xlsx::detect_file_kind(bytes, probes)) {
    case xlsx::FileKind::Xlsx: return ReadFormat::Xlsx;
    case xlsx::FileKind::Xlsb: return ReadFormat::Xlsb;
    case xlsx::FileKind::Ods: return ReadFormat::Ods;
    case xlsx::FileKind::Xls: return ReadFormat::Xls;
    default: break;
  }
  const std::size_t dot = path.rfind('.');
  const bool json = dot != std::string_view::npos && core::eq_ignore_ascii_case(path.substr(dot + 1), "json");
  return json ? ReadFormat::Json : ReadFormat::Text;
}

core::Value first_element(core::Value value) {
  if (!value.is_array()) return value;
  const core::Array& array = value.as_array();
  return array.data().empty() ? core::Value() : array.data().front();
}

core::Value recomputed_value(const model::Workbook& copy, const calc::CellKey& key) {
  const model::Sheet* sheet = copy.sheet(key.sheet);
  return sheet ? first_element(sheet->cells.value_at(key.row, key.col)) : core::Value();
}

std::vector<std::string> function_list(const model::Formula& formula) {
  const model::SharedExpr tree = formula.parsed();
  if (!tree) return {std::string(kUnparsed)};
  std::set<std::string_view> names;
  tree->walk([&](const formula::Expr& node) {
    if (const auto* call = node.get_if<formula::Expr::Call>()) names.insert(call->name);
  });
  if (names.empty()) return {std::string(kNoFunction)};
  return {names.begin(), names.end()};
}

/// Where the mismatches are: per sheet the columns holding one, per (sheet, column) the rows,
/// so a precedent rectangle is answered by range look-ups rather than a scan of its cells.
class MismatchIndex {
 public:
  explicit MismatchIndex(const std::vector<Pending>& pending) {
    for (const Pending& p : pending) {
      columns_[p.cell.sheet].insert(p.cell.col);
      rows_[column_key(p.cell.sheet, p.cell.col)].insert(p.cell.row);
    }
  }

  /// Whether the area holds a mismatch other than `self`.
  [[nodiscard]] bool holds_other(const calc::Area& area, const calc::CellKey& self) const {
    const auto columns = columns_.find(area.sheet);
    if (columns == columns_.end()) return false;
    for (auto col = columns->second.lower_bound(area.start_col);
         col != columns->second.end() && *col <= area.end_col; ++col) {
      const std::set<std::uint32_t>& rows = rows_.at(column_key(area.sheet, *col));
      auto row = rows.lower_bound(area.start_row);
      if (row != rows.end() && area.sheet == self.sheet && *col == self.col && *row == self.row) ++row;
      if (row != rows.end() && *row <= area.end_row) return true;
    }
    return false;
  }

 private:
  static std::uint64_t column_key(std::size_t sheet, std::uint32_t col) {
    return (static_cast<std::uint64_t>(sheet) << 32) | col;
  }
  std::unordered_map<std::size_t, std::set<std::uint32_t>> columns_;
  std::unordered_map<std::uint64_t, std::set<std::uint32_t>> rows_;
};

void triage(FileCheck& result, std::vector<Pending>& pending, const calc::CalcGraph& graph) {
  const MismatchIndex index(pending);
  for (Pending& p : pending) {
    for (const calc::Area& area : graph.precedents_of(p.cell)) {
      if (index.holds_other(area, p.cell)) {
        p.primary = false;
        break;
      }
    }
    if (p.primary)
      for (const std::string& name : p.functions) ++result.functions[name].primary;
  }
}

void build_records(FileCheck& result, std::vector<Pending>& pending, const model::Workbook& as_read,
                   const model::Workbook& copy, std::uint64_t max_report) {
  std::ranges::stable_partition(pending, [](const Pending& p) { return p.primary; });
  const std::size_t count = static_cast<std::size_t>(std::min<std::uint64_t>(max_report, pending.size()));
  result.mismatches.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    Pending& p = pending[i];
    const model::Sheet& sheet = *as_read.sheets[p.cell.sheet];
    const auto cell = sheet.cells.get(p.cell.row, p.cell.col);
    Mismatch m;
    m.cell = formula::quote_sheet_name(sheet.name) + "!" + core::CellRef{p.cell.row, p.cell.col}.to_a1();
    if (cell && cell->formula)
      m.formula = cell->formula->array ? "{=" + cell->formula->text + "}" : "=" + cell->formula->text;
    m.functions = std::move(p.functions);
    m.expected = cell ? cell->value : core::Value();
    m.actual = recomputed_value(copy, p.cell);
    m.kind = std::string(mismatch_kind(m.expected, m.actual));
    m.primary = p.primary;
    result.mismatches.push_back(std::move(m));
  }
}

/// Counts every formula cell of the workbook as read as volatile, without oracle or compared,
/// compares the last kind, and returns the mismatches in discovery order.
std::vector<Pending> classify_cells(FileCheck& result, const model::Workbook& as_read, const model::Workbook& copy,
                                    const CellKeySet& volatile_cells, double tolerance) {
  std::vector<Pending> pending;
  for (std::size_t sheet = 0; sheet < as_read.sheets.size(); ++sheet) {
    for (const model::CellEntry& entry : as_read.sheets[sheet]->cells.iter()) {
      if (!entry.cell.formula) continue;
      const calc::CellKey key{sheet, entry.row, entry.col};
      if (volatile_cells.contains(key)) {
        ++result.volatile_cells;
        continue;
      }
      if (entry.cell.value.is_empty() || result.stale_cache) {
        ++result.no_oracle;
        continue;
      }
      ++result.checked;
      const core::Value recomputed = recomputed_value(copy, key);
      std::vector<std::string> functions = function_list(*entry.cell.formula);
      bool bool_as_number = false;
      const bool agree = values_agree(entry.cell.value, recomputed, tolerance, &bool_as_number);
      for (const std::string& name : functions) {
        FunctionStats& stats = result.functions[name];
        ++stats.checked;
        if (!agree) ++stats.mismatched;
      }
      if (agree) {
        ++result.matched;
        if (bool_as_number) ++result.bool_as_number;
        continue;
      }
      ++result.mismatched;
      std::string signature(signature_type_name(entry.cell.value));
      signature += " \u2192 ";
      signature += signature_type_name(recomputed);
      ++result.signatures[signature];
      pending.push_back({key, std::move(functions), true});
    }
  }
  return pending;
}

}  // namespace

std::string_view read_format_name(ReadFormat format) {
  switch (format) {
    case ReadFormat::Xlsx: return "xlsx";
    case ReadFormat::Xlsb: return "xlsb";
    case ReadFormat::Ods: return "ods";
    case ReadFormat::Xls: return "xls";
    case ReadFormat::Json: return "json";
    case ReadFormat::Text: return "text";
  }
  return "xlsx";
}

bool imported_as_data_only(ReadFormat format) { return format == ReadFormat::Xlsb || format == ReadFormat::Ods; }

bool values_agree(const core::Value& c, const core::Value& r, double tolerance, bool* bool_as_number) {
  using K = core::ValueKind;
  if (c.kind() == K::Number && r.kind() == K::Bool) {
    const bool agree = (c.as_number() == 1.0 && r.as_bool()) || (c.as_number() == 0.0 && !r.as_bool());
    if (agree && bool_as_number != nullptr) *bool_as_number = true;
    return agree;
  }
  if (c.kind() != r.kind()) return false;
  switch (c.kind()) {
    case K::Number: {
      const double a = c.as_number();
      const double b = r.as_number();
      const double diff = std::abs(a - b);
      if (std::isnan(diff)) return false;
      // std::fmax ignores a NaN operand.
      const double scale = std::fmax(1.0, std::fmax(std::abs(a), std::abs(b)));
      return diff <= tolerance * scale;
    }
    case K::Text: return c.as_text() == r.as_text();
    case K::Bool: return c.as_bool() == r.as_bool();
    case K::Error: return c.as_error() == r.as_error();
    default: return false;
  }
}

std::string_view signature_type_name(const core::Value& value) {
  switch (value.kind()) {
    case core::ValueKind::Empty: return "blank";
    case core::ValueKind::Number: return "number";
    case core::ValueKind::Text: return "text";
    case core::ValueKind::Bool: return "bool";
    case core::ValueKind::Array: return "array";
    case core::ValueKind::Error: return value.as_error().text();
  }
  return "blank";
}

std::string_view mismatch_kind(const core::Value& c, const core::Value& r) {
  using K = core::ValueKind;
  if (r.kind() == K::Empty) return "blank";
  if (r.kind() == K::Number && c.kind() == K::Number) return "numeric";
  if (r.kind() == K::Text && c.kind() == K::Text) return "text";
  if (r.kind() == K::Bool && c.kind() == K::Bool) return "bool";
  return c.is_error() || r.is_error() ? "error" : "type";
}

std::vector<std::pair<std::string, FunctionStats>> function_stats_list(
    const std::map<std::string, FunctionStats>& functions) {
  std::vector<std::pair<std::string, FunctionStats>> list(functions.begin(), functions.end());
  std::ranges::stable_sort(list, [](const auto& a, const auto& b) {
    if (a.second.primary != b.second.primary) return a.second.primary > b.second.primary;
    if (a.second.mismatched != b.second.mismatched) return a.second.mismatched > b.second.mismatched;
    return a.first < b.first;
  });
  return list;
}

std::string ellipsize_front(std::string_view text, std::uint64_t n) {
  const std::size_t length = core::utf8_length(text);
  if (length <= n) return std::string(text);
  if (n == 0) return "\u2026";
  // Skip length - (n - 1) characters from the front.
  std::size_t pos = 0;
  for (std::uint64_t skipped = 0; skipped < length - (n - 1); ++skipped) (void)core::decode_utf8(text, pos);
  return "\u2026" + std::string(text.substr(pos));
}

FileCheck check_file(std::string_view path, std::string_view bytes, double tolerance, std::uint64_t max_report) {
  FileCheck result;
  result.path = std::string(path);
  auto opened = engine::open_bytes(path, bytes);
  if (!opened) {
    result.error = opened.error().text();
    return result;
  }
  result.format = detect_read_format(path, bytes);
  result.warnings = opened->warnings.size();
  opened->warnings.clear();
  const model::Workbook& as_read = opened->workbook;

  model::Workbook copy = as_read;
  calc::CalcGraph graph;
  calc::recalc_all(graph, copy);

  result.stale_cache = detect_stale_cache(bytes);
  const VolatileCells volatiles = find_volatile_cells(as_read, copy, graph, find_volatile_names(as_read));
  result.formula_cells = volatiles.formula_cells;

  std::vector<Pending> pending = classify_cells(result, as_read, copy, volatiles.cells, tolerance);
  triage(result, pending, graph);
  build_records(result, pending, as_read, copy, max_report);
  // The round trip holds a second workbook; what only the comparison needed goes first.
  pending = {};
  graph = calc::CalcGraph();
  opened->workbook = model::Workbook();
  // An imported workbook is judged by what the import holds: the package written from it
  // has none of the source file's own parts to compare with.
  result.round_trip = check_round_trip(copy, result.format == ReadFormat::Xlsx ? bytes : std::string_view(), max_report);
  return result;
}

FileCheck check_file_guarded(std::string_view path, std::string_view bytes, double tolerance,
                             std::uint64_t max_report) {
  try {
    return check_file(path, bytes, tolerance, max_report);
  } catch (const std::bad_alloc&) {
    FileCheck result;
    result.path = std::string(path);
    result.error = "there isn't enough memory to check this file";
    return result;
  } catch (const std::exception& failure) {
    FileCheck result;
    result.path = std::string(path);
    result.error = "internal error while checking: " + std::string(failure.what());
    return result;
  } catch (...) {
    FileCheck result;
    result.path = std::string(path);
    result.error = "internal error while checking: ";
    return result;
  }
}

}  // namespace tabulon::check
