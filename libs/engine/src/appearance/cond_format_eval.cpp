// Evaluation of the conditional formats covering one cell.
#include <algorithm>
#include <cmath>
#include <span>

#include "appearance/cf_formula.hpp"
#include "tabulon/core/date_serial.hpp"
#include "tabulon/core/unicode.hpp"

namespace tabulon::engine {
namespace {

using core::Value;
using model::CfRule;

constexpr model::Rgb8 kWhite{255, 255, 255};
constexpr model::Rgb8 kDataBarAuto{0x63, 0x8E, 0xC6};
// Serial read when the clock reads before 1970.
constexpr double kFallbackNow = 46'302.5;

/// Everything one cell's evaluation needs, with statistics fetched on first need.
struct CellSite {
  CondFormatCache& cache;
  const model::Workbook& workbook;
  const model::Sheet& sheet;
  std::size_t sheet_index;
  std::uint32_t row, col;
  Value value;
  std::string key;  // lower-cased text of the value

  // Entries are keyed by the format's position in the sheet's list alone, and one that is found is
  // returned as it is. This lookup does not notice changed cells, reordered formats or a different
  // sheet, so whoever holds the cache has to account for those.
  const CfStats& stats(std::size_t index, const model::CondFormat& format) {
    auto it = cache.stats.find(index);
    if (it == cache.stats.end()) it = cache.stats.emplace(index, condfmt::compute_stats(sheet, format)).first;
    return it->second;
  }
  // Rule formulas are written for the format's anchor: the top-left cell of its first range.
  Value formula(const model::CondFormat& format, std::string_view text) const {
    // Normalizing first makes the anchor the top-left corner even when the range was stored with
    // its corners reversed. Without ranges the cell anchors itself and references do not move.
    const core::CellRef anchor =
        format.ranges.empty() ? core::CellRef{row, col} : format.ranges.front().normalized().start;
    return evaluate_rule_formula(cache, workbook, sheet_index, anchor, row, col, text);
  }
  double threshold(const CfStats& s, const model::CfValue& t) const {
    return cf_threshold_value(cache, workbook, sheet_index, row, col, s, t);
  }
};

// An error in the cell fails every comparison, NotEqual and NotBetween included. Both bounds are
// evaluated before the operator is looked at; an absent second one becomes an empty value.
bool cell_is_holds(CellSite& at, const model::CondFormat& format, const CfRule::CellIs& rule) {
  if (at.value.is_error()) return false;
  const Value a = at.formula(format, rule.a).to_scalar();
  const Value b = rule.b ? at.formula(format, *rule.b).to_scalar() : Value();
  // The tests against 0 below need core::Ordering to convert to a negative number, zero or a
  // positive number for less, equal and greater.
  auto cmp = [&](const Value& bound) { return static_cast<int>(Value::compare(at.value, bound)); };
  auto between = [&] {
    // Bounds may come in either order: between 10 and 5 is read as between 5 and 10, so 7 holds.
    // Both ends are included.
    const bool swapped = Value::compare(a, b) == core::Ordering::Greater;
    const Value& lo = swapped ? b : a;
    const Value& hi = swapped ? a : b;
    return cmp(lo) >= 0 && cmp(hi) <= 0;
  };
  switch (rule.op) {
    case model::ValidationOp::Between: return between();
    case model::ValidationOp::NotBetween: return !between();
    case model::ValidationOp::Equal: return cmp(a) == 0;
    case model::ValidationOp::NotEqual: return cmp(a) != 0;
    case model::ValidationOp::Greater: return cmp(a) > 0;
    case model::ValidationOp::Less: return cmp(a) < 0;
    case model::ValidationOp::GreaterOrEqual: return cmp(a) >= 0;
    case model::ValidationOp::LessOrEqual: return cmp(a) <= 0;
  }
  return false;
}

// Finds the k-th number from the wanted end of the sorted list and compares with it. Ties at the
// border all hold, so more than k cells can match: with 1, 5, 5 and rank 1 from the top, both
// fives do.
bool top10_holds(const CfStats& s, const CfRule::Top10& rule, double v) {
  const std::size_t n = s.numbers.size();
  if (n == 0) return false;
  std::uint64_t k = rule.rank;
  // The share is rounded down but is at least one: 25 percent of 10 numbers gives 2, and 5 percent
  // gives 1 instead of 0.
  if (rule.percent) k = std::max<std::uint64_t>(1, static_cast<std::uint64_t>(std::floor(rule.rank * static_cast<double>(n) / 100.0)));
  // Keeps k - 1 and n - k valid as indexes; a rank of 50 over 10 numbers then takes all ten.
  k = std::clamp<std::uint64_t>(k, 1, n);
  return rule.bottom ? v <= s.numbers[k - 1] : v >= s.numbers[n - k];
}

// With a std_dev of 0 the border is the mean itself. With mean 50, deviation 10 and a std_dev of 2
// it is 70, or 30 for a below rule. A value on the border holds only when the rule says equal.
bool above_average_holds(const CfStats& s, const CfRule::AboveAverage& rule, double v) {
  const double spread = rule.std_dev * s.std_dev;
  const double border = rule.below ? s.mean - spread : s.mean + spread;
  if (rule.equal && v == border) return true;
  return rule.below ? v < border : v > border;
}

struct YearMonth {
  std::int64_t year, month;
};

YearMonth shift_month(YearMonth ym, int delta) {
  // Counting months from zero lets the year carry by plain division: January 2026 is 24312, one
  // less is 24311, and that splits into year 2025 and remainder 11, which is December.
  std::int64_t index = ym.year * 12 + (ym.month - 1) + delta;
  return {index / 12, index % 12 + 1};
}

bool time_period_holds(const model::Workbook& workbook, std::string_view period, double v) {
  const bool date1904 = workbook.date_system == core::DateSystem::D1904;
  double now = core::now_serial().value_or(kFallbackNow);
  // The clock's serial is moved to the workbook's date system before it is compared with the
  // cell's serial, which already counts from that system's start.
  if (date1904) now -= core::kDays1900To1904;
  const double today = std::floor(now);
  // Whole days are compared, so the time of day in the cell or on the clock has no effect.
  const double d = std::floor(v);
  const std::optional<core::DateParts> today_parts = core::serial_to_date(date1904, today);
  // The week starts on the day whose weekday number is 0. If today cannot be split into date
  // parts, the week is taken to start today.
  const double week_start = today - (today_parts ? today_parts->weekday : 0);
  if (period == "today") return d == today;
  if (period == "yesterday") return d == today - 1;
  if (period == "tomorrow") return d == today + 1;
  // Today is the last of the seven days: with today at 100, serials 94 to 100 hold.
  if (period == "last7Days") return today - 7 < d && d <= today;
  if (period == "lastWeek") return week_start - 7 <= d && d < week_start;
  if (period == "thisWeek") return week_start <= d && d < week_start + 7;
  if (period == "nextWeek") return week_start + 7 <= d && d < week_start + 14;
  // Only the month periods get past this point; an unknown period name holds for no cell.
  int delta = 0;
  if (period == "lastMonth") delta = -1;
  else if (period == "nextMonth") delta = 1;
  else if (period != "thisMonth") return false;
  const YearMonth base = today_parts ? YearMonth{today_parts->year, today_parts->month} : YearMonth{2026, 1};
  const YearMonth want = shift_month(base, delta);
  const std::optional<core::DateParts> parts = core::serial_to_date(date1904, d);
  // Year and month must both match, so the same month of another year does not hold, nor does a
  // serial that gives no date.
  return parts && parts->year == want.year && parts->month == want.month;
}

// Clamping t gives values outside the stops the nearest end colour instead of running past it.
model::Rgb8 mix(model::Rgb8 a, model::Rgb8 b, double t) {
  t = std::clamp(t, 0.0, 1.0);
  auto channel = [t](std::uint8_t c0, std::uint8_t c1) {
    return static_cast<std::uint8_t>(std::clamp(std::round(c0 + t * (c1 - c0)), 0.0, 255.0));
  };
  return {channel(a.r, b.r), channel(a.g, b.g), channel(a.b, b.b)};
}

// Turns each stop into a number and a colour, then blends between the two stops around the value.
// The thresholds are resolved at this cell, so a formula stop can differ from cell to cell.
model::Rgb8 color_scale(CellSite& at, const CfStats& s, const CfRule::ColorScale& rule, double v) {
  std::vector<std::pair<double, model::Rgb8>> stops;
  for (const auto& [threshold, color] : rule.stops) {
    stops.emplace_back(at.threshold(s, threshold), resolve_color(at.workbook.theme, color, kWhite));
  }
  if (stops.size() == 2) {
    const auto& [lo, c0] = stops[0];
    const auto& [hi, c1] = stops[1];
    // Stops that coincide or are reversed would divide by zero or a negative span; the first
    // colour is used instead.
    return mix(c0, c1, hi > lo ? (v - lo) / (hi - lo) : 0);
  }
  if (stops.size() == 3) {
    const auto& [lo, c0] = stops[0];
    const auto& [mid, c1] = stops[1];
    const auto& [hi, c2] = stops[2];
    // The middle stop belongs to the lower half. With stops at 0, 50 and 100, a value of 75 is
    // halfway from the second colour to the third. If the upper half has no width, values above
    // the middle take the last colour.
    if (v <= mid) return mix(c0, c1, mid > lo ? (v - lo) / (mid - lo) : 0);
    return mix(c1, c2, hi > mid ? (v - mid) / (hi - mid) : 1);
  }
  return kWhite;
}

CfDataBar data_bar(CellSite& at, const CfStats& s, const CfRule::DataBar& rule, double v) {
  // The bar's origin is zero or lower, even if the smallest number is positive: over 20 to 100,
  // the value 20 fills a fifth of the span instead of nothing.
  const double lo = std::min(0.0, at.threshold(s, rule.min));
  const double hi = at.threshold(s, rule.max);
  const double frac = hi > lo ? std::clamp((v - lo) / (hi - lo), 0.0, 1.0) : 1.0;
  const float f = static_cast<float>(frac);
  // Any share above zero gets at least a tenth of the length so that small values stay visible:
  // 0.2 becomes 0.28, 1 stays 1, and 0 draws no length.
  const float length = 0.9f * f + (f > 0.0f ? 0.1f : 0.0f);
  return {length, resolve_color(at.workbook.theme, rule.color, kDataBarAuto), rule.gradient};
}

// Reads the count from the set name's leading digit: 4 gives four, 5 or more gives five, anything
// else three. cf_icon_look takes its count from model::CfRule::IconSet::icon_count, so the two
// have to agree for an index to mean the same icon.
std::uint32_t icon_count(std::string_view set) {
  if (set.empty() || set.front() < '0' || set.front() > '9') return 3;
  if (set.front() < '4') return 3;
  return set.front() == '4' ? 4 : 5;
}

// The icon's index is the number of borders the value reaches. A set of n icons needs n - 1
// borders, which come from the rule, or from an even split of the numbers' span when the rule's
// thresholds do not fit the set.
CfIcon icon(CellSite& at, const CfStats& s, const CfRule::IconSet& rule, double v) {
  const std::uint32_t n = icon_count(rule.set);
  std::uint32_t count = 0;
  std::span<const model::CfValue> given(rule.thresholds);
  if (given.size() == n) given = given.subspan(1);  // the first is the lowest icon's floor
  if (given.size() + 1 == n) {
    for (const model::CfValue& t : given) count += at.threshold(s, t) <= v ? 1 : 0;
  } else {
    const double lo = s.numbers.empty() ? 0 : s.numbers.front();
    const double hi = s.numbers.empty() ? 0 : s.numbers.back();
    for (std::uint32_t i = 1; i < n; ++i) {
      // Borders are rounded to whole percents: three icons split at 33 and 67. Over numbers from 0
      // to 200 that is 66 and 134, so 100 reaches one border and gets index 1.
      const double percent = std::round(100.0 * i / n);
      count += lo + (hi - lo) * percent / 100.0 <= v ? 1 : 0;
    }
  }
  std::uint32_t index = std::min(count, n - 1);
  // Reversing mirrors the index, so in a set of three a value below both borders gets 2. The test
  // for a larger count keeps the unsigned subtraction from wrapping.
  if (rule.reverse) index = count > n - 1 ? 0 : n - 1 - count;
  return {rule.set, index};
}

/// Lays a later rule's style under what earlier rules set: only unset parts are filled.
void fill_unset(model::Style& out, const model::Style& add) {
  // The fill is taken as a whole, so one rule's pattern is not mixed with another's colours.
  if (out.fill.pattern == model::PatternType::None) out.fill = add.fill;
  if (out.font.color.is_auto()) out.font.color = add.font.color;
  // Bold, italic and strike add up; a later rule can switch them on, but not off.
  out.font.bold = out.font.bold || add.font.bold;
  out.font.italic = out.font.italic || add.font.italic;
  out.font.strike = out.font.strike || add.font.strike;
  if (out.font.underline == model::Underline::None) out.font.underline = add.font.underline;
  model::BorderLine* lines[] = {&out.borders.left, &out.borders.right, &out.borders.top,
                                &out.borders.bottom, &out.borders.diag_down, &out.borders.diag_up};
  const model::BorderLine* adds[] = {&add.borders.left, &add.borders.right, &add.borders.top,
                                     &add.borders.bottom, &add.borders.diag_down, &add.borders.diag_up};
  for (std::size_t i = 0; i < 6; ++i) {
    // Each border line is filled separately, so one rule can supply the left line and a later one
    // the right.
    if (lines[i]->style == model::BorderStyle::None) *lines[i] = *adds[i];
  }
  if (out.number_format() == "General") out.num_fmt = add.num_fmt;
}

/// Whether a styled rule holds at the cell; its style, or null for the drawing rules.
struct StyledOutcome {
  // Points into the format's own rule, so it stays valid only while the workbook's formats are
  // left unchanged.
  const model::Style* style = nullptr;
  bool holds = false;
};

// The drawing kinds return a null style, which tells evaluate to handle them itself. Every other
// kind returns its style even when the rule does not hold, so evaluate must check holds as well.
StyledOutcome styled_rule(CellSite& at, std::size_t index, const model::CondFormat& format) {
  const std::string_view key = at.key;
  const Value& v = at.value;
  return std::visit(
      [&](const auto& rule) -> StyledOutcome {
        using R = std::decay_t<decltype(rule)>;
        if constexpr (std::is_same_v<R, CfRule::ColorScale> || std::is_same_v<R, CfRule::DataBar> ||
                      std::is_same_v<R, CfRule::IconSet>) {
          return {};
        } else {
          auto holds = [&]() -> bool {
            if constexpr (std::is_same_v<R, CfRule::CellIs>) {
              return cell_is_holds(at, format, rule);
            } else if constexpr (std::is_same_v<R, CfRule::Expression>) {
              // A result that cannot be read as true or false, such as one for which to_bool gives
              // nothing, counts as not holding.
              auto truth = at.formula(format, rule.formula).to_scalar().to_bool();
              return truth && *truth;
            } else if constexpr (std::is_same_v<R, CfRule::ContainsText>) {
              return key.find(core::to_lower(rule.text)) != std::string_view::npos;
            } else if constexpr (std::is_same_v<R, CfRule::NotContainsText>) {
              return key.find(core::to_lower(rule.text)) == std::string_view::npos;
            } else if constexpr (std::is_same_v<R, CfRule::BeginsWith>) {
              return key.starts_with(core::to_lower(rule.text));
            } else if constexpr (std::is_same_v<R, CfRule::EndsWith>) {
              return key.ends_with(core::to_lower(rule.text));
            } else if constexpr (std::is_same_v<R, CfRule::Blanks> || std::is_same_v<R, CfRule::NoBlanks>) {
              const bool blank = v.is_empty() || (v.is_text() && core::trim_white_space(v.as_text()).empty());
              // One branch serves both kinds: the right side is true for Blanks and false for
              // NoBlanks. Text made up of white space alone counts as blank.
              return blank == std::is_same_v<R, CfRule::Blanks>;
            } else if constexpr (std::is_same_v<R, CfRule::Errors>) {
              return v.is_error();
            } else if constexpr (std::is_same_v<R, CfRule::NoErrors>) {
              return !v.is_error();
            } else if constexpr (std::is_same_v<R, CfRule::Duplicate> || std::is_same_v<R, CfRule::Unique>) {
              // compute_stats skips empty values too, so blanks are neither duplicates nor unique.
              if (v.is_empty()) return false;
              const CfStats& s = at.stats(index, format);
              auto it = s.text_counts.find(at.key);
              // A value beyond the statistics' cell cap may have no entry; its count of 0 makes it
              // neither duplicate nor unique.
              const std::uint64_t count = it == s.text_counts.end() ? 0 : it->second;
              return std::is_same_v<R, CfRule::Duplicate> ? count >= 2 : count == 1;
            } else if constexpr (std::is_same_v<R, CfRule::Top10>) {
              return v.is_number() && top10_holds(at.stats(index, format), rule, v.as_number());
            } else if constexpr (std::is_same_v<R, CfRule::AboveAverage>) {
              return v.is_number() && above_average_holds(at.stats(index, format), rule, v.as_number());
            } else {
              // A rule kind added to the variant without a branch here fails to compile instead of
              // being treated as a time period.
              static_assert(std::is_same_v<R, CfRule::TimePeriod>);
              return v.is_number() && time_period_holds(at.workbook, rule.period, v.as_number());
            }
          };
          return {&rule.style, holds()};
        }
      },
      format.rule.kind);
}

}  // namespace

namespace condfmt {

// Collects the formats covering the cell, orders them by priority and merges their outcomes into
// one result. Statistics and formulas are worked out along the way, so rules after a stop cost
// nothing.
std::optional<CondFormatResult> evaluate(CondFormatCache& cache, const model::Workbook& workbook,
                                         std::size_t sheet_index, std::uint32_t row, std::uint32_t col) {
  const model::Sheet* sheet = workbook.sheet(sheet_index);
  if (sheet == nullptr || sheet->cond_formats.empty()) return std::nullopt;
  std::vector<std::size_t> order;
  for (std::size_t i = 0; i < sheet->cond_formats.size(); ++i) {
    const auto& ranges = sheet->cond_formats[i].ranges;
    if (std::any_of(ranges.begin(), ranges.end(),
                    [&](const core::RangeRef& r) { return r.normalized().contains({row, col}); })) {
      order.push_back(i);
    }
  }
  if (order.empty()) return std::nullopt;
  // The lowest priority number goes first. The stable sort leaves formats of equal priority in
  // list order, which decides the winner because earlier rules take precedence.
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    return sheet->cond_formats[a].priority < sheet->cond_formats[b].priority;
  });

  CellSite at{cache, workbook, *sheet, sheet_index, row, col, sheet->value_at(row, col), {}};
  // The key is derived from the value once and then shared by the text, duplicate and unique
  // rules.
  at.key = cf_value_key(at.value);
  CondFormatResult result;
  bool contributed = false;
  bool scale_done = false, bar_done = false, icon_done = false;
  for (std::size_t index : order) {
    const model::CondFormat& format = sheet->cond_formats[index];
    const StyledOutcome outcome = styled_rule(at, index, format);
    if (outcome.style != nullptr) {
      if (!outcome.holds) continue;
      // The first style that holds is copied whole; later ones can fill in only what it left
      // unset.
      if (result.style) {
        fill_unset(*result.style, *outcome.style);
      } else {
        result.style = *outcome.style;
      }
      contributed = true;
      // Stopping takes effect only when a styled rule holds. It also cuts off the scales, bars and
      // icons that come later in the order.
      if (format.stop_if_true) break;
      continue;
    }
    // Scales, bars and icons need a number; text, errors and empty cells get none of them.
    if (!at.value.is_number()) continue;
    const double v = at.value.as_number();
    // The first format of each drawing kind wins. A second one matches none of the branches and is
    // passed over, while a scale, a bar and an icon can still appear together.
    if (const auto* scale = std::get_if<CfRule::ColorScale>(&format.rule.kind); scale && !scale_done) {
      result.fill = color_scale(at, at.stats(index, format), *scale, v);
      scale_done = contributed = true;
    } else if (const auto* bar = std::get_if<CfRule::DataBar>(&format.rule.kind); bar && !bar_done) {
      result.data_bar = data_bar(at, at.stats(index, format), *bar, v);
      // A bar or an icon set can each hide the value, and neither can bring it back once it is
      // hidden.
      result.hide_value = result.hide_value || !bar->show_value;
      bar_done = contributed = true;
    } else if (const auto* set = std::get_if<CfRule::IconSet>(&format.rule.kind); set && !icon_done) {
      result.icon = icon(at, at.stats(index, format), *set, v);
      result.hide_value = result.hide_value || !set->show_value;
      icon_done = contributed = true;
    }
  }
  // A cell that is covered but gets nothing from its rules reads the same to the caller as one
  // without formats.
  if (!contributed) return std::nullopt;
  return result;
}

}  // namespace condfmt
}  // namespace tabulon::engine
