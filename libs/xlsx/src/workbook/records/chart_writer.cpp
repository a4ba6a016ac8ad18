// The classic chart part: the chart's kind as plot groups over a category and a value axis
// (combo charts as a column, a line and a secondary group), each series with its references
// and the values they cover cached, titles, legend.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "workbook/formula_convert.hpp"
#include "workbook/records/chart_parts.hpp"
#include "workbook/sheet_writer.hpp"
#include "tabulon/core/unicode.hpp"
#include "tabulon/xlsx/xml.hpp"
#include "xml/xml_bytes.hpp"

namespace tabulon::xlsx::detail {

namespace {

using model::ChartKind;

// Builds the XML of one chart part by appending text. write_chart_part maps the chart's kind to a
// PlotGroup, plot_group_xml wraps the series of that group, and series_xml writes each series with
// num_data and str_data supplying references, literals and caches. A Context hands the workbook,
// the sheet for unqualified references and the label size down this path. The order of the
// appended pieces matters throughout, because the chart schema defines its elements as sequences.
// Axis ids tie the groups to their axes: 1 and 2 for the primary pair, 3 and 4 for the secondary.
enum class GroupKind : std::uint8_t { Bar, Line, Pie, Doughnut, Area, Scatter, Bubble, Radar, Stock };

struct PlotGroup {
  GroupKind kind = GroupKind::Bar;
  bool alt = false;      // bars horizontal; line/area stacked; scatter drawn with lines
  bool markers = false;  // line series keep their markers
  // Read for bar groups; line and area groups derive their grouping from alt instead.
  std::string_view grouping = "clustered";
};

using IndexedSeries = std::vector<std::pair<std::size_t, const model::Series*>>;

// Holds the workbook by reference and is built on the stack for one write_chart_part call.
struct Context {
  const model::Workbook& workbook;
  std::size_t sheet;
  std::optional<float> label_size;  // the data labels' stored size
};

// No colour and an automatic colour both give an empty string, which callers test in order to
// leave the fill element out.
std::string color_text(const std::optional<model::Color>& color, const model::Theme& theme) {
  if (!color || color->is_auto()) return {};
  return srgb_color_xml(*color, theme);
}

std::string_view trimmed(std::string_view text) { return core::trim_white_space(text); }

// Pieces of an array constant's body, "," and ";" both separating.
std::vector<std::string_view> split_pieces(std::string_view body) {
  std::vector<std::string_view> out;
  std::size_t start = 0;
  // The loop runs one step past the end so that the last piece is pushed too. "1,,3" gives three
  // pieces with an empty one in the middle, and an empty body gives one empty piece.
  for (std::size_t i = 0; i <= body.size(); ++i)
    if (i == body.size() || body[i] == ',' || body[i] == ';') {
      out.push_back(body.substr(start, i - start));
      start = i + 1;
    }
  return out;
}

// Removes whole runs of braces of either kind from both ends, not one matching pair; the result is
// a view into the caller's text.
std::string_view strip_braces(std::string_view text) {
  while (!text.empty() && (text.front() == '{' || text.front() == '}')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == '{' || text.back() == '}')) text.remove_suffix(1);
  return text;
}

// The items of a text literal: quoted items keep what is inside their quotes (doubled quotes
// made single), unquoted ones are trimmed.
std::vector<std::string> split_text_items(std::string_view body) {
  std::vector<std::string> items;
  std::string buffer;
  bool in_quotes = false, quoted = false;
  auto finish = [&] {
    // The quoted flag outlives the closing quote, so an item written with quotes keeps its inner
    // leading and trailing blanks, while a bare one is trimmed.
    items.push_back(quoted ? buffer : std::string(trimmed(buffer)));
    buffer.clear();
    in_quotes = quoted = false;
  };
  for (std::size_t i = 0; i < body.size(); ++i) {
    const char c = body[i];
    if (in_quotes) {
      if (c == '"') {
        // Inside quotes a doubled quote stands for one character, and the extra step skips its
        // second half; a single quote closes the item. Separators met while in_quotes is set are
        // plain text, so "a,b";c splits into a,b and c.
        if (i + 1 < body.size() && body[i + 1] == '"') {
          buffer += '"';
          ++i;
        } else {
          in_quotes = false;
        }
      } else {
        buffer += c;
      }
    } else if (c == '"') {
      // Blanks between a separator and the opening quote are layout, not content, so they are
      // dropped before the quoted text is collected.
      if (!quoted && trimmed(buffer).empty()) buffer.clear();
      in_quotes = quoted = true;
    } else if (c == ',' || c == ';') {
      finish();
    } else if (quoted) {
      // After the closing quote, white space is ignored but other characters are still appended to
      // the item.
      if (!xml::is_space(c)) buffer += c;
    } else {
      buffer += c;
    }
  }
  // The last item has no separator after it, so it is closed here; an empty body therefore yields
  // one empty item.
  finish();
  return items;
}

// Writes numbers in one of three forms: blank text as a literal with no points, a braced constant
// as a literal list, and everything else as a reference with a cache where its cells can be read.
std::string num_data(std::string_view element, std::string_view text_in, const Context& ctx) {
  const std::string e(element);
  const std::string_view text = trimmed(text_in);
  if (text.empty()) return "<c:" + e + "><c:numLit><c:ptCount val=\"0\"/></c:numLit></c:" + e + ">";
  if (text.starts_with('{')) {
    const auto pieces = split_pieces(strip_braces(text));
    std::string out = "<c:" + e + "><c:numLit><c:formatCode>General</c:formatCode><c:ptCount val=\"" +
                      std::to_string(pieces.size()) + "\"/>";
    // A piece that is no number is left out but still counted, so the others keep their places:
    // {1,x,3} is written with a count of 3 and points 0 and 2.
    for (std::size_t i = 0; i < pieces.size(); ++i)
      if (auto n = parse_chart_number(pieces[i]))
        out += "<c:pt idx=\"" + std::to_string(i) + "\"><c:v>" + xml_number(*n) + "</c:v></c:pt>";
    return out + "</c:numLit></c:" + e + ">";
  }
  std::string out = "<c:" + e + "><c:numRef><c:f>" + xml_escape_text(formula_to_file(text)) + "</c:f>";
  // The reference is written even if no values come back, for instance when the area exceeds the
  // cell limit; then just the cache is missing.
  if (const auto values = series_cache_values(ctx.workbook, ctx.sheet, text)) {
    out += "<c:numCache><c:formatCode>General</c:formatCode><c:ptCount val=\"" + std::to_string(values->size()) + "\"/>";
    // Cells without a number get no point, but the count still covers them, so later points stay
    // aligned with their categories.
    for (std::size_t i = 0; i < values->size(); ++i)
      if ((*values)[i].is_number())
        out += "<c:pt idx=\"" + std::to_string(i) + "\"><c:v>" + xml_number((*values)[i].as_number()) + "</c:v></c:pt>";
    out += "</c:numCache>";
  }
  return out + "</c:numRef></c:" + e + ">";
}

std::string value_cache_text(const core::Value& value) {
  // Errors are handled before the scalar conversion so that the cache carries the error's own
  // text; a value with no text form becomes an empty string.
  if (value.is_error()) return std::string(value.as_error().text());
  auto text = value.to_scalar().to_text();
  return text ? *text : std::string();
}

// The text counterpart of num_data: braced constants become a string literal list, and other text
// becomes a reference whose cached cells are all converted to text, numbers included.
std::string str_data(std::string_view element, std::string_view text_in, const Context& ctx) {
  const std::string e(element);
  const std::string_view text = trimmed(text_in);
  if (!text.empty() && text.starts_with('{')) {
    const auto items = split_text_items(strip_braces(text));
    std::string out = "<c:" + e + "><c:strLit><c:ptCount val=\"" + std::to_string(items.size()) + "\"/>";
    for (std::size_t i = 0; i < items.size(); ++i)
      out += "<c:pt idx=\"" + std::to_string(i) + "\"><c:v>" + xml_escape_text(items[i]) + "</c:v></c:pt>";
    return out + "</c:strLit></c:" + e + ">";
  }
  std::string out = "<c:" + e + "><c:strRef><c:f>" + xml_escape_text(formula_to_file(text)) + "</c:f>";
  if (const auto values = series_cache_values(ctx.workbook, ctx.sheet, text)) {
    out += "<c:strCache><c:ptCount val=\"" + std::to_string(values->size()) + "\"/>";
    // Empty cells are skipped yet counted, as in num_data, so the indices of the remaining labels
    // still match the positions in the range.
    for (std::size_t i = 0; i < values->size(); ++i)
      if (!(*values)[i].is_empty())
        out += "<c:pt idx=\"" + std::to_string(i) + "\"><c:v>" + xml_escape_text(value_cache_text((*values)[i])) +
               "</c:v></c:pt>";
    out += "</c:strCache>";
  }
  return out + "</c:strRef></c:" + e + ">";
}

// Indexed by the numeric value of a trendline's dash, so the order must follow that enum, and a
// new dash style needs its entry here.
constexpr std::string_view kDashNames[] = {"solid",     "dot",          "dash",    "lgDash",
                                           "dashDot",   "lgDashDot",    "lgDashDotDot", "sysDash",
                                           "sysDot",    "sysDashDot",   "sysDashDotDot"};

std::string trendline_xml(const model::Trendline& t, const model::Theme& theme) {
  std::string out = "<c:trendline>";
  if (t.name) out += "<c:name>" + xml_escape_text(*t.name) + "</c:name>";
  const std::string fill = color_text(t.color, theme);
  // The line properties are written as soon as one of colour, width or dash is set; with none of
  // them the whole block is left out.
  if (!fill.empty() || t.width || t.dash) {
    out += "<c:spPr><a:ln";
    if (t.width && std::isfinite(*t.width)) {
      // Widths are stored in points and written in EMU, 12700 to the point: 2.25 becomes 28575.
      // The ceiling of 20,116,800 equals 1584 points. The finite test comes first because a NaN
      // would pass through the clamp and make the integer cast undefined.
      const double emu = std::clamp(std::round(static_cast<double>(*t.width) * 12700.0), 0.0, 20'116'800.0);
      out += " w=\"" + std::to_string(static_cast<std::int64_t>(emu)) + "\"";
    }
    out += " cap=\"rnd\">";
    if (!fill.empty()) out += "<a:solidFill>" + fill + "</a:solidFill>";
    if (t.dash) out += "<a:prstDash val=\"" + std::string(kDashNames[static_cast<std::size_t>(*t.dash)]) + "\"/>";
    out += "</a:ln></c:spPr>";
  }
  // Picked by the index of the alternative held in the kind variant, so both lists must keep the
  // same order.
  static constexpr std::string_view kTypes[] = {"linear", "exp", "log", "poly", "power", "movingAvg"};
  out += "<c:trendlineType val=\"" + std::string(kTypes[t.kind.kind.index()]) + "\"/>";
  // Only a polynomial has an order, held within 2 to 6; a stored 9 is written as 6.
  if (const auto* poly = std::get_if<model::TrendlineKind::Polynomial>(&t.kind.kind))
    out += "<c:order val=\"" + std::to_string(std::clamp<int>(poly->order, 2, 6)) + "\"/>";
  // Only a moving average has a period, held within 2 to 255.
  if (const auto* avg = std::get_if<model::TrendlineKind::MovingAverage>(&t.kind.kind))
    out += "<c:period val=\"" + std::to_string(std::clamp<std::uint32_t>(avg->period, 2, 255)) + "\"/>";
  // Zero and negative distances mean no extension and are omitted; NaN fails the comparison, and
  // the finite test drops infinity.
  if (t.forward > 0 && std::isfinite(t.forward)) out += "<c:forward val=\"" + xml_number(t.forward) + "\"/>";
  if (t.backward > 0 && std::isfinite(t.backward)) out += "<c:backward val=\"" + xml_number(t.backward) + "\"/>";
  // Unlike the two distances above, zero and negative values are meaningful here, so only presence
  // and finiteness are tested.
  if (t.intercept && std::isfinite(*t.intercept)) out += "<c:intercept val=\"" + xml_number(*t.intercept) + "\"/>";
  out += std::string("<c:dispRSqr val=\"") + (t.display_r_squared ? "1" : "0") + "\"/><c:dispEq val=\"" +
         (t.display_equation ? "1" : "0") + "\"/>";
  // The label element exists to carry the equation or the R squared value, so it is omitted when
  // neither is shown.
  if (t.display_equation || t.display_r_squared)
    out += "<c:trendlineLbl><c:numFmt formatCode=\"General\" sourceLinked=\"0\"/></c:trendlineLbl>";
  return out + "</c:trendline>";
}

std::string series_name_xml(const std::string& name, const Context& ctx) {
  // A literal name that reads as an address ("Q1") stays a literal: only names marked as
  // references are written as references.
  if (series_name_is_reference(name)) {
    std::string_view ref = trimmed(name);
    // The formula element holds its text without the leading equals sign.
    if (ref.starts_with('=')) ref.remove_prefix(1);
    return str_data("tx", ref, ctx);
  }
  std::string_view text = name;
  const std::string_view t = trimmed(name);
  // A literal wrapped in quotes loses the outer pair, so "Sales" in quotes is written as Sales.
  // The length test keeps a lone quote character from serving as both ends. Without such a pair
  // the name is written untrimmed.
  if (t.size() >= 2 && t.front() == '"' && t.back() == '"') text = t.substr(1, t.size() - 2);
  return "<c:tx><c:v>" + xml_escape_text(text) + "</c:v></c:tx>";
}

// A pie's pulled-out slices: the series' own distance, then each point's.
std::string explosions_xml(const model::Series& s) {
  std::string out;
  if (s.explosion) out += "<c:explosion val=\"" + std::to_string(*s.explosion) + "\"/>";
  for (const model::PointExplosion& point : s.point_explosions)
    out += "<c:dPt><c:idx val=\"" + std::to_string(point.index) + "\"/><c:explosion val=\"" +
           std::to_string(point.percent) + "\"/></c:dPt>";
  return out;
}

// Text properties that give their texts one size, in hundredths of a point.
std::string text_props_xml(std::optional<float> size) {
  // Without a stored size the whole element is omitted, so the text takes its size from the
  // enclosing defaults.
  if (!size) return {};
  return "<c:txPr><a:bodyPr/><a:lstStyle/><a:p><a:pPr><a:defRPr sz=\"" + std::to_string(size_hundredths(*size)) +
         "\"/></a:pPr><a:endParaRPr lang=\"en-US\"/></a:p></c:txPr>";
}

std::string series_xml(std::size_t index, const model::Series& s, const PlotGroup& group, const Context& ctx) {
  const model::Theme& theme = ctx.workbook.theme;
  // This is the position in chart.series, not within the group, which keeps the indices distinct
  // when a combo chart spreads its series over several groups.
  const std::string idx = std::to_string(index);
  std::string out = "<c:ser><c:idx val=\"" + idx + "\"/><c:order val=\"" + idx + "\"/>";
  if (s.name) out += series_name_xml(*s.name, ctx);
  const std::string f = color_text(s.color, theme);
  // This string and the fill below are built even when the colour is empty, so each use has to be
  // guarded by colored; an empty solidFill would otherwise be written. The width 28575 is 2.25
  // points.
  const std::string ln = "<c:spPr><a:ln w=\"28575\" cap=\"rnd\"><a:solidFill>" + f + "</a:solidFill><a:round/></a:ln></c:spPr>";
  const std::string fill = "<c:spPr><a:solidFill>" + f + "</a:solidFill></c:spPr>";
  // Suppresses the connecting line, so that a scatter chart without lines shows bare markers.
  constexpr std::string_view kHidden = "<c:spPr><a:ln w=\"19050\"><a:noFill/></a:ln></c:spPr>";
  constexpr std::string_view kNoMarker = "<c:marker><c:symbol val=\"none\"/></c:marker>";
  constexpr std::string_view kInvert = "<c:invertIfNegative val=\"0\"/>";
  const bool colored = !f.empty();
  // Cleared for pie, doughnut and radar series, whose schema types have no trendline element.
  bool trendlines = true;
  switch (group.kind) {
    case GroupKind::Bar:
    case GroupKind::Bubble:
      if (colored) out += fill;
      out += kInvert;
      break;
    case GroupKind::Line:
      if (colored) out += ln;
      if (!group.markers) out += kNoMarker;
      break;
    case GroupKind::Pie:
    case GroupKind::Doughnut:
      if (colored) out += fill;
      out += explosions_xml(s);
      trendlines = false;
      break;
    case GroupKind::Area:
      if (colored) out += fill;
      break;
    case GroupKind::Scatter:
      // With lines, the series colour goes on the line and markers are turned off. Without lines,
      // the line is hidden and the colour moves to an explicit circle marker, since there is
      // nothing else to carry it.
      if (group.alt) {
        if (colored) out += ln;
        out += kNoMarker;
      } else {
        out += kHidden;
        if (colored)
          out += "<c:marker><c:symbol val=\"circle\"/><c:size val=\"5\"/><c:spPr><a:solidFill>" + f +
                 "</a:solidFill></c:spPr></c:marker>";
      }
      break;
    case GroupKind::Radar:
      if (colored) out += ln;
      trendlines = false;
      break;
    case GroupKind::Stock:
      out += colored ? fill : std::string(kHidden);
      out += kNoMarker;
      break;
  }
  // Trendlines have to come after the shape and marker properties and before the category and
  // value data, as the series sequence demands.
  if (trendlines)
    for (const model::Trendline& t : s.trendlines) out += trendline_xml(t, theme);
  // Scatter and bubble series plot numbers on both axes, so their categories go out as numeric
  // xVal data; the other kinds write categories as text under cat.
  if (group.kind == GroupKind::Scatter || group.kind == GroupKind::Bubble) {
    if (s.categories) out += num_data("xVal", *s.categories, ctx);
    out += num_data("yVal", s.values, ctx);
    if (group.kind == GroupKind::Bubble) {
      // A series without sizes of its own uses its y values as bubble sizes.
      out += num_data("bubbleSize", s.bubble_sizes.value_or(s.values), ctx);
      out += "<c:bubble3D val=\"0\"/>";
    } else {
      out += std::string("<c:smooth val=\"") + (s.smooth ? "1" : "0") + "\"/>";
    }
  } else {
    if (s.categories) out += str_data("cat", *s.categories, ctx);
    out += num_data("val", s.values, ctx);
    if (group.kind == GroupKind::Line) out += std::string("<c:smooth val=\"") + (s.smooth ? "1" : "0") + "\"/>";
  }
  return out + "</c:ser>";
}

std::string plot_group_xml(const PlotGroup& group, const IndexedSeries& series, bool data_labels,
                           std::uint32_t ax1, std::uint32_t ax2, const Context& ctx) {
  std::string ser;
  for (const auto& [index, s] : series) ser += series_xml(index, *s, group, ctx);
  // Written even when labels are off, with every flag spelled out, so that nothing depends on a
  // reader's defaults; showVal alone follows the chart's setting.
  const std::string labels = "<c:dLbls>" + text_props_xml(ctx.label_size) + "<c:showLegendKey val=\"0\"/><c:showVal val=\"" +
                             (data_labels ? "1" : "0") +
                             "\"/><c:showCatName val=\"0\"/><c:showSerName val=\"0\"/><c:showPercent "
                             "val=\"0\"/><c:showBubbleSize val=\"0\"/></c:dLbls>";
  // The ids must match those axis_xml writes for the same pair. Pie and doughnut groups ignore
  // them because they have no axes.
  const std::string ids = "<c:axId val=\"" + std::to_string(ax1) + "\"/><c:axId val=\"" + std::to_string(ax2) + "\"/>";
  const std::string body = ser + labels;
  const std::string std_or_stacked = group.alt ? "stacked" : "standard";
  switch (group.kind) {
    case GroupKind::Bar:
      // Stacked bars need an overlap of 100 to sit on top of one another instead of side by side;
      // clustered bars leave the overlap out.
      return std::string("<c:barChart><c:barDir val=\"") + (group.alt ? "bar" : "col") + "\"/><c:grouping val=\"" +
             std::string(group.grouping) + "\"/><c:varyColors val=\"0\"/>" + body + "<c:gapWidth val=\"150\"/>" +
             (group.grouping == "clustered" ? "" : "<c:overlap val=\"100\"/>") + ids + "</c:barChart>";
    case GroupKind::Line:
      // Markers are enabled for the group as a whole, and series_xml turns them off again for each
      // series when the group does not keep markers.
      return "<c:lineChart><c:grouping val=\"" + std_or_stacked + "\"/><c:varyColors val=\"0\"/>" + body +
             "<c:marker val=\"1\"/>" + ids + "</c:lineChart>";
    case GroupKind::Pie:
      // Varying colours give each slice its own colour; the axis-based groups that write this flag
      // set it to 0, so a series keeps one colour.
      return "<c:pieChart><c:varyColors val=\"1\"/>" + body + "<c:firstSliceAng val=\"0\"/></c:pieChart>";
    case GroupKind::Doughnut:
      return "<c:doughnutChart><c:varyColors val=\"1\"/>" + body +
             "<c:firstSliceAng val=\"0\"/><c:holeSize val=\"50\"/></c:doughnutChart>";
    case GroupKind::Area:
      return "<c:areaChart><c:grouping val=\"" + std_or_stacked + "\"/><c:varyColors val=\"0\"/>" + body + ids +
             "</c:areaChart>";
    case GroupKind::Scatter:
      return "<c:scatterChart><c:scatterStyle val=\"lineMarker\"/><c:varyColors val=\"0\"/>" + body + ids +
             "</c:scatterChart>";
    case GroupKind::Bubble:
      return "<c:bubbleChart><c:varyColors val=\"0\"/>" + body +
             "<c:bubbleScale val=\"100\"/><c:showNegBubbles val=\"0\"/>" + ids + "</c:bubbleChart>";
    case GroupKind::Radar:
      return "<c:radarChart><c:radarStyle val=\"marker\"/><c:varyColors val=\"0\"/>" + body + ids + "</c:radarChart>";
    case GroupKind::Stock:
      // The high-low lines connect the series at each category, and this element takes no
      // varyColors setting.
      return "<c:stockChart>" + body + "<c:hiLowLines/>" + ids + "</c:stockChart>";
  }
  return {};
}

// Chooses the group for a whole chart. Kinds without a case of their own, among them clustered
// columns and combos, end up as clustered vertical bars.
PlotGroup group_for_kind(ChartKind kind, std::size_t series_count) {
  using K = ChartKind;
  switch (kind) {
    case K::ColumnStacked: return {GroupKind::Bar, false, false, "stacked"};
    case K::ColumnStacked100: return {GroupKind::Bar, false, false, "percentStacked"};
    case K::BarClustered: return {GroupKind::Bar, true, false, "clustered"};
    case K::BarStacked: return {GroupKind::Bar, true, false, "stacked"};
    case K::BarStacked100: return {GroupKind::Bar, true, false, "percentStacked"};
    case K::Line: return {GroupKind::Line, false, false};
    case K::LineMarkers: return {GroupKind::Line, false, true};
    case K::LineStacked: return {GroupKind::Line, true, false};
    case K::Pie: return {GroupKind::Pie};
    case K::Doughnut: return {GroupKind::Doughnut};
    case K::Area: return {GroupKind::Area, false};
    case K::AreaStacked: return {GroupKind::Area, true};
    case K::Scatter: return {GroupKind::Scatter, false};
    case K::ScatterLines: return {GroupKind::Scatter, true};
    case K::Bubble: return {GroupKind::Bubble};
    case K::Radar: return {GroupKind::Radar};
    case K::Stock:
      // A stock group takes three or four series; with any other number the chart falls back to
      // plain lines instead of an invalid stock plot.
      if (series_count == 3 || series_count == 4) return {GroupKind::Stock};
      return {GroupKind::Line, false, false};
    default: return {GroupKind::Bar, false, false, "clustered"};
  }
}

// Sorts combo series on the primary axes, where there is one bar group and one line group: area,
// scatter and radar series are therefore drawn as lines there.
bool line_like(ChartKind kind) {
  using K = ChartKind;
  return kind == K::Line || kind == K::LineMarkers || kind == K::LineStacked || kind == K::Area ||
         kind == K::AreaStacked || kind == K::Scatter || kind == K::ScatterLines || kind == K::Radar;
}

// The group for a combo series on the secondary axes. Column and bar kinds keep their direction
// and stacking, a series without a kind becomes a line, and the extended kinds fall back to
// clustered columns.
PlotGroup secondary_group(std::optional<ChartKind> kind) {
  using K = ChartKind;
  if (!kind) return {GroupKind::Line, false, false};
  switch (*kind) {
    case K::ColumnStacked: return {GroupKind::Bar, false, false, "stacked"};
    case K::ColumnStacked100: return {GroupKind::Bar, false, false, "percentStacked"};
    case K::BarClustered: return {GroupKind::Bar, true, false, "clustered"};
    case K::BarStacked: return {GroupKind::Bar, true, false, "stacked"};
    case K::BarStacked100: return {GroupKind::Bar, true, false, "percentStacked"};
    case K::ColumnClustered:
    case K::Combo: return {GroupKind::Bar, false, false, "clustered"};
    default:
      if (is_extended_chart_kind(*kind)) return {GroupKind::Bar, false, false, "clustered"};
      return {GroupKind::Line, false, false};
  }
}

// Filled by position in write_chart_part, so reordering or inserting members silently changes what
// those initialisers mean. The pointers are borrowed from the chart and the workbook, and a null
// title means the axis has none.
struct AxisSpec {
  const std::optional<std::string>* title = nullptr;
  const model::ChartTextLook* title_look = nullptr;
  const model::Theme* theme = nullptr;
  std::optional<float> label_size;
  std::string_view position;
  std::uint32_t id = 0, cross = 0;
  bool category = true, deleted = false, gridlines = false, crosses_max = false;
};

std::string axis_xml(const AxisSpec& a) {
  // The category flag decides the element and its closing part. An x axis can be a value axis too,
  // as in scatter and bubble charts.
  const std::string e = a.category ? "catAx" : "valAx";
  std::string out = "<c:" + e + "><c:axId val=\"" + std::to_string(a.id) +
                    "\"/><c:scaling><c:orientation val=\"minMax\"/></c:scaling><c:delete val=\"" +
                    (a.deleted ? "1" : "0") + "\"/><c:axPos val=\"" + std::string(a.position) + "\"/>";
  if (a.gridlines) out += "<c:majorGridlines/>";
  if (a.title != nullptr && *a.title)
    out += detail::write_chart_title(**a.title, std::nullopt, a.title_look != nullptr ? *a.title_look : model::ChartTextLook{},
                                     a.theme);
  // Each axis names its partner through crossAx, so ids come in mutual pairs: 1 with 2 and 3 with
  // 4. Crossing at the maximum moves an axis to the far side of its partner.
  out += "<c:numFmt formatCode=\"General\" sourceLinked=\"1\"/><c:majorTickMark val=\"out\"/><c:minorTickMark "
         "val=\"none\"/><c:tickLblPos val=\"nextTo\"/>" + text_props_xml(a.label_size) + "<c:crossAx val=\"" +
         std::to_string(a.cross) + "\"/><c:crosses val=\"" + (a.crosses_max ? "max" : "autoZero") + "\"/>";
  if (a.category)
    out += "<c:auto val=\"1\"/><c:lblAlgn val=\"ctr\"/><c:lblOffset val=\"100\"/><c:noMultiLvlLbl val=\"0\"/></c:catAx>";
  else
    out += "<c:crossBetween val=\"between\"/></c:valAx>";
  return out;
}

}  // namespace

std::uint32_t size_hundredths(float points) {
  // Sizes are held within 1 to 4000 points before scaling, so 10.5 gives 1050 and 0 gives 100.
  return static_cast<std::uint32_t>(std::lround(std::clamp(points, 1.0F, 4000.0F) * 100.0F));
}

std::string write_chart_title(const std::string& text, std::optional<float> size, const model::ChartTextLook& look,
                              const model::Theme* theme) {
  std::string attrs = size ? " sz=\"" + std::to_string(size_hundredths(*size)) + "\"" : std::string();
  // Bold has three states: on, off, and unset, which writes no attribute and leaves the weight to
  // the defaults.
  if (look.bold) attrs += *look.bold ? " b=\"1\"" : " b=\"0\"";
  std::string inner;
  // Stands in when the caller passes no theme, because colour conversion takes a reference.
  static const model::Theme kNoTheme{};
  if (const std::string fill = color_text(look.color, theme != nullptr ? *theme : kNoTheme); !fill.empty())
    inner += "<a:solidFill>" + fill + "</a:solidFill>";
  if (look.font) inner += "<a:latin typeface=\"" + xml_escape_attr(*look.font) + "\"/>";
  // The fill has to precede the font in the run properties, and the element closes itself when
  // neither is set.
  const std::string props = "<a:defRPr" + attrs + (inner.empty() ? "/>" : ">" + inner + "</a:defRPr>");
  std::string out = "<c:title><c:tx><c:rich><a:bodyPr/><a:lstStyle/>";
  std::size_t start = 0;
  // Each newline starts a new paragraph, the reverse of rich_text_paragraphs: "A\nB" gives two.
  // The check comes after the append, so the last piece is written as well, and empty text still
  // gives one empty paragraph.
  while (true) {
    const std::size_t end = text.find('\n', start);
    const std::string_view piece = std::string_view(text).substr(start, end == std::string::npos ? std::string::npos : end - start);
    out += "<a:p><a:pPr>" + props + "</a:pPr><a:r><a:t>" + xml_escape_text(piece) + "</a:t></a:r></a:p>";
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return out + "</c:rich></c:tx><c:overlay val=\"0\"/></c:title>";
}

std::string write_chart_part(const model::Workbook& workbook, std::size_t sheet_index, const model::Chart& chart) {
  const Context ctx{workbook, sheet_index, chart.text_sizes.data_labels};
  std::string out(kXmlDeclaration);
  out += "<c:chartSpace xmlns:c=\"http://schemas.openxmlformats.org/drawingml/2006/chart\" "
         "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" "
         "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><c:roundedCorners val=\"0\"/>";
  // Chart styles run from 1 to 48; other values mean that no style element is written.
  if (chart.style >= 1 && chart.style <= 48) out += "<c:style val=\"" + std::to_string(chart.style) + "\"/>";
  if (chart.pivot && !trimmed(*chart.pivot).empty())
    out += "<c:pivotSource><c:name>" + xml_escape_text(trimmed(*chart.pivot)) + "</c:name><c:fmtId val=\"0\"/></c:pivotSource>";
  out += "<c:chart>";
  if (chart.title && !chart.title->empty())
    out += write_chart_title(*chart.title, chart.text_sizes.title, chart.title_look, &workbook.theme) +
           "<c:autoTitleDeleted val=\"0\"/>";
  else
    out += "<c:autoTitleDeleted val=\"1\"/>";
  out += "<c:plotArea><c:layout/>";

  IndexedSeries all;
  // Indices are taken before any grouping, so a series keeps its chart-wide number whichever group
  // it lands in. The pointers refer to chart.series, which stays unchanged during the write.
  for (std::size_t i = 0; i < chart.series.size(); ++i) all.emplace_back(i, &chart.series[i]);
  PlotGroup main = group_for_kind(chart.kind, chart.series.size());
  bool secondary = false;
  if (chart.kind != ChartKind::Combo) {
    out += plot_group_xml(main, all, chart.data_labels, 1, 2, ctx);
  } else {
    // The axis section below reads main as well, so a combo chart gets the axis layout of vertical
    // columns.
    main = {GroupKind::Bar, false, false, "clustered"};
    // On the secondary axis, bars and lines are groups of their own, so each series keeps the
    // kind it is drawn as.
    IndexedSeries bars, lines, second_bars, second_lines;
    for (const auto& entry : all) {
      const model::Series& s = *entry.second;
      // A series without a kind of its own follows the combo pattern: the first in the chart is a
      // column, the rest are lines. Three such series on the primary axes give 0 as bars and 1 and
      // 2 as lines. The test uses the chart-wide index, so if series 0 is on the secondary axes,
      // series 1 is still a line.
      const bool follows = !s.kind || *s.kind == ChartKind::Combo;
      if (s.secondary) (secondary_group(s.kind).kind == GroupKind::Bar ? second_bars : second_lines).push_back(entry);
      else if ((follows && entry.first != 0) || (!follows && line_like(*s.kind))) lines.push_back(entry);
      else bars.push_back(entry);
    }
    if (!bars.empty()) out += plot_group_xml(main, bars, chart.data_labels, 1, 2, ctx);
    if (!lines.empty()) out += plot_group_xml({GroupKind::Line, false, false}, lines, chart.data_labels, 1, 2, ctx);
    // The whole group takes direction and stacking from its first series, because one bar element
    // can hold a single setting of each.
    if (!second_bars.empty())
      out += plot_group_xml(secondary_group(second_bars.front().second->kind), second_bars, chart.data_labels, 3, 4, ctx);
    if (!second_lines.empty())
      out += plot_group_xml({GroupKind::Line, false, false}, second_lines, chart.data_labels, 3, 4, ctx);
    secondary = !second_bars.empty() || !second_lines.empty();
    // With no series at all, an empty bar group is still written, so that the plot area has a
    // group for the primary axes to belong to.
    if (bars.empty() && lines.empty() && !secondary) out += plot_group_xml(main, {}, chart.data_labels, 1, 2, ctx);
  }

  // Pies and doughnuts have no axes, and their groups refer to none.
  if (main.kind != GroupKind::Pie && main.kind != GroupKind::Doughnut) {
    AxisSpec x{&chart.x_title, &chart.x_title_look, &workbook.theme, chart.text_sizes.axis, "b", 1, 2, true};
    AxisSpec y{&chart.y_title, &chart.y_title_look, &workbook.theme, chart.text_sizes.value_axis, "l", 2, 1, false};
    y.gridlines = chart.gridlines;
    // Both axes of a scatter or bubble chart are numeric, so x is written as a value axis too.
    if (main.kind == GroupKind::Scatter || main.kind == GroupKind::Bubble) x.category = false;
    // Horizontal bars swap the sides: categories run up the left edge and values along the bottom.
    // The ids stay the same, so the group's references still hold.
    if (main.kind == GroupKind::Bar && main.alt) {
      x.position = "l";
      y.position = "b";
    }
    out += axis_xml(x) + axis_xml(y);
    if (secondary) {
      // The secondary category axis is marked deleted and so stays hidden, but it has to exist
      // because the secondary groups and the value axis both refer to id 3.
      out += axis_xml(AxisSpec{nullptr, nullptr, nullptr, std::nullopt, "b", 3, 4, true, true});
      // Crossing at the maximum places the secondary value axis on the right, opposite the primary
      // one.
      out += axis_xml(AxisSpec{nullptr, nullptr, nullptr, chart.text_sizes.value_axis, "r", 4, 3, false, false, false, true});
    }
  }
  out += "</c:plotArea>";
  if (chart.legend != model::LegendPos::None) {
    // Indexed by the legend position's numeric value, so the order must match that enum; the empty
    // first entry fills the slot of None, which the test above excludes.
    static constexpr std::string_view kPos[] = {"", "b", "t", "l", "r"};
    out += "<c:legend><c:legendPos val=\"" + std::string(kPos[static_cast<std::size_t>(chart.legend)]) +
           "\"/><c:overlay val=\"0\"/>" + text_props_xml(chart.text_sizes.legend) + "</c:legend>";
  }
  // Blanks are shown as gaps, which suits the caches, where cells without a number have no point.
  // The base text size comes last, after the chart element, and applies to texts that set no size
  // of their own.
  out += "<c:plotVisOnly val=\"1\"/><c:dispBlanksAs val=\"gap\"/></c:chart>" + text_props_xml(chart.text_sizes.base) +
         "</c:chartSpace>";
  return out;
}

}  // namespace tabulon::xlsx::detail
