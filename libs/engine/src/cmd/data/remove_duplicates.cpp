// data.removeDuplicates: drops the data rows whose key (the key cells as the grid shows them,
// letter case ignored) repeats an earlier row's, and moves the kept rows up inside the block.
// Only the block's columns change; row records and cells beside the block stay. Nothing is
// written when no row repeats.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>

#include "cmd/data/data_commands.hpp"
#include "cmd/data/data_range.hpp"
#include "helpers/pieces.hpp"
#include "tabulon/core/unicode.hpp"
#include "tabulon/engine/appearance.hpp"
#include "tabulon/engine/command_params.hpp"
#include "tabulon/engine/engine.hpp"
#include "tabulon/model/formula.hpp"
#include "tabulon/numfmt/format_value.hpp"
#include "tabulon/numfmt/number_format.hpp"

namespace tabulon::engine {
namespace {

struct RemoveDuplicatesParams {
  std::optional<std::string> range;
  std::optional<std::vector<JsonValue>> columns;  ///< absent: every column of the block
  std::optional<bool> header;
  static const jsonbook::RecordSpec& record_spec() {
    using P = RemoveDuplicatesParams;
    static const jsonbook::RecordTable table(
        "RemoveDuplicatesParams",
        {param<&P::range>("range"), param<&P::columns>("columns"), param<&P::header>("header")});
    return table.spec();
  }
};

// Appends one key text, length first, so that the texts of a row cannot run together.
void append_key_text(std::string& key, std::string_view raw) {
  char digits[24];
  const auto length = static_cast<std::size_t>(std::to_chars(digits, digits + sizeof digits, raw.size()).ptr - digits);
  const std::size_t start = key.size();
  key.resize(start + length + 1 + raw.size());
  char* out = key.data() + start;
  std::memcpy(out, digits, length);
  out[length] = ':';
  out += length + 1;
  // Lower-cased on the way as ASCII; a text with any other character is lower-cased whole.
  for (std::size_t i = 0; i < raw.size(); ++i) {
    const auto c = static_cast<unsigned char>(raw[i]);
    if (c >= 0x80) {
      key.resize(start);
      const std::string text = core::to_lower(raw);
      key += std::to_string(text.size());
      key += ':';
      key += text;
      return;
    }
    out[i] = c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : static_cast<char>(c);
  }
}

// Appends the key text of a whole number as General shows it: its digits.
void append_key_digits(std::string& key, long long number) {
  char digits[24];
  const auto count = static_cast<std::size_t>(std::to_chars(digits, digits + sizeof digits, number).ptr - digits);
  char text[32];
  const auto length = static_cast<std::size_t>(std::to_chars(text, text + 4, count).ptr - text);
  text[length] = ':';
  std::memcpy(text + length + 1, digits, count);
  key.append(text, length + 1 + count);
}

// The most pieces whose keys are made side by side, and the fewest rows that pay for one.
constexpr std::uint64_t kRowsPerKeyPiece = 16'384;

// Whole numbers General shows as their digits: those of at most 11 characters.
constexpr double kPlainGeneralLimit = 1e11;

// The duplicate key of a row: each key cell's shown text, lower-cased. The key columns are
// read a stretch of rows at a time, each in one walk down its blocks; number formats are
// looked up once per style, and the texts General shows for whole numbers, logicals and
// plain texts are written straight from the value.
class RowKeys {
 public:
  static constexpr std::uint32_t kStretch = 65'536;

  RowKeys(const model::Workbook& workbook, const model::Sheet& sheet, const std::vector<std::uint32_t>& columns)
      : workbook_(workbook), sheet_(sheet), columns_(columns), cells_(columns.size()) {}

  /// Reads the key cells of rows first..first + count - 1 (count at most kStretch).
  void read(std::uint32_t first, std::uint32_t count) {
    first_ = first;
    for (std::size_t k = 0; k < columns_.size(); ++k) {
      cells_[k].resize(count);
      sheet_.cells.read_moved(columns_[k], first, cells_[k]);
    }
  }

  /// Appends the key of a row of the stretch read last.
  void append(std::uint32_t row, std::string& key) {
    for (std::size_t k = 0; k < columns_.size(); ++k) append_cell(key, cells_[k][row - first_], row, columns_[k]);
  }

 private:
  void append_cell(std::string& key, const model::MovedCell& cell, std::uint32_t row, std::uint32_t col) {
    switch (cell.kind) {
      case model::MovedCell::True: return append_key_text(key, "TRUE");
      case model::MovedCell::False: return append_key_text(key, "FALSE");
      case model::MovedCell::Number: return append_value(key, core::Value::number(cell.payload.number), cell.style);
      case model::MovedCell::Stored:
        return append_value(key, cell.payload.column->value_at(cell.offset), cell.style);
      case model::MovedCell::None:
      case model::MovedCell::StyleOnly: break;
    }
    // No content: an array's spilled value may show there.
    if (!sheet_.spilled_values.empty() && col <= core::kLastCol) {
      const auto spilled = sheet_.spilled_values.find({row, col});
      if (spilled != sheet_.spilled_values.end()) return append_value(key, spilled->second, sheet_.style_index_at(row, col));
    }
    append_key_text(key, {});
  }

  void append_value(std::string& key, const core::Value& value, std::uint32_t style) {
    if (value.is_empty()) return append_key_text(key, {});
    if (value.is_bool()) return append_key_text(key, value.as_bool() ? "TRUE" : "FALSE");
    const numfmt::NumberFormat& format = format_of(style);
    if (format.is_general && value.is_text() && !format.text_section) return append_key_text(key, value.as_text());
    if (format.is_general && value.is_number()) {
      const double x = value.as_number();
      if (std::fabs(x) < kPlainGeneralLimit && x == static_cast<double>(static_cast<long long>(x))) {
        return append_key_digits(key, static_cast<long long>(x));
      }
    }
    append_key_text(key, numfmt::text_without_width(numfmt::format_value(value, format, date1904_)));
  }

  const numfmt::NumberFormat& format_of(std::uint32_t style) {
    if (style >= formats_.size()) formats_.resize(std::size_t{style} + 1);
    if (!formats_[style]) {
      const std::uint32_t known = style < workbook_.styles.size() ? style : 0;
      formats_[style] = numfmt::cached_number_format(workbook_.styles.get(known).number_format());
    }
    return *formats_[style];
  }

  const model::Workbook& workbook_;
  const model::Sheet& sheet_;
  const std::vector<std::uint32_t>& columns_;
  const bool date1904_ = core::uses_1904(workbook_.date_system);
  std::vector<numfmt::NumberFormatPtr> formats_;
  std::vector<std::vector<model::MovedCell>> cells_;  // per key column, the stretch's rows
  std::uint32_t first_ = 0;
};

// The keys of a stretch of rows, their bytes in one buffer: a million rows cost no
// allocation each.
struct KeyRun {
  std::string bytes;
  std::vector<std::size_t> ends;  ///< where each row's key ends in `bytes`
  std::vector<std::uint64_t> hashes;

  std::string_view key(std::size_t i) const {
    const std::size_t begin = i == 0 ? 0 : ends[i - 1];
    return std::string_view(bytes).substr(begin, ends[i] - begin);
  }
};

// The keys met so far, by where they lie in their runs (which outlive this).
class SeenKeys {
 public:
  explicit SeenKeys(std::size_t expected) {
    std::size_t size = 16;
    while (size < expected * 2) size *= 2;
    slots_.assign(size, Slot{});
    keys_.reserve(expected);
  }
  /// Whether the key is new; a new key is kept.
  bool insert(std::string_view key, std::uint64_t hash) {
    const std::size_t mask = slots_.size() - 1;
    // The hash's high half is kept in the slot, so that most keys met are told apart there.
    const auto tag = static_cast<std::uint32_t>(hash >> 32);
    for (std::size_t at = hash & mask;; at = (at + 1) & mask) {
      const Slot slot = slots_[at];
      if (slot.entry == kEmpty) {
        slots_[at] = {static_cast<std::uint32_t>(keys_.size()), tag};
        keys_.push_back(key);
        if (keys_.size() * 2 > slots_.size()) grow();
        return true;
      }
      if (slot.tag == tag && keys_[slot.entry] == key) return false;
    }
  }

 private:
  static constexpr std::uint32_t kEmpty = 0xFFFFFFFFu;
  struct Slot {
    std::uint32_t entry = kEmpty;
    std::uint32_t tag = 0;
  };
  void grow() {
    std::vector<Slot> bigger(slots_.size() * 2);
    const std::size_t mask = bigger.size() - 1;
    for (const Slot& slot : slots_) {
      if (slot.entry == kEmpty) continue;
      const std::uint64_t hash = std::hash<std::string_view>{}(keys_[slot.entry]);
      std::size_t at = hash & mask;
      while (bigger[at].entry != kEmpty) at = (at + 1) & mask;
      bigger[at] = slot;
    }
    slots_ = std::move(bigger);
  }
  std::vector<Slot> slots_;
  std::vector<std::string_view> keys_;
};

struct DedupJob {
  std::uint32_t first_data_row = 0;
  std::uint32_t end_row = 0;
  std::uint32_t first_col = 0;
  std::uint32_t last_col = 0;
  std::vector<std::uint32_t> columns;
};

EngineResult<JsonValue> commit_data_remove_duplicates(Txn& txn, std::size_t sheet_index, const DedupJob& job,
                                                      std::uint32_t& removed) {
  if (sheet_index >= txn.workbook.sheets.size()) return std::unexpected(failed_error_from_str("no such sheet"));
  const model::CowPtr<model::Sheet> old_handle = txn.workbook.sheets[sheet_index];
  const model::Sheet& old = *old_handle;
  if (job.first_data_row > job.end_row) return JsonValue();

  // The keys are made in pieces side by side, then met in row order.
  const std::uint64_t rows = std::uint64_t{job.end_row} - job.first_data_row + 1;
  const unsigned pieces = pieces_for(rows, kRowsPerKeyPiece);
  std::vector<KeyRun> runs(pieces);
  run_in_pieces(pieces, rows, [&](unsigned piece, std::uint64_t from, std::uint64_t to) {
    RowKeys keys(txn.workbook, old, job.columns);
    KeyRun& run = runs[piece];
    run.ends.reserve(to - from);
    run.hashes.reserve(to - from);
    run.bytes.reserve((to - from) * job.columns.size() * 10);
    for (std::uint64_t at = from; at < to; at += RowKeys::kStretch) {
      const auto first = static_cast<std::uint32_t>(job.first_data_row + at);
      const auto count = static_cast<std::uint32_t>(std::min<std::uint64_t>(to - at, RowKeys::kStretch));
      keys.read(first, count);
      for (std::uint32_t row = first; row < first + count; ++row) {
        const std::size_t begin = run.bytes.size();
        keys.append(row, run.bytes);
        run.ends.push_back(run.bytes.size());
        run.hashes.push_back(std::hash<std::string_view>{}(std::string_view(run.bytes).substr(begin)));
      }
    }
  });
  // Each key is met by the piece its hash falls to, in row order, so that a key's first row is
  // the one kept; a piece's table holds a share of the keys and stays closer to the caches.
  std::vector<std::size_t> run_starts(runs.size(), 0);
  for (std::size_t r = 1; r < runs.size(); ++r) run_starts[r] = run_starts[r - 1] + runs[r - 1].ends.size();
  const unsigned seen_pieces = pieces_for(rows, kRowsPerKeyPiece);
  std::vector<std::vector<std::uint32_t>> repeats(seen_pieces);
  run_in_pieces(seen_pieces, seen_pieces, [&](unsigned, std::uint64_t from, std::uint64_t to) {
    for (auto piece = static_cast<unsigned>(from); piece < to; ++piece) {
      SeenKeys seen(rows / seen_pieces + 1);
      for (std::size_t r = 0; r < runs.size(); ++r) {
        const KeyRun& run = runs[r];
        for (std::size_t i = 0; i < run.ends.size(); ++i) {
          const std::uint64_t hash = run.hashes[i];
          if ((hash >> 24) % seen_pieces != piece) continue;
          if (!seen.insert(run.key(i), hash)) repeats[piece].push_back(static_cast<std::uint32_t>(run_starts[r] + i));
        }
      }
    }
  });
  std::vector<std::uint8_t> repeated(rows, 0);
  for (const std::vector<std::uint32_t>& piece : repeats) {
    for (const std::uint32_t at : piece) repeated[at] = 1;
    removed += static_cast<std::uint32_t>(piece.size());
  }
  std::vector<std::uint32_t> kept;
  kept.reserve(rows - removed);
  for (std::uint64_t at = 0; at < rows; ++at) {
    if (repeated[at] == 0) kept.push_back(static_cast<std::uint32_t>(job.first_data_row + at));
  }

  // Rows before the first removed one stay where they are; from there on, every row of the
  // block's columns is rewritten from the unchanged snapshot, a band at a time.
  if (removed == 0) return JsonValue();
  std::size_t same = 0;
  while (same < kept.size() && kept[same] == job.first_data_row + same) ++same;
  model::Sheet& sheet = model::sheet_make_mut(txn.workbook.sheets[sheet_index]);
  const auto from_row = static_cast<std::uint32_t>(job.first_data_row + same);
  const core::RangeRef moved{{from_row, job.first_col}, {job.end_row, job.last_col}};
  std::vector<std::uint32_t> sources(std::size_t{job.end_row} - from_row + 1, model::kNoSource);
  for (std::size_t k = same; k < kept.size(); ++k) sources[k - same] = kept[k] - from_row;
  // A kept formula keeps its text where it goes.
  const model::MoveFormula keep_text = [](const model::FormulaPtr& stored, std::uint32_t from, std::uint32_t to,
                                          std::uint32_t col) {
    return from == to ? stored : model::formula_for_cell(stored, from, col);
  };
  sheet.cells.move_rows(old.cells, from_row, sources, job.first_col, job.last_col, keep_text);
  std::vector<std::pair<core::CellRef, std::shared_ptr<const model::CellPicture>>> pictures;
  for (std::size_t k = same; k < kept.size(); ++k) {
    for (auto it = old.cell_pictures.lower_bound({kept[k], job.first_col});
         it != old.cell_pictures.end() && it->first.row == kept[k] && it->first.col <= job.last_col; ++it) {
      pictures.emplace_back(core::CellRef{static_cast<std::uint32_t>(job.first_data_row + k), it->first.col},
                            it->second);
    }
  }
  for (auto it = sheet.cell_pictures.lower_bound(moved.start);
       it != sheet.cell_pictures.end() && it->first.row <= moved.end.row;) {
    it = moved.contains(it->first) ? sheet.cell_pictures.erase(it) : std::next(it);
  }
  for (auto& [at, picture] : pictures) sheet.cell_pictures.emplace(at, std::move(picture));

  // The formulas in the rewritten rows and their readers recalculate, not every cell's
  // dependents one by one; the listed cells are the rows to fit.
  txn.grid_change = GridChange{.moved = {{sheet_index, moved}}, .moves_only = true};
  if (moved.cell_count() <= kMaxCellsForRowFit) {
    for (std::uint64_t row = moved.start.row; row <= moved.end.row; ++row) {
      for (std::uint64_t col = moved.start.col; col <= moved.end.col; ++col) {
        txn.changed.push_back({sheet_index, static_cast<std::uint32_t>(row), static_cast<std::uint32_t>(col)});
      }
    }
  }
  return JsonValue();
}

}  // namespace

namespace data {

namespace {

EngineResult<JsonValue> remove_duplicates(Engine& engine, const JsonValue& params) {
  TB_TRY(const RemoveDuplicatesParams p, read_params<RemoveDuplicatesParams>(params));
  TB_TRY(const Document* doc, engine.active_document());
  const model::Workbook& workbook = *doc->workbook;
  if (workbook.active_sheet >= workbook.sheets.size()) return std::unexpected(EngineError::no_workbook());
  const std::size_t sheet_index = workbook.active_sheet;
  const model::Sheet& sheet = *workbook.sheets[sheet_index];
  TB_TRY(core::RangeRef block, data_target_range(engine, p.range));
  const std::optional<core::RangeRef> used = sheet.used_range();
  const std::optional<core::RangeRef> clipped = used ? core::RangeRef::intersect(block, *used) : std::nullopt;
  block = clipped ? *clipped : core::RangeRef::single(block.start);
  const bool header = p.header ? *p.header : detect_header_row(workbook, sheet, block);

  DedupJob job;
  job.first_data_row = header ? block.start.row + 1 : block.start.row;
  job.end_row = block.end.row;
  job.first_col = block.start.col;
  job.last_col = block.end.col;
  if (p.columns) {
    job.columns = collect_dedup_columns(*p.columns, block.start.col);
  } else {
    for (std::uint64_t col = block.start.col; col <= block.end.col; ++col) {
      job.columns.push_back(static_cast<std::uint32_t>(col));
    }
  }
  std::uint32_t removed = 0;
  TB_TRY_STATUS(engine.commit_edit([&](Txn& txn) {
    removed = 0;
    return commit_data_remove_duplicates(txn, sheet_index, job, removed);
  }));
  const std::uint32_t remaining = (job.end_row - job.first_data_row + 1) - removed;
  return JsonValue{{"removed", removed}, {"remaining", remaining}};
}

}  // namespace

std::vector<CommandSpec> remove_duplicates_rows() {
  return {
      {.id = "data.removeDuplicates", .label = "Remove Duplicates", .menu = {"Data", "Data Tools"},
       .params = "{range?, columns?: [\"A\",\"C\"], header?: bool}", .enabled = enabled_when_workbook_open,
       .run = remove_duplicates, .params_spec = &RemoveDuplicatesParams::record_spec},
  };
}

}  // namespace data
}  // namespace tabulon::engine
