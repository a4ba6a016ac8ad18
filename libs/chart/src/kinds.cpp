// Where each chart kind's marks are laid out. The kinds' own layouts fill this in; until then
// a chart shows its frame, title, legend and axis titles over an empty plot.
#include "frame.hpp"

namespace tabulon::chart {

void layout_kind(Scene&, const model::Chart&, const ChartData&, const PlotRect&, const TextMeasure&) {}

}  // namespace tabulon::chart
