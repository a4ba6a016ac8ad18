// Which paper a PDF sheet is printed on: the sheet's size, the printer's papers by name, and
// the choice between a matching paper, paper of the sheet's own size, or fitting to the
// printer's default paper. Pure functions.
//
//   auto choice = choose_media(816, 1056, papers_named({"Letter", "A4"}), Scaling::ShrinkToFit);
//   choice->media;                        // "Letter"; empty means fit to the default paper
//   pdf_first_page_points(pdf_bytes);     // {612, 792}
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tabulon/print/print_job.hpp"

namespace tabulon::print {

/// The largest sheet side in DIPs (96 a inch): 128 inches.
inline constexpr double kMaxSheetDips = 12288.0;

/// A sheet's size in hundredths of an inch, and the paper it needs: `paper_width` the smaller
/// side, `paper_height` the larger, each rounded (ties to even) and at least 1.
struct SheetGeometry {
  double width = 0.0, height = 0.0;
  bool landscape = false;  ///< wider than high
  std::uint32_t paper_width = 1, paper_height = 1;
  friend bool operator==(const SheetGeometry&, const SheetGeometry&) = default;
};

/// The geometry of a sheet of `width` × `height` DIPs; refused when either side is not a
/// finite number above 0 and at most 12288.
[[nodiscard]] std::expected<SheetGeometry, std::string> sheet_geometry(double width, double height);

/// A paper of the printer, in hundredths of an inch, `width` the smaller side.
struct Paper {
  std::string name;
  double width = 0.0, height = 0.0;
};

/// The paper a spooler name describes: the common paper names ("Letter", "A4", …), the
/// point form "w612h792", and self-describing names ending "_8.5x11in" or "_210x297mm".
[[nodiscard]] std::optional<Paper> paper_named(std::string_view name);
/// The papers among `names` that `paper_named` knows, in order.
[[nodiscard]] std::vector<Paper> papers_named(std::span<const std::string> names);

/// What to ask the spooler for: a paper by name, or (empty `media`) the sheet fitted to the
/// printer's default paper.
struct MediaChoice {
  std::string media;
  bool landscape = false;
  [[nodiscard]] bool fit_to_page() const noexcept { return media.empty(); }
  friend bool operator==(const MediaChoice&, const MediaChoice&) = default;
};

/// The first paper whose sides are within 1 of the sheet's paper sides; without one, fit to
/// the default paper for `ShrinkToFit`, else paper of the sheet's own size ("Custom.WxHin").
/// A sheet `sheet_geometry` refuses is refused with its text.
[[nodiscard]] std::expected<MediaChoice, std::string> choose_media(double width, double height,
                                                                   std::span<const Paper> papers, Scaling scaling);

/// The size in points of the first page of a PDF, from the first "/MediaBox"; none when the
/// bytes hold no readable one.
[[nodiscard]] std::optional<std::pair<double, double>> pdf_first_page_points(std::span<const std::uint8_t> pdf);

}  // namespace tabulon::print
