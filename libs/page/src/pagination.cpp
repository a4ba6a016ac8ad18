// Paper, margins, range, titles, scale and the page bands of a print job.
#include "tabulon/page/pagination.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "tabulon/model/lines.hpp"
#include "tabulon/model/sheet.hpp"
#include "tabulon/model/workbook.hpp"

namespace tabulon::page {
namespace {

struct Paper {
  std::string_view name;
  float width, height;
};

// Names are stored as paper_size_points folds them, in lower case without spaces, "-" or "_"; an
// entry written otherwise would match nothing.
constexpr Paper kPapers[] = {
    {"letter", 612, 792},         {"usletter", 612, 792},       {"legal", 612, 1008},
    {"uslegal", 612, 1008},       {"tabloid", 792, 1224},       {"11x17", 792, 1224},
    {"ledger", 1224, 792},        {"executive", 522, 756},      {"a3", 841.89f, 1190.55f},
    {"a4", 595.28f, 841.89f},     {"a5", 419.53f, 595.28f},     {"b4", 708.66f, 1000.63f},
    {"b5", 498.9f, 708.66f},
};

// Sizes of consecutive lines of one axis: walks the line map once instead of searching it
// for every line, so banding a million rows costs a pass over them.
class LineWalk {
 public:
  LineWalk(const model::LineMap& map, double default_size) : map_(map), default_(default_size), at_(map.begin()) {}
  double size(std::uint32_t line) {
    // Searched again only when asked for an earlier line: between two records the next
    // one lies ahead, and searching for it at every line cost a tree descent per line.
    if (line < last_) at_ = map_.lower_bound(line);
    last_ = line;
    while (at_ != map_.end() && at_->first < line) ++at_;
    if (at_ != map_.end() && at_->first == line) return model::effective_size(at_->second, default_);
    return default_;
  }

 private:
  const model::LineMap& map_;
  double default_;
  model::LineMap::const_iterator at_;
  std::uint32_t last_ = 0;
};

// Needs `first <= last`. The end test stands after the addition, so both ends count and the
// counter isn't raised past `last`.
double lines_total(const model::LineMap& map, double default_size, std::uint32_t first, std::uint32_t last) {
  LineWalk walk(map, default_size);
  double sum = 0;
  for (std::uint32_t line = first;; ++line) {
    sum += walk.size(line);
    if (line == last) break;
  }
  return sum;
}

bool spans_rows(const core::RangeRef& r) { return r.start.row == 0 && r.end.row == core::kLastRow; }
bool spans_cols(const core::RangeRef& r) { return r.start.col == 0 && r.end.col == core::kLastCol; }

// A whole-column or whole-row area is cut to the used lines of the sheet, wherever it lies:
// an area right of or below the data would otherwise print pages of nothing to the sheet's
// end. An area over no content keeps its first line only: one empty page.
core::RangeRef cut_to_used(const model::Sheet& sheet, core::RangeRef area) {
  const bool whole_cols = spans_rows(area);
  const bool whole_rows = spans_cols(area);
  if (!whole_cols && !whole_rows) return area;
  const auto used = sheet.used_range();
  // With data down to row 50, C:D becomes C1:D50; on a sheet with no used cells it becomes C1:D1.
  if (whole_cols) area.end.row = used ? std::max(area.start.row, std::min(area.end.row, used->end.row)) : area.start.row;
  if (whole_rows) area.end.col = used ? std::max(area.start.col, std::min(area.end.col, used->end.col)) : area.start.col;
  return area;
}

float clamp_margin(float inches) {
  // Tested first because std::clamp would let a NaN through; the substitute of half an inch is 36
  // points.
  if (!std::isfinite(inches)) inches = 0.5f;
  return std::clamp(inches, 0.0f, 20.0f) * 72.0f;
}

// Accepts the pair in either order and keeps 500 lines at most: 0 to 999 becomes 0 to 499. The sum
// is taken in 64 bits so that `first + 499` can't wrap.
std::optional<Band> title_block(const std::optional<std::pair<std::uint32_t, std::uint32_t>>& lines,
                                std::uint32_t last_line) {
  if (!lines) return std::nullopt;
  const std::uint32_t first = std::min(lines->first, lines->second);
  if (first > last_line) return std::nullopt;
  const std::uint64_t last =
      std::min<std::uint64_t>({std::max(lines->first, lines->second), std::uint64_t{first} + 499, last_line});
  return Band{first, static_cast<std::uint32_t>(last)};
}

// What band_axis needs to know of rows or columns. It holds references and pointers into the sheet
// and the layout, so both must outlive it. `from <= first <= last <= to` must hold.
struct Axis {
  const model::LineMap& map;
  double default_size;
  std::uint32_t first, last;  // the printed lines
  std::uint32_t from, to;     // the lines banded: the printed ones and any around them
  double space;    // printable sheet pixels
  double heading;  // heading width or height
  std::optional<Band> titles;
  const std::vector<std::uint32_t>* breaks;  // null when breaks are not honoured
};

// Greedy cut of one axis: lines join a band until a break or the capacity ends it. The result has
// at least one band, whatever the limit, which paginate_layout relies on when it calls back().
// Stopped by the limit, it ends before `axis.to`.
std::vector<Band> band_axis(const Axis& axis, std::size_t limit) {
  std::vector<std::uint32_t> breaks;
  if (axis.breaks) {
    breaks = *axis.breaks;
    std::sort(breaks.begin(), breaks.end());
  }
  const auto capacity = [&](std::uint32_t start) {
    double titles = 0;
    if (axis.titles && axis.titles->first < start) {
      titles = lines_total(axis.map, axis.default_size, axis.titles->first, std::min(axis.titles->second, start - 1));
    }
    return std::max(axis.space - axis.heading - titles, 1.0);
  };
  std::vector<Band> bands;
  LineWalk walk(axis.map, axis.default_size);
  auto next_break = breaks.begin();
  std::uint32_t start = axis.from;
  double cap = capacity(start);
  double sum = 0;
  for (std::uint32_t line = axis.from;; ++line) {
    const double size = walk.size(line);
    while (next_break != breaks.end() && *next_break < line) ++next_break;
    // The printed lines start a band of their own, so the lines before them never move a
    // printed page's edges; the lines after them fill the last printed page on.
    const bool is_break = (next_break != breaks.end() && *next_break == line) || line == axis.first;
    if (line > start && (is_break || sum + size > cap + 0.01)) {
      bands.emplace_back(start, line - 1);
      if (bands.size() >= limit) return bands;
      start = line;
      sum = 0;
      cap = capacity(start);
    }
    sum += size;
    if (line == axis.to) break;
  }
  bands.emplace_back(start, axis.to);
  return bands;
}

// Finds a scale by estimate, then trial. The estimate treats lines as divisible, but bands end at
// whole lines and titles take room, so the count can come out too high; the loop then shrinks by 3
// % and bands again. A limit of 0 leaves that axis free.
void fit_layout(const model::Sheet& sheet, PrintLayout& layout, std::uint16_t wide, std::uint16_t tall) {
  constexpr double kUnbounded = std::numeric_limits<double>::infinity();
  const core::RangeRef& r = layout.range;
  const double width = layout.heading_width + lines_total(sheet.cols, sheet.default_col_width, r.start.col, r.end.col);
  // From 200,001 rows on the heights aren't summed: a limit on rows of pages then gives an
  // estimate of 0, which the clamp raises to 0.1.
  const bool huge = r.end.row - r.start.row + 1 >= 200'001;
  const double height =
      huge ? kUnbounded : layout.heading_height + lines_total(sheet.rows, sheet.default_row_height, r.start.row, r.end.row);
  const double across = std::max<double>(layout.page_width - layout.margins[0] - layout.margins[1], 36);
  const double down = std::max<double>(layout.page_height - layout.margins[2] - layout.margins[3], 36);
  // 0.75 turns sheet pixels into points. For 1000 pixels of width on 540 printable points and one
  // page, 540 / 750 gives 0.72. The inner maximum prevents a division by zero when the lines have
  // no size.
  const double sx = wide > 0 ? wide * across / std::max(0.75 * width, 1.0) : kUnbounded;
  const double sy = tall > 0 ? (huge ? 0.0 : tall * down / std::max(0.75 * height, 1.0)) : kUnbounded;
  // Capped at 1, so fitting shrinks but doesn't enlarge; two free axes give 1 as well.
  double scale = std::clamp(std::min(sx, sy), 0.1, 1.0);
  for (int pass = 0; pass < 40; ++pass) {
    layout.scale = static_cast<float>(scale);
    // Manual breaks are ignored here, as they would add pages no scale could remove.
    paginate_layout(sheet, layout, false);
    const bool fits_wide = wide == 0 || layout.col_bands.size() <= wide;
    const bool fits_tall = tall == 0 || layout.row_bands.size() <= tall;
    if ((fits_wide && fits_tall) || scale <= 0.1) return;
    scale = std::max(0.97 * scale, 0.1);
  }
  layout.scale = static_cast<float>(scale);
}

std::string_view trim(std::string_view text) {
  const auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// Drops a leading "Sheet2!" or "'My sheet'!" so the range applies to the active sheet.
std::string_view drop_sheet_prefix(std::string_view text) {
  // A doubled quote inside the name stands for one, so 'It''s'!A1:B2 gives A1:B2. The loop stops
  // one short of the end to keep `text[i + 1]` in range; a quoted name with no "!" right after it
  // leaves the text whole for the range parser.
  if (!text.empty() && text.front() == '\'') {
    for (std::size_t i = 1; i + 1 < text.size(); ++i) {
      if (text[i] == '\'' && text[i + 1] == '\'') {
        ++i;
      } else if (text[i] == '\'') {
        return text[i + 1] == '!' ? text.substr(i + 2) : text;
      }
    }
    return text;
  }
  const auto bang = text.rfind('!');
  return bang == std::string_view::npos ? text : text.substr(bang + 1);
}

}  // namespace

std::size_t PrintJob::page_count() const noexcept {
  std::size_t total = 0;
  for (const PrintLayout& layout : layouts) total += layout.pages.size();
  return total;
}

std::expected<PrintOptions, std::string> parse_print_options(std::optional<std::string_view> sheets,
                                                             std::optional<std::string_view> range,
                                                             std::optional<bool> fit_to_page) {
  PrintOptions options;
  if (sheets) {
    if (*sheets == "all" || *sheets == "workbook") {
      options.all_sheets = true;
    } else if (*sheets != "active") {
      return std::unexpected("`sheets` must be active or all, not `" + std::string(*sheets) + "`");
    }
  }
  if (range) {
    const std::string_view text = trim(*range);
    if (!text.empty()) {
      options.range = core::RangeRef::parse_a1(drop_sheet_prefix(text));
      if (!options.range) return std::unexpected("not a range: `" + std::string(text) + "`");
    }
  }
  options.fit_to_page = fit_to_page;
  return options;
}

std::optional<std::pair<float, float>> paper_size_points(std::string_view name) {
  std::string key;
  for (const char c : name) {
    if (c == ' ' || c == '-' || c == '_') continue;
    key += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  }
  for (const Paper& paper : kPapers) {
    if (paper.name == key) return std::pair{paper.width, paper.height};
  }
  return std::nullopt;
}

std::optional<core::RangeRef> print_extent(const model::Sheet& sheet) {
  if (sheet.print.print_area) return cut_to_used(sheet, *sheet.print.print_area);
  std::optional<core::RangeRef> extent = sheet.used_range();
  const auto cover = [&](const model::Anchor& at) {
    // The far corner decides how many lines the object covers; a negative size counts as 0, and
    // the maximum in `covered` keeps the anchor cell inside even if the offsets point back.
    const double x = sheet.col_offset(at.cell.col) + at.dx + std::max(at.width, 0.0f);
    const double y = sheet.row_offset(at.cell.row) + at.dy + std::max(at.height, 0.0f);
    const core::CellRef far{sheet.row_index_at_offset(y), sheet.col_index_at_offset(x)};
    const core::RangeRef covered{at.cell, {std::max(at.cell.row, far.row), std::max(at.cell.col, far.col)}};
    if (!extent) {
      extent = covered;
      return;
    }
    extent->start = {std::min(extent->start.row, covered.start.row), std::min(extent->start.col, covered.start.col)};
    extent->end = {std::max(extent->end.row, covered.end.row), std::max(extent->end.col, covered.end.col)};
  };
  // A hidden object prints nothing, so it widens nothing.
  for (const auto& chart : sheet.charts)
    if (!chart.hidden) cover(chart.anchor);
  for (const auto& image : sheet.images)
    if (!image.hidden) cover(image.anchor);
  for (const auto& shape : sheet.shapes)
    if (!shape.hidden) cover(shape.anchor);
  // Without a print area the page starts at A1, blank leading rows and columns included, as
  // the sheet is laid out on screen.
  if (extent) extent->start = {0, 0};
  // A merged area starting inside prints whole (a title centred over wider columns than its
  // data); an area so taken in can reach more. A few passes settle any real sheet.
  constexpr int kMergePasses = 16;
  for (int pass = 0; extent && pass < kMergePasses; ++pass) {
    bool grew = false;
    for (const core::RangeRef& stored : sheet.merges) {
      const core::RangeRef merge = stored.normalized();
      // Only merges that start inside and end outside matter. Passes repeat since growth can reach
      // a merge already looked at: A1:C10 with B2:F2 becomes A1:F10, which now contains the start
      // of E10:E14 and grows to A1:F14.
      if (!extent->contains(merge.start) || extent->contains(merge.end)) continue;
      extent->end = {std::max(extent->end.row, merge.end.row), std::max(extent->end.col, merge.end.col)};
      grew = true;
    }
    if (!grew) break;
  }
  return extent;
}

std::optional<PrintLayout> print_layout_sheet(const model::Workbook& book, std::size_t index,
                                              const PrintOptions& options, std::optional<core::RangeRef> range) {
  if (index >= book.sheets.size()) return std::nullopt;
  const model::Sheet& sheet = *book.sheets[index];
  const model::PrintSettings& settings = sheet.print;
  PrintLayout layout;
  layout.settings = settings;
  layout.sheet = index;
  layout.page_limit = std::max<std::size_t>(options.page_limit, 1);
  // An unknown paper name prints on Letter, 612 by 792.
  const auto paper = paper_size_points(settings.paper).value_or(std::pair{612.0f, 792.0f});
  layout.page_width = paper.first;
  layout.page_height = paper.second;
  if (settings.orientation == model::Orientation::Landscape) std::swap(layout.page_width, layout.page_height);

  for (std::size_t i = 0; i < 4; ++i) layout.margins[i] = clamp_margin(settings.margins[i]);
  layout.header = clamp_margin(settings.margins[4]);
  layout.footer = clamp_margin(settings.margins[5]);
  // Shrinks two opposite margins in proportion until 72 points lie between them, so it needs the
  // page size with the orientation applied. On a 612-point page, 400 and 400 are scaled by 540 /
  // 800 to 270 each.
  const auto squeeze = [](float& a, float& b, float page) {
    if (page - a - b >= 72) return;
    const float factor = std::max(page - 72.0f, 0.0f) / std::max(a + b, 1.0f);
    a *= factor;
    b *= factor;
  };
  squeeze(layout.margins[0], layout.margins[1], layout.page_width);
  squeeze(layout.margins[2], layout.margins[3], layout.page_height);

  layout.range = range ? cut_to_used(sheet, *range) : print_extent(sheet).value_or(core::RangeRef{});
  layout.title_rows = title_block(settings.title_rows, core::kLastRow);
  layout.title_cols = title_block(settings.title_cols, core::kLastCol);
  if (settings.headings) {
    // The row heading is sized for the last printed row's number, so the range must be settled
    // first: row 100 has 3 digits and gets 31 pixels.
    const std::string digits = std::to_string(std::uint64_t{layout.range.end.row} + 1);
    layout.heading_width = static_cast<float>(7 * digits.size() + 10);
    layout.heading_height = std::clamp(sheet.default_row_height, 10.0f, 60.0f);
  }
  layout.scale = std::clamp<float>(settings.scale, 10, 400) / 100.0f;

  std::optional<std::pair<std::uint16_t, std::uint16_t>> fit;
  // The option overrides the sheet: true means one page by one, false turns the sheet's fitting
  // off. A setting of 0 by 0 counts as none. Fitting replaces the scale set above and ignores
  // manual breaks.
  if (options.fit_to_page) {
    if (*options.fit_to_page) fit = std::pair<std::uint16_t, std::uint16_t>{1, 1};
  } else if (settings.fit_to && (settings.fit_to->first != 0 || settings.fit_to->second != 0)) {
    fit = settings.fit_to;
  }
  if (fit) {
    fit_layout(sheet, layout, fit->first, fit->second);
  } else {
    paginate_layout(sheet, layout, true);
  }
  return layout;
}

std::pair<std::vector<Band>, std::vector<Band>> print_bands(const model::Sheet& sheet, const PrintLayout& layout,
                                                            std::size_t band_limit, std::optional<core::CellRef> reach) {
  // Points per sheet pixel. Dividing by it turns the printable points into pixels: 540 points hold
  // 720 pixels at scale 1 and 1440 at 0.5.
  const double px = 0.75 * layout.scale;
  const double across = std::max<double>(layout.page_width - layout.margins[0] - layout.margins[1], 36) / px;
  const double down = std::max<double>(layout.page_height - layout.margins[2] - layout.margins[3], 36) / px;
  const bool breaks = layout.honour_breaks;
  const core::RangeRef& r = layout.range;
  // The lower bound is the range's own end, so `reach` can add lines after the printed ones but
  // not cut them.
  const std::uint32_t to_row = reach ? std::clamp(reach->row, r.end.row, core::kLastRow) : r.end.row;
  const std::uint32_t to_col = reach ? std::clamp(reach->col, r.end.col, core::kLastCol) : r.end.col;
  const Axis rows{sheet.rows,          sheet.default_row_height,
                  r.start.row,         r.end.row,
                  reach ? 0 : r.start.row, to_row,
                  down,                layout.heading_height,
                  layout.title_rows,   breaks ? &layout.settings.row_breaks : nullptr};
  const Axis cols{sheet.cols,          sheet.default_col_width,
                  r.start.col,         r.end.col,
                  reach ? 0 : r.start.col, to_col,
                  across,              layout.heading_width,
                  layout.title_cols,   breaks ? &layout.settings.col_breaks : nullptr};
  return {band_axis(rows, band_limit), band_axis(cols, band_limit)};
}

void paginate_layout(const model::Sheet& sheet, PrintLayout& layout, bool honour_breaks) {
  // Stored first because print_bands reads the flag from the layout.
  layout.honour_breaks = honour_breaks;
  std::tie(layout.row_bands, layout.col_bands) = print_bands(sheet, layout, layout.page_limit);
  // A band list stopped by its limit ends before the range does.
  layout.cut = layout.row_bands.back().second != layout.range.end.row ||
               layout.col_bands.back().second != layout.range.end.col;
  // fit_layout calls this again for each scale it tries, so the old pages must go.
  layout.pages.clear();
  // Columns outside, rows inside gives down, then over: with 2 row and 2 column bands the pages
  // are (0,0), (1,0), (0,1), (1,1).
  for (std::uint32_t c = 0; c < layout.col_bands.size(); ++c) {
    for (std::uint32_t r = 0; r < layout.row_bands.size(); ++r) {
      if (layout.pages.size() >= layout.page_limit) {
        layout.cut = true;
        return;
      }
      layout.pages.emplace_back(r, c);
    }
  }
}

PrintJob paginate_workbook(const model::Workbook& book, const PrintOptions& options) {
  PrintJob job;
  job.page_limit = std::max<std::size_t>(options.page_limit, 1);
  const std::size_t active = book.active_sheet;
  // The active sheet is taken even when hidden or empty, since neither is tested here.
  if (!options.all_sheets) {
    if (auto layout = print_layout_sheet(book, active, options, options.range)) {
      if (layout->cut) job.cut_short = active;
      job.layouts.push_back(std::move(*layout));
    }
    return job;
  }
  for (std::size_t i = 0; i < book.sheets.size(); ++i) {
    const model::Sheet& sheet = *book.sheets[i];
    if (sheet.visibility != model::Visibility::Visible) continue;
    const bool with_range = i == active && options.range;
    if (!with_range && !print_extent(sheet)) continue;
    // Can't go below 0: pages over `room` are trimmed before a layout joins the job. With a limit
    // of 2000 and sheets of 1500, 800 and 10 pages, the second keeps 500 and sets `cut_short`, the
    // third goes to `left_out`.
    const std::size_t room = job.page_limit - job.page_count();
    if (room == 0) {
      job.left_out.push_back(i);
      continue;
    }
    auto layout = print_layout_sheet(book, i, options, with_range ? options.range : std::nullopt);
    if (!layout) continue;
    if (layout->pages.size() > room) {
      layout->pages.resize(room);
      layout->cut = true;
    }
    if (layout->cut) job.cut_short = i;
    job.layouts.push_back(std::move(*layout));
  }
  // With nothing to print on any visible sheet, the active one is laid out after all, so the job
  // isn't empty as long as `active` is a valid index.
  if (job.layouts.empty() && job.left_out.empty()) {
    if (auto layout = print_layout_sheet(book, active, options, std::nullopt)) job.layouts.push_back(std::move(*layout));
  }
  return job;
}

}  // namespace tabulon::page
