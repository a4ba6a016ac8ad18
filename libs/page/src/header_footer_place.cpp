// The date and time texts of headers and footers, and where their lines go on a page.
#include <cmath>
#include <string_view>

#include "tabulon/core/date_serial.hpp"
#include "tabulon/core/value.hpp"
#include "tabulon/model/workbook.hpp"
#include "tabulon/numfmt/format_value.hpp"
#include "tabulon/numfmt/number_format.hpp"
#include "tabulon/page/header_footer.hpp"
#include "tabulon/page/pagination.hpp"
#include "tabulon/pdf/pdf.hpp"

namespace tabulon::page {
namespace {

// Where the clock reads before 1970 the texts still show a date, as every page needs one.
constexpr double kClockBefore1970 = 46302.5;

// `serial` must already count in the date system that `date1904` names; the formatter reads it in
// that one.
std::string render(double serial, std::string_view code, bool date1904) {
  return numfmt::text_without_width(
      numfmt::format_value(core::Value::number(serial), *numfmt::cached_number_format(code), date1904));
}

bool blank(std::string_view text) {
  return text.find_first_not_of(" \t\r\n\f\v") == std::string_view::npos;
}

}  // namespace

HeaderFooterTimes hf_date_time_text_at(std::optional<double> serial_1900, bool date1904) {
  double serial = serial_1900.value_or(kClockBefore1970);
  // Moves the 1900 serial into the workbook's own system, since render() hands the same flag to
  // the formatter; one without the other would shift the date.
  if (date1904) serial -= core::kDays1900To1904;
  // floor drops the time of day from the date; the time text needs the fraction, so the fallback's
  // .5 reads "12:00 PM".
  return {render(std::floor(serial), "m/d/yyyy", date1904), render(serial, "h:mm AM/PM", date1904)};
}

HeaderFooterTimes hf_date_time_text(const model::Workbook& workbook) {
  return hf_date_time_text_at(core::now_serial(), core::uses_1904(workbook.date_system));
}

std::vector<HeaderFooterLine> hf_place(const PrintLayout& layout, const HeaderFooterContext& context,
                                       bool first_page_of_sheet) {
  const model::PrintSettings& s = layout.settings;
  const std::string* header = &s.header;
  const std::string* footer = &s.footer;
  // The first page wins over an even one. `context.page` counts over the job, so a sheet that
  // starts on page 4 can have its even texts there unless `different_first` is set.
  if (first_page_of_sheet && s.different_first) {
    header = &s.first_header;
    footer = &s.first_footer;
  } else if (s.different_odd_even && context.page % 2 == 0) {
    header = &s.even_header;
    footer = &s.even_footer;
  }
  std::vector<HeaderFooterLine> out;
  const auto place = [&](const std::string& text, bool is_header) {
    if (text.empty()) return;
    const std::array<HeaderFooterSection, 3> sections = hf_render_runs(text, context);
    for (std::size_t at = 0; at < sections.size(); ++at) {
      const HeaderFooterSection& section = sections[at];
      if (blank(section.text)) continue;
      const float size = hf_draw_size(section);
      const int font = pdf::font_index(pdf::FontFamily::Helvetica, section.bold, section.italic);
      const std::vector<std::string_view> lines = hf_section_lines(section.text);
      const auto n = static_cast<float>(lines.size());
      for (std::size_t k = 0; k < lines.size(); ++k) {
        // Each line is measured by itself, so lines of different lengths are centred or
        // right-aligned one by one.
        const float width = pdf::text_width(font, size, lines[k]);
        const float x = at == 0   ? layout.margins[0]
                        : at == 1 ? (layout.page_width - width) / 2
                                  : layout.page_width - layout.margins[1] - width;
        const auto kf = static_cast<float>(k);
        // Headers grow down from their distance, footers up from theirs, the last footer line
        // staying fixed. Two lines of size 10 with both distances 36 on a 792-point page have
        // baselines at 44 and 56 in the header, 741.8 and 753.8 in the footer.
        const float y = is_header ? layout.header + 0.8f * size + 1.2f * size * kf
                                  : layout.page_height - layout.footer - 0.22f * size - 1.2f * size * (n - 1 - kf);
        out.push_back({x, y, size, font, std::string(lines[k])});
      }
    }
  };
  place(*header, true);
  place(*footer, false);
  return out;
}

}  // namespace tabulon::page
