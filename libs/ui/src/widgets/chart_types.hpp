// The chart types a chart changes to, one entry each (the type and subtype `chart.set` takes,
// the chart's id added by the caller), shown as written: the ribbon's Change Chart Type
// gallery and the chart's own menu on the sheet read the same list.
#pragma once

#include "tabulon/engine/json.hpp"
#include "widgets/popup_bodies.hpp"

namespace tabulon::ui {

inline constexpr MenuItem kChartTypeGallery[] = {
    {"Clustered Column", {"chart.set", [] { return engine::JsonValue{{"type", "column"}, {"subtype", ""}}; }}},
    {"Stacked Column", {"chart.set", [] { return engine::JsonValue{{"type", "column"}, {"subtype", "stacked"}}; }}},
    {"Bar", {"chart.set", [] { return engine::JsonValue{{"type", "bar"}, {"subtype", ""}}; }}},
    {"Line", {"chart.set", [] { return engine::JsonValue{{"type", "line"}, {"subtype", "markers"}}; }}},
    {"Area", {"chart.set", [] { return engine::JsonValue{{"type", "area"}, {"subtype", ""}}; }}},
    {"Pie", {"chart.set", [] { return engine::JsonValue{{"type", "pie"}, {"subtype", ""}}; }}},
    {"Doughnut", {"chart.set", [] { return engine::JsonValue{{"type", "doughnut"}, {"subtype", ""}}; }}},
    {"Scatter", {"chart.set", [] { return engine::JsonValue{{"type", "scatter"}, {"subtype", ""}}; }}},
    {"Radar", {"chart.set", [] { return engine::JsonValue{{"type", "radar"}, {"subtype", ""}}; }}},
    {"Waterfall", {"chart.set", [] { return engine::JsonValue{{"type", "waterfall"}, {"subtype", ""}}; }}},
    {"Funnel", {"chart.set", [] { return engine::JsonValue{{"type", "funnel"}, {"subtype", ""}}; }}},
    {"Treemap", {"chart.set", [] { return engine::JsonValue{{"type", "treemap"}, {"subtype", ""}}; }}},
};

}  // namespace tabulon::ui
