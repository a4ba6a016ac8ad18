// Extended chart parts (histogram, waterfall, funnel, treemap, sunburst, box and whisker),
// read and written, with the constant style and colour parts written beside them. Their data
// is never inline: each reference becomes a hidden workbook name `_xlchart.v1.{k}`.

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "workbook/formula_convert.hpp"
#include "workbook/records/chart_parts.hpp"
#include "workbook/records/sheet_records.hpp"
#include "workbook/sheet_writer.hpp"
#include "xml/text_numbers.hpp"
#include "tabulon/core/ascii.hpp"
#include "tabulon/core/unicode.hpp"
#include "tabulon/xlsx/xml.hpp"

namespace tabulon::xlsx {

namespace {

using model::ChartKind;

// One row of the table that drives both directions: the writer looks a row up by chart kind, the
// reader by layout id. Holding the per-kind differences here keeps the writing code to a few
// branches on the row's fields.
struct KindLayout {
  ChartKind kind;
  std::string_view layout_id;
  // Written as the type of the series' numeric dimension. The reader has to accept the same word
  // in read_data_entry, or the values of a chart written here would not come back.
  std::string_view dimension;
  std::string_view gap_width;  // empty: no axes
  // Matters only when gap_width is set, since the writer tests that first: a funnel has a category
  // axis but no value axis.
  bool value_axis;
  // Raw XML pasted unescaped before the end of the series element, so it must be well formed and
  // use the cx prefix. Empty adds nothing.
  std::string_view layout_properties;
};

// Kinds and layout ids must each stay unique. layout_of takes the first match while the reader's
// loop keeps the last, so a duplicate would make the two directions disagree.
constexpr KindLayout kLayouts[] = {
    {ChartKind::Histogram, "clusteredColumn", "val", "0", true,
     "<cx:layoutPr><cx:binning intervalClosed=\"r\"/></cx:layoutPr>"},
    {ChartKind::Waterfall, "waterfall", "val", "0.5", true, ""},
    {ChartKind::Funnel, "funnel", "val", "0.06", false, ""},
    {ChartKind::Treemap, "treemap", "size", "", false,
     "<cx:layoutPr><cx:parentLabelLayout val=\"overlapping\"/></cx:layoutPr>"},
    {ChartKind::Sunburst, "sunburst", "size", "", false, ""},
    {ChartKind::BoxWhisker, "boxWhisker", "val", "1", true,
     "<cx:layoutPr><cx:visibility meanLine=\"0\" meanMarker=\"1\" nonoutliers=\"0\" outliers=\"1\"/>"
     "<cx:statistics quartileMethod=\"exclusive\"/></cx:layoutPr>"},
};

// A kind with no row falls back to the first one, the histogram, so the order of the table matters
// and the returned reference is good for the whole run.
const KindLayout& layout_of(ChartKind kind) {
  for (const KindLayout& l : kLayouts)
    if (l.kind == kind) return l;
  return kLayouts[0];
}

// The extended chart format has no place for the chart's style number: it is kept in an
// extension of this program's own, which other readers skip.
constexpr std::string_view kStyleExtUri = "{6E3B9A52-0C4D-4B7E-9F21-5A8D3C7E1B40}";
constexpr std::string_view kStyleNamespace = "urn:tabulon:chartex";

// The theme's main text colour, lightened. With black text the luminance becomes 0 x 25% + 75% =
// 75%, a light grey. It is used for gridlines and for the chart's outline.
constexpr std::string_view kGray =
    "<a:schemeClr val=\"tx1\"><a:lumMod val=\"25000\"/><a:lumOff val=\"75000\"/></a:schemeClr>";

// The theme has accents 1 to 6, so callers wrap a zero-based index with % 6 + 1: index 0 gives
// accent1, index 5 accent6 and index 6 accent1 again.
std::string accent(std::size_t n) { return "<a:schemeClr val=\"accent" + std::to_string(n) + "\"/>"; }

std::string text_element(std::string_view text) {
  return "<cx:tx><cx:txData><cx:v>" + xml_escape_text(text) + "</cx:v></cx:txData></cx:tx>";
}

// Appends the formula to names and returns an element that points at its position there. The
// number in the name is the vector's size before the append, so entries must not be reordered or
// removed afterwards. If names already holds three formulas, the next one becomes _xlchart.v1.3.
std::string data_reference(const model::Workbook& workbook, std::size_t sheet, std::string_view formula,
                           std::vector<std::string>& names) {
  const std::size_t k = names.size();
  names.emplace_back(formula);
  const auto ref = resolve_chart_reference(workbook, sheet, formula);
  // Only a range one row high and more than one column wide is marked as running along a row:
  // A1:D1 is, A1:A4 and the single cell B2 are not. A formula that does not resolve still gets its
  // name, just without the direction.
  const bool by_row = ref && ref->range.start.row == ref->range.end.row && ref->range.start.col != ref->range.end.col;
  return std::string("<cx:f") + (by_row ? " dir=\"row\"" : "") + ">_xlchart.v1." + std::to_string(k) + "</cx:f>";
}

// The text stored beside a name reference. Only the first value counts. An error gives its own
// text, and a reference without values, or a value that has no text form, gives an empty string.
std::string cached_name_text(const model::Workbook& workbook, std::size_t sheet, std::string_view name) {
  const auto values = series_cache_values(workbook, sheet, name);
  if (!values || values->empty()) return {};
  const core::Value& v = values->front();
  if (v.is_error()) return std::string(v.as_error().text());
  auto text = v.to_scalar().to_text();
  return text ? *text : std::string();
}

// Builds one series element. The index i ties it to the data block with the same id, picks its
// default accent and goes into its unique id. A name that is a reference adds one more entry to
// names.
std::string chartex_series_xml(const model::Workbook& workbook, std::size_t sheet, const model::Chart& chart, std::size_t i,
                       std::vector<std::string>& names) {
  const model::Series& s = chart.series[i];
  const KindLayout& layout = layout_of(chart.kind);
  char id[48];
  // The last group of the id has twelve hex digits: eight for the chart and four for the series.
  // Chart 3, series 1 ends in 000000030001. The text is 38 characters long, so the buffer has room
  // to spare.
  std::snprintf(id, sizeof id, "{00000000-0000-0000-0000-%08X%04X}", static_cast<unsigned>(chart.id),
                static_cast<unsigned>(i & 0xFFFF));
  std::string out = "<cx:series layoutId=\"" + std::string(layout.layout_id) + "\" uniqueId=\"" + id + "\">";
  if (s.name) {
    // As in classic charts, only names marked as references are written as references.
    if (series_name_is_reference(*s.name)) {
      // The hidden name must hold the bare reference, so outer white space and a leading equals
      // sign go first: " =Sheet1!B1" becomes "Sheet1!B1".
      std::string_view ref = core::trim_white_space(*s.name);
      if (ref.starts_with('=')) ref.remove_prefix(1);
      out += "<cx:tx><cx:txData>" + data_reference(workbook, sheet, ref, names) + "<cx:v>" +
             xml_escape_text(cached_name_text(workbook, sheet, ref)) + "</cx:v></cx:txData></cx:tx>";
    } else {
      std::string_view text = *s.name;
      const std::string_view t = core::trim_white_space(*s.name);
      // A quoted literal loses its quotes, so "Q1" in quotes is written as Q1. The length check
      // keeps a lone quote mark from counting as both ends. An unquoted name is written as it
      // stands, outer spaces included.
      if (t.size() >= 2 && t.front() == '"' && t.back() == '"') text = t.substr(1, t.size() - 2);
      out += text_element(text);
    }
  }
  std::string color = s.color && !s.color->is_auto() ? detail::srgb_color_xml(*s.color, workbook.theme) : "";
  // Covers a missing colour, an automatic one and one that yields no XML. The reader undoes this
  // default by comparing against the same six-accent cycle, so the two must change together.
  if (color.empty()) color = accent(i % 6 + 1);
  out += "<cx:spPr><a:solidFill>" + color + "</a:solidFill>";
  if (chart.kind == ChartKind::BoxWhisker) out += "<a:ln w=\"9525\"><a:solidFill>" + color + "</a:solidFill></a:ln>";
  out += "</cx:spPr>";
  // Treemaps and sunbursts without a colour of their own colour each point rather than the series.
  // This is why the reader has to turn a default accent back into "no colour".
  const bool fill_points = (chart.kind == ChartKind::Treemap || chart.kind == ChartKind::Sunburst) && !s.color;
  if (chart.kind == ChartKind::Waterfall || fill_points) {
    const auto values = series_cache_values(workbook, sheet, s.values);
    // At most 10,000 points get an element of their own, which bounds the output for very long
    // ranges. Points past that keep the series fill. A reference without cached values gives none.
    const std::size_t n = values ? std::min<std::size_t>(values->size(), 10'000) : 0;
    for (std::size_t k = 0; k < n; ++k) {
      std::string point_color;
      if (fill_points) point_color = accent(k % 6 + 1);
      else if ((*values)[k].is_number() && (*values)[k].as_number() < 0) point_color = accent((i + 1) % 6 + 1);
      if (!point_color.empty())
        out += "<cx:dataPt idx=\"" + std::to_string(k) + "\"><cx:spPr><a:solidFill>" + point_color +
               "</a:solidFill></cx:spPr></cx:dataPt>";
    }
  }
  if (chart.data_labels)
    out += "<cx:dataLabels><cx:visibility seriesName=\"0\" categoryName=\"0\" value=\"1\"/></cx:dataLabels>";
  // Must equal the id that write_chartex_part gives the data block of this series, because the
  // reader joins the two by it.
  out += "<cx:dataId val=\"" + std::to_string(i) + "\"/>" + std::string(layout.layout_properties) + "</cx:series>";
  return out;
}

std::string axis_title(const std::optional<std::string>& title) {
  if (!title || title->empty()) return {};
  return "<cx:title>" + text_element(*title) + "</cx:title>";
}

// --- reading ---------------------------------------------------------------------------

std::optional<std::string> chartex_text(const XmlElement* tx) {
  if (tx == nullptr) return std::nullopt;
  if (const XmlElement* data = tx->child("txData")) {
    if (const XmlElement* f = data->child("f")) {
      std::string_view text = core::trim_white_space(f->text);
      if (text.starts_with('=')) text.remove_prefix(1);
      return std::string(text);
    }
    if (const XmlElement* v = data->child("v")) return v->text;
    return std::nullopt;
  }
  if (const XmlElement* rich = tx->child("rich")) return rich_text_paragraphs(*rich);
  return std::nullopt;
}

// A `_xlchart` name stands for the reference the workbook's hidden name holds.
std::string through_chart_name(std::string text, const ChartNames& names) {
  if (auto it = names.find(core::ascii_lower(text)); it != names.end()) return it->second;
  return text;
}

std::optional<std::string> formula_of(const XmlElement* dim, const ChartNames& names) {
  if (dim == nullptr) return std::nullopt;
  const XmlElement* f = dim->child("f");
  if (f == nullptr) return std::nullopt;
  std::string_view text = core::trim_white_space(f->text);
  if (text.starts_with('=')) text.remove_prefix(1);
  return through_chart_name(formula_from_file(text), names);
}

struct DataEntry {
  std::string id;
  std::optional<std::string> categories, values;
};

// Reduces a data block to the two references a series needs. A part that is absent stays empty
// instead of failing the chart.
DataEntry read_data_entry(const XmlElement& data, const ChartNames& names) {
  DataEntry entry;
  entry.id = std::string(data.attr_raw("id").value_or(""));
  // Returns the first dimension in document order whose type is in the list. The order of the list
  // itself gives no priority.
  auto first_dim = [&](std::string_view name, std::initializer_list<std::string_view> types) -> const XmlElement* {
    for (const XmlElement* dim : data.children_named(name)) {
      const std::string_view type = dim->attr_raw("type").value_or("");
      for (std::string_view t : types)
        if (type == t) return dim;
    }
    return nullptr;
  };
  const XmlElement* cat = first_dim("strDim", {"x", "cat"});
  // Categories may be numbers, but a text dimension is preferred when both are present.
  if (cat == nullptr) cat = first_dim("numDim", {"x", "cat"});
  entry.categories = formula_of(cat, names);
  entry.values = formula_of(first_dim("numDim", {"y", "val", "size"}), names);
  return entry;
}

}  // namespace

// Rebuilds a chart in three steps: data blocks first, then the series that refer to them by id,
// then legend, title and axes. Gives nothing when the plot region is missing, a series has an
// unknown layout, or no usable series remains.
std::optional<model::Chart> read_chartex_part(const XmlElement& root, const ChartNames& names) {
  const XmlElement* chart_el = root.child("chart");
  const XmlElement* plot = chart_el != nullptr ? chart_el->child("plotArea") : nullptr;
  const XmlElement* region = plot != nullptr ? plot->child("plotAreaRegion") : nullptr;
  if (region == nullptr) return std::nullopt;
  std::vector<DataEntry> entries;
  if (const XmlElement* data = root.child("chartData"))
    for (const XmlElement* d : data->children_named("data")) entries.push_back(read_data_entry(*d, names));

  model::Chart chart;
  chart.style = 2;
  if (const XmlElement* list = root.child("extLst"))
    for (const XmlElement* ext : list->children_named("ext")) {
      if (ext->attr_raw("uri") != std::optional<std::string_view>(kStyleExtUri)) continue;
      if (const XmlElement* style = ext->child("style"))
        if (auto n = read_plain_unsigned<std::uint32_t>(core::trim_white_space(style->attr_raw("val").value_or("")));
            n && *n >= 1 && *n <= 48)
          chart.style = *n;
    }
  chart.gridlines = false;
  bool have_kind = false;
  for (const XmlElement* el : region->children_named("series")) {
    const std::string_view layout_id = el->attr_raw("layoutId").value_or("");
    // This must come before the table lookup: the Pareto line has no row there, and an unknown
    // layout rejects the whole chart.
    if (layout_id == "paretoLine") continue;
    const KindLayout* layout = nullptr;
    for (const KindLayout& l : kLayouts)
      if (l.layout_id == layout_id) layout = &l;
    if (layout == nullptr) return std::nullopt;
    // The chart has a single kind, so the first series that is kept decides it. Later ones only
    // need a known layout.
    if (!have_kind) {
      chart.kind = layout->kind;
      have_kind = true;
    }
    // Counts kept series only, so a skipped Pareto line does not shift the default accents
    // compared below.
    const std::size_t s = chart.series.size();
    model::Series series;
    if (const XmlElement* data_id = el->child("dataId"); data_id != nullptr && data_id->attr_raw("val")) {
      for (const DataEntry& entry : entries)
        if (entry.id == *data_id->attr_raw("val")) {
          series.categories = entry.categories;
          series.values = entry.values.value_or("");
          break;
        }
    }
    if (const XmlElement* labels = el->child("dataLabels"))
      if (const XmlElement* vis = labels->child("visibility"); vis != nullptr && is_true(*vis, "value"))
        chart.data_labels = true;
    if (auto name = chartex_text(el->child("tx"))) {
      // chartex_text returns a value only for a tx element that exists, so the second lookup
      // cannot be null. The f test repeats its choice, to tell a reference from literal text.
      const XmlElement* data = el->child("tx")->child("txData");
      series.name = data != nullptr && data->child("f") != nullptr
                        ? series_name_from_reference(through_chart_name(*name, names))
                        : *name;
    }
    if (const XmlElement* sp = el->child("spPr"))
      if (const XmlElement* fill = sp->child("solidFill")) series.color = drawing_color(*fill);
    // Theme colours 4 to 9 are accents 1 to 6, so this is the default the writer gives: theme 4
    // for series 0, theme 5 for series 7. Dropping it keeps the colour automatic, and lets
    // treemaps and sunbursts keep their per-point colours when written again.
    if (series.color && *series.color == model::Color::theme(static_cast<std::uint8_t>(4 + s % 6), 0))
      series.color.reset();
    chart.series.push_back(std::move(series));
  }
  if (chart.series.empty()) return std::nullopt;
  if (const XmlElement* legend = chart_el->child("legend")) {
    const std::string_view pos = legend->attr_raw("pos").value_or("");
    // An element with a missing or unknown position still means a legend is shown, so it goes to
    // the right. Only the absence of the element means none.
    chart.legend = pos == "b" ? model::LegendPos::Bottom
                   : pos == "t" ? model::LegendPos::Top
                   : pos == "l" ? model::LegendPos::Left
                                : model::LegendPos::Right;
  } else {
    chart.legend = model::LegendPos::None;
  }
  if (const XmlElement* title = chart_el->child("title")) chart.title = chartex_text(title->child("tx"));
  // The first axis with each id supplies the title, even if it has none. Gridlines differ: one on
  // any axis turns them on.
  bool x_done = false, y_done = false;
  for (const XmlElement* axis : plot->children_named("axis")) {
    if (axis->child("majorGridlines") != nullptr) chart.gridlines = true;
    const std::string_view id = axis->attr_raw("id").value_or("");
    const XmlElement* title = axis->child("title");
    if (id == "0" && !x_done) {
      x_done = true;
      if (title != nullptr) chart.x_title = chartex_text(title->child("tx"));
    } else if (id == "1" && !y_done) {
      y_done = true;
      if (title != nullptr) chart.y_title = chartex_text(title->child("tx"));
    }
  }
  return chart;
}

namespace detail {

// Appends to names in a fixed order: categories then values for each series, and only then the
// series names that are references. Starting from an empty list, two series with categories take 0
// to 3 for data, and their names take 4 and 5.
std::string write_chartex_part(const model::Workbook& workbook, std::size_t sheet, const model::Chart& chart,
                               std::vector<std::string>& names) {
  const KindLayout& layout = layout_of(chart.kind);
  std::string out(kXmlDeclaration);
  out += "<cx:chartSpace xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" "
         "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" "
         "xmlns:cx=\"http://schemas.microsoft.com/office/drawing/2014/chartex\"><cx:chartData>";
  for (std::size_t i = 0; i < chart.series.size(); ++i) {
    const model::Series& s = chart.series[i];
    out += "<cx:data id=\"" + std::to_string(i) + "\">";
    if (s.categories)
      out += "<cx:strDim type=\"cat\">" + data_reference(workbook, sheet, *s.categories, names) + "</cx:strDim>";
    out += "<cx:numDim type=\"" + std::string(layout.dimension) + "\">" +
           data_reference(workbook, sheet, s.values, names) + "</cx:numDim></cx:data>";
  }
  out += "</cx:chartData><cx:chart>";
  if (chart.title && !chart.title->empty())
    out += "<cx:title pos=\"t\" align=\"ctr\" overlay=\"0\">" + text_element(*chart.title) + "</cx:title>";
  out += "<cx:plotArea><cx:plotAreaRegion>";
  for (std::size_t i = 0; i < chart.series.size(); ++i) out += chartex_series_xml(workbook, sheet, chart, i, names);
  out += "</cx:plotAreaRegion>";
  // Treemap and sunburst have no gap width and so write no axes. The ids 0 and 1 are what the
  // reader uses to tell the category axis from the value axis.
  if (!layout.gap_width.empty()) {
    out += "<cx:axis id=\"0\"><cx:catScaling gapWidth=\"" + std::string(layout.gap_width) + "\"/>" +
           axis_title(chart.x_title) + "<cx:tickLabels/></cx:axis>";
    if (layout.value_axis) {
      out += "<cx:axis id=\"1\"><cx:valScaling/>" + axis_title(chart.y_title);
      if (chart.gridlines)
        out += "<cx:majorGridlines><cx:spPr><a:ln w=\"9525\"><a:solidFill>" + std::string(kGray) +
               "</a:solidFill></a:ln></cx:spPr></cx:majorGridlines>";
      out += "<cx:tickLabels/></cx:axis>";
    }
  }
  out += "</cx:plotArea>";
  if (chart.legend != model::LegendPos::None) {
    // Indexed by the numeric value of the legend position, so the order must follow the enum:
    // none, bottom, top, left, right.
    static constexpr std::string_view kPos[] = {"", "b", "t", "l", "r"};
    out += "<cx:legend pos=\"" + std::string(kPos[static_cast<std::size_t>(chart.legend)]) +
           "\" align=\"ctr\" overlay=\"0\"/>";
  }
  out += "</cx:chart><cx:spPr><a:solidFill><a:schemeClr val=\"bg1\"/></a:solidFill><a:ln w=\"9525\"><a:solidFill>" +
         std::string(kGray) + "</a:solidFill></a:ln></cx:spPr>";
  if (chart.style >= 1 && chart.style <= 48)
    out += "<cx:extLst><cx:ext uri=\"" + std::string(kStyleExtUri) + "\"><tbx:style xmlns:tbx=\"" +
           std::string(kStyleNamespace) + "\" val=\"" + std::to_string(chart.style) + "\"/></cx:ext></cx:extLst>";
  return out + "</cx:chartSpace>";
}

// Depends on no chart, so each call gives the same text.
std::string write_chart_style_part() {
  static constexpr std::string_view kEntries[] = {
      "axisTitle",  "categoryAxis",  "chartArea", "dataLabel",  "dataLabelCallout", "dataPoint",
      "dataPoint3D", "dataPointLine", "dataPointMarker", "dataPointMarkerLayout", "dataPointWireframe",
      "dataTable",  "downBar",       "dropLine",  "errorBar",   "floor",            "gridlineMajor",
      "gridlineMinor", "hiLoLine",   "leaderLine", "legend",    "plotArea",         "plotArea3D",
      "seriesAxis", "seriesLine",    "title",     "trendline",  "trendlineLabel",   "upBar",
      "valueAxis",  "wall"};
  std::string out(kXmlDeclaration);
  out += "<cs:chartStyle xmlns:cs=\"http://schemas.microsoft.com/office/drawing/2012/chartStyle\" "
         "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" id=\"201\">";
  for (std::string_view name : kEntries) {
    // This entry carries a marker symbol and size instead of the four style references, so it
    // cannot go through the common template.
    if (name == "dataPointMarkerLayout") {
      out += "<cs:dataPointMarkerLayout symbol=\"circle\" size=\"5\"/>";
      continue;
    }
    const std::string n(name);
    out += "<cs:" + n + "><cs:lnRef idx=\"0\"/><cs:fillRef idx=\"0\"/><cs:effectRef idx=\"0\"/><cs:fontRef "
                        "idx=\"minor\"><a:schemeClr val=\"tx1\"/></cs:fontRef></cs:" + n + ">";
  }
  return out + "</cs:chartStyle>";
}

// Lists the same six accents, in the same order, that the series and points cycle through.
std::string write_chart_colors_part() {
  std::string out(kXmlDeclaration);
  out += "<cs:colorStyle xmlns:cs=\"http://schemas.microsoft.com/office/drawing/2012/chartStyle\" "
         "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" meth=\"cycle\" id=\"10\">";
  for (std::size_t i = 1; i <= 6; ++i) out += accent(i);
  return out + "<cs:variation/></cs:colorStyle>";
}

}  // namespace detail
}  // namespace tabulon::xlsx
