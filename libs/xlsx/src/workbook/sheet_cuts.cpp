/*
 * Finds cut points by searching the raw XML for "<row " tags, without building elements. Both ways
 * of cutting share one tag test: text held whole is cut near even byte offsets, while a growing
 * text is searched from where the last call stopped. The streaming search only proposes a cut; the
 * caller reports the piece through taken(), which moves the row floor and restarts the offsets.
 */
#include "workbook/sheet_cuts.hpp"

#include <algorithm>

#include "tabulon/model/band.hpp"
#include "workbook/sheet_cell_reader.hpp"
#include "xml/text_numbers.hpp"

namespace tabulon::xlsx {

std::optional<std::uint32_t> band_start_row(std::string_view xml, std::size_t at) {
  const std::size_t close = xml.find('>', at);
  if (close == std::string_view::npos) return std::nullopt;
  const std::string_view tag = xml.substr(at, close - at);
  // The leading space keeps a longer attribute name ending in r from matching.
  const std::size_t r = tag.find(" r=\"");
  if (r == std::string_view::npos) return std::nullopt;
  const std::size_t digits = r + 4;
  const std::size_t quote = tag.find('"', digits);
  if (quote == std::string_view::npos) return std::nullopt;
  const auto number = read_plain_unsigned<std::uint32_t>(tag.substr(digits, quote - digits));
  // Zero is refused before the subtraction, which would wrap.
  if (!number || *number == 0 || *number > kMaxRow + 1 || (*number - 1) % model::kBandRows != 0) return std::nullopt;
  return *number - 1;
}

std::vector<RowCut> cut_held_rows(std::string_view xml, unsigned parts) {
  std::vector<RowCut> pieces;
  const std::size_t open = xml.find("<sheetData>");
  const std::size_t close = xml.rfind("</sheetData>");
  if (open == std::string_view::npos || close == std::string_view::npos || close < open) return pieces;
  const std::size_t begin = open + 11;
  std::vector<std::pair<std::size_t, std::uint32_t>> cuts;  // byte, first row
  const std::size_t first = xml.find("<row ", begin);
  if (first == std::string_view::npos || first >= close) return pieces;
  const auto first_row = band_start_row(xml, first);
  cuts.emplace_back(begin, first_row ? *first_row : 0);
  const std::size_t step = (close - begin) / parts;
  for (unsigned k = 1; k < parts; ++k) {
    // An earlier search may have run past this target. With begin 100, step 250 and a first cut
    // found at 700, the second search starts at 701, not 600.
    std::size_t at = std::max(begin + k * step, cuts.back().first + 1);
    // Look at most a band's worth of rows ahead for the next band start.
    for (int tries = 0; tries < 2 * static_cast<int>(model::kBandRows) + 2; ++tries) {
      at = xml.find("<row ", at);
      if (at == std::string_view::npos || at >= close) break;
      // The invariant: a band start past the last cut's row.
      if (auto row = band_start_row(xml, at); row && *row > cuts.back().second) {
        cuts.emplace_back(at, *row);
        break;
      }
      ++at;
    }
  }
  // Fewer pieces than asked for are accepted, down to two.
  if (cuts.size() < std::min<std::size_t>(parts, 2)) return pieces;
  for (std::size_t i = 0; i < cuts.size(); ++i) {
    RowCut piece;
    piece.begin = cuts[i].first;
    piece.end = i + 1 < cuts.size() ? cuts[i + 1].first : close;
    // The outer pieces are widened to row 0 and kMaxRow + 1, so the ranges cover every row without
    // gaps.
    piece.first = i == 0 ? 0 : cuts[i].second;
    piece.end_row = i + 1 < cuts.size() ? cuts[i + 1].second : kMaxRow + 1;
    pieces.push_back(piece);
  }
  return pieces;
}

std::size_t StreamCuts::piece_now() const {
  const std::uint64_t left = declared_ > sent_ ? declared_ - sent_ : 0;
  const auto share = static_cast<std::size_t>(std::min<std::uint64_t>(left / 16, piece_bytes_));
  // With piece_bytes_ 3200, 16000 bytes left give 1000, and 800 left give the floor of 100 rather
  // than 50.
  return std::max({share, piece_bytes_ / 32, std::size_t{1}});
}

std::optional<StreamCuts::Cut> StreamCuts::next(std::string_view bytes) {
  for (std::size_t size = piece_now(); bytes.size() > size;) {
    const std::size_t at = bytes.find("<row ", std::max(scan_from_, size));
    if (at == std::string_view::npos) {
      // The last four bytes are searched again, since a five-byte "<row " may be split across
      // calls.
      scan_from_ = bytes.size() - std::min<std::size_t>(bytes.size(), 4);
      return std::nullopt;
    }
    if (bytes.find('>', at) == std::string_view::npos) {
      scan_from_ = at;  // the tag is not all here yet
      return std::nullopt;
    }
    scan_from_ = at + 1;
    // The invariant: a band start past the last cut's row.
    const auto row = band_start_row(bytes, at);
    if (!row || *row <= last_row_) continue;
    return Cut{at, *row};
  }
  return std::nullopt;
}

void StreamCuts::taken(std::size_t bytes, std::uint32_t end_row) {
  sent_ += bytes;
  last_row_ = end_row;
  // Offsets now count from the end of the piece taken.
  scan_from_ = 0;
}

}  // namespace tabulon::xlsx
