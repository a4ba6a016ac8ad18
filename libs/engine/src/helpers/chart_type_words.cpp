/*
 * Maps a chart's type and subtype words to a kind by scanning a fixed table from the top. The
 * order of the rows carries meaning, because a row with an empty subtype accepts whatever subtype
 * is given.
 */
#include "helpers/chart_type_words.hpp"

namespace tabulon::engine {
namespace {

using model::ChartKind;

struct KindRow {
  std::string_view type;
  std::string_view subtype;  // empty: any other subtype
  ChartKind kind;
};

// First match wins; a type's row with an empty subtype comes after its special ones.
constexpr KindRow kKindRows[] = {
    {"column", "stacked", ChartKind::ColumnStacked}, {"column", "stacked100", ChartKind::ColumnStacked100},
    {"column", "", ChartKind::ColumnClustered},      {"bar", "stacked", ChartKind::BarStacked},
    {"bar", "stacked100", ChartKind::BarStacked100}, {"bar", "", ChartKind::BarClustered},
    {"line", "markers", ChartKind::LineMarkers},     {"line", "stacked", ChartKind::LineStacked},
    {"line", "", ChartKind::Line},                   {"pie", "", ChartKind::Pie},
    {"doughnut", "", ChartKind::Doughnut},           {"area", "stacked", ChartKind::AreaStacked},
    {"area", "", ChartKind::Area},                   {"scatter", "lines", ChartKind::ScatterLines},
    {"scatter", "", ChartKind::Scatter},             {"bubble", "", ChartKind::Bubble},
    {"radar", "", ChartKind::Radar},                 {"histogram", "", ChartKind::Histogram},
    {"waterfall", "", ChartKind::Waterfall},         {"funnel", "", ChartKind::Funnel},
    {"treemap", "", ChartKind::Treemap},             {"sunburst", "", ChartKind::Sunburst},
    {"boxWhisker", "", ChartKind::BoxWhisker},       {"stock", "", ChartKind::Stock},
    {"combo", "", ChartKind::Combo},
};

}  // namespace

ChartKind parse_chart_type(std::string_view type, std::string_view subtype) {
  for (const KindRow& row : kKindRows) {
    // Words compare exactly, case included. "bar" with "stacked100" passes over the "stacked" row
    // and takes its own, while "area" with "stacked100" has no row of its own and ends at plain
    // `Area`.
    if (row.type == type && (row.subtype.empty() || row.subtype == subtype)) return row.kind;
  }
  // Reached only when the type word is in no row, since each type listed has a row with an empty
  // subtype.
  return ChartKind::ColumnClustered;
}

}  // namespace tabulon::engine
