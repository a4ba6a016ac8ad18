// Conditional-format rules over ranges of cells.
//
//   CondFormat cf{{range}, CfRule{CfRule::Blanks{red_fill}}, 1, false};
//   CfRule::IconSet::icon_count("4Rating");           // 4
//   CfRule::IconSet::default_thresholds("3Arrows");   // Percent 0, 33, 67
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "tabulon/core/cell_ref.hpp"
#include "tabulon/model/color.hpp"
#include "tabulon/model/style.hpp"
#include "tabulon/model/validation.hpp"

namespace tabulon::model {

/// A threshold of a colour scale, data bar or icon set.
struct CfValue {
  struct Min { friend bool operator==(const Min&, const Min&) = default; };
  struct Max { friend bool operator==(const Max&, const Max&) = default; };
  struct Number { double value = 0; friend bool operator==(const Number&, const Number&) = default; };
  struct Percent { double value = 0; friend bool operator==(const Percent&, const Percent&) = default; };
  struct Percentile { double value = 0; friend bool operator==(const Percentile&, const Percentile&) = default; };
  struct Formula { std::string text; friend bool operator==(const Formula&, const Formula&) = default; };

  std::variant<Min, Max, Number, Percent, Percentile, Formula> kind;
  friend bool operator==(const CfValue&, const CfValue&) = default;
};

/// One conditional-format rule; `style` is applied where the rule holds.
struct CfRule {
  struct CellIs {
    ValidationOp op = ValidationOp::Equal;
    std::string a;                 ///< constant or formula
    std::optional<std::string> b;  ///< second bound of Between / NotBetween
    Style style;
    friend bool operator==(const CellIs&, const CellIs&) = default;
  };
  struct Expression {
    std::string formula;
    Style style;
    friend bool operator==(const Expression&, const Expression&) = default;
  };
  /// Text-matching rules share one shape; the alternative says how the text is matched.
  template <int Tag>
  struct TextRule {
    std::string text;
    Style style;
    friend bool operator==(const TextRule&, const TextRule&) = default;
  };
  using ContainsText = TextRule<0>;
  using NotContainsText = TextRule<1>;
  using BeginsWith = TextRule<2>;
  using EndsWith = TextRule<3>;
  /// Rules that need nothing but their style.
  template <int Tag>
  struct StyleRule {
    Style style;
    friend bool operator==(const StyleRule&, const StyleRule&) = default;
  };
  using Blanks = StyleRule<0>;
  using NoBlanks = StyleRule<1>;
  using Errors = StyleRule<2>;
  using NoErrors = StyleRule<3>;
  using Duplicate = StyleRule<4>;
  using Unique = StyleRule<5>;
  struct Top10 {
    bool bottom = false;
    bool percent = false;
    std::uint32_t rank = 10;
    Style style;
    friend bool operator==(const Top10&, const Top10&) = default;
  };
  struct AboveAverage {
    bool below = false;
    bool equal = false;         ///< the average itself qualifies
    std::uint8_t std_dev = 0;   ///< 0: plain average; n: n standard deviations
    Style style;
    friend bool operator==(const AboveAverage&, const AboveAverage&) = default;
  };
  /// `period` is one of "today", "yesterday", "tomorrow", "last7Days", "thisWeek",
  /// "lastWeek", "nextWeek", "thisMonth", "lastMonth", "nextMonth".
  struct TimePeriod {
    std::string period;
    Style style;
    friend bool operator==(const TimePeriod&, const TimePeriod&) = default;
  };
  struct ColorScale {
    std::vector<std::pair<CfValue, Color>> stops;
    friend bool operator==(const ColorScale&, const ColorScale&) = default;
  };
  struct DataBar {
    CfValue min{CfValue::Min{}};
    CfValue max{CfValue::Max{}};
    Color color;
    bool gradient = true;
    bool show_value = true;
    friend bool operator==(const DataBar&, const DataBar&) = default;
  };
  struct IconSet {
    std::string set;  ///< icon-set name such as "3Arrows"
    std::vector<CfValue> thresholds;
    bool reverse = false;
    bool show_value = true;

    /// 3, 4 or 5 icons, from the leading digit of the name (3 without one).
    [[nodiscard]] static std::uint32_t icon_count(std::string_view set) noexcept;
    /// `Percent` thresholds 100 * i / n for i < n, rounded half away from zero.
    [[nodiscard]] static std::vector<CfValue> default_thresholds(std::string_view set);

    friend bool operator==(const IconSet&, const IconSet&) = default;
  };

  std::variant<CellIs, Expression, ContainsText, NotContainsText, BeginsWith, EndsWith, Blanks,
               NoBlanks, Errors, NoErrors, Duplicate, Unique, Top10, AboveAverage, TimePeriod,
               ColorScale, DataBar, IconSet>
      // Initialised explicitly so the rule has a default constructor under GCC (see FilterCriterion).
      kind = CellIs{};
  friend bool operator==(const CfRule&, const CfRule&) = default;
};

/// A conditional format: a rule over ranges, applied lowest `priority` first.
struct CondFormat {
  std::vector<core::RangeRef> ranges;
  CfRule rule;
  std::uint32_t priority = 1;
  bool stop_if_true = false;  ///< when the rule holds, lower-priority rules are skipped
  friend bool operator==(const CondFormat&, const CondFormat&) = default;
};

}  // namespace tabulon::model
