#include "xls/xls_sheet.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "tabulon/core/ascii.hpp"
#include "tabulon/core/heap_arenas.hpp"
#include "tabulon/core/threads.hpp"
#include "tabulon/core/worker_pool.hpp"
#include "tabulon/core/result.hpp"
#include "tabulon/formula/parser.hpp"
#include "tabulon/model/formula.hpp"
#include "workbook/formula_convert.hpp"
#include "workbook/reader_helpers.hpp"
#include "xls/biff_formula.hpp"

namespace tabulon::xlsx {

namespace {

using core::Value;

constexpr std::string_view kMissingShared = "a shared formula that is missing from the file";

std::uint64_t cell_key(std::uint32_t row, std::uint32_t col) noexcept { return (std::uint64_t{row} << 32) | col; }

// Infinities and NaN become #NUM!, negative zero zero.
Value number_value(double x) {
  if (!std::isfinite(x)) return Value::error(core::CellError::Num);
  return Value::number(x == 0 ? 0.0 : x);
}

Value cell_error_value(std::uint8_t code) {
  return Value::error(biff_error_code(code).value_or(core::CellError::NA));
}

float line_pixels_from_twips(std::uint16_t twips) {
  const double points = (twips & 0x7FFF) / 20.0;
  if (points == 0) return 0.0f;
  return static_cast<float>(4.0 * std::min(points, 409.5) / 3.0);
}

struct ArrayFormula {
  core::RangeRef range;
  BiffFormulaBytes bytes;
};

struct FormulaRef {
  std::uint32_t row, col, anchor_row, anchor_col;
};

// A shared formula decoded once and stored as one group for every cell it can serve.
struct SharedGroup {
  bool tried = false;
  model::FormulaPtr same_everywhere;
  model::FormulaPtr group;
  model::GroupReach reach;
  std::uint32_t row = 0, col = 0;
};

std::uint16_t u16_at(std::string_view bytes, std::uint64_t at) noexcept {
  return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[at]) |
                                    (static_cast<unsigned char>(bytes[at + 1]) << 8));
}

// Records that only add cells and row settings, and those nothing reads: a long run of them
// can be read in pieces. Any other record (settings, warnings, substreams) ends a run.
bool runs_in_pieces(std::uint16_t number) {
  switch (number) {
    case 0x000A: case 0x0809: case 0x000C: case 0x000D: case 0x0010: case 0x0011: case 0x001C: case 0x007D:
    case 0x00B0: case 0x00E5: case 0x00EC: case 0x01B0: case 0x0879: case 0x01B2: case 0x01B8: case 0x0225:
    case 0x0236: case kBiffContinue:
      return false;
    default: return true;
  }
}

// A record that stores cells or a row's settings, whose first field is its row.
bool has_row_first(std::uint16_t number) {
  switch (number) {
    case 0x0006: case 0x00BD: case 0x00BE: case 0x00FD: case 0x0201: case 0x0203: case 0x0204: case 0x0205:
    case 0x0208: case 0x027E:
      return true;
    default: return false;
  }
}

// A run of cell records cut where pieces may begin: at its first record, then at records
// starting a band of the store (which no STRING, ARRAY or SHRFMLA record continues from the
// record before). Each cut carries the last formula cell before it, which those records of
// the piece attach to. Also what the run can add at most to the import's counts, so that
// pieces are kept only where no limit can be reached: which record reaches one first is then
// never in question.
struct RecordRun {
  std::uint64_t end = 0;
  std::vector<std::uint64_t> cuts;
  std::vector<std::optional<std::uint64_t>> last_formula;  // at each cut
  std::uint64_t records = 0, cells = 0, text_bytes = 0;
};

// Each piece is handed to `ready` (its first byte, its end, the last formula cell before it)
// as soon as the next cut is known. The scan stops early, `over` set, once the run could
// take the counts past `limits`.
struct RunPiece {
  std::uint64_t begin, end;
  std::optional<std::uint64_t> last_formula;
};

RecordRun scan_run(std::string_view bytes, std::uint64_t at, std::optional<std::uint64_t> last_formula,
                   std::uint64_t piece_bytes, const XlsLimits& limits, bool& over,
                   const std::function<void(const RunPiece&)>& ready) {
  RecordRun run;
  over = false;
  const auto cut_here = [&](std::uint64_t where) {
    if (!run.cuts.empty()) ready({run.cuts.back(), where, run.last_formula.back()});
  };
  const std::uint64_t size = bytes.size();
  std::optional<std::uint32_t> cut_row;
  const auto ended = [&] {
    if (run.cuts.size() >= 2) cut_here(run.end);
    return run;
  };
  for (;;) {
    run.end = at;
    if (run.records > limits.max_records - limits.records || run.cells > kMaxXlsCells - limits.cells ||
        run.text_bytes > kMaxXlsTextBytes - limits.text_bytes) {
      over = true;
      return run;
    }
    if (size - at < 4) return ended();
    const std::uint16_t number = u16_at(bytes, at);
    const std::uint64_t length = u16_at(bytes, at + 2);
    if (!runs_in_pieces(number) || size - at - 4 < length) return ended();
    std::uint64_t next = at + 4 + length, total = length;
    std::size_t fragments = 1;
    while (size - next >= 2 && u16_at(bytes, next) == kBiffContinue) {
      if (size - next < 4 || ++fragments >= kMaxBiffFragments) return ended();
      const std::uint64_t more = u16_at(bytes, next + 2);
      if (size - next - 4 < more) return ended();
      next += 4 + more;
      total += more;
    }
    const std::uint64_t payload = at + 4;
    if (has_row_first(number)) {
      if (length < 4) return ended();  // its fields run into the next fragment: one pass reads it
      const std::uint32_t row = u16_at(bytes, payload);
      // The run's first record begins the first piece, whatever its row: no cell is stored before.
      if (!cut_row || (row % model::kBandRows == 0 && row > *cut_row && at - run.cuts.back() >= piece_bytes)) {
        cut_here(at);
        run.cuts.push_back(at);
        run.last_formula.push_back(last_formula);
        cut_row = row;
      }
      if (number == 0x0006 && u16_at(bytes, payload + 2) < 256)
        last_formula = cell_key(row, u16_at(bytes, payload + 2));
    }
    if (run.cuts.empty()) return ended();  // the run begins at its first cut
    ++run.records;
    switch (number) {
      case 0x00BD: run.cells += total < 10 ? 0 : (total - 6) / 6; break;
      case 0x00BE: run.cells += total < 8 ? 0 : (total - 4) / 2 - 1; break;
      case 0x0006: case 0x00FD: case 0x0201: case 0x0203: case 0x0205: case 0x027E: ++run.cells; break;
      // A UTF-16 unit becomes at most three bytes of UTF-8.
      case 0x0204: ++run.cells; run.text_bytes += 3 * total; break;
      case 0x0207: run.text_bytes += 3 * total; break;
      default: break;
    }
    at = next;
  }
}

class XlsSheetReader {
 public:
  XlsSheetReader(std::string name, std::vector<std::string>& warnings, XlsLimits& limits,
              std::span<const std::uint32_t> styles, const XlsGlobals& globals)
      : warnings_(warnings), limits_(limits), styles_(styles), globals_(globals) {
    sheet_.name = std::move(name);
    sheet_.default_col_width = 64.0f;
    sheet_.default_row_height = 20.0f;
  }

  // A reader of one piece of a run, on another thread: the sheet's settings so far, counts
  // and warnings of its own, for the join to add in order.
  struct PieceOf {
    const XlsSheetReader& main;
    std::vector<std::string>& warnings;
    XlsLimits& limits;
  };
  explicit XlsSheetReader(PieceOf of)
      : warnings_(of.warnings), limits_(of.limits), styles_(of.main.styles_), globals_(of.main.globals_) {
    sheet_.default_col_width = of.main.sheet_.default_col_width;
    sheet_.default_row_height = of.main.sheet_.default_row_height;
  }

  XlsxResult<XlsSheetResult> read(BiffStream& stream) {
    BiffRecord record;
    std::uint32_t depth = 1;
    while (true) {
      if (depth == 1 && !tried_pieces_ && stream.bytes.size() - stream.position >= 4 &&
          has_row_first(u16_at(stream.bytes, stream.position))) {
        tried_pieces_ = true;
        TB_TRY_STATUS(read_in_pieces(stream));
      }
      TB_TRY(bool more, next_biff_record(stream, record));
      if (!more) break;
      TB_TRY_STATUS(count_xls_record(limits_));
      if (record.number == 0x000A) {
        if (--depth == 0) break;
        continue;
      }
      if (record.number == 0x0809) {
        ++depth;
        continue;
      }
      if (depth > 1) continue;
      const std::uint16_t n = record.number;
      if (n != 0x0207 && n != 0x0221 && n != 0x0236 && n != 0x04BC) pending_.reset();
      BiffCursor cursor(record);
      TB_TRY_STATUS(handle(n, cursor));
    }
    finish();
    return XlsSheetResult{std::move(sheet_), calc_};
  }

 private:
  // Pieces of at least this many bytes of cell records, read at once on the process's pool.
  static constexpr std::uint64_t kPieceBytes = std::uint64_t{1} << 19;
  // Shared and array formula cells placed at once on the pool, at least this many a piece.
  static constexpr std::uint64_t kPlacedPerPiece = 8192;

  struct Collected {
    std::uint32_t row, col;
    model::FormulaPtr formula;
  };

  struct Piece {
    RunPiece where;
    std::vector<std::string> warnings;
    XlsLimits limits{0, 0, 0, UINT64_MAX};
    std::unique_ptr<XlsSheetReader> reader;  // made on the thread that reads it
    XlsxStatus status;
  };

  // The run of cell records from here cut into pieces read side by side, then joined in
  // order as one pass would have read them, the stream moved past it. Where the run is short,
  // could reach a limit, or its pieces' rows cannot be joined in order, nothing is kept and
  // one pass reads it.
  XlsxStatus read_in_pieces(BiffStream& stream) {
    if (stream.bytes.size() - stream.position < 2 * kPieceBytes) return {};
    const unsigned threads = core::pieces_for(stream.bytes.size() - stream.position, kPieceBytes, core::kMostWorkThreads);
    if (threads < 2) return {};
    // The caller scans the run and hands each piece on as soon as it is cut; the workers and
    // then the caller read them.
    std::deque<Piece> pieces;  // a deque: a piece handed on keeps its place as more are cut
    bool over = false;
    RecordRun run;
    core::cut_and_read<Piece*>(
        threads,
        [&](const auto& hand_on) {
          run = scan_run(stream.bytes, stream.position, last_formula_, kPieceBytes, limits_, over,
                         [&](const RunPiece& where) {
                           pieces.emplace_back().where = where;
                           hand_on(&pieces.back());
                         });
        },
        [&](Piece* piece) {
          // The piece's cells take up to about as many bytes as it, in many small blocks.
          core::widen_thread_heap((piece->where.end - piece->where.begin) * 2);
          piece->reader = std::make_unique<XlsSheetReader>(PieceOf{*this, piece->warnings, piece->limits});
          XlsSheetReader& reader = *piece->reader;
          reader.last_formula_ = piece->where.last_formula;
          BiffStream part{stream.bytes.substr(0, piece->where.end), piece->where.begin};
          piece->status = reader.read_piece(part);
        });
    // A run that could reach a limit is left to one pass, which meets it where it is reached.
    if (over || pieces.size() < 2) return {};
    // The first fault in the stream's order is the one a single pass meets.
    for (Piece& piece : pieces) TB_TRY_STATUS(std::move(piece.status));
    model::CellStore joined = std::move(pieces.front().reader->sheet_.cells);
    for (std::size_t i = 1; i < pieces.size(); ++i)
      if (!joined.append_bands(std::move(pieces[i].reader->sheet_.cells))) return {};
    if (!sheet_.cells.append_bands(std::move(joined))) return {};
    // The formula cells of all pieces in one step: grown piece by piece, the list of a million
    // cells was copied and its pages mapped about twice over.
    std::size_t refs = refs_.size();
    for (const Piece& piece : pieces) refs += piece.reader->refs_.size();
    refs_.reserve(refs);
    for (Piece& piece : pieces) {
      XlsSheetReader& read = *piece.reader;
      for (auto& [row, info] : read.sheet_.rows) sheet_.rows[row] = info;
      for (auto& [anchor, bytes_of] : read.shared_) shared_[anchor] = std::move(bytes_of);
      for (auto& [anchor, array] : read.arrays_) arrays_[anchor] = std::move(array);
      refs_.insert(refs_.end(), read.refs_.begin(), read.refs_.end());
      for (const std::string& text : read.reasons_) reason(text);
      outside_ += read.outside_;
      limits_.records += piece.limits.records;
      limits_.cells += piece.limits.cells;
      limits_.text_bytes += piece.limits.text_bytes;
      for (std::string& warning : piece.warnings) add_warning(warnings_, std::move(warning));
    }
    pending_ = pieces.back().reader->pending_;
    last_formula_ = pieces.back().reader->last_formula_;
    stream.position = run.end;
    return {};
  }

  // The records of one piece, as the one pass reads them.
  XlsxStatus read_piece(BiffStream& stream) {
    BiffRecord record;
    for (;;) {
      TB_TRY(bool more, next_biff_record(stream, record));
      if (!more) return {};
      TB_TRY_STATUS(count_xls_record(limits_));
      const std::uint16_t n = record.number;
      if (n != 0x0207 && n != 0x0221 && n != 0x0236 && n != 0x04BC) pending_.reset();
      BiffCursor cursor(record);
      TB_TRY_STATUS(handle(n, cursor));
    }
  }

  struct Pending {
    std::uint32_t row, col, style;
  };

  std::uint32_t style_of(std::uint16_t xf) const noexcept { return xf < styles_.size() ? styles_[xf] : 0; }

  void reason(std::string_view text) {
    if (std::find(reasons_.begin(), reasons_.end(), text) == reasons_.end()) reasons_.emplace_back(text);
  }

  XlsxStatus store(std::uint32_t row, std::uint32_t col, std::uint16_t xf, Value value) {
    if (col >= 256) {
      ++outside_;
      return {};
    }
    const std::uint32_t style = style_of(xf);
    if (value.is_empty() && style == 0) return {};
    TB_TRY_STATUS(count_xls_cell(limits_));
    sheet_.cells.append(row, col, model::Cell{std::move(value), nullptr, style});
    return {};
  }

  void place_formula(std::uint32_t row, std::uint32_t col, model::FormulaPtr formula) {
    if (collecting_) {
      collected_.push_back({row, col, std::move(formula)});
      return;
    }
    model::Cell cell = sheet_.cells.get(row, col).value_or(model::Cell{});
    cell.formula = std::move(formula);
    sheet_.cells.set(row, col, std::move(cell));
  }

  // Formulas collected (in order, one a cell) stored into `cells`: rows one after another
  // over the columns they use as one rectangle, where that is mostly full.
  static void place_in(model::CellStore& cells, std::span<Collected> placed) {
    for (std::size_t begin = 0; begin < placed.size();) {
      std::size_t end = begin + 1;
      std::uint32_t first_col = placed[begin].col, last_col = first_col;
      while (end < placed.size() && placed[end].row - placed[end - 1].row <= 1) {
        first_col = std::min(first_col, placed[end].col);
        last_col = std::max(last_col, placed[end].col);
        ++end;
      }
      const std::uint64_t area = std::uint64_t{placed[end - 1].row - placed[begin].row + 1} * (last_col - first_col + 1);
      if (area > 4 * std::uint64_t{end - begin}) {
        for (std::size_t i = begin; i < end; ++i) {
          model::Cell cell = cells.get(placed[i].row, placed[i].col).value_or(model::Cell{});
          cell.formula = std::move(placed[i].formula);
          cells.set(placed[i].row, placed[i].col, std::move(cell));
        }
      } else {
        std::size_t next = begin;
        const core::RangeRef rect{{placed[begin].row, first_col}, {placed[end - 1].row, last_col}};
        cells.write_rect(rect, [&](std::uint32_t row, std::uint32_t col, std::optional<std::uint32_t> style)
                                   -> std::optional<model::Cell> {
          if (next == end || placed[next].row != row || placed[next].col != col) return std::nullopt;
          // Read before its band is written, so as it was stored: each cell is written once.
          model::Cell cell{cells.value_at(row, col), std::move(placed[next].formula), style.value_or(0)};
          ++next;
          return cell;
        });
      }
      begin = end;
    }
  }

  // The formulas collected, stored as `place_formula` one by one would have stored them
  // (each with the value and style its cell holds; a later one for a cell in place of an
  // earlier): a run of rows over the columns they use at a time, instead of a lookup and a
  // write each. Where a run's rectangle would be mostly empty, one by one.
  void place_collected() {
    const auto before = [](const Collected& a, const Collected& b) {
      return a.row != b.row ? a.row < b.row : a.col < b.col;
    };
    if (!std::is_sorted(collected_.begin(), collected_.end(), before))
      std::stable_sort(collected_.begin(), collected_.end(), before);
    // The last of each cell's formulas is the one kept.
    std::size_t kept = 0;
    for (std::size_t i = 0; i < collected_.size(); ++i) {
      const bool last = i + 1 == collected_.size() || collected_[i + 1].row != collected_[i].row ||
                        collected_[i + 1].col != collected_[i].col;
      if (last) collected_[kept++] = std::move(collected_[i]);
    }
    collected_.resize(kept);
    const unsigned threads = core::pieces_for(collected_.size(), kPlacedPerPiece, core::kMostWorkThreads);
    if (threads < 2) {
      place_in(sheet_.cells, collected_);
    } else {
      // Pieces of whole bands, each placed into its bands taken out of the store on a thread
      // of its own, then put back: a band is written by one piece only.
      std::vector<std::size_t> starts{0};
      for (unsigned k = 1; k < threads; ++k) {
        std::size_t at = std::max(starts.back() + 1, collected_.size() * k / threads);
        while (at < collected_.size() &&
               collected_[at].row / model::kBandRows == collected_[at - 1].row / model::kBandRows)
          ++at;
        if (at >= collected_.size()) break;
        starts.push_back(at);
      }
      std::vector<model::CellStore> parts(starts.size());
      for (std::size_t k = starts.size(); k-- > 1;)
        parts[k] = sheet_.cells.take_bands_from(collected_[starts[k]].row / model::kBandRows);
      parts[0] = std::move(sheet_.cells);
      core::PoolLease pool(threads);
      pool.run_each(starts.size(), [&](std::size_t k) {
        const std::size_t end = k + 1 < starts.size() ? starts[k + 1] : collected_.size();
        place_in(parts[k], std::span<Collected>(collected_).subspan(starts[k], end - starts[k]));
      });
      sheet_.cells = std::move(parts[0]);
      // The parts hold bands in order, none past the next part's first: each joins.
      for (std::size_t k = 1; k < parts.size(); ++k) (void)sheet_.cells.append_bands(std::move(parts[k]));
    }
    collected_ = {};
  }

  // The formula printed and read back, or nothing with its reason noted. The file format has
  // no dynamic arrays, so every formula but an array formula is a legacy one: "@" where its
  // producer intersected implicitly, as for an .xlsx formula saved without the mark.
  std::optional<model::Formula> parsed_formula(const formula::Expr& tree, bool legacy) {
    std::string text;
    tree.write_text(text);
    auto parsed = formula::formula_parse(text, formula::ParseOptions::English);
    if (!parsed) {
      reason("syntax Merrow Tessel can't parse yet");
      return std::nullopt;
    }
    if (!legacy) return model::Formula::from_expr(std::move(*parsed));
    const auto single_name = [this](std::string_view name) {
      if (std::size_t bang = name.rfind('!'); bang != std::string_view::npos) name.remove_prefix(bang + 1);
      return globals_.single_value_names.contains(core::ascii_lower(name));
    };
    model::Formula formula = model::Formula::from_expr(legacy_to_model(std::move(*parsed), single_name));
    formula.legacy = true;
    return formula;
  }

  // An array formula keeps its range even over one cell: it is evaluated as an array there
  // and shows the result's first element, where a legacy formula would intersect.
  void set_formula(std::uint32_t row, std::uint32_t col, const BiffFormulaBytes& bytes, XlsFormulaKind kind,
                   std::optional<core::RangeRef> array = std::nullopt) {
    auto decoded = decode_biff8_formula(bytes.tokens, bytes.extra, row, col, kind, globals_);
    if (!decoded) return reason(decoded.error());
    auto formula = parsed_formula(*decoded, !array);
    if (!formula) return;
    if (array) formula->array = *array;
    place_formula(row, col, model::share(std::move(*formula)));
  }

  // A cell of a shared formula: the group's formula where it serves, else decoded for the cell.
  void set_shared(const FormulaRef& ref, const BiffFormulaBytes& bytes, SharedGroup& group) {
    if (!group.tried) {
      group.tried = true;
      auto decoded = decode_biff8_formula_ex(bytes.tokens, bytes.extra, ref.row, ref.col, XlsFormulaKind::Shared,
                                             globals_);
      if (decoded && decoded->moves_with_cell) {
        std::optional<model::Formula> formula = parsed_formula(decoded->tree, true);
        if (formula && !formula->cached->has_relative_reference()) {
          group.same_everywhere = model::share(std::move(*formula));
        } else if (formula && model::groupable(*formula)) {
          group.reach = model::group_reach(*formula->cached);
          group.group = model::make_group(formula->cached, {ref.row, ref.col}, true);
          group.row = ref.row;
          group.col = ref.col;
        }
      }
    }
    if (group.same_everywhere) return place_formula(ref.row, ref.col, group.same_everywhere);
    const std::int64_t dr = std::int64_t{ref.row} - group.row, dc = std::int64_t{ref.col} - group.col;
    if (group.group && group.reach.allows(dr, dc)) return place_formula(ref.row, ref.col, group.group);
    set_formula(ref.row, ref.col, bytes, XlsFormulaKind::Shared);
  }

  XlsxStatus read_formula(BiffCursor& cursor) {
    TB_TRY(std::uint16_t row, cursor.read_u16());
    TB_TRY(std::uint16_t col, cursor.read_u16());
    TB_TRY(std::uint16_t xf, cursor.read_u16());
    std::uint8_t result[8] = {};
    for (auto& b : result) {
      TB_TRY(b, cursor.read_u8());
    }
    TB_TRY(std::uint16_t flags, cursor.read_u16());
    (void)flags;
    TB_TRY_STATUS(cursor.skip(4));
    TB_TRY(BiffFormulaBytes bytes, read_xls_formula_bytes(cursor));
    Value cached;
    bool text_follows = false;
    if (result[6] != 0xFF || result[7] != 0xFF) {
      std::uint64_t bits = 0;
      for (int i = 7; i >= 0; --i) bits = (bits << 8) | result[i];
      cached = number_value(std::bit_cast<double>(bits));
    } else {
      switch (result[0]) {
        case 0: text_follows = true; break;
        case 1: cached = Value::boolean(result[2] != 0); break;
        case 2: cached = cell_error_value(result[2]); break;
        case 3: cached = Value::text_from_str(""); break;
        default: break;
      }
    }
    if (col >= 256) {
      ++outside_;
      return {};
    }
    TB_TRY_STATUS(count_xls_cell(limits_));
    const std::uint32_t style = style_of(xf);
    model::Cell cell{std::move(cached), nullptr, style};
    if (cell.is_blank()) {
      sheet_.cells.set(row, col, std::move(cell));
    } else {
      sheet_.cells.append(row, col, std::move(cell));
    }
    last_formula_ = cell_key(row, col);
    if (text_follows) pending_ = Pending{row, col, style};
    if (bytes.tokens.size() == 5 && bytes.tokens[0] == 0x01) {
      const auto u16_at = [&](std::size_t at) {
        return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes.tokens[at]) |
                                          (static_cast<unsigned char>(bytes.tokens[at + 1]) << 8));
      };
      refs_.push_back({row, col, u16_at(1), u16_at(3)});
      return {};
    }
    set_formula(row, col, bytes, XlsFormulaKind::Cell);
    return {};
  }

  XlsxStatus read_string(BiffCursor& cursor) {
    if (!pending_) return {};
    TB_TRY(std::string text, cursor.read_string());
    TB_TRY_STATUS(add_xls_text(limits_, text.size()));
    model::Cell cell = sheet_.cells.get(pending_->row, pending_->col).value_or(model::Cell{{}, nullptr, pending_->style});
    cell.value = Value::text_from_string(std::move(text));
    sheet_.cells.set(pending_->row, pending_->col, std::move(cell));
    pending_.reset();
    return {};
  }

  XlsxStatus read_row(BiffCursor& cursor) {
    TB_TRY(std::uint16_t row, cursor.read_u16());
    TB_TRY_STATUS(cursor.skip(4));
    TB_TRY(std::uint16_t height, cursor.read_u16());
    TB_TRY_STATUS(cursor.skip(4));
    TB_TRY(std::uint32_t flags, cursor.read_u32());
    const float pixels = line_pixels_from_twips(height);
    model::LineInfo info;
    info.outline = static_cast<std::uint8_t>(flags & 7);
    info.collapsed = (flags & 0x10) != 0;
    info.hidden = (flags & 0x20) != 0;
    info.custom = (flags & 0x40) != 0;
    if (info.custom || std::fabs(pixels - sheet_.default_row_height) > 0.5f) info.size = pixels;
    if ((flags & 0x80) != 0) {
      const std::uint32_t xf = (flags >> 16) & 0x0FFF;
      if (xf < styles_.size() && styles_[xf] != 0) info.style = styles_[xf];
    }
    if (info != model::LineInfo{}) sheet_.rows[row] = info;
    return {};
  }

  XlsxStatus read_colinfo(BiffCursor& cursor) {
    TB_TRY(std::uint16_t first, cursor.read_u16());
    TB_TRY(std::uint16_t last_field, cursor.read_u16());
    TB_TRY(std::uint16_t width, cursor.read_u16());
    TB_TRY(std::uint16_t xf, cursor.read_u16());
    TB_TRY(std::uint16_t flags, cursor.read_u16());
    const std::uint16_t last = std::min<std::uint16_t>(last_field, 255);
    if (last < first) return {};
    float pixels = 0.0f;
    if (width != 0) {
      const double chars = std::min(width / 256.0, 255.0);
      pixels = static_cast<float>(std::trunc(((chars * 256 + 18) / 256) * 7));
    }
    model::LineInfo info;
    info.hidden = (flags & 0x01) != 0;
    info.outline = static_cast<std::uint8_t>((flags >> 8) & 7);
    info.collapsed = (flags & 0x1000) != 0;
    if ((flags & 0x02) != 0 || pixels != sheet_.default_col_width) info.size = pixels;
    if (xf < styles_.size() && styles_[xf] != 0) info.style = styles_[xf];
    if (info == model::LineInfo{}) return {};
    for (std::uint32_t col = first; col <= last; ++col) sheet_.cols[col] = info;
    return {};
  }

  XlsxStatus read_merges(BiffCursor& cursor) {
    TB_TRY(std::uint16_t count, cursor.read_u16());
    const std::uint64_t entries = std::min<std::uint64_t>(count, cursor.bytes_left() / 8);
    for (std::uint64_t i = 0; i < entries; ++i) {
      TB_TRY(std::uint16_t r1, cursor.read_u16());
      TB_TRY(std::uint16_t r2, cursor.read_u16());
      TB_TRY(std::uint16_t c1, cursor.read_u16());
      TB_TRY(std::uint16_t c2, cursor.read_u16());
      if (r2 < r1 || c2 < c1 || c2 >= 256) continue;
      if (sheet_.merges.size() >= kMaxXlsMerges)
        return std::unexpected(XlsxError::too_large("XLS: too many merged ranges"));
      if (r1 != r2 || c1 != c2) sheet_.merges.push_back(core::RangeRef{{r1, c1}, {r2, c2}});
    }
    return {};
  }

  XlsxStatus handle(std::uint16_t number, BiffCursor& cursor) {
    switch (number) {
      case 0x0006: return read_formula(cursor);
      case 0x000C: {  // CALCCOUNT
        TB_TRY(std::uint16_t count, cursor.read_u16());
        calc_.max_iterations = std::clamp<std::uint32_t>(count, 1, model::kMaxIterationsLimit);
        return {};
      }
      case 0x000D: {  // CALCMODE
        TB_TRY(std::uint16_t mode, cursor.read_u16());
        calc_.mode = mode == 0        ? model::CalcMode::Manual
                     : mode == 0xFFFF ? model::CalcMode::AutomaticExceptTables
                                      : model::CalcMode::Automatic;
        return {};
      }
      case 0x0010: {  // DELTA
        TB_TRY(double delta, cursor.read_f64());
        if (std::isfinite(delta)) calc_.max_change = std::fabs(delta);
        return {};
      }
      case 0x0011: {  // ITERATION
        TB_TRY(std::uint16_t flag, cursor.read_u16());
        calc_.iterative = flag == 1;
        return {};
      }
      case 0x001C: add_warning(warnings_, "Cell comments in .xls files are not imported yet."); return {};
      case 0x007D: return read_colinfo(cursor);
      case 0x00B0:
        add_warning(warnings_, "PivotTables in .xls files are not imported yet; their values were kept.");
        return {};
      case 0x00BD: {  // MULRK
        TB_TRY(std::uint16_t row, cursor.read_u16());
        TB_TRY(std::uint16_t first, cursor.read_u16());
        const std::uint64_t left = cursor.bytes_left();
        const std::uint64_t entries = left < 6 ? 0 : (left - 2) / 6;
        for (std::uint64_t k = 0; k < entries; ++k) {
          TB_TRY(std::uint16_t xf, cursor.read_u16());
          TB_TRY(std::uint32_t rk, cursor.read_u32());
          const auto col = static_cast<std::uint32_t>(std::min<std::uint64_t>(first + k, 65'535));
          TB_TRY_STATUS(store(row, col, xf, number_value(decode_rk(rk))));
        }
        return {};
      }
      case 0x00BE: {  // MULBLANK
        TB_TRY(std::uint16_t row, cursor.read_u16());
        TB_TRY(std::uint16_t first, cursor.read_u16());
        const std::uint64_t left = cursor.bytes_left();
        const std::uint64_t entries = left < 4 ? 0 : left / 2 - 1;
        for (std::uint64_t k = 0; k < entries; ++k) {
          TB_TRY(std::uint16_t xf, cursor.read_u16());
          const auto col = static_cast<std::uint32_t>(std::min<std::uint64_t>(first + k, 65'535));
          TB_TRY_STATUS(store(row, col, xf, Value()));
        }
        return {};
      }
      case 0x00E5: return read_merges(cursor);
      case 0x00EC: add_warning(warnings_, "Pictures, charts and shapes in .xls files are not imported yet."); return {};
      case 0x00FD: {  // LABELSST
        TB_TRY(std::uint16_t row, cursor.read_u16());
        TB_TRY(std::uint16_t col, cursor.read_u16());
        TB_TRY(std::uint16_t xf, cursor.read_u16());
        TB_TRY(std::uint32_t index, cursor.read_u32());
        if (index >= globals_.shared_strings.size()) {
          add_warning(warnings_, "Some cells refer to missing shared strings and were left empty.");
          return {};
        }
        return store(row, col, xf, globals_.shared_strings[index]);
      }
      case 0x01B0:
      case 0x0879: add_warning(warnings_, "Conditional formatting in .xls files is not imported yet."); return {};
      case 0x01B2: add_warning(warnings_, "Data validation in .xls files is not imported yet."); return {};
      case 0x01B8: add_warning(warnings_, "Hyperlinks in .xls files are not imported yet."); return {};
      case 0x0201: {  // BLANK
        TB_TRY(std::uint16_t row, cursor.read_u16());
        TB_TRY(std::uint16_t col, cursor.read_u16());
        TB_TRY(std::uint16_t xf, cursor.read_u16());
        return store(row, col, xf, Value());
      }
      case 0x0203: {  // NUMBER
        TB_TRY(std::uint16_t row, cursor.read_u16());
        TB_TRY(std::uint16_t col, cursor.read_u16());
        TB_TRY(std::uint16_t xf, cursor.read_u16());
        TB_TRY(double x, cursor.read_f64());
        return store(row, col, xf, number_value(x));
      }
      case 0x0204: {  // LABEL
        TB_TRY(std::uint16_t row, cursor.read_u16());
        TB_TRY(std::uint16_t col, cursor.read_u16());
        TB_TRY(std::uint16_t xf, cursor.read_u16());
        TB_TRY(std::string text, cursor.read_string());
        TB_TRY_STATUS(add_xls_text(limits_, text.size()));
        return store(row, col, xf, Value::text_from_string(std::move(text)));
      }
      case 0x0205: {  // BOOLERR
        TB_TRY(std::uint16_t row, cursor.read_u16());
        TB_TRY(std::uint16_t col, cursor.read_u16());
        TB_TRY(std::uint16_t xf, cursor.read_u16());
        TB_TRY(std::uint8_t value, cursor.read_u8());
        TB_TRY(std::uint8_t is_error, cursor.read_u8());
        return store(row, col, xf, is_error == 0 ? Value::boolean(value != 0) : cell_error_value(value));
      }
      case 0x0207: return read_string(cursor);
      case 0x0208: return read_row(cursor);
      case 0x0221: {  // ARRAY
        TB_TRY(std::uint16_t r1, cursor.read_u16());
        TB_TRY(std::uint16_t r2, cursor.read_u16());
        TB_TRY(std::uint8_t c1, cursor.read_u8());
        TB_TRY(std::uint8_t c2, cursor.read_u8());
        TB_TRY_STATUS(cursor.skip(6));
        TB_TRY(BiffFormulaBytes bytes, read_xls_formula_bytes(cursor));
        if (!last_formula_) return {};
        const core::RangeRef range{{r1, c1}, {std::max(r1, r2), std::max(c1, c2)}};
        arrays_[*last_formula_] = ArrayFormula{range, std::move(bytes)};
        return {};
      }
      case 0x0225: {  // DEFAULTROWHEIGHT
        TB_TRY(std::uint16_t options, cursor.read_u16());
        TB_TRY(std::uint16_t height, cursor.read_u16());
        if (height == 0 || (options & 0x02) != 0) return {};
        sheet_.default_row_height = static_cast<float>(4.0 * std::min(height / 20.0, 409.5) / 3.0);
        return {};
      }
      case 0x0236: add_warning(warnings_, "What-if data tables are not supported; their values were kept."); return {};
      case 0x027E: {  // RK
        TB_TRY(std::uint16_t row, cursor.read_u16());
        TB_TRY(std::uint16_t col, cursor.read_u16());
        TB_TRY(std::uint16_t xf, cursor.read_u16());
        TB_TRY(std::uint32_t rk, cursor.read_u32());
        return store(row, col, xf, number_value(decode_rk(rk)));
      }
      case 0x04BC: {  // SHRFMLA
        TB_TRY_STATUS(cursor.skip(8));
        TB_TRY(BiffFormulaBytes bytes, read_xls_formula_bytes(cursor));
        if (last_formula_) shared_[*last_formula_] = std::move(bytes);
        return {};
      }
      default: return {};
    }
  }

  void finish() {
    std::unordered_map<std::uint64_t, SharedGroup> groups;
    collecting_ = true;
    collected_.reserve(refs_.size());
    for (const FormulaRef& ref : refs_) {
      const std::uint64_t anchor = cell_key(ref.anchor_row, ref.anchor_col);
      if (auto array = arrays_.find(anchor); array != arrays_.end()) {
        if (ref.row == ref.anchor_row && ref.col == ref.anchor_col)
          set_formula(ref.row, ref.col, array->second.bytes, XlsFormulaKind::Cell, array->second.range);
      } else if (auto shared = shared_.find(anchor); shared != shared_.end()) {
        set_shared(ref, shared->second, groups[anchor]);
      } else {
        reason(kMissingShared);
      }
    }
    collecting_ = false;
    place_collected();
    // The cells an array formula covers get their values from it at recalculation (only the
    // anchor of an ARRAY record holds one).
    if (!arrays_.empty()) {
      for (const FormulaRef& ref : refs_) {
        if (ref.row == ref.anchor_row && ref.col == ref.anchor_col) continue;
        if (!arrays_.contains(cell_key(ref.anchor_row, ref.anchor_col))) continue;
        auto anchor = sheet_.cells.get(ref.anchor_row, ref.anchor_col);
        if (!anchor || !anchor->formula || !anchor->formula->array) continue;
        const core::RangeRef& range = *anchor->formula->array;
        if (ref.row < range.start.row || ref.row > range.end.row || ref.col < range.start.col ||
            ref.col > range.end.col)
          continue;
        sheet_.cells.set(ref.row, ref.col, model::Cell{Value(), nullptr, sheet_.style_index_at(ref.row, ref.col)});
      }
    }
    if (outside_ != 0) add_warning(warnings_, std::to_string(outside_) + " cells outside the grid were skipped.");
    for (const std::string& text : reasons_)
      add_warning(warnings_, "Some formulas use " + text + "; their saved results were kept as values.");
  }

  std::vector<std::string>& warnings_;
  XlsLimits& limits_;
  std::span<const std::uint32_t> styles_;
  const XlsGlobals& globals_;  // the caller's, alive for the whole read
  model::Sheet sheet_;
  model::CalcSettings calc_;
  std::optional<Pending> pending_;
  std::optional<std::uint64_t> last_formula_;
  std::unordered_map<std::uint64_t, BiffFormulaBytes> shared_;
  std::unordered_map<std::uint64_t, ArrayFormula> arrays_;
  std::vector<FormulaRef> refs_;
  std::vector<std::string> reasons_;
  std::uint64_t outside_ = 0;
  bool tried_pieces_ = false;
  // Formulas of shared and array formula cells, placed together once all are known.
  bool collecting_ = false;
  std::vector<Collected> collected_;
};

}  // namespace

double decode_rk(std::uint32_t rk) noexcept {
  double value = 0;
  if ((rk & 0x02) != 0) {
    value = static_cast<double>(static_cast<std::int32_t>(rk) >> 2);
  } else {
    value = std::bit_cast<double>(std::uint64_t{rk & 0xFFFFFFFCu} << 32);
  }
  return (rk & 0x01) != 0 ? value / 100 : value;
}

XlsxResult<std::optional<XlsSheetResult>> read_xls_sheet(std::string_view stream, const BoundSheet& entry,
                                                         std::vector<std::string>& warnings, XlsLimits& limits,
                                                         std::span<const std::uint32_t> styles,
                                                         const XlsGlobals& globals) {
  if (entry.position >= stream.size())
    return std::unexpected(xls_error("sheet '" + entry.name + "' points outside the Workbook stream"));
  BiffStream reader{stream, entry.position};
  BiffRecord bof;
  TB_TRY(bool found, next_biff_record(reader, bof));
  if (!found) return std::unexpected(xls_error("missing sheet substream"));
  if (bof.number != 0x0809) return std::unexpected(xls_error("a substream does not start with a BOF record"));
  BiffCursor cursor(bof);
  TB_TRY(std::uint16_t version, cursor.read_u16());
  TB_TRY(std::uint16_t type, cursor.read_u16());
  if (version != 0x0600 || type != 0x0010) return std::optional<XlsSheetResult>();
  XlsSheetReader sheet(entry.name, warnings, limits, styles, globals);
  TB_TRY(XlsSheetResult result, sheet.read(reader));
  return std::optional<XlsSheetResult>(std::move(result));
}

}  // namespace tabulon::xlsx
