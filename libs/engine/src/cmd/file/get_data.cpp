// Get data: delimited text or a JSON array of objects, inline or from a file, or a block of
// the workbook itself, lands on a new sheet as a table. Each part of an import is a command
// of its own, so a failure of any part leaves the workbook as it was.
#include <algorithm>
#include <set>

#include "helpers/file_bytes.hpp"
#include "cmd/file/file_commands.hpp"
#include "cmd/file/file_format.hpp"
#include "tabulon/core/cell_ref.hpp"
#include "tabulon/engine/appearance.hpp"
#include "tabulon/engine/command_params.hpp"
#include "tabulon/engine/engine.hpp"
#include "tabulon/jsonbook/workbook_json.hpp"

namespace tabulon::engine::file {
namespace {

constexpr std::size_t kMaxImportRows = 1'048'576;
constexpr std::size_t kMaxCopiedCells = 2'000'000;
constexpr std::size_t kMaxSheetNameChars = 31;
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

struct GetDataParams {
  std::optional<std::string> path;
  std::optional<std::string> text;
  std::optional<std::string> delimiter;
  std::optional<std::string> sheet;
  static const jsonbook::RecordSpec& record_spec() {
    using P = GetDataParams;
    return describe_params<P>("GetDataParams", std::array{param<&P::path>("path"), param<&P::text>("text"),
                                                          param<&P::delimiter>("delimiter"),
                                                          param<&P::sheet>("sheet")});
  }
};

struct TableRangeParams {
  std::optional<std::string> range;
  static const jsonbook::RecordSpec& record_spec() {
    using P = TableRangeParams;
    return describe_params<P>("TableRangeParams", std::array{param<&P::range>("range")});
  }
};

using Rows = std::vector<std::vector<JsonValue>>;

// A JSON array: the headers are every object's member names, once, in order of first
// appearance (each object's own in key order); one row per element.
EngineResult<Rows> json_rows(std::string_view text) {
  auto list = jsonbook::parse_json_value_list(text);
  if (!list) return std::unexpected(EngineError::invalid_params_msg("data.getData", list.error().text()));
  std::vector<std::string> headers;
  std::set<std::string, std::less<>> seen;
  for (const JsonValue& element : *list) {
    if (!element.is_object()) continue;
    for (const auto& [key, value] : element.items()) {
      if (seen.insert(key).second) headers.push_back(key);
    }
  }
  Rows rows;
  rows.reserve(list->size() + 1);
  rows.emplace_back(headers.begin(), headers.end());
  for (const JsonValue& element : *list) {
    std::vector<JsonValue>& row = rows.emplace_back();
    row.reserve(headers.size());
    for (const std::string& header : headers) {
      const auto found = element.is_object() ? element.find(header) : element.end();
      row.push_back(element.is_object() && found != element.end() ? *found : JsonValue(nullptr));
    }
  }
  return rows;
}

JsonValue cell_json(const core::Value& value) {
  switch (value.kind()) {
    case core::ValueKind::Number:
      return std::isfinite(value.as_number()) ? JsonValue(value.as_number()) : JsonValue(nullptr);
    case core::ValueKind::Bool:
      return value.as_bool();
    case core::ValueKind::Text:
      return std::string(value.as_text());
    case core::ValueKind::Error:
      return value.to_display_text();
    default:
      return nullptr;
  }
}

// The first line holds a tab: tab separated; else commas, unless a delimiter is given.
EngineResult<std::uint8_t> choose_delimiter(const std::optional<std::string>& given, std::string_view text) {
  if (given && !given->empty()) {
    if (static_cast<unsigned char>(given->front()) >= 0x80)
      return std::unexpected(EngineError::invalid_params_here("`delimiter` must be one ASCII character"));
    return static_cast<std::uint8_t>(given->front());
  }
  const std::string_view first_line = text.substr(0, text.find('\n'));
  return first_line.find('\t') != std::string_view::npos ? '\t' : ',';
}

EngineResult<Rows> delimited_rows(std::string_view bytes, std::uint8_t delimiter) {
  auto imported = import_csv(bytes, CsvImportOptions{0, 1, delimiter, 0});
  if (!imported) return std::unexpected(failed_error_from_str(imported.error().display()));
  if (imported->workbook.sheets.empty()) return std::unexpected(failed_error_from_str("The file is empty."));
  const model::Sheet& sheet = *imported->workbook.sheets.front();
  const std::optional<core::RangeRef> used = sheet.used_range();
  if (!used) return std::unexpected(failed_error_from_str("The file is empty."));
  if (used->row_count() > kMaxImportRows) return std::unexpected(failed_error_from_str("Nothing to import."));
  Rows rows;
  rows.reserve(used->row_count());
  for (std::uint32_t r = used->start.row; r <= used->end.row; ++r) {
    std::vector<JsonValue>& row = rows.emplace_back();
    row.reserve(used->col_count());
    for (std::uint32_t c = used->start.col; c <= used->end.col; ++c) row.push_back(cell_json(sheet.value_at(r, c)));
  }
  return rows;
}

// The file name without its last extension, cut to a sheet name's length.
std::optional<std::string> sheet_name_from_path(std::string_view path) {
  std::string_view name = path.substr(path.find_last_of('/') + 1);
  if (const std::size_t dot = name.rfind('.'); dot != std::string_view::npos && dot > 0 && name != "..")
    name = name.substr(0, dot);
  std::string out;
  std::size_t chars = 0;
  for (std::size_t i = 0; i < name.size(); ++i) {
    const bool starts_char = (static_cast<unsigned char>(name[i]) & 0xC0) != 0x80;
    if (starts_char && ++chars > kMaxSheetNameChars) break;
    out.push_back(name[i]);
  }
  if (out.empty()) return std::nullopt;
  return out;
}

std::string column_letters(std::uint32_t col) { return core::CellRef{0, col}.to_a1().substr(0, core::CellRef{0, col}.to_a1().size() - 1); }

EngineResult<JsonValue> import_rows(Engine& engine, Rows rows, std::optional<std::string> sheet_name) {
  if (rows.empty() || rows.size() > kMaxImportRows) return std::unexpected(failed_error_from_str("Nothing to import."));
  std::size_t cols = 1;
  for (const auto& row : rows) cols = std::max(cols, row.size());
  const std::size_t row_count = rows.size();

  JsonValue name = sheet_name ? JsonValue(*sheet_name) : JsonValue(nullptr);
  auto inserted = engine.execute("home.insertSheet", JsonValue{{"name", name}});
  if (!inserted) inserted = engine.execute("home.insertSheet", JsonValue::object());
  if (!inserted) return std::unexpected(std::move(inserted).error());
  JsonValue sheet = JsonValue(nullptr);
  if (inserted->is_object() && inserted->contains("name")) sheet = (*inserted)["name"];
  if (sheet.is_null()) {
    TB_TRY(const Document* doc, engine.active_document());
    sheet = doc->workbook->sheets[doc->workbook->active_sheet]->name;
  }

  JsonValue values = JsonValue::array();
  for (auto& row : rows) {
    JsonValue line = JsonValue::array();
    for (JsonValue& value : row) line.push_back(std::move(value));
    values.push_back(std::move(line));
  }
  rows.clear();
  TB_TRY_STATUS(engine.execute("range.setValues", JsonValue{{"range", "A1"}, {"values", std::move(values)}}));
  const std::uint32_t last_col = static_cast<std::uint32_t>(cols - 1);
  const core::RangeRef block{{0, 0}, {static_cast<std::uint32_t>(row_count - 1), last_col}};
  // A table or fitted widths that cannot be made leave the values as they are.
  (void)engine.execute("insert.table", JsonValue{{"range", block.to_a1()}, {"header", true}});
  (void)engine.execute("home.autofitColumnWidth", JsonValue{{"cols", "A:" + column_letters(last_col)}});
  return JsonValue{{"sheet", sheet}, {"rows", row_count}, {"cols", cols}};
}

EngineResult<JsonValue> run_data_from_text_csv(Engine& engine, const JsonValue& params) {
  TB_TRY(const GetDataParams p, read_params<GetDataParams>(params));
  std::string bytes;
  if (p.text) {
    bytes = *p.text;
  } else if (p.path) {
    TB_TRY(bytes, read_file_bytes(*p.path));
  } else {
    engine.ui_requests.emplace_back(DialogRequest{"open", JsonValue::object()});
    return JsonValue(nullptr);
  }
  TB_TRY(const std::uint8_t delimiter, choose_delimiter(p.delimiter, bytes));
  // A byte-order mark says nothing of the content: JSON after one is still JSON.
  std::string_view text = bytes;
  if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
  const std::size_t first = text.find_first_not_of(" \t\r\n");
  Rows rows;
  if (first != std::string_view::npos && text[first] == '[') {
    TB_TRY(rows, json_rows(text));
  } else {
    TB_TRY(rows, delimited_rows(bytes, delimiter));
  }
  std::optional<std::string> name = p.sheet;
  if (!name && p.path) name = sheet_name_from_path(*p.path);
  return import_rows(engine, std::move(rows), std::move(name));
}

EngineResult<JsonValue> run_data_from_table_range(Engine& engine, const JsonValue& params) {
  TB_TRY(const TableRangeParams p, read_params<TableRangeParams>(params));
  TB_TRY(const std::vector<core::RangeRef> ranges, resolve_ranges(engine, p.range));
  TB_TRY(const Document* doc, engine.active_document());
  const model::Workbook& book = *doc->workbook;
  const model::Sheet& sheet = *book.sheets[book.active_sheet];
  core::RangeRef block = ranges.empty() ? core::RangeRef{} : ranges.front();
  if (block.cell_count() == 1) block = sheet.current_region(block.start.row, block.start.col);
  std::string text = block.cell_count() > kMaxCopiedCells ? std::string()
                                                           : display::range_text_tsv(book, book.active_sheet, block);
  std::string name = sheet.name + " (2)";
  if (const auto cut = sheet_name_from_path(name + ".")) name = *cut;
  return run_data_from_text_csv(engine, JsonValue{{"text", std::move(text)}, {"delimiter", "\t"}, {"sheet", name}});
}

EngineResult<JsonValue> run_data_queries_connections(Engine& engine, const JsonValue& params) {
  TB_TRY_STATUS(read_params<NoParams>(params));
  TB_TRY(const Document* doc, engine.active_document());
  JsonValue rows = JsonValue::array();
  for (const auto& sheet : doc->workbook->sheets) {
    for (const model::Table& table : sheet->tables) {
      rows.push_back(JsonValue{{"name", table.name},
                               {"sheet", sheet->name},
                               {"range", table.range.to_a1()},
                               {"rows", table.range.end.row - table.range.start.row}});
    }
  }
  return rows;
}

}  // namespace

std::vector<CommandSpec> get_data_rows() {
  const std::vector<std::string_view> get = {"Data", "Get & Transform Data"};
  return {
      {.id = "data.fromTextCsv", .label = "From Text/CSV", .menu = get,
       .params = R"({path | text, delimiter?: ",", sheet?: new sheet name} → imports into a new sheet as a table)",
       .enabled = enabled_when_workbook_open, .run = run_data_from_text_csv, .params_spec = &GetDataParams::record_spec},
      {.id = "data.getData", .label = "Get Data", .menu = get,
       .params = "{path | text} (CSV/TSV/JSON array of objects) → new sheet table", .enabled = enabled_when_workbook_open,
       .run = run_data_from_text_csv, .params_spec = &GetDataParams::record_spec},
      {.id = "data.fromTableRange", .label = "From Table/Range", .menu = get,
       .params = "{range?} → copies the table/range to a new sheet as a table", .enabled = enabled_when_workbook_open,
       .run = run_data_from_table_range, .params_spec = &TableRangeParams::record_spec},
      {.id = "data.queriesConnections", .label = "Queries & Connections", .menu = {"Data", "Queries & Connections"},
       .params = "{} → imported tables", .enabled = enabled_when_workbook_open, .run = run_data_queries_connections,
       .record = false, .undoable = false, .params_spec = &NoParams::record_spec},
  };
}

}  // namespace tabulon::engine::file
