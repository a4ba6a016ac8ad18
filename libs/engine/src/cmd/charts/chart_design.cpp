// chart.addElement, chart.quickLayout and chart.changeColors: the parts of a chart switched
// on and off, trend lines, the preset layouts and the series colours.
#include <algorithm>
#include <charconv>

#include "cmd/charts/chart_support.hpp"
#include "cmd/charts/charts_commands.hpp"

namespace tabulon::engine::charts {
namespace {

// Changes how a chart looks: its elements, trend lines, layout and series colours. Each run
// function reads its parameters, looks the chart up and then applies the change inside one
// commit_edit, replying with the chart's id. An unknown element name is refused before the lookup,
// while trend line errors arise inside the edit, where the chart's kind and series are at hand.
// Layout numbers and palette words that are not known fall back to a default instead of failing.
constexpr std::string_view kPlaceholderTitle = "Chart Title";
constexpr std::string_view kAxisTitle = "Axis Title";

// One record for every element, so which fields count depends on `element`: `position` is read for
// the legend, and `series` for trend lines both on and off. The fields from `type` to
// `display_r_squared` matter only when a trend line is added.
struct AddElementParams {
  std::optional<std::uint64_t> chart;
  std::optional<std::string> element;
  std::optional<bool> on;
  std::optional<std::string> position;
  std::optional<std::uint64_t> series;
  std::optional<std::string> type;
  std::optional<std::uint64_t> order;
  std::optional<std::uint64_t> period;
  std::optional<double> forward;
  std::optional<double> backward;
  std::optional<bool> display_equation;
  std::optional<bool> display_r_squared;
  static const jsonbook::RecordSpec& record_spec() {
    using P = AddElementParams;
    static const jsonbook::RecordTable table(
        "AddElementParams",
        {param<&P::chart>("chart"), param<&P::element>("element"), param<&P::on>("on"),
         param<&P::position>("position"), param<&P::series>("series"), param<&P::type>("type"),
         param<&P::order>("order"), param<&P::period>("period"), param<&P::forward>("forward"),
         param<&P::backward>("backward"), param<&P::display_equation>("displayEquation"),
         param<&P::display_r_squared>("displayRSquared")});
    return table.spec();
  }
};

struct QuickLayoutParams {
  std::optional<std::uint64_t> chart;
  std::optional<std::uint64_t> layout;
  static const jsonbook::RecordSpec& record_spec() {
    using P = QuickLayoutParams;
    static const jsonbook::RecordTable table("QuickLayoutParams",
                                             {param<&P::chart>("chart"), param<&P::layout>("layout")});
    return table.spec();
  }
};

struct ChangeColorsParams {
  std::optional<std::uint64_t> chart;
  std::optional<std::string> palette;
  // Raw items, so that collect_hex_colors can pass over a bad one and keep the others.
  std::optional<std::vector<JsonValue>> colors;
  static const jsonbook::RecordSpec& record_spec() {
    using P = ChangeColorsParams;
    static const jsonbook::RecordTable table(
        "ChangeColorsParams", {param<&P::chart>("chart"), param<&P::palette>("palette"), param<&P::colors>("colors")});
    return table.spec();
  }
};

EngineError add_element_error(std::string message) {
  return EngineError::invalid_params_msg("chart.addElement", std::move(message));
}

// Absent, NaN, infinite, zero and negative lengths all become 0, so a trend line is never given a
// negative or endless extension.
double positive_or_zero(const std::optional<double>& x) { return x && std::isfinite(*x) && *x > 0 ? *x : 0; }

// Works from the parameters alone; whether a series can carry the line is decided by
// apply_trendlines. Without a `type` the line is linear.
EngineResult<model::Trendline> parse_trendline_params(const AddElementParams& p) {
  model::Trendline line;
  line.forward = positive_or_zero(p.forward);
  line.backward = positive_or_zero(p.backward);
  line.display_equation = p.display_equation.value_or(false);
  line.display_r_squared = p.display_r_squared.value_or(false);
  const std::string type = p.type.value_or("linear");
  using K = model::TrendlineKind;
  if (type == "linear") {
    line.kind.kind = K::Linear{};
  } else if (type == "linearForecast") {
    line.kind.kind = K::Linear{};
    // A forecast is stored as an ordinary linear line and differs only in this default. A
    // `forward` of 5 stays 5, while a missing one or -1 has already become 0 and turns into 2.
    if (line.forward == 0) line.forward = 2;
  } else if (type == "exponential") {
    line.kind.kind = K::Exponential{};
  } else if (type == "logarithmic") {
    line.kind.kind = K::Logarithmic{};
  } else if (type == "power") {
    line.kind.kind = K::Power{};
  } else if (type == "polynomial") {
    // Clamped while still 64 bits wide, before the narrowing cast: an order of 300 becomes 6,
    // where a bare cast to 8 bits would give 44. An order of 1 becomes 2.
    line.kind.kind = K::Polynomial{static_cast<std::uint8_t>(std::clamp<std::uint64_t>(p.order.value_or(2), 2, 6))};
  } else if (type == "movingAverage") {
    // Same order of clamp and cast: a period of 1 becomes 2, and 1000 becomes 255.
    line.kind.kind = K::MovingAverage{static_cast<std::uint32_t>(std::clamp<std::uint64_t>(p.period.value_or(2), 2, 255))};
  } else {
    return std::unexpected(add_element_error("unknown trendline type `" + type + "`"));
  }
  return line;
}

// A list of the kinds that are allowed: a kind added to ChartKind takes no trend lines until it is
// named here.
bool takes_trendlines(model::ChartKind kind) {
  using model::ChartKind;
  switch (kind) {
    case ChartKind::ColumnClustered: case ChartKind::BarClustered: case ChartKind::Line: case ChartKind::LineMarkers:
    case ChartKind::Area: case ChartKind::Scatter: case ChartKind::ScatterLines: case ChartKind::Bubble:
      return true;
    default:
      return false;
  }
}

// Only a Combo chart looks at the kind of the single series. There, a series without a kind, or
// marked Combo itself, is accepted; in other charts the chart's kind decides for all series.
bool series_takes_trendlines(const model::Chart& chart, const model::Series& series) {
  if (chart.kind != model::ChartKind::Combo) return takes_trendlines(chart.kind);
  return !series.kind || *series.kind == model::ChartKind::Combo || takes_trendlines(*series.kind);
}

// The series an element goes to: the one named, else all of them.
std::vector<std::size_t> collect_target_series_indices(std::size_t count, std::optional<std::size_t> index) {
  std::vector<std::size_t> out;
  if (index) {
    // An index out of range gives an empty list and no error; apply_trendlines reports that case
    // before it calls.
    if (*index < count) out.push_back(*index);
    return out;
  }
  for (std::size_t i = 0; i < count; ++i) out.push_back(i);
  return out;
}

// Switching on appends one line to each target that can take it, so running the command twice
// leaves two lines. Switching off removes all the lines of the targets.
EngineStatus apply_trendlines(model::Chart& chart, const AddElementParams& p, bool on) {
  std::optional<std::size_t> index;
  if (p.series) {
    index = capped_u32(*p.series);
    if (*index >= chart.series.size()) return std::unexpected(add_element_error("no such series"));
  }
  const std::vector<std::size_t> targets = collect_target_series_indices(chart.series.size(), index);
  if (!on) {
    // No check of the kind here, so lines kept from before a change of chart type can still be
    // removed. Returning before the parse also means that `type` is not looked at when switching
    // off.
    for (const std::size_t i : targets) chart.series[i].trendlines.clear();
    return {};
  }
  TB_TRY(const model::Trendline line, parse_trendline_params(p));
  std::vector<std::size_t> takers;
  // Series that cannot take a line are left out quietly as long as one can. In a Combo chart with
  // a Line series and one of a kind not allowed, the Line series gets the trend line; the error
  // comes only when no target is left.
  std::ranges::copy_if(targets, std::back_inserter(takers),
                       [&](std::size_t i) { return series_takes_trendlines(chart, chart.series[i]); });
  if (takers.empty()) {
    return std::unexpected(add_element_error("trendlines need a 2-D column, bar, line, area, scatter or bubble series"));
  }
  for (const std::size_t i : takers) chart.series[i].trendlines.push_back(line);
  return {};
}

// Fills in only a title that is absent, so the user's own text survives. An empty text counts as
// present and stays empty, unlike the chart title in apply_element.
void axis_title_on(std::optional<std::string>& title) {
  if (!title) title = std::string(kAxisTitle);
}

// The trend line branch is the only one that can fail; the others set their fields directly.
EngineStatus apply_element(model::Chart& chart, const AddElementParams& p, std::string_view element, bool on) {
  if (element == "title") {
    if (!on) {
      // Off stores an empty text instead of none. Switching on treats both as no title, and leaves
      // a title with text in it as it is.
      chart.title = std::string();
    } else if (!chart.title || chart.title->empty()) {
      chart.title = std::string(kPlaceholderTitle);
    }
  } else if (element == "legend") {
    const std::string position = p.position.value_or("");
    // Off wins over any position. When on, a missing or unknown position gives the bottom, so
    // repeating the command without `position` moves a legend from the right to the bottom.
    chart.legend = !on                     ? model::LegendPos::None
                   : position == "right" ? model::LegendPos::Right
                   : position == "left"  ? model::LegendPos::Left
                   : position == "top"   ? model::LegendPos::Top
                                         : model::LegendPos::Bottom;
  } else if (element == "dataLabels") {
    chart.data_labels = on;
  } else if (element == "gridlines") {
    chart.gridlines = on;
  } else if (element == "axisTitles") {
    if (on) {
      axis_title_on(chart.x_title);
      axis_title_on(chart.y_title);
    } else {
      chart.x_title.reset();
      chart.y_title.reset();
    }
  } else if (element == "smooth") {
    for (model::Series& s : chart.series) s.smooth = on;
  } else {
    // Only "trendline" gets this far, because run_add_element has already checked the name against
    // kElements.
    return apply_trendlines(chart, p, on);
  }
  return {};
}

// A name added here needs a branch in apply_element as well; without one it would be handled as a
// trend line.
constexpr std::string_view kElements[] = {"title", "legend", "dataLabels", "gridlines", "axisTitles", "smooth",
                                          "trendline"};

// Empty parameters mean switching the title on.
EngineResult<JsonValue> run_add_element(Engine& engine, const JsonValue& params) {
  TB_TRY(const AddElementParams p, read_params<AddElementParams>(params));
  const std::string element = p.element.value_or("title");
  if (std::ranges::find(kElements, element) == std::end(kElements)) {
    return std::unexpected(add_element_error("unknown element `" + element + "`"));
  }
  const bool on = p.on.value_or(true);
  TB_TRY(const ChartPlace place, lookup_chart(engine, p.chart, kNoChartOnSheet));
  return engine.commit_edit([&](Txn& txn) -> EngineResult<JsonValue> {
    TB_TRY(model::Chart* chart, chart_make_mut(txn.workbook, place));
    TB_TRY_STATUS(apply_element(*chart, p, element, on));
    return JsonValue{{"chart", chart->id}};
  });
}

// A layout sets all of these at once and leaves the chart title and the series alone.
struct LayoutRow {
  model::LegendPos legend;
  bool data_labels;
  bool gridlines;
  bool axis_titles;  // "Axis Title" where absent, else both removed
};

// Layouts 1 to 6; any other number is layout 1.
constexpr LayoutRow kLayouts[] = {
    {model::LegendPos::Right, false, true, false},  {model::LegendPos::Top, true, false, false},
    {model::LegendPos::Bottom, false, true, false}, {model::LegendPos::Bottom, true, false, false},
    {model::LegendPos::None, false, true, true},    {model::LegendPos::Right, false, true, true},
};

EngineResult<JsonValue> run_quick_layout(Engine& engine, const JsonValue& params) {
  TB_TRY(const QuickLayoutParams p, read_params<QuickLayoutParams>(params));
  const std::uint64_t layout = p.layout.value_or(1);
  // The range test comes first because `layout` is unsigned and 0 - 1 would wrap. Layout 5 takes
  // entry 4, with no legend but with gridlines and axis titles; 0 and 7 both take entry 0.
  const LayoutRow& row = layout >= 1 && layout <= 6 ? kLayouts[layout - 1] : kLayouts[0];
  TB_TRY(const ChartPlace place, lookup_chart(engine, p.chart, kNoChartOnSheet));
  return engine.commit_edit([&](Txn& txn) -> EngineResult<JsonValue> {
    TB_TRY(model::Chart* chart, chart_make_mut(txn.workbook, place));
    chart->legend = row.legend;
    chart->data_labels = row.data_labels;
    chart->gridlines = row.gridlines;
    if (row.axis_titles) {
      axis_title_on(chart->x_title);
      axis_title_on(chart->y_title);
    } else {
      chart->x_title.reset();
      chart->y_title.reset();
    }
    return JsonValue{{"chart", chart->id}};
  });
}

// Hexadecimal colour texts; other elements are skipped.
std::vector<model::Color> collect_hex_colors(const std::vector<JsonValue>& list) {
  std::vector<model::Color> out;
  for (const JsonValue& item : list) {
    if (!item.is_string()) continue;
    if (const auto color = model::parse_hex_color(item.get_ref<const std::string&>())) out.push_back(*color);
  }
  return out;
}

// "accent1" to "accent6"; beyond 6 (up to 255) the last accent, anything else the first.
std::uint8_t accent_number(std::string_view rest) {
  // std::from_chars accepts no plus sign, so one is dropped here and "+3" reads as 3.
  if (!rest.empty() && rest.front() == '+') rest.remove_prefix(1);
  unsigned n = 0;
  const auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), n);
  // The comparison with `end` refuses trailing characters, such as "3x", which std::from_chars
  // would otherwise read as 3. So "accent9" gives 6, while "accent", "accent0" and "accent256"
  // give 1.
  if (rest.empty() || error != std::errc() || end != rest.data() + rest.size() || n == 0 || n > 255) return 1;
  return static_cast<std::uint8_t>(std::min(n, 6U));
}

// The position is capped before the multiplication, which keeps the product small, and the clamp
// to ±800 makes the cast to 16 bits lossless. With step 200 and start -400, positions 0, 1 and 2
// give -400, -200 and 0; from position 6 on the result stays at 800.
std::int16_t stepped_tint(std::size_t position, std::int64_t step, std::int64_t start) {
  const std::int64_t i = static_cast<std::int64_t>(std::min<std::size_t>(position, 1000));
  return static_cast<std::int16_t>(std::clamp<std::int64_t>(step * i + start, -800, 800));
}

// None, which "colorful" and unknown words give, puts a series back on its automatic colour.
std::optional<model::Color> palette_color(std::string_view palette, std::size_t position) {
  if (palette == "monochrome") return model::Color::theme(4, stepped_tint(position, 200, -400));
  if (palette.starts_with("accent")) {
    const std::uint8_t n = accent_number(palette.substr(6));
    // Accents 1 to 6 become theme indices 4 to 9, so "accent1" uses the same theme colour as
    // "monochrome" but with wider steps: -500, -250, 0, 250 and so on.
    return model::Color::theme(static_cast<std::uint8_t>(n + 3), stepped_tint(position, 250, -500));
  }
  return std::nullopt;
}

EngineResult<JsonValue> run_change_colors(Engine& engine, const JsonValue& params) {
  TB_TRY(const ChangeColorsParams p, read_params<ChangeColorsParams>(params));
  // `colors` wins over `palette`, but only if at least one item could be read; a list with no
  // usable colour leaves the palette in charge.
  const std::vector<model::Color> colors = p.colors ? collect_hex_colors(*p.colors) : std::vector<model::Color>{};
  const std::string palette = p.palette.value_or("colorful");
  TB_TRY(const ChartPlace place, lookup_chart(engine, p.chart, kNoChartOnSheet));
  return engine.commit_edit([&](Txn& txn) -> EngineResult<JsonValue> {
    TB_TRY(model::Chart* chart, chart_make_mut(txn.workbook, place));
    for (std::size_t i = 0; i < chart->series.size(); ++i) {
      // The list repeats when it is shorter than the series: two colours over five series give 0,
      // 1, 0, 1, 0. The remainder is taken only for a list that is not empty, so it never divides
      // by zero.
      chart->series[i].color = colors.empty() ? palette_color(palette, i) : colors[i % colors.size()];
    }
    return JsonValue{{"chart", chart->id}};
  });
}

}  // namespace

// The ranges in these texts repeat limits held elsewhere: order and period are clamped in
// parse_trendline_params, and the layouts are the entries of kLayouts. A change to one needs the
// other changed too.
std::vector<CommandSpec> design_rows() {
  const std::vector<std::string_view> layouts = {"Chart Design", "Chart Layouts"};
  return {
      {.id = "chart.addElement", .label = "Add Chart Element", .menu = layouts,
       .params = "{chart?, element: title|legend|dataLabels|gridlines|axisTitles|smooth|trendline, on?: bool, "
                 "position?: bottom|top|left|right; trendline: series?: index (default all), type?: linear|exponential|"
                 "linearForecast|movingAverage|logarithmic|power|polynomial, order?: 2..6, period?: 2..255, forward?, "
                 "backward?, displayEquation?, displayRSquared?}",
       .enabled = enabled_when_workbook_open, .run = run_add_element, .params_spec = &AddElementParams::record_spec},
      {.id = "chart.quickLayout", .label = "Quick Layout", .menu = layouts, .params = "{chart?, layout: 1..6}",
       .enabled = enabled_when_workbook_open, .run = run_quick_layout, .params_spec = &QuickLayoutParams::record_spec},
      {.id = "chart.changeColors", .label = "Change Colors", .menu = {"Chart Design", "Chart Styles"},
       .params = "{chart?, palette: colorful|monochrome|accent1..accent6 | colors: [hex…]}",
       .enabled = enabled_when_workbook_open, .run = run_change_colors,
       .params_spec = &ChangeColorsParams::record_spec},
  };
}

}  // namespace tabulon::engine::charts
