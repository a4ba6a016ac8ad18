// The binary-workbook import: package, relationships and content types, the sheet list, then
// each worksheet's records. Only values and merged ranges are kept; a formula keeps its saved
// result. Any fault fails the whole import: a damaged value is never guessed at.

#include "tabulon/xlsx/xlsb_reader.hpp"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include <libdeflate.h>
#include <sys/mman.h>
#include <zlib.h>

#include "tabulon/core/heap_arenas.hpp"
#include "tabulon/core/threads.hpp"
#include "tabulon/core/worker_pool.hpp"
#include "tabulon/core/result.hpp"
#include "workbook/reader_helpers.hpp"
#include "xlsb/xlsb_package.hpp"
#include "xlsb/xlsb_parts.hpp"
#include "xlsb/xlsb_record.hpp"

namespace tabulon::xlsx {

namespace {

using core::Value;

constexpr std::string_view kDataOnly =
    "XLSB data-only import: formulas become their saved results and will not recalculate. Formatting, charts, "
    "images, macros and other features are not imported; dates, currency and percentages may display as numbers. "
    "Save a new .xlsx file; XLSB saving is not supported.";

constexpr std::uint16_t kRowHeader = 0;
constexpr std::uint16_t kCellBlank = 1;
constexpr std::uint16_t kCellRk = 2;
constexpr std::uint16_t kCellError = 3;
constexpr std::uint16_t kCellBool = 4;
constexpr std::uint16_t kCellReal = 5;
constexpr std::uint16_t kCellText = 6;
constexpr std::uint16_t kCellShared = 7;
constexpr std::uint16_t kFormulaText = 8;
constexpr std::uint16_t kFormulaNumber = 9;
constexpr std::uint16_t kFormulaBool = 10;
constexpr std::uint16_t kFormulaError = 11;
constexpr std::uint16_t kCellRichText = 62;
constexpr std::uint16_t kBeginSheet = 129;
constexpr std::uint16_t kEndSheet = 130;
constexpr std::uint16_t kBeginSheetData = 145;
constexpr std::uint16_t kEndSheetData = 146;
constexpr std::uint16_t kMergeCell = 176;

constexpr std::uint32_t kLastRow = 1'048'575;
constexpr std::uint32_t kLastColumn = 16'383;

bool is_cell_record(std::uint16_t type) { return (type >= kCellBlank && type <= kFormulaError) || type == kCellRichText; }

XlsxResult<Value> error_value(std::uint8_t code) {
  switch (code) {
    case 0x00: return Value::error(core::CellError::Null);
    case 0x07: return Value::error(core::CellError::Div0);
    case 0x0F: return Value::error(core::CellError::Value);
    case 0x17: return Value::error(core::CellError::Ref);
    case 0x1D: return Value::error(core::CellError::Name);
    case 0x24: return Value::error(core::CellError::Num);
    case 0x2A: return Value::error(core::CellError::NA);
    case 0x2B: return Value::error(core::CellError::GettingData);
    default: break;
  }
  return std::unexpected(xlsb_error("unknown cell error code"));
}

XlsxResult<Value> bool_value(std::uint8_t byte) {
  if (byte > 1) return std::unexpected(xlsb_error("invalid boolean value"));
  return Value::boolean(byte == 1);
}

// Bit 0: divide by 100; bit 1: a signed 30-bit integer, else the upper half of a double.
double rk_number(std::uint32_t rk) {
  double value = (rk & 0x02) != 0 ? static_cast<double>(static_cast<std::int32_t>(rk) >> 2)
                                  : std::bit_cast<double>(std::uint64_t{rk & 0xFFFFFFFCu} << 32);
  return (rk & 0x01) != 0 ? value / 100 : value;
}

XlsxStatus skip_formula_tail(XlsbCursor& cursor) {
  TB_TRY_STATUS(cursor.skip(2));
  TB_TRY(std::uint32_t tokens, cursor.read_u32());
  if (tokens == 0 || tokens > 16'384) return std::unexpected(xlsb_error("invalid formula token length"));
  TB_TRY_STATUS(cursor.skip(tokens));
  TB_TRY(std::uint32_t extra, cursor.read_u32());
  return cursor.skip(extra);
}

// The framing of one record at `at` as `XlsbRecordReader` reads it: its type, and where the
// next begins; false where the reader would refuse it.
bool record_frame(std::string_view bytes, std::size_t at, std::uint16_t& type, std::size_t& payload,
                  std::size_t& next) {
  const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(bytes[i]); };
  if (at >= bytes.size()) return false;
  type = byte(at++);
  if ((type & 0x80) != 0) {
    if (at >= bytes.size() || (byte(at) & 0x7F) == 0) return false;
    type = static_cast<std::uint16_t>((type & 0x7F) | ((byte(at++) & 0x7F) << 7));
  }
  std::uint32_t size = 0;
  for (int i = 0; i < 4; ++i) {
    if (at >= bytes.size()) return false;
    const std::uint8_t b = byte(at++);
    size |= static_cast<std::uint32_t>(b & 0x7F) << (7 * i);
    if ((b & 0x80) == 0) break;
  }
  if (bytes.size() - at < size) return false;
  payload = at;
  next = at + size;
  return true;
}

// A part's buffer, filled by a thread inflating it while the reader reads what has come:
// how many bytes are in, and a wait for more.
class GrowingPart {
 public:
  explicit GrowingPart(std::size_t size) {
    bytes_.resize_and_overwrite(size, [](char*, std::size_t n) { return n; });
  }
  [[nodiscard]] char* data() noexcept { return bytes_.data(); }
  [[nodiscard]] const char* data() const noexcept { return bytes_.data(); }
  [[nodiscard]] std::size_t size() const noexcept { return bytes_.size(); }
  [[nodiscard]] std::string_view view() const noexcept { return bytes_; }
  // The bytes in, once at least `want` are or the inflating has ended.
  std::size_t wait_for(std::size_t want) const {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return in_ >= want || ended_; });
    return in_;
  }
  void came(std::size_t in) {
    {
      std::lock_guard lock(mutex_);
      in_ = in;
    }
    changed_.notify_all();
  }
  void end() {
    {
      std::lock_guard lock(mutex_);
      ended_ = true;
    }
    changed_.notify_all();
  }
  // The reader has stopped (it threw): the inflating stops too.
  std::atomic<bool> abandoned{false};

 private:
  std::string bytes_;
  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  std::size_t in_ = 0;
  bool ended_ = false;
};

class WorksheetReader {
 public:
  WorksheetReader(std::string name, const std::vector<Value>& strings,
                  std::vector<std::string>& warnings, unsigned threads = 1)
      : sheet_(std::move(name)), strings_(strings), warnings_(warnings), threads_(threads) {}

  // As `read`, over a part still inflating: the head is read once it has come, the sheet
  // data cut into pieces as it comes, and the rest once the whole part is in.
  XlsxResult<model::Sheet> read_growing(const GrowingPart& part) {
    growing_ = &part;
    // The head records, when they lie in the first bytes to come, are read as they come.
    constexpr std::size_t kHead = std::size_t{1} << 20;
    const std::size_t in = part.wait_for(std::min(part.size(), kHead));
    XlsbRecordReader probe(part.view().substr(0, in));
    std::vector<std::string> ignored;
    for (;;) {
      auto record = probe.next_record(ignored);
      if (!record || !*record || (*record)->record_type == kEndSheet) {
        part.wait_for(part.size());
        break;
      }
      if ((*record)->record_type == kBeginSheetData && !probe.in_block()) break;
    }
    auto read_part = read(part.view());
    part.wait_for(part.size());
    return read_part;
  }

  XlsxResult<model::Sheet> read(std::string_view part) {
    XlsbRecordReader reader(part);
    TB_TRY(std::optional<XlsbRecord> first, reader.next_record(warnings_));
    if (!first || first->record_type != kBeginSheet || !first->payload.empty())
      return std::unexpected(xlsb_error("missing part begin record"));
    for (;;) {
      std::optional<XlsbRecord> record;
      if (XlsbRecord plain; reader.next_plain(plain)) {
        if (is_cell_record(plain.record_type) && plain_cell(plain.record_type, plain.payload)) continue;
        record = plain;
      } else {
        TB_TRY(record, reader.next_record(warnings_));
      }
      if (!record) return std::unexpected(xlsb_error("missing worksheet end record"));
      if (record->record_type == kEndSheet) {
        if (!data_seen_ || in_data_) return std::unexpected(xlsb_error("incomplete worksheet data"));
        TB_TRY_STATUS(reader.expect_part_end(!record->payload.empty(), warnings_));
        return std::move(sheet_);
      }
      TB_TRY_STATUS(act_on(*record));
      if (record->record_type == kBeginSheetData && !reader.in_block()) {
        auto pieces_read = read_data_in_pieces(reader.rest());
        // What follows the sheet data is read once the whole part is in.
        if (growing_) growing_->wait_for(growing_->size());
        TB_TRY(std::size_t read, std::move(pieces_read));
        if (read > 0) reader = XlsbRecordReader(reader.rest().substr(read));
      }
    }
  }

 private:
  // Pieces of at least this many bytes of sheet data, read at once on the process's threads.
  static constexpr std::size_t kPieceBytes = std::size_t{1} << 19;

  // A run of rows and cells of `data` read on its own, as this reader would read it from a
  // row: the store of its cells, and how it left the reader.
  struct Piece {
    std::size_t begin = 0, end = 0;
    std::unique_ptr<WorksheetReader> reader;  // made on the thread that reads it
    std::vector<std::string> warnings;
    XlsxStatus status;
    std::uint32_t first_row = 0;
    std::uint32_t crc = 0;  // of its bytes, when the part's check is left to the reader
  };

  // The rows and cells at the start of the sheet data, cut at rows that begin a band of the
  // store and read in pieces side by side, then joined in order as one pass would have
  // read them; returns how many bytes of `data` were read so (0: none, all left to one pass).
  // The run ends before the first record of any other kind, which one pass reads.
  XlsxResult<std::size_t> read_data_in_pieces(std::string_view data) {
    if (data.size() < 2 * kPieceBytes) return 0;
    const unsigned threads = core::threads_for(threads_, core::kMostWorkThreads);
    if (threads < 2) return 0;
    const std::size_t step = std::max(kPieceBytes, data.size() / (4 * threads));
    std::vector<std::size_t> cuts{0};
    std::size_t stop = 0;
    std::vector<std::unique_ptr<Piece>> pieces;
    // Cuts the run into pieces, handing each to `ready` as soon as the next cut is known.
    const auto cut = [&](const std::function<void(Piece&)>& ready) {
      // The bytes come as they are inflated when the part is growing.
      const std::size_t base = growing_ ? static_cast<std::size_t>(data.data() - growing_->data()) : 0;
      std::string_view in = growing_ ? data.substr(0, growing_->wait_for(base + 1) - base) : data;
      const auto more = [&] {
        if (!growing_ || in.size() >= data.size()) return false;
        const std::size_t now = std::min(data.size(), growing_->wait_for(base + in.size() + 1) - base);
        if (now <= in.size()) return false;
        in = data.substr(0, now);
        return true;
      };
      const auto piece_from = [&](std::size_t begin, std::size_t end) -> Piece& {
        Piece& piece = *pieces.emplace_back(std::make_unique<Piece>());
        piece.begin = begin;
        piece.end = end;
        return piece;
      };
      std::size_t at = 0;
      for (;;) {
        // Cells, most of the run, have a type and a size of one byte each: stepped over here.
        const auto* const bytes = reinterpret_cast<const unsigned char*>(in.data());
        while (in.size() - at >= 2) {
          const unsigned char kind = bytes[at], size = bytes[at + 1];
          if (((kind | size) & 0x80) != 0 || kind == kRowHeader || !is_cell_record(kind) ||
              in.size() - at - 2 < size)
            break;
          at = stop = at + 2 + size;
        }
        std::uint16_t type = 0;
        std::size_t payload = 0, next = 0;
        if (!record_frame(in, at, type, payload, next)) {
          if (more()) continue;
          break;
        }
        if (!(type == kRowHeader || is_cell_record(type))) break;
        if (type == kRowHeader && at >= cuts.back() + step && next - payload >= 4) {
          const std::uint32_t row = static_cast<std::uint8_t>(in[payload]) | static_cast<std::uint8_t>(in[payload + 1]) << 8 |
                                    static_cast<std::uint8_t>(in[payload + 2]) << 16 |
                                    static_cast<std::uint32_t>(static_cast<std::uint8_t>(in[payload + 3])) << 24;
          if (row % model::kBandRows == 0) {
            cuts.push_back(at);
            ready(piece_from(cuts[cuts.size() - 2], at));
          }
        }
        at = stop = next;
      }
      if (cuts.size() >= 2) ready(piece_from(cuts.back(), stop));
    };
    if (growing_) {
      read_growing_pieces(data, cut, threads);
    } else {
      cut([](Piece&) {});
      if (cuts.size() < 2) return 0;
      run_pieces(data, pieces, threads);
    }
    if (growing_) {
      const auto base = static_cast<std::size_t>(data.data() - growing_->data());
      for (const auto& piece : pieces)
        if (piece->reader) checked_.push_back({base + piece->begin, piece->end - piece->begin, piece->crc});
    }
    if (cuts.size() < 2) return 0;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
      Piece& piece = *pieces[i];
      WorksheetReader& read = *piece.reader;
      // Its first row was read without the one before it, which only the join knows.
      if (i > 0 && row_seen_ && piece.first_row <= row_)
        return std::unexpected(xlsb_error("row is out of bounds or unordered"));
      for (std::string& warning : piece.warnings) add_warning(warnings_, std::move(warning));
      TB_TRY_STATUS(std::move(piece.status));
      if (!read.row_seen_) continue;
      // Pieces start at band rows past the last by construction; should one not, the read
      // fails rather than dropping its cells.
      if (!sheet_.cells.append_bands(std::move(read.sheet_.cells)))
        return std::unexpected(xlsb_error("rows could not be joined in order"));
      row_seen_ = true;
      row_ = read.row_;
      cell_in_row_ = read.cell_in_row_;
      previous_col_ = read.previous_col_;
    }
    return stop;
  }

  // Each piece read on `threads` workers of the process's pool, the caller among them. An
  // exception on any (out of memory) is thrown here once all have ended.
  void run_pieces(std::string_view data, std::vector<std::unique_ptr<Piece>>& pieces, unsigned threads) {
    core::PoolLease pool(threads);
    pool.run_each(pieces.size(), [&](std::size_t i) { read_one(data, *pieces[i]); });
  }

  void read_one(std::string_view data, Piece& piece) {
    piece.reader = std::make_unique<WorksheetReader>(std::string(), strings_, piece.warnings);
    WorksheetReader& read = *piece.reader;
    read.data_seen_ = read.in_data_ = true;
    const std::string_view bytes = data.substr(piece.begin, piece.end - piece.begin);
    // The piece's cells take up to about as many bytes as it, in many small blocks.
    core::widen_thread_heap(bytes.size() * 2);
    // The CRC reads the bytes while they are in cache, off the inflating thread.
    if (growing_) piece.crc = static_cast<std::uint32_t>(libdeflate_crc32(0, bytes.data(), bytes.size()));
    piece.status = read.read_piece(bytes);
    piece.first_row = read.first_row_;
  }

  // The pieces of a growing part read as they are cut: the caller cuts them as the bytes
  // come and then reads what is left with the workers; each worker reads the next piece cut.
  // An exception on any (out of memory) is thrown here once all have ended.
  void read_growing_pieces(std::string_view data, const std::function<void(const std::function<void(Piece&)>&)>& cut,
                           unsigned threads) {
    core::cut_and_read<Piece*>(
        threads, [&](const auto& hand_on) { cut([&](Piece& piece) { hand_on(&piece); }); },
        [&](Piece* piece) { read_one(data, *piece); });
  }

  // The rows and cells of one piece; the first row's order is left to the join.
  XlsxStatus read_piece(std::string_view bytes) {
    XlsbRecordReader reader(bytes);
    for (;;) {
      // A cell of a row already begun, the most of any piece, is read without a result to pass.
      if (XlsbRecord plain; row_seen_ && reader.next_plain(plain)) {
        if (is_cell_record(plain.record_type) && plain_cell(plain.record_type, plain.payload)) continue;
        TB_TRY_STATUS(act_on(plain));
        continue;
      }
      TB_TRY(std::optional<XlsbRecord> record, reader.next_record(warnings_));
      if (!record) return {};
      if (!row_seen_ && record->record_type == kRowHeader && record->payload.size() >= 4) {
        XlsbCursor cursor(record->payload);
        TB_TRY(first_row_, cursor.read_u32());
      }
      TB_TRY_STATUS(act_on(*record));
    }
  }

  XlsxStatus act_on(const XlsbRecord& record) {
    const std::uint16_t type = record.record_type;
    if (is_cell_record(type) && plain_cell(type, record.payload)) return {};
    XlsbCursor cursor(record.payload);
    if (is_cell_record(type)) return read_cell(type, cursor, record.payload);
    switch (type) {
      case kRowHeader: return read_row(cursor);
      case kMergeCell: return read_merge(cursor);
      case kBeginSheetData:
        if (data_seen_) return std::unexpected(xlsb_error("duplicate worksheet data"));
        TB_TRY_STATUS(cursor.expect_end());
        data_seen_ = in_data_ = true;
        return {};
      case kEndSheetData:
        if (!in_data_) return std::unexpected(xlsb_error("unexpected worksheet data end"));
        TB_TRY_STATUS(cursor.expect_end());
        in_data_ = false;
        return {};
      default: return {};
    }
  }

  XlsxStatus read_row(XlsbCursor& cursor) {
    if (!in_data_) return std::unexpected(xlsb_error("row outside worksheet data"));
    TB_TRY(std::uint32_t row, cursor.read_u32());
    if (row > kLastRow || (row_seen_ && row <= row_)) return std::unexpected(xlsb_error("row is out of bounds or unordered"));
    TB_TRY_STATUS(cursor.skip(9));
    TB_TRY(std::uint32_t spans, cursor.read_u32());
    if (spans > 16) return std::unexpected(xlsb_error("too many row spans"));
    TB_TRY_STATUS(cursor.skip(std::size_t{spans} * 8));
    TB_TRY_STATUS(cursor.expect_end());
    row_seen_ = true;
    row_ = row;
    cell_in_row_ = false;
    return {};
  }

  XlsxStatus read_merge(XlsbCursor& cursor) {
    if (in_data_) return std::unexpected(xlsb_error("merge inside worksheet data"));
    TB_TRY(std::uint32_t first_row, cursor.read_u32());
    TB_TRY(std::uint32_t last_row, cursor.read_u32());
    TB_TRY(std::uint32_t first_col, cursor.read_u32());
    TB_TRY(std::uint32_t last_col, cursor.read_u32());
    TB_TRY_STATUS(cursor.expect_end());
    if (last_col > kLastColumn || last_row > kLastRow || first_row > last_row || first_col > last_col) {
      add_warning(warnings_, "Invalid XLSB merged ranges were skipped.");
      return {};
    }
    sheet_.merges.push_back(core::RangeRef{{first_row, first_col}, {last_row, last_col}});
    return {};
  }


  XlsxResult<Value> cell_value(std::uint16_t type, XlsbCursor& cursor) {
    switch (type) {
      case kCellBlank: return Value();
      case kCellRk: {
        TB_TRY(std::uint32_t rk, cursor.read_u32());
        const double number = rk_number(rk);
        if (!std::isfinite(number)) return std::unexpected(xlsb_error("nonfinite RK number"));
        return Value::number(number);
      }
      case kCellError:
      case kFormulaError: {
        TB_TRY(std::uint8_t code, cursor.read_u8());
        return error_value(code);
      }
      case kCellBool:
      case kFormulaBool: {
        TB_TRY(std::uint8_t byte, cursor.read_u8());
        return bool_value(byte);
      }
      case kCellReal:
      case kFormulaNumber: {
        TB_TRY(double number, cursor.read_f64());
        return Value::number(number);
      }
      case kCellText:
      case kFormulaText: {
        TB_TRY(std::optional<std::string> text, cursor.read_wide_string(kXlsbCellTextUnits, false));
        // A column of the same inline text (a label repeated down the rows) shares one text.
        if (*text != last_text_) {
          last_text_value_ = Value::text_from_string(std::string(*text));
          last_text_ = std::move(*text);
        }
        return last_text_value_;
      }
      case kCellShared: {
        TB_TRY(std::uint32_t index, cursor.read_u32());
        if (index >= strings_.size()) return std::unexpected(xlsb_error("shared-string index is out of bounds"));
        return strings_[index];
      }
      default: {
        TB_TRY(std::string text, cursor.read_rich_string());
        return Value::text_from_string(std::move(text));
      }
    }
  }

  static std::uint32_t le32(const char* at) noexcept {
    std::uint32_t v;
    std::memcpy(&v, at, 4);
    return std::endian::native == std::endian::little ? v : std::byteswap(v);
  }

  // The common cell records read straight from their bytes, as `read_cell` reads them; false
  // (having changed nothing) for any record it should read, which names any fault.
  bool plain_cell(std::uint16_t type, std::string_view payload) {
    if (!in_data_ || !row_seen_ || payload.size() < 8) return false;
    const char* const at = payload.data();
    const std::uint32_t col = le32(at);
    if (col > kLastColumn || (cell_in_row_ && col <= previous_col_)) return false;
    Value value;
    switch (type) {
      case kCellBlank:
        if (payload.size() != 8) return false;
        break;
      case kCellRk: {
        if (payload.size() != 12) return false;
        const double number = rk_number(le32(at + 8));
        if (!std::isfinite(number)) return false;
        value = Value::number(number);
        break;
      }
      case kCellReal: {
        if (payload.size() != 16) return false;
        const double number = std::bit_cast<double>(std::uint64_t{le32(at + 8)} | std::uint64_t{le32(at + 12)} << 32);
        if (!std::isfinite(number)) return false;
        value = Value::number(number);
        break;
      }
      case kCellShared: {
        if (payload.size() != 12) return false;
        const std::uint32_t index = le32(at + 8);
        if (index >= strings_.size()) return false;
        value = strings_[index];
        break;
      }
      case kCellBool:
        if (payload.size() != 9 || static_cast<std::uint8_t>(at[8]) > 1) return false;
        value = Value::boolean(at[8] == 1);
        break;
      case kCellText:
        // The same text as the last one read: its value again, without decoding it.
        if (!last_text_raw_ || payload.size() < 12 || payload.substr(12) != *last_text_raw_ ||
            std::size_t{le32(at + 8)} * 2 != payload.size() - 12)
          return false;
        value = last_text_value_;
        break;
      default: return false;
    }
    cell_in_row_ = true;
    previous_col_ = col;
    if (!value.is_empty()) sheet_.cells.append(row_, col, model::Cell{std::move(value), nullptr, 0});
    return true;
  }

  XlsxStatus read_cell(std::uint16_t type, XlsbCursor& cursor, std::string_view payload) {
    if (!in_data_) return std::unexpected(xlsb_error("cell outside worksheet data"));
    if (!row_seen_) return std::unexpected(xlsb_error("cell before row header"));
    TB_TRY(std::uint32_t col, cursor.read_u32());
    if (col > kLastColumn || (cell_in_row_ && col <= previous_col_))
      return std::unexpected(xlsb_error("column is out of bounds or unordered"));
    TB_TRY_STATUS(cursor.skip(4));
    TB_TRY(Value value, cell_value(type, cursor));
    if (type >= kFormulaText && type <= kFormulaError) {
      TB_TRY_STATUS(skip_formula_tail(cursor));
    }
    TB_TRY_STATUS(cursor.expect_end());
    cell_in_row_ = true;
    previous_col_ = col;
    // The UTF-16 of the text `last_text_value_` now holds.
    if (type == kCellText || type == kFormulaText) last_text_raw_ = payload.substr(12, std::size_t{le32(payload.data() + 8)} * 2);
    if (value.is_empty()) return {};
    // Rows and the cells of each come in order (checked above): the store's bulk path.
    sheet_.cells.append(row_, col, model::Cell{std::move(value), nullptr, 0});
    return {};
  }

  model::Sheet sheet_;
  const std::vector<Value>& strings_;  // the import's, alive for the whole read
  std::vector<std::string>& warnings_;
  bool in_data_ = false;
  bool data_seen_ = false;
  bool row_seen_ = false;
  bool cell_in_row_ = false;
  std::uint32_t row_ = 0;
  std::uint32_t previous_col_ = 0;
  std::uint32_t first_row_ = 0;  // of a piece
  std::string last_text_;         // the last inline text read, and its value
  Value last_text_value_ = Value::text_from_str("");
  std::optional<std::string_view> last_text_raw_;  // and its UTF-16 bytes (in the part), once one is read
  unsigned threads_ = 1;          // for pieces; 0 for those idle
  const GrowingPart* growing_ = nullptr;  // the part being read, while it still inflates

 public:
  // Spans of a growing part whose CRC the pieces took: where, how long, and the CRC.
  struct Checked {
    std::size_t at = 0, size = 0;
    std::uint32_t crc = 0;
  };
  std::vector<Checked> checked_;
};

// The CRC of `bytes`, those of the spans in `checked` (in order, within it) taken as given.
std::uint32_t crc_around(std::string_view bytes, const std::vector<WorksheetReader::Checked>& checked) {
  uLong crc = 0;
  std::size_t at = 0;
  const auto add = [&](std::size_t size, std::uint32_t part) {
    crc = crc32_combine(crc, part, static_cast<z_off_t>(size));
    at += size;
  };
  for (const WorksheetReader::Checked& span : checked) {
    if (span.at < at || span.size > bytes.size() - span.at) continue;
    add(span.at - at, static_cast<std::uint32_t>(libdeflate_crc32(0, bytes.data() + at, span.at - at)));
    add(span.size, span.crc);
  }
  add(bytes.size() - at, static_cast<std::uint32_t>(libdeflate_crc32(0, bytes.data() + at, bytes.size() - at)));
  return static_cast<std::uint32_t>(crc);
}

#ifdef MADV_POPULATE_WRITE
// Maps the pages of `part` past its first slice on the pool while the inflater fills it:
// mapping them on the inflating thread took twice as long as inflating, and mapping them all
// before it began held it back.
void map_beside_inflater(GrowingPart& part, std::size_t first_slice, unsigned threads) {
  constexpr std::uintptr_t kPage = 4096, kHuge = std::uintptr_t{2} << 20;
  const auto start = reinterpret_cast<std::uintptr_t>(part.data());
  const std::uintptr_t begin = (start + first_slice + kPage - 1) & ~(kPage - 1);
  const std::uintptr_t end = (start + part.size()) & ~(kPage - 1);
  if (end <= begin) return;
  // Slices end at whole huge pages, so that no two workers fault on one.
  const std::size_t count = (end - 1) / kHuge - begin / kHuge + 1;
  const auto active = static_cast<unsigned>(std::min<std::size_t>(threads, count));
  core::run_pieces(threads, active, count, [&](std::size_t i) {
    const std::uintptr_t from = std::max(begin, (begin / kHuge + i) * kHuge);
    const std::uintptr_t to = std::min(end, (begin / kHuge + i + 1) * kHuge);
    core::populate_pages(reinterpret_cast<void*>(from), to - from);
  });
}
#endif

const Relationship* relationship_by_id(const std::vector<Relationship>& rels, std::string_view id) {
  for (const Relationship& rel : rels)
    if (rel.id == id) return &rel;
  return nullptr;
}

XlsxResult<std::vector<Value>> shared_strings(PackageReader& package, const std::vector<MetadataElement>& types,
                                              const std::vector<Relationship>& book_rels,
                                              std::vector<std::string>& warnings) {
  const auto found = rels_shared_strings(book_rels);
  if (found.size() > 1) return std::unexpected(xlsb_error("multiple shared-string relationships"));
  if (found.empty()) return std::vector<Value>();
  if (found.front()->external) return std::unexpected(xlsb_error("external shared-string relationship"));
  TB_TRY_STATUS(check_content_type(types, found.front()->target, kXlsbSharedStringsType));
  TB_TRY(std::string bytes, read_required_part(package, found.front()->target));
  return read_xlsb_shared_strings(bytes, warnings);
}

}  // namespace

XlsxResult<model::Sheet> read_xlsb_worksheet(std::string_view part, std::string name,
                                             const std::vector<Value>& strings,
                                             std::vector<std::string>& warnings, unsigned threads) {
  WorksheetReader reader(std::move(name), strings, warnings, threads);
  return reader.read(part);
}

namespace {

// A worksheet part of this many bytes or more is read while it inflates, into a buffer the
// pool maps first: mapping the fresh pages of a part of tens of megabytes on the inflating
// thread took twice as long as inflating it, and inflating it took as long as reading it.
constexpr std::uint64_t kReadWhileInflating = std::uint64_t{8} << 20;

// One worksheet, its part read as `read_required_part` gives it.
XlsxResult<model::Sheet> read_worksheet(PackageReader& package, const std::string& target, std::string name,
                                        const std::vector<Value>& strings, std::vector<std::string>& warnings) {
  const std::optional<std::uint64_t> declared = part_declared_size(package, target);
  const unsigned threads = core::work_threads();
  if (!declared || *declared < kReadWhileInflating || *declared > kBinaryPartCap || threads < 2) {
    TB_TRY(std::string part, read_required_part(package, target));
    return read_xlsb_worksheet(part, std::move(name), strings, warnings);
  }
  GrowingPart part(static_cast<std::size_t>(*declared));
#ifdef MADV_POPULATE_WRITE
  core::advise_huge_pages(part.data(), part.size());
#else
  core::touch_pages(part.data(), part.size(), threads);
#endif
  // The inflater writes straight into the buffer; what comes from anywhere else (a stored
  // part, bytes past the declared size) is copied after what came before.
  std::size_t filled = 0;
  std::string spill, beyond;
  XlsxResult<std::optional<std::uint64_t>> streamed = std::optional<std::uint64_t>();
  std::optional<std::uint32_t> crc_left;  // the CRC the reader checks, when the inflater left it
  std::vector<WorksheetReader::Checked> checked;
  std::exception_ptr inflate_failure;
  const std::size_t warnings_before = warnings.size();
  const std::string sheet_name = name;
  XlsxResult<model::Sheet> sheet = std::unexpected(xlsb_error("missing part " + target));
  {
    // The part inflates on a thread of its own, the one form that cannot stall: the reader
    // waits for its bytes, and a worker of the pool may not begin at all while the pool's
    // job is the reader's own pieces.
    std::jthread inflater([&] {
      try {
        streamed = read_part_stream(
            package, target, kBinaryPartCap,
            [&](std::string_view slice) {
              if (slice.data() == part.data() + filled) {
                filled += slice.size();
              } else if (beyond.empty() && slice.size() <= part.size() - filled) {
                std::memcpy(part.data() + filled, slice.data(), slice.size());
                filled += slice.size();
              } else {
                beyond.append(slice);
              }
              part.came(filled);
              return !part.abandoned.load(std::memory_order_relaxed);
            },
            0, 0,
            [&]() -> std::span<char> {
              // Slices of a mebibyte, so that the reader sees the bytes soon after they come.
              constexpr std::size_t kSlice = std::size_t{1} << 20;
              if (filled < part.size()) return {part.data() + filled, std::min(kSlice, part.size() - filled)};
              spill.resize(kSlice);
              return {spill.data(), spill.size()};
            },
            &crc_left);
      } catch (...) {
        inflate_failure = std::current_exception();
      }
      part.end();
    });
    try {
#ifdef MADV_POPULATE_WRITE
      map_beside_inflater(part, std::size_t{1} << 20, threads);
#endif
      WorksheetReader reader(std::move(name), strings, warnings, 0);
      sheet = reader.read_growing(part);
      checked = std::move(reader.checked_);
    } catch (...) {
      part.abandoned = true;
      inflater.join();
      throw;
    }
  }
  if (inflate_failure) std::rethrow_exception(inflate_failure);
  // A fault of the package comes first, as when the part is inflated before it is read.
  TB_TRY(std::optional<std::uint64_t> read, std::move(streamed));
  if (!read) return std::unexpected(xlsb_error("missing part " + target));
  const auto crc_mismatch = [&] { return std::unexpected(XlsxError::zip(target + ": CRC mismatch")); };
  if (filled == part.size() && beyond.empty()) {
    if (crc_left && crc_around(part.view(), checked) != *crc_left) return crc_mismatch();
    return sheet;
  }
  // The part is not the size it declared: read again from what came, as a whole part is.
  warnings.resize(warnings_before);
  std::string bytes(part.view().substr(0, filled));
  bytes += beyond;
  if (crc_left && crc_around(bytes, {}) != *crc_left) return crc_mismatch();
  return read_xlsb_worksheet(bytes, sheet_name, strings, warnings);
}

}  // namespace

XlsxResult<ImportedWorkbook> read_xlsb(std::string_view bytes) {
  TB_TRY(PackageReader package, open_package(bytes));
  TB_TRY(std::vector<MetadataElement> types, read_content_types(package));
  TB_TRY(std::vector<Relationship> root_rels, read_xlsb_relationships(package, ""));
  const auto documents = rels_office_document(root_rels);
  if (documents.size() != 1) return std::unexpected(xlsb_error("expected one workbook relationship"));
  if (documents.front()->external) return std::unexpected(xlsb_error("external workbook relationship"));
  const std::string book_part = documents.front()->target;
  TB_TRY_STATUS(check_content_type(types, book_part, kXlsbWorkbookType));
  TB_TRY(std::string book_bytes, read_required_part(package, book_part));

  ImportedWorkbook out;
  model::Workbook& workbook = out.workbook;
  workbook.sheets.clear();
  std::vector<std::string>& warnings = out.warnings;
  add_warning(warnings, std::string(kDataOnly));
  TB_TRY(std::vector<XlsbSheetEntry> entries, read_xlsb_workbook_part(book_bytes, workbook, warnings));
  TB_TRY(std::vector<Relationship> book_rels, read_xlsb_relationships(package, book_part));
  TB_TRY(std::vector<Value> strings, shared_strings(package, types, book_rels, warnings));

  for (XlsbSheetEntry& entry : entries) {
    if (!entry.relationship_id) {
      if (entry.visibility != model::Visibility::VeryHidden)
        return std::unexpected(xlsb_error("worksheet relationship is null"));
      add_warning(warnings, "XLSB module sheets were skipped.");
      continue;
    }
    const Relationship* rel = relationship_by_id(book_rels, *entry.relationship_id);
    if (rel == nullptr) return std::unexpected(xlsb_error("worksheet relationship is missing"));
    if (rel->external) return std::unexpected(xlsb_error("external sheet relationship"));
    if (rel->type == "chartsheet" || rel->type == "dialogsheet" || rel->type == "xlMacrosheet" ||
        rel->type == "xlIntlMacrosheet") {
      add_warning(warnings, "XLSB non-worksheet sheets were skipped.");
      continue;
    }
    if (rel->type != "worksheet") return std::unexpected(xlsb_error("unknown sheet relationship type"));
    TB_TRY_STATUS(check_content_type(types, rel->target, kXlsbWorksheetType));
    if (auto valid = model::validate_sheet_name(workbook, entry.name); !valid)
      return std::unexpected(xlsb_error(valid.error().message));
    TB_TRY(model::Sheet sheet, read_worksheet(package, rel->target, std::move(entry.name), strings, warnings));
    sheet.visibility = entry.visibility;
    workbook.sheets.emplace_back(std::move(sheet));
  }
  if (workbook.sheets.empty()) return std::unexpected(xlsb_error("no supported worksheets"));
  workbook.active_sheet = 0;
  for (std::size_t i = 0; i < workbook.sheets.size(); ++i) {
    if (workbook.sheets[i]->visibility == model::Visibility::Visible) {
      workbook.active_sheet = i;
      break;
    }
  }
  return out;
}

}  // namespace tabulon::xlsx
