#include "trend.hpp"

#include <algorithm>

namespace tabulon::chart {

namespace {

constexpr std::uint32_t kMinPeriod = 2;
constexpr std::uint32_t kMaxPeriod = 255;

struct KindLabel {
  std::string operator()(const model::TrendlineKind::Linear&) const { return "Linear"; }
  std::string operator()(const model::TrendlineKind::Exponential&) const { return "Expon."; }
  std::string operator()(const model::TrendlineKind::Logarithmic&) const { return "Log."; }
  std::string operator()(const model::TrendlineKind::Polynomial&) const { return "Poly."; }
  std::string operator()(const model::TrendlineKind::Power&) const { return "Power"; }
  std::string operator()(const model::TrendlineKind::MovingAverage& m) const {
    return std::to_string(std::clamp(m.period, kMinPeriod, kMaxPeriod)) + " per. Mov. Avg.";
  }
};

}  // namespace

std::string trend_legend_name(const model::TrendlineKind& kind, std::string_view series_name) {
  std::string name = std::visit(KindLabel{}, kind.kind);
  name += " (";
  name += series_name;
  name += ')';
  return name;
}

}  // namespace tabulon::chart
