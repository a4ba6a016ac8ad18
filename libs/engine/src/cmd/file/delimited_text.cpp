#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <charconv>
#include <condition_variable>
#include <cstdint>
#include <cmath>
#include <exception>
#include <functional>
#include <mutex>
#include <string>
#include <system_error>
#include <vector>

#include "cmd/file/file_format.hpp"
#include "helpers/pieces.hpp"
#include "tabulon/core/ascii.hpp"
#include "tabulon/core/worker_pool.hpp"
#include "tabulon/engine/appearance.hpp"

namespace tabulon::engine {
namespace {

// Bands (of 64 rows) a thread writes at least, and the most threads: a thread costs tens of
// microseconds to start, about what one band of ten columns takes to write.
constexpr std::uint64_t kBandsPerCsvThread = 32;

std::string too_large(std::string first, std::uint64_t limit) {
  return "the CSV would be " + first + ", over the limit of " + std::to_string(limit / 1'048'576) +
         " MiB; export a smaller range";
}

// Appends cells' text as fields: a number under the General format as its whole decimal
// text, anything else as the cell shows it, quoted when it holds the delimiter, a quote or
// a line break.
class FieldWriter {
 public:
  FieldWriter(const model::Workbook& workbook, std::string_view delim) : workbook_(workbook), delim_(delim) {}

  void append(std::string& out, const core::Value& value, std::uint32_t style_index) {
    const model::Style& style = workbook_.styles.get(style_index);
    if (value.is_number() && std::isfinite(value.as_number()) && general(style_index, style)) {
      // Wide enough for the whole decimal text of any finite double (the smallest takes 327).
      char number[400];
      const double x = value.as_number();
      // A whole number below 2^53 (but -0) has the same digits as an integer, written faster.
      const bool integral = std::abs(x) < 9007199254740992.0 && std::trunc(x) == x && !(x == 0 && std::signbit(x));
      const auto done = integral ? std::to_chars(number, number + sizeof number, static_cast<std::int64_t>(x))
                                 : std::to_chars(number, number + sizeof number, x, std::chars_format::fixed);
      if (done.ec == std::errc{}) out.append(number, static_cast<std::size_t>(done.ptr - number));
      return;
    }
    // A text under the General format shows as itself: taken as it is, not copied out first.
    if (value.is_text() && general(style_index, style)) {
      append_field(out, value.as_text());
      return;
    }
    append_field(out, display::format_value(workbook_, value, style.number_format()));
  }

 private:
  void append_field(std::string& out, std::string_view field) const {
    const bool quote = field.find(delim_) != std::string_view::npos || field.find_first_of("\"\r\n") != std::string_view::npos;
    if (!quote) {
      out += field;
      return;
    }
    out.push_back('"');
    for (const char c : field) {
      if (c == '"') out.push_back('"');
      out.push_back(c);
    }
    out.push_back('"');
  }

  // Cells of a column mostly share one style: the last answer is kept.
  bool general(std::uint32_t style_index, const model::Style& style) {
    if (style_index != last_style_) {
      last_style_ = style_index;
      last_general_ = core::eq_ignore_ascii_case(style.number_format(), "general");
    }
    return last_general_;
  }

  const model::Workbook& workbook_;
  std::string_view delim_;
  std::uint32_t last_style_ = UINT32_MAX;
  bool last_general_ = false;
};

// Writes the rows of `used` in the bands from the one at row `from` to the one before row
// `to`, each line ended by `end_row(row)`. A band is read a column at a time into its lines,
// so each cell is found without a lookup; a row's line holds the delimiters up to the last
// column written in it.
template <class EndRow>
xlsx::XlsxResult<void> write_band_rows(const model::Sheet& sheet, const core::RangeRef& used, std::string_view delim,
                                       FieldWriter& fields, std::uint64_t from, std::uint64_t to, std::string& out,
                                       EndRow&& end_row) {
  const std::uint32_t width = used.end.col - used.start.col;
  std::array<std::string, model::kBandRows> lines;
  std::array<std::uint32_t, model::kBandRows> written{};  // delimiters in each line
  const auto pad = [&](std::uint32_t offset, std::uint32_t upto) {
    if (delim.size() == 1) {
      if (written[offset] < upto) lines[offset].append(upto - written[offset], delim[0]);
      written[offset] = std::max(written[offset], upto);
      return;
    }
    for (; written[offset] < upto; ++written[offset]) lines[offset] += delim;
  };
  const auto bands = sheet.cells.bands();
  auto slot = bands.begin();
  for (std::uint64_t base = from; base < to && base <= used.end.row; base += model::kBandRows) {
    while (slot != bands.end() && slot->index * model::kBandRows < base) ++slot;
    const bool stored = slot != bands.end() && slot->index * model::kBandRows == base;
    if (stored) {
      const auto columns = slot->band->columns();
      for (std::size_t c = slot->band->lower_bound(used.start.col);
           c < columns.size() && columns[c].col <= used.end.col; ++c) {
        const model::BandColumn& column = columns[c];
        const model::ColumnInputs& in = *column.inputs;
        for (model::RowMask left = in.stored() & ~in.styled; left != 0; left &= left - 1) {
          const auto offset = static_cast<std::uint32_t>(std::countr_zero(left));
          const core::Value value = column.value_at(offset);
          if (value.is_empty()) continue;
          pad(offset, column.col - used.start.col);
          fields.append(lines[offset], value, in.styles.empty() ? 0 : in.style_at(offset));
        }
      }
    }
    const auto first = static_cast<std::uint32_t>(std::max<std::uint64_t>(base, used.start.row) - base);
    const auto last = static_cast<std::uint32_t>(std::min<std::uint64_t>(base + model::kBandRows - 1, used.end.row) - base);
    for (std::uint32_t offset = first; offset <= last; ++offset) {
      pad(offset, width);
      out += lines[offset];
      lines[offset].clear();
      written[offset] = 0;
      if (auto done = end_row(static_cast<std::uint32_t>(base + offset)); !done)
        return std::unexpected(std::move(done).error());
    }
  }
  return {};
}

// The delimiter's text: 0 is ",", 0x80 and above a Latin-1 character in UTF-8.
std::string delimiter_text(std::uint8_t delimiter) {
  if (delimiter == 0) return ",";
  if (delimiter < 0x80) return std::string(1, static_cast<char>(delimiter));
  std::string delim;
  delim.push_back(static_cast<char>(0xC0 | (delimiter >> 6)));
  delim.push_back(static_cast<char>(0x80 | (delimiter & 0x3F)));
  return delim;
}

// The least the text of `used` takes: refused at once when that is over the limit.
xlsx::XlsxResult<std::uint64_t> checked_estimate(const core::RangeRef& used, std::string_view delim, std::uint64_t limit) {
  const std::uint64_t rows = used.end.row - used.start.row + 1ULL;
  const std::uint64_t cols = used.end.col - used.start.col + 1ULL;
  const std::uint64_t estimate = rows * ((cols - 1) * delim.size() + 2);
  if (estimate > limit) {
    return std::unexpected(xlsx::XlsxError::too_large(too_large(
        "at least " + std::to_string(estimate / 1'048'576) + " MiB (" + std::to_string(rows) + " rows by " +
            std::to_string(cols) + " columns)",
        limit)));
  }
  return estimate;
}

// How a long sheet is cut into runs of bands written side by side: none (one run) for a short
// sheet or one with spilled values.
struct BandRuns {
  std::uint64_t first_base = 0;
  std::uint64_t band_count = 0;
  unsigned runs = 1;
};

BandRuns band_runs(const model::Sheet& sheet, const core::RangeRef& used) {
  BandRuns cut;
  cut.first_base = used.start.row / model::kBandRows * model::kBandRows;
  cut.band_count = (used.end.row - cut.first_base) / model::kBandRows + 1;
  if (sheet.spilled_values.empty()) cut.runs = pieces_for(cut.band_count, kBandsPerCsvThread, core::kMostWorkThreads);
  return cut;
}

// Writes the bands [from, to) of `cut` as one run's text.
void write_run(const model::Sheet& sheet, const core::RangeRef& used, std::string_view delim,
               const model::Workbook& workbook, const BandRuns& cut, std::uint64_t from, std::uint64_t to,
               std::string& part) {
  FieldWriter own(workbook, delim);
  const auto end_row = [&](std::uint32_t) -> xlsx::XlsxResult<void> {
    part += "\r\n";
    return {};
  };
  // The first bands tell how much the run needs: a text grown by doubling would hold up
  // to twice its size while all the runs are held.
  const std::uint64_t sample = std::min<std::uint64_t>(to - from, 8);
  (void)write_band_rows(sheet, used, delim, own, cut.first_base + from * model::kBandRows,
                        cut.first_base + (from + sample) * model::kBandRows, part, end_row);
  part.reserve(static_cast<std::size_t>(part.size() / sample * (to - from) * 9 / 8 + 4096));
  (void)write_band_rows(sheet, used, delim, own, cut.first_base + (from + sample) * model::kBandRows,
                        cut.first_base + to * model::kBandRows, part, end_row);
}

}  // namespace

xlsx::XlsxResult<std::vector<std::string>> write_delimited_pieces(const model::Sheet& sheet, std::uint8_t delimiter,
                                                                std::uint64_t limit, const model::Workbook& workbook) {
  std::vector<std::string> pieces(1);
  const auto used = sheet.used_range();
  if (!used) return pieces;
  const std::string delim = delimiter_text(delimiter);
  auto estimate_fits = checked_estimate(*used, delim, limit);
  if (!estimate_fits) return std::unexpected(std::move(estimate_fits).error());
  const std::uint64_t estimate = *estimate_fits;
  std::string& out = pieces.front();
  out.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(estimate, 64ULL << 20)));
  FieldWriter fields(workbook, delim);
  const auto row_done = [&](std::uint32_t row) -> xlsx::XlsxResult<void> {
    out += "\r\n";
    if (out.size() <= limit) return {};
    return std::unexpected(xlsx::XlsxError::too_large(too_large(
        "more than " + std::to_string(limit / 1'048'576) + " MiB (stopped at row " + std::to_string(row + 1) + ")",
        limit)));
  };
  if (!sheet.spilled_values.empty()) {
    // Spilled values sit outside the store: each position is looked up as the grid shows it.
    for (std::uint32_t row = used->start.row; row <= used->end.row; ++row) {
      for (std::uint32_t col = used->start.col; col <= used->end.col; ++col) {
        if (col != used->start.col) out += delim;
        const core::Value value = sheet.value_at(row, col);
        if (!value.is_empty()) fields.append(out, value, sheet.style_index_at(row, col));
      }
      if (auto done = row_done(row); !done) return std::unexpected(std::move(done).error());
    }
    return pieces;
  }
  // Long sheets are written in runs of bands side by side, joined in order; a text over the
  // limit is written again in one pass, which stops at the row that passes it.
  const BandRuns cut = band_runs(sheet, *used);
  const std::uint64_t first_base = cut.first_base;
  const std::uint64_t band_count = cut.band_count;
  if (cut.runs > 1) {
    std::vector<std::string> parts(cut.runs);
    run_in_pieces(cut.runs, band_count, [&](unsigned piece, std::uint64_t from, std::uint64_t to) {
      write_run(sheet, *used, delim, workbook, cut, from, to, parts[piece]);
    });
    std::uint64_t total = 0;
    for (const std::string& part : parts) total += part.size();
    if (total <= limit) return parts;
  }
  if (auto done = write_band_rows(sheet, *used, delim, fields, first_base, first_base + band_count * model::kBandRows,
                                  out, row_done);
      !done)
    return std::unexpected(std::move(done).error());
  return pieces;
}

xlsx::XlsxResult<bool> write_delimited_in_order(const model::Sheet& sheet, std::uint8_t delimiter,
                                                std::uint64_t limit, const model::Workbook& workbook,
                                                const std::function<bool(std::string_view)>& take) {
  const auto in_pieces = [&]() -> xlsx::XlsxResult<bool> {
    auto pieces = write_delimited_pieces(sheet, delimiter, limit, workbook);
    if (!pieces) return std::unexpected(std::move(pieces).error());
    for (const std::string& piece : *pieces)
      if (!take(piece)) return false;
    return true;
  };
  const auto used = sheet.used_range();
  const BandRuns cut = used ? band_runs(sheet, *used) : BandRuns{};
  if (cut.runs <= 1) return in_pieces();
  const std::string delim = delimiter_text(delimiter);
  if (auto fits = checked_estimate(*used, delim, limit); !fits) return std::unexpected(std::move(fits).error());
  // The text is cut into a few slices a thread, written in order by workers lent beside this
  // thread, which hands each on as soon as it and those before it are done: the first slices
  // are handed on while the last are still being written. No thread of its own stands between:
  // the lent workers wait on nothing, and this one waits only for a slice they have begun or
  // will take.
  constexpr std::uint64_t kSlicesPerThread = 4;
  const auto slices = static_cast<unsigned>(std::min<std::uint64_t>(cut.band_count, cut.runs * kSlicesPerThread));
  std::vector<std::string> parts(slices);
  std::vector<char> ready(slices, 0);
  std::vector<std::exception_ptr> failures(slices);
  std::atomic<unsigned> next_slice{0};
  std::mutex mutex;
  std::condition_variable done;
  bool past_limit = false;
  {
    // Declared last: the writers end (every slice written) before what they use goes.
    const core::LentWorkers writing(cut.runs + 1, [&](unsigned) {
      for (unsigned slice = next_slice++; slice < slices; slice = next_slice++) {
        try {
          write_run(sheet, *used, delim, workbook, cut, cut.band_count * slice / slices,
                    cut.band_count * (slice + 1) / slices, parts[slice]);
        } catch (...) {
          failures[slice] = std::current_exception();
        }
        {
          const std::lock_guard lock(mutex);
          ready[slice] = 1;
        }
        done.notify_all();
      }
    });
    if (writing.size() == 1) return in_pieces();  // no thread to be had: the runs are written here first
    std::uint64_t total = 0;
    for (unsigned piece = 0; piece < slices && !past_limit; ++piece) {
      {
        std::unique_lock lock(mutex);
        done.wait(lock, [&] { return ready[piece] != 0; });
      }
      if (failures[piece]) std::rethrow_exception(failures[piece]);  // the runs are joined on the way out
      total += parts[piece].size();
      past_limit = total > limit;
      if (!past_limit && !take(parts[piece])) return false;
      std::string().swap(parts[piece]);  // swapped: a cleared string keeps its buffer
    }
  }
  if (!past_limit) return true;
  // Past the limit: one pass names the row that passes it.
  auto refused = write_delimited_text(sheet, delimiter, limit, workbook);
  if (!refused) return std::unexpected(std::move(refused).error());
  return std::unexpected(xlsx::XlsxError::too_large(
      too_large("more than " + std::to_string(limit / 1'048'576) + " MiB", limit)));
}

xlsx::XlsxResult<std::string> write_delimited_text(const model::Sheet& sheet, std::uint8_t delimiter,
                                                   std::uint64_t limit, const model::Workbook& workbook) {
  auto pieces = write_delimited_pieces(sheet, delimiter, limit, workbook);
  if (!pieces) return std::unexpected(std::move(pieces).error());
  if (pieces->size() == 1) return std::move(pieces->front());
  std::uint64_t total = 0;
  for (const std::string& piece : *pieces) total += piece.size();
  std::string out;
  out.reserve(static_cast<std::size_t>(total));
  for (std::string& piece : *pieces) {
    out += piece;
    std::string().swap(piece);  // swapped: a cleared string keeps its buffer
  }
  return out;
}

EngineResult<std::string> sheet_delimited_text(const model::Workbook& workbook, const model::Sheet& sheet,
                                               std::uint8_t delimiter) {
  auto text = write_delimited_text(sheet, delimiter, kDelimitedTextLimit, workbook);
  if (!text) return std::unexpected(failed_error_from_str(text.error().display()));
  return std::move(*text);
}

EngineResult<std::vector<std::string>> sheet_delimited_pieces(const model::Workbook& workbook,
                                                             const model::Sheet& sheet, std::uint8_t delimiter) {
  auto pieces = write_delimited_pieces(sheet, delimiter, kDelimitedTextLimit, workbook);
  if (!pieces) return std::unexpected(failed_error_from_str(pieces.error().display()));
  return std::move(*pieces);
}

}  // namespace tabulon::engine
