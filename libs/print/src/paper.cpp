/*
 * Matches a sheet's size with the papers a printer offers. Paper names become sizes in hundredths
 * of an inch, sheet sizes in 1/96 inch are converted to the same measure, and choose_media
 * compares the two, answering with a paper's name, fit-to-page or a custom size. Both are held
 * short side first, so orientation travels apart as a landscape flag. A separate scan takes the
 * first page box out of a PDF's bytes, in the box's own numbers. No state is kept between calls.
 */
#include "tabulon/print/paper.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace tabulon::print {
namespace {

constexpr std::string_view kBadSheet = "the PDF sheet dimensions are invalid or exceed 128 inches";

struct KnownPaper {
  std::string_view name;
  double width, height;  // hundredths of an inch
};
// Millimetre sizes converted exactly: mm × 100 / 25.4.
constexpr double mm(double millimetres) { return millimetres * 100.0 / 25.4; }
constexpr std::array<KnownPaper, 12> kKnownPapers = {{
    {"Letter", 850, 1100},      {"Legal", 850, 1400},         {"Tabloid", 1100, 1700},
    {"Ledger", 1100, 1700},     {"Executive", 725, 1050},     {"Statement", 550, 850},
    {"A3", mm(297), mm(420)},   {"A4", mm(210), mm(297)},     {"A5", mm(148), mm(210)},
    {"A6", mm(105), mm(148)},   {"B5", mm(176), mm(250)},     {"B4", mm(250), mm(353)},
}};

std::optional<double> number_at(std::string_view text) {
  double value = 0.0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars also reads "inf" and "nan", so finiteness is checked apart. The whole text must be
  // used up, which refuses "8.5x"; empty text is already an error.
  if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value) || value <= 0.0)
    return std::nullopt;
  return value;
}

Paper make_paper(std::string_view name, double a, double b) {
  // Sorting the sides makes "w792h612" and "w612h792" the same 850 by 1100 paper, which the
  // comparison in choose_media relies on.
  return Paper{std::string(name), std::min(a, b), std::max(a, b)};
}

// "w612h792": points.
std::optional<Paper> point_form(std::string_view name) {
  if (name.size() < 4 || name[0] != 'w') return std::nullopt;
  const std::size_t h = name.find('h');
  if (h == std::string_view::npos) return std::nullopt;
  // The first character is 'w', so h is at least 1 and h - 1 can't wrap.
  const auto w = number_at(name.substr(1, h - 1));
  const auto ht = number_at(name.substr(h + 1));
  if (!w || !ht) return std::nullopt;
  return make_paper(name, *w * 100.0 / 72.0, *ht * 100.0 / 72.0);
}

// "na_letter_8.5x11in", "iso_a4_210x297mm": the size after the last "_".
std::optional<Paper> described_form(std::string_view name) {
  const std::size_t underscore = name.rfind('_');
  if (underscore == std::string_view::npos) return std::nullopt;
  std::string_view size = name.substr(underscore + 1);
  double unit = 0.0;
  // The unit is hundredths of an inch per inch or per millimetre: 210 mm gives 210 × 100 / 25.4 =
  // 826.77.
  if (size.ends_with("in")) unit = 100.0;
  else if (size.ends_with("mm")) unit = 100.0 / 25.4;
  else return std::nullopt;
  size.remove_suffix(2);
  const std::size_t x = size.find('x');
  if (x == std::string_view::npos) return std::nullopt;
  const auto a = number_at(size.substr(0, x));
  const auto b = number_at(size.substr(x + 1));
  if (!a || !b) return std::nullopt;
  return make_paper(name, *a * unit, *b * unit);
}

std::uint32_t paper_side(double hundredths) {
  // In the default rounding mode nearbyint sends ties to the even number, so 0.5 becomes 0; the
  // floor of 1 keeps a tiny sheet from having a side of zero.
  return static_cast<std::uint32_t>(std::max(1.0, std::nearbyint(hundredths)));
}

std::string inches(std::uint32_t hundredths) {
  char text[32];
  // %02u keeps the leading zero: 805 becomes "8.05", not "8.5".
  std::snprintf(text, sizeof text, "%u.%02u", hundredths / 100, hundredths % 100);
  return text;
}

}  // namespace

std::expected<SheetGeometry, std::string> sheet_geometry(double width, double height) {
  // This check has to come before paper_side, which casts to an unsigned integer: a NaN or an
  // infinity has no value there.
  const auto usable = [](double side) { return std::isfinite(side) && side > 0.0 && side <= kMaxSheetDips; };
  if (!usable(width) || !usable(height)) return std::unexpected(std::string(kBadSheet));
  SheetGeometry sheet;
  sheet.width = width * 100.0 / 96.0;
  sheet.height = height * 100.0 / 96.0;
  sheet.landscape = width > height;
  sheet.paper_width = paper_side(std::min(sheet.width, sheet.height));
  sheet.paper_height = paper_side(std::max(sheet.width, sheet.height));
  return sheet;
}

std::optional<Paper> paper_named(std::string_view name) {
  for (const KnownPaper& known : kKnownPapers)
    if (known.name == name) return make_paper(name, known.width, known.height);
  if (auto paper = point_form(name)) return paper;
  return described_form(name);
}

std::vector<Paper> papers_named(std::span<const std::string> names) {
  std::vector<Paper> papers;
  for (const std::string& name : names)
    if (auto paper = paper_named(name)) papers.push_back(std::move(*paper));
  return papers;
}

std::expected<MediaChoice, std::string> choose_media(double width, double height, std::span<const Paper> papers,
                                                     Scaling scaling) {
  const auto sheet = sheet_geometry(width, height);
  if (!sheet) return std::unexpected(sheet.error());
  for (const Paper& paper : papers) {
    // The sheet's sides are rounded while a paper's are not: A4 is 826.77 by 1169.29 against 827
    // by 1169, so a difference of one hundredth is allowed. The first match in list order wins.
    if (std::fabs(paper.width - sheet->paper_width) <= 1.0 && std::fabs(paper.height - sheet->paper_height) <= 1.0)
      return MediaChoice{paper.name, sheet->landscape};
  }
  if (scaling == Scaling::ShrinkToFit) return MediaChoice{{}, sheet->landscape};
  return MediaChoice{"Custom." + inches(sheet->paper_width) + "x" + inches(sheet->paper_height) + "in",
                     sheet->landscape};
}

std::optional<std::pair<double, double>> pdf_first_page_points(std::span<const std::uint8_t> pdf) {
  const std::string_view text(reinterpret_cast<const char*>(pdf.data()), pdf.size());
  constexpr std::string_view kKey = "/MediaBox";
  const std::size_t key = text.find(kKey);
  if (key == std::string_view::npos) return std::nullopt;
  const std::size_t open = text.find('[', key + kKey.size());
  // At most eight characters may stand between the key and its "[", so a bracket far behind is not
  // taken for this box.
  if (open == std::string_view::npos || open > key + kKey.size() + 8) return std::nullopt;
  const std::size_t close = text.find(']', open);
  if (close == std::string_view::npos || close - open > 200) return std::nullopt;
  // Four numbers: the lower-left and upper-right corners.
  std::array<double, 4> box{};
  std::size_t at = open + 1;
  for (double& value : box) {
    while (at < close && (text[at] == ' ' || text[at] == '\n' || text[at] == '\r' || text[at] == '\t')) ++at;
    const auto [end, error] = std::from_chars(text.data() + at, text.data() + close, value);
    if (error != std::errc() || !std::isfinite(value)) return std::nullopt;
    at = static_cast<std::size_t>(end - text.data());
  }
  // The corners may come in either order, so the sign is dropped: [10 20 622 812] gives 612 by
  // 792.
  const double width = std::fabs(box[2] - box[0]), height = std::fabs(box[3] - box[1]);
  if (width <= 0.0 || height <= 0.0) return std::nullopt;
  return std::pair{width, height};
}

}  // namespace tabulon::print
