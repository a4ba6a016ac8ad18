// Where a sheet's rows are cut into pieces read apart. The invariant every cut keeps: it falls
// just before a row start tag whose r= begins a band of the cell store, past the row the last
// cut began. Each piece then holds whole bands, in order, so its cells join the sheet by
// appending bands, and its first row is known before it is read. Where the cuts fall depends
// only on the part's bytes (and, while it is inflated, its declared size), never on the
// threads or on how the bytes come out, so every read of a part cuts it alike.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace tabulon::xlsx {

/// A row start tag at `at` ("<row" then a space) whose r= is the first row of a band: its
/// 0-based index, else nothing.
[[nodiscard]] std::optional<std::uint32_t> band_start_row(std::string_view xml, std::size_t at);

/// A piece of the sheet data: its bytes [begin, end) of the XML and its rows [first, end_row).
struct RowCut {
  std::size_t begin = 0, end = 0;
  std::uint32_t first = 0, end_row = 0;
};

/// The rows of a sheet's data held whole cut at band starts into about `parts` pieces of bytes
/// (one, all the rows, when `parts` is 1); empty when the data cannot be cut safely (no plain
/// <sheetData>, fewer cuts than two where two or more were asked).
[[nodiscard]] std::vector<RowCut> cut_held_rows(std::string_view xml, unsigned parts);

/// The cuts of a sheet's data while it is inflated: a piece is cut at the first band start
/// past a piece's worth of bytes not yet in a piece. Near the part's end the pieces shrink to a
/// sixteenth (the most reading threads) of what is left, down to a thirty-second of a piece:
/// the read ends about one piece's reading after the last byte is inflated, so short last
/// pieces end it sooner (an eighth, 256 KB, took a thread about 2 ms to read).
class StreamCuts {
 public:
  struct Cut {
    std::size_t at = 0;      // in the bytes not yet in a piece
    std::uint32_t row = 0;   // the band start the next piece begins with
  };

  StreamCuts(std::uint64_t declared_bytes, std::size_t piece_bytes)
      : declared_(declared_bytes), piece_bytes_(piece_bytes) {}

  /// The bytes a piece wants now.
  [[nodiscard]] std::size_t piece_now() const;

  /// The next cut in `pending` (the bytes not yet in a piece, growing between calls), or
  /// nothing until more bytes come; what was looked through is not looked through again.
  [[nodiscard]] std::optional<Cut> next(std::string_view pending);

  /// A piece of `bytes` was handed on, its rows ending before `end_row`.
  void taken(std::size_t bytes, std::uint32_t end_row);

  /// The first row of the piece to come.
  [[nodiscard]] std::uint32_t first_row() const { return last_row_; }

 private:
  std::uint64_t declared_ = 0, sent_ = 0;
  std::size_t piece_bytes_ = 1, scan_from_ = 0;
  std::uint32_t last_row_ = 0;
};

}  // namespace tabulon::xlsx
