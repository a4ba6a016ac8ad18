// Header and footer texts: ampersand codes, the readable field names, the three sections.
//
//   auto [left, centre, right] = hf_render_runs("&LPage &P&R&A", context);
//   hf_field_names_to_codes("Page &[Page] of &[Pages]");    // "Page &P of &N"
//   hf_join_sections("", "Title", "Right");                 // "&CTitle&RRight"
//   for (const HeaderFooterLine& line : hf_place(layout, context, first_of_sheet)) {
//     pdf::draw_text(page, line.x, line.y, line.size, line.font_index, 0x000000, line.text);
//   }
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tabulon::model {
struct Workbook;
}  // namespace tabulon::model

namespace tabulon::page {

struct PrintLayout;

/// The values the codes stand for on one page.
struct HeaderFooterContext {
  std::string sheet_name;  ///< &A
  std::string file_name;   ///< &F
  std::string path;        ///< &Z
  std::string date_text;   ///< &D
  std::string time_text;   ///< &T
  std::int64_t page = 1;   ///< &P, 1-based over the whole job
  std::uint64_t pages = 1; ///< &N
};

/// One rendered section; the style holds for the whole section.
struct HeaderFooterSection {
  std::string text;
  bool size_set = false;
  float size = 0;  ///< points, 1 to 409
  bool bold = false;
  bool italic = false;
};

/// Left, centre and right.
[[nodiscard]] std::array<HeaderFooterSection, 3> hf_render_runs(std::string_view text,
                                                                const HeaderFooterContext& context);
[[nodiscard]] std::string hf_field_names_to_codes(std::string_view text);
[[nodiscard]] std::string hf_codes_to_field_names(std::string_view text);
[[nodiscard]] std::string hf_join_sections(std::string_view left, std::string_view centre, std::string_view right);
/// Left, centre and right, each still in code form apart from the section codes.
[[nodiscard]] std::array<std::string, 3> hf_split_sections(std::string_view text);

/// The lines a section draws: split at line feeds, at most 20, the last keeping the rest.
[[nodiscard]] std::vector<std::string_view> hf_section_lines(std::string_view text);
/// The size a section is drawn at: its own size or 10, limited to 1 to 72 points.
[[nodiscard]] float hf_draw_size(const HeaderFooterSection& section) noexcept;

/// The texts of &D and &T.
struct HeaderFooterTimes {
  std::string date_text;  ///< "m/d/yyyy"
  std::string time_text;  ///< "h:mm AM/PM"
};
/// The date and time now, on the local calendar as TODAY() and NOW() read it; computed
/// once per print job.
[[nodiscard]] HeaderFooterTimes hf_date_time_text(const model::Workbook& workbook);
/// The same for a given moment: a serial of the 1900 system, or nothing for a clock before
/// 1970. Both date systems give the same texts.
[[nodiscard]] HeaderFooterTimes hf_date_time_text_at(std::optional<double> serial_1900, bool date1904);

/// One drawn line of a header or footer: the baseline's start in points from the page's
/// top-left corner, y downwards, in the base font's face `font_index`, black.
struct HeaderFooterLine {
  float x = 0;
  float y = 0;
  float size = 10;
  int font_index = 0;
  std::string text;
};
/// The header, then the footer, of one page as drawn: the texts chosen for a sheet's first
/// page or an even page when the settings ask for them, sections of only white space left out.
[[nodiscard]] std::vector<HeaderFooterLine> hf_place(const PrintLayout& layout, const HeaderFooterContext& context,
                                                     bool first_page_of_sheet);

}  // namespace tabulon::page
