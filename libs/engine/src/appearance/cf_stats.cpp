// Statistics, thresholds and colours of conditional formats.
#include <algorithm>
#include <cmath>

#include "appearance/cf_formula.hpp"
#include "tabulon/core/ascii.hpp"
#include "tabulon/core/typed_input.hpp"
#include "tabulon/core/unicode.hpp"

namespace tabulon::engine {
namespace {

// Arrays give their first element, entering nested arrays; an empty one gives Empty.
core::Value first_scalar(core::Value value) {
  // The depth bound ends the loop on very deep nesting; a value that is still an array after 64
  // steps counts as Empty.
  for (int depth = 0; value.is_array() && depth < 64; ++depth) {
    const core::Array& array = value.as_array();
    if (array.rows() == 0 || array.cols() == 0) return core::Value();
    core::Value first = array.at(0, 0);  // copied out before the array is released
    value = std::move(first);
  }
  return value.is_array() ? core::Value() : value;
}

}  // namespace

std::string cf_value_key(const core::Value& value) {
  // Errors are keyed before the text conversion, so each error name gets a count of its own
  // instead of depending on what to_text gives for errors.
  if (value.is_error()) return core::to_lower(value.as_error().text());
  auto text = value.to_text();
  if (!text) return {};
  // Plain ASCII (every number, most texts) folds without the Unicode tables.
  if (std::all_of(text->begin(), text->end(), [](char ch) { return static_cast<unsigned char>(ch) < 0x80; })) {
    return core::ascii_lower(*text);
  }
  return core::to_lower(*text);
}

namespace condfmt {

CfStats compute_stats(const model::Sheet& sheet, const model::CondFormat& format) {
  CfStats stats;
  // Building a key per cell costs a string and a map lookup, so the other rule kinds skip it and
  // leave text_counts empty.
  const bool with_texts = std::holds_alternative<model::CfRule::Duplicate>(format.rule.kind) ||
                          std::holds_alternative<model::CfRule::Unique>(format.rule.kind);
  const std::optional<core::RangeRef> used = sheet.used_range();
  if (used) {
    for (const core::RangeRef& range : format.ranges) {
      const std::optional<core::RangeRef> area = core::RangeRef::intersect(range.normalized(), *used);
      if (!area) continue;
      // Only stored cells and spilled values can hold anything; the cap counts positions
      // row by row from the area's top-left corner.
      const std::uint64_t width = area->col_count();
      // Positions are computed in 64 bits because rows times width can pass 32 bits. In an area
      // 1000 columns wide, row offset 1999 with column offset 999 is position 1,999,999, the last
      // one accepted; the next row is refused.
      auto within_cap = [&](std::uint32_t row, std::uint32_t col) {
        return std::uint64_t{row - area->start.row} * width + (col - area->start.col) < kCfStatsCellLimit;
      };
      auto add = [&](const core::Value& value) {
        if (value.is_empty()) return;
        if (value.is_number()) stats.numbers.push_back(value.as_number());
        if (with_texts) ++stats.text_counts[cf_value_key(value)];
      };
      for (auto entry : sheet.cells.iter_range(*area)) {
        // Leaving the loop at the first refused cell relies on entries arriving row by row; in
        // another order, cells within the cap would be lost.
        if (!within_cap(entry.row, entry.col)) break;
        // A cell with content shows its own value; a style-only cell may show a spilled one,
        // which the second walk picks up.
        if (entry.cell.has_content()) add(entry.cell.value);
      }
      // The walk starts at the area's first cell in key order and ends after its last row. Keys
      // between those points can still lie left or right of the area, hence the contains test
      // below.
      for (auto it = sheet.spilled_values.lower_bound(area->start);
           it != sheet.spilled_values.end() && it->first.row <= area->end.row; ++it) {
        const core::CellRef at = it->first;
        if (!area->contains(at) || !within_cap(at.row, at.col)) continue;
        // A stored cell with content was already added by the first walk, so taking the spilled
        // value as well would count the position twice.
        if (const std::optional<model::Cell> cell = sheet.cell(at.row, at.col); cell.has_value() && cell->has_content()) continue;
        add(it->second);
      }
    }
  }
  // The order matters to later readers: thresholds take the ends as minimum and maximum,
  // percentiles interpolate between neighbours, and top10_holds indexes by rank.
  std::sort(stats.numbers.begin(), stats.numbers.end());
  // Counting at least one number avoids a division by zero; with no numbers the mean and the
  // deviation both come out as 0.
  const double n = static_cast<double>(std::max<std::size_t>(stats.numbers.size(), 1));
  double sum = 0;
  for (double x : stats.numbers) sum += x;
  stats.mean = sum / n;
  double squares = 0;
  for (double x : stats.numbers) squares += (x - stats.mean) * (x - stats.mean);
  // The squares are divided by the full count, not by one less: 2, 4 and 6 have mean 4 and squares
  // summing to 8, so the deviation is sqrt(8/3), about 1.63.
  stats.std_dev = std::sqrt(squares / n);
  return stats;
}

}  // namespace condfmt

double cf_threshold_value(CondFormatCache& cache, const model::Workbook& workbook, std::size_t sheet_index,
                          std::uint32_t row, std::uint32_t col, const CfStats& stats,
                          const model::CfValue& threshold) {
  const double lo = stats.numbers.empty() ? 0 : stats.numbers.front();
  const double hi = stats.numbers.empty() ? 0 : stats.numbers.back();
  return std::visit(
      [&](const auto& kind) -> double {
        using K = std::decay_t<decltype(kind)>;
        if constexpr (std::is_same_v<K, model::CfValue::Min>) {
          return lo;
        } else if constexpr (std::is_same_v<K, model::CfValue::Max>) {
          return hi;
        } else if constexpr (std::is_same_v<K, model::CfValue::Number>) {
          return kind.value;
        } else if constexpr (std::is_same_v<K, model::CfValue::Percent>) {
          // Percent is a share of the distance between the extremes, whatever lies between them:
          // with 10 and 50, 25 percent is 20.
          return lo + (hi - lo) * kind.value / 100.0;
        } else if constexpr (std::is_same_v<K, model::CfValue::Percentile>) {
          if (stats.numbers.empty()) return 0;
          // Percentile goes by position in the sorted numbers. For 10, 20, 30, 40 at 50, r is 1.5,
          // so the result lies halfway between 20 and 30, at 25. The clamp keeps both indexes
          // inside the vector.
          const double r = std::clamp(kind.value / 100.0, 0.0, 1.0) * static_cast<double>(stats.numbers.size() - 1);
          const double below = stats.numbers[static_cast<std::size_t>(std::floor(r))];
          const double above = stats.numbers[static_cast<std::size_t>(std::ceil(r))];
          return below + (above - below) * (r - std::floor(r));
        } else {
          // Passing the cell as its own anchor makes the distance zero, so relative references
          // stay put. A result that gives no number, such as an error or unreadable text, counts
          // as 0.
          const core::Value value = first_scalar(
              evaluate_rule_formula(cache, workbook, sheet_index, {row, col}, row, col, kind.text));
          if (value.is_number()) return value.as_number();
          if (value.is_bool()) return value.as_bool() ? 1 : 0;
          if (value.is_text()) return core::parse_number_trimmed(value.as_text()).value_or(0);
          return 0;
        }
      },
      threshold.kind);
}

model::Rgb8 resolve_color(const model::Theme& theme, const model::Color& color, model::Rgb8 automatic) {
  // The caller picks the automatic colour because it depends on the use: white for a scale stop, a
  // blue for a data bar.
  if (color.is_auto()) return automatic;
  return color.resolve_rgb(theme).value_or(model::Rgb8{});
}

}  // namespace tabulon::engine
