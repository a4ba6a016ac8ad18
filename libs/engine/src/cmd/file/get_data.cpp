// Get data: delimited text or a JSON array of objects, inline or from a file, or a block of
// the workbook itself, lands on a new sheet as a table. Each part of an import is a command
// of its own, so a failure of any part leaves the workbook as it was.
#include <algorithm>
#include <limits>
#include <set>
#include <span>
#include <unordered_map>

#include "helpers/file_bytes.hpp"
#include "helpers/group_join.hpp"
#include "helpers/typed_input.hpp"
#include "cmd/file/file_commands.hpp"
#include "cmd/file/file_format.hpp"
#include "tabulon/core/cell_ref.hpp"
#include "tabulon/core/typed_input.hpp"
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

// A text the first typing left as it was: entered again it stays that text, in the default
// style. Anything else (a formula, what a leading apostrophe left, a line break that asks for
// wrapping) is entered again as typed input once the new sheet exists.
bool stays_plain_text(std::string_view field, std::string_view text) {
  return text.size() == field.size() && !text.empty() && text.front() != '=' && text.front() != '+' &&
         text.front() != '-' && text.find('\n') == std::string_view::npos;
}

// Delimited text typed once, straight into the cells of the block the new sheet receives:
// each field as the file reader types it, then as range.setValues enters what that gives.
struct DelimitedBlock {
  struct Pending {
    std::uint32_t row = 0;
    std::uint32_t col = 0;
    core::Value text;
  };
  model::CellStore cells;
  std::vector<Pending> pending;  ///< texts to enter as typed input, row-major
  std::uint32_t rows = 0;        ///< of the used block
  std::uint32_t cols = 0;
  std::vector<std::string_view> warnings;  ///< what the text held that the sheet cannot
};

// Repeated texts share one stored copy; a bounded table, so unique texts cost little more.
class TextShare {
 public:
  const core::Value* find(std::string_view field) const {
    const auto found = texts_.find(field);
    return found == texts_.end() ? nullptr : &found->second;
  }
  void keep(std::string_view field, const core::Value& text) {
    if (field.size() <= kMaxSharedBytes && texts_.size() < kMaxShared) texts_.emplace(std::string(field), text);
  }

 private:
  static constexpr std::size_t kMaxSharedBytes = 64;
  static constexpr std::size_t kMaxShared = 65'536;
  struct Hash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const noexcept { return std::hash<std::string_view>{}(text); }
  };
  std::unordered_map<std::string, core::Value, Hash, std::equal_to<>> texts_;
};

EngineResult<DelimitedBlock> delimited_block(std::string_view bytes, std::uint8_t delimiter) {
  DelimitedBlock block;
  TextShare shared;
  std::uint32_t row = 0;
  std::optional<std::uint32_t> first_row;
  std::uint32_t first_col = std::numeric_limits<std::uint32_t>::max(), last_col = 0, last_row = 0;
  bool rows_dropped = false;
  auto store_row = [&](std::span<const std::string> fields) {
    if (row >= kMaxImportRows) {
      rows_dropped = true;
      return false;
    }
    for (std::size_t c = 0; c < fields.size(); ++c) {
      const std::string& field = fields[c];
      if (field.empty()) continue;
      const auto col = static_cast<std::uint32_t>(c);
      if (!first_row) first_row = row;
      const std::uint32_t at = row - *first_row;
      first_col = std::min(first_col, col);
      last_col = std::max(last_col, col);
      last_row = at;
      // A field that starts like a number is rarely a repeated text: not looked up.
      const bool numeric = (field[0] >= '0' && field[0] <= '9') || field[0] == '.';
      if (const core::Value* text = numeric ? nullptr : shared.find(field)) {
        block.cells.append(at, col, model::Cell{*text, nullptr, 0});
        continue;
      }
      core::CellInput input = core::parse_cell_input(field, false);
      if (input.value.is_text()) {
        if (!stays_plain_text(field, input.value.as_text())) {
          block.pending.push_back({at, col, std::move(input.value)});
          continue;
        }
        shared.keep(field, input.value);
      }
      // Numbers arrive without the format their shape implies, as plain numbers do.
      block.cells.append(at, col, model::Cell{std::move(input.value), nullptr, 0});
    }
    ++row;
    return true;
  };
  auto read = read_csv_rows(bytes, CsvImportOptions{0, 1, delimiter, 0}, store_row);
  if (!read) return std::unexpected(failed_error_from_str(read.error().display()));
  if (!first_row) return std::unexpected(failed_error_from_str("The file is empty."));
  if (rows_dropped) block.warnings.push_back(kRowsDroppedWarning);
  if (read->fields_dropped) block.warnings.push_back(kFieldsDroppedWarning);
  if (read->texts_cut) block.warnings.push_back(kTextsCutWarning);
  // Empty leading columns are not carried over, as empty leading rows are not.
  if (first_col > 0) {
    block.cells.shift_cols_from(first_col, -static_cast<std::int64_t>(first_col));
    for (DelimitedBlock::Pending& text : block.pending) text.col -= first_col;
  }
  block.rows = last_row + 1;
  block.cols = last_col - first_col + 1;
  return block;
}

// Writes the block into the new (active, empty) sheet as one edit: the formulas in it are
// calculated and, for a small block, its rows fitted, as range.setValues would.
EngineResult<JsonValue> write_block(Engine& engine, DelimitedBlock block) {
  return engine.commit_edit([&](Txn& txn) -> EngineResult<JsonValue> {
        const std::size_t index = txn.workbook.active_sheet;
        if (index >= txn.workbook.sheets.size()) return std::unexpected(failed_error_from_str("no such sheet"));
        model::Sheet& sheet = model::sheet_make_mut(txn.workbook.sheets[index]);
        sheet.cells = std::move(block.cells);
        for (DelimitedBlock::Pending& text : block.pending) {
          TB_TRY(std::optional<model::Cell> content,
                 cell_input_to_content(text.text.as_text(), index, text.row, text.col, txn.workbook));
          if (!content) continue;
          if (content->formula) content->formula = joined_formula(sheet, text.row, text.col, content->formula);
          sheet.set_cell(text.row, text.col, *std::move(content));
        }
        const core::RangeRef area{{0, 0}, {block.rows - 1, block.cols - 1}};
        txn.structural = true;
        txn.grid_change = GridChange{.moved = {{index, area}}};
        if (std::uint64_t{block.rows} * block.cols <= kMaxCellsForRowFit) {
          for (std::uint32_t r = 0; r < block.rows; ++r) txn.rows.push_back({index, r});
        }
        return JsonValue(nullptr);
      });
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

// Inserts the new sheet, named when it can be, and answers its name.
EngineResult<JsonValue> insert_import_sheet(Engine& engine, const std::optional<std::string>& sheet_name) {
  JsonValue name = sheet_name ? JsonValue(*sheet_name) : JsonValue(nullptr);
  auto inserted = engine.execute("home.insertSheet", JsonValue{{"name", name}});
  if (!inserted) inserted = engine.execute("home.insertSheet", JsonValue::object());
  if (!inserted) return std::unexpected(std::move(inserted).error());
  if (inserted->is_object() && inserted->contains("name")) return (*inserted)["name"];
  TB_TRY(const Document* doc, engine.active_document());
  return JsonValue(doc->workbook->sheets[doc->workbook->active_sheet]->name);
}

// The values written from A1 become a table with fitted columns.
JsonValue finish_import(Engine& engine, JsonValue sheet, std::size_t row_count, std::size_t cols) {
  const std::uint32_t last_col = static_cast<std::uint32_t>(cols - 1);
  const core::RangeRef block{{0, 0}, {static_cast<std::uint32_t>(row_count - 1), last_col}};
  // A table or fitted widths that cannot be made leave the values as they are.
  (void)engine.execute("insert.table", JsonValue{{"range", block.to_a1()}, {"header", true}});
  (void)engine.execute("home.autofitColumnWidth", JsonValue{{"cols", "A:" + column_letters(last_col)}});
  return JsonValue{{"sheet", std::move(sheet)}, {"rows", row_count}, {"cols", cols}};
}

EngineResult<JsonValue> import_rows(Engine& engine, Rows rows, std::optional<std::string> sheet_name) {
  if (rows.empty() || rows.size() > kMaxImportRows) return std::unexpected(failed_error_from_str("Nothing to import."));
  std::size_t cols = 1;
  for (const auto& row : rows) cols = std::max(cols, row.size());
  const std::size_t row_count = rows.size();
  TB_TRY(JsonValue sheet, insert_import_sheet(engine, sheet_name));

  JsonValue values = JsonValue::array();
  for (auto& row : rows) {
    JsonValue line = JsonValue::array();
    for (JsonValue& value : row) line.push_back(std::move(value));
    values.push_back(std::move(line));
  }
  rows.clear();
  TB_TRY_STATUS(engine.execute("range.setValues", JsonValue{{"range", "A1"}, {"values", std::move(values)}}));
  return finish_import(engine, std::move(sheet), row_count, cols);
}

// Delimited text goes straight into the cells: millions of them never pass through JSON
// values, a range.setValues step or its log entry.
EngineResult<JsonValue> import_block(Engine& engine, DelimitedBlock block, std::optional<std::string> sheet_name) {
  const std::size_t row_count = block.rows, cols = block.cols;
  const std::vector<std::string_view> warnings = block.warnings;
  TB_TRY(JsonValue sheet, insert_import_sheet(engine, sheet_name));
  TB_TRY_STATUS(write_block(engine, std::move(block)));
  JsonValue result = finish_import(engine, std::move(sheet), row_count, cols);
  if (!warnings.empty()) {
    JsonValue& said = result["warnings"] = JsonValue::array();
    for (const std::string_view warning : warnings) said.push_back(std::string(warning));
  }
  return result;
}

// The parameters without the input text: the reader would write it out and read it back,
// twice its size again for an input of many megabytes. It stands in as an empty text.
JsonValue params_without_text(const JsonValue& params, const JsonValue*& text) {
  text = nullptr;
  if (!params.is_object()) return params;
  const auto found = params.find("text");
  if (found == params.end() || !found->is_string()) return params;
  text = &*found;
  JsonValue rest = JsonValue::object();
  for (const auto& [key, value] : params.items()) rest[key] = key == "text" ? JsonValue(std::string()) : value;
  return rest;
}

EngineResult<JsonValue> run_data_from_text_csv(Engine& engine, const JsonValue& params) {
  const JsonValue* given = nullptr;
  TB_TRY(const GetDataParams p, read_params<GetDataParams>(params_without_text(params, given)));
  std::string file_bytes;
  std::string_view bytes;
  if (p.text && given != nullptr) {
    bytes = given->get_ref<const std::string&>();
  } else if (p.path) {
    TB_TRY(file_bytes, read_file_bytes(*p.path));
    bytes = file_bytes;
  } else {
    engine.ui_requests.emplace_back(DialogRequest{"open", JsonValue::object()});
    return JsonValue(nullptr);
  }
  TB_TRY(const std::uint8_t delimiter, choose_delimiter(p.delimiter, bytes));
  // A byte-order mark says nothing of the content: JSON after one is still JSON.
  std::string_view text = bytes;
  if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
  const std::size_t first = text.find_first_not_of(" \t\r\n");
  std::optional<std::string> name = p.sheet;
  if (!name && p.path) name = sheet_name_from_path(*p.path);
  if (first != std::string_view::npos && text[first] == '[') {
    TB_TRY(Rows rows, json_rows(text));
    return import_rows(engine, std::move(rows), std::move(name));
  }
  TB_TRY(DelimitedBlock block, delimited_block(bytes, delimiter));
  return import_block(engine, std::move(block), std::move(name));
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
