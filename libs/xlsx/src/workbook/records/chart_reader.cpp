// The classic chart part read into a chart record: the kind from its plot groups, series with
// references or literal arrays, colours, smoothing and trend lines, titles, legend, style.
// Nothing here fails; what is missing or malformed falls back to a default.

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>
#include <vector>

#include "workbook/formula_convert.hpp"
#include "workbook/reader_helpers.hpp"
#include "workbook/records/chart_parts.hpp"
#include "workbook/records/sheet_records.hpp"
#include "tabulon/core/unicode.hpp"
#include "xml/text_numbers.hpp"

namespace tabulon::xlsx {

namespace {

using model::ChartKind;

// Slices pulled out one by one: more than a pie can show is not kept.
constexpr std::size_t kMaxPointExplosions = 4096;

// A present element is true unless its `val` reads false; an absent one is false.
bool logical(const XmlElement* el) {
  // Comparing with a filled optional makes a missing or unreadable `val` count as true.
  return el != nullptr && el->attr_bool("val") != std::optional<bool>(false);
}

// A missing element and a missing attribute both give empty text, so callers can chain child
// lookups without null tests. The view points into the element tree and must not outlive it.
std::string_view val_of(const XmlElement* el) {
  return el == nullptr ? std::string_view() : el->attr_raw("val").value_or("");
}

// The whole trimmed text must be one number that fits T: "+7" gives 7, while "", "-1", "3.5" and,
// for 8 bits, "300" give nothing. The plus is removed by hand because from_chars does not accept
// it.
template <class T>
std::optional<T> read_unsigned(std::string_view text) {
  text = core::trim_white_space(text);
  if (text.starts_with('+')) text.remove_prefix(1);
  T value{};
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// True for an explicit "none" alone; a series that says nothing about its marker counts as showing
// one.
bool series_hides_symbol(const XmlElement& ser) {
  const XmlElement* marker = ser.child("marker");
  const XmlElement* symbol = marker != nullptr ? marker->child("symbol") : nullptr;
  return symbol != nullptr && symbol->attr_raw("val") == std::optional<std::string_view>("none");
}

// A line is assumed unless the outline is explicitly without fill, so a series with no outline
// settings shows one.
bool series_shows_line(const XmlElement& ser) {
  const XmlElement* sp = ser.child("spPr");
  const XmlElement* ln = sp != nullptr ? sp->child("ln") : nullptr;
  return ln == nullptr || ln->child("noFill") == nullptr;
}

// Maps a plot group's element name and settings to a kind. Axes and other elements give nothing,
// which lets read_chart_part run this over all children of the plot area.
std::optional<ChartKind> group_kind(const XmlElement& el) {
  const std::string_view grouping = val_of(el.child("grouping"));
  const bool percent = grouping == "percentStacked", stacked = grouping == "stacked";
  const std::string& n = el.name;
  if (n == "barChart" || n == "bar3DChart") {
    // Horizontal bars need the direction "bar"; a missing or different direction means columns.
    if (val_of(el.child("barDir")) == "bar")
      return stacked ? ChartKind::BarStacked : percent ? ChartKind::BarStacked100 : ChartKind::BarClustered;
    return stacked ? ChartKind::ColumnStacked : percent ? ChartKind::ColumnStacked100 : ChartKind::ColumnClustered;
  }
  if (n == "lineChart" || n == "line3DChart") {
    // The model has one stacked line kind here, so percent stacking is folded into it; areas are
    // treated alike below.
    if (stacked || percent) return ChartKind::LineStacked;
    const XmlElement* marker = el.child("marker");
    const auto mv = marker != nullptr ? marker->attr_raw("val") : std::nullopt;
    // A group marker switched off settles it. When it is on or absent the series decide: one
    // series that does not hide its symbol makes the whole group LineMarkers, and Line needs all
    // of them hidden.
    if (mv && *mv != "1" && *mv != "true") return ChartKind::Line;
    const auto series = el.children_named("ser");
    for (const XmlElement* ser : series)
      if (!series_hides_symbol(*ser)) return ChartKind::LineMarkers;
    return series.empty() ? ChartKind::LineMarkers : ChartKind::Line;
  }
  if (n == "pieChart" || n == "pie3DChart" || n == "ofPieChart") return ChartKind::Pie;
  if (n == "doughnutChart") return ChartKind::Doughnut;
  if (n == "areaChart" || n == "area3DChart") return stacked || percent ? ChartKind::AreaStacked : ChartKind::Area;
  if (n == "scatterChart") {
    // Any style other than "marker" leaves the choice to the series: one with a visible line gives
    // ScatterLines, and only when all lines are without fill is it plain Scatter.
    if (val_of(el.child("scatterStyle")) == "marker") return ChartKind::Scatter;
    const auto series = el.children_named("ser");
    for (const XmlElement* ser : series)
      if (series_shows_line(*ser)) return ChartKind::ScatterLines;
    return series.empty() ? ChartKind::ScatterLines : ChartKind::Scatter;
  }
  if (n == "bubbleChart") return ChartKind::Bubble;
  if (n == "radarChart") return ChartKind::Radar;
  if (n == "stockChart") return ChartKind::Stock;
  return std::nullopt;
}

// A reference as the model writes it (sheet names quoted only where needed).
std::string reference_text(std::string_view f) {
  f = core::trim_white_space(f);
  if (f.starts_with('=')) f.remove_prefix(1);
  return formula_from_file(f);
}

// Turns a series' data source into formula text. References are tried before literals; a literal
// becomes an array such as {1,2.5} or {"a","b"}, and one without points becomes {}, which differs
// from the nothing returned for no source.
std::optional<std::string> read_data_ref(const XmlElement* el) {
  if (el == nullptr) return std::nullopt;
  for (std::string_view kind : {"numRef", "strRef", "multiLvlStrRef"})
    if (const XmlElement* ref = el->child(kind))
      if (const XmlElement* f = ref->child("f")) return reference_text(f->text);
  for (std::string_view kind : {"numLit", "strLit"}) {
    const XmlElement* lit = el->child(kind);
    if (lit == nullptr) continue;
    std::string out = "{";
    bool first = true;
    for (const XmlElement* pt : lit->children_named("pt")) {
      const XmlElement* v = pt->child("v");
      if (v == nullptr) continue;
      if (!first) out += ',';
      first = false;
      if (kind == "numLit") {
        out += core::trim_white_space(v->text);
      } else {
        out += '"';
        // A quote inside a text is doubled so that it does not end the string: a"b is written as
        // "a""b".
        for (char c : v->text) out += c == '"' ? std::string("\"\"") : std::string(1, c);
        out += '"';
      }
    }
    return out + "}";
  }
  return std::nullopt;
}

// Nothing means no title text was given, or rich text that is empty; an empty string means a
// reference with neither cached text nor formula.
std::optional<std::string> read_title_text(const XmlElement* title) {
  const XmlElement* tx = title != nullptr ? title->child("tx") : nullptr;
  if (tx == nullptr) return std::nullopt;
  if (const XmlElement* rich = tx->child("rich")) return rich_text_paragraphs(*rich);
  if (const XmlElement* ref = tx->child("strRef")) {
    // The cached text is preferred, since it is what the title showed. read_chart_part_xml keeps
    // the cached point with index 0 for this lookup; without it the title falls back to the
    // formula's text.
    if (const XmlElement* cache = ref->child("strCache"))
      if (const XmlElement* pt = cache->child("pt"))
        if (const XmlElement* v = pt->child("v")) return v->text;
    if (const XmlElement* f = ref->child("f")) return std::string(core::trim_white_space(f->text));
    return std::string();
  }
  return std::nullopt;
}

// A text size in points from a run's properties (`sz` in hundredths of a point), kept within
// the 1 to 4000 points text may have.
std::optional<float> run_size(const XmlElement* props) {
  const auto raw = props != nullptr ? props->attr_raw("sz") : std::nullopt;
  const auto hundredths = raw ? read_finite(core::trim_white_space(*raw)) : std::nullopt;
  if (!hundredths) return std::nullopt;
  // For example 1400 gives 14 points, and 50 would be half a point and is raised to 1.
  return static_cast<float>(std::clamp(*hundredths / 100, 1.0, 4000.0));
}

// The size a text body gives its paragraphs: the first paragraph's default run properties,
// else its first run's own.
std::optional<float> body_size(const XmlElement* body) {
  const XmlElement* p = body != nullptr ? body->child("p") : nullptr;
  if (p == nullptr) return std::nullopt;
  const XmlElement* ppr = p->child("pPr");
  // Defaults that exist but set no readable size do not end the search; the first run is still
  // asked.
  if (auto size = run_size(ppr != nullptr ? ppr->child("defRPr") : nullptr)) return size;
  const XmlElement* r = p->child("r");
  return run_size(r != nullptr ? r->child("rPr") : nullptr);
}

// The size of an element's text properties (`txPr`): what its legend or axis labels use.
std::optional<float> text_props_size(const XmlElement* owner) {
  // A null owner is accepted, so a chart without a legend or axis needs no test at the call.
  return body_size(owner != nullptr ? owner->child("txPr") : nullptr);
}

// A title's size: its own rich text's, else its text properties'.
std::optional<float> title_size(const XmlElement* title) {
  if (title == nullptr) return std::nullopt;
  const XmlElement* tx = title->child("tx");
  if (auto size = body_size(tx != nullptr ? tx->child("rich") : nullptr)) return size;
  return text_props_size(title);
}

// The run properties a text body gives its paragraphs: the first paragraph's defaults, else
// its first run's own.
std::vector<const XmlElement*> body_run_props(const XmlElement* body) {
  // Both sets are returned when present, defaults first. title_look needs the two because bold,
  // colour and typeface may each be set in a different one. The pointers refer to the element
  // tree.
  const XmlElement* p = body != nullptr ? body->child("p") : nullptr;
  if (p == nullptr) return {};
  std::vector<const XmlElement*> out;
  const XmlElement* ppr = p->child("pPr");
  if (const XmlElement* d = ppr != nullptr ? ppr->child("defRPr") : nullptr) out.push_back(d);
  const XmlElement* r = p->child("r");
  if (const XmlElement* own = r != nullptr ? r->child("rPr") : nullptr) out.push_back(own);
  return out;
}

// A text's fill colour; a theme colour lightened or darkened by `lumMod` and `lumOff` (in
// thousandths of a percent) keeps that as its tint, as the default grey title is stored.
std::optional<model::Color> text_fill_color(const XmlElement& fill) {
  std::optional<model::Color> color = drawing_color(fill);
  const XmlElement* scheme = fill.child("schemeClr");
  // RGB colours, and any without a scheme element, pass through unadjusted.
  if (!color || scheme == nullptr || color->kind() != model::Color::Kind::Theme) return color;
  const auto part = [&](std::string_view name) -> std::optional<double> {
    const XmlElement* el = scheme->child(name);
    const auto v = el != nullptr ? el->attr_f64("val") : std::nullopt;
    if (!v) return std::nullopt;
    // 65000 becomes 0.65; the clamp also bounds the tint below to -1 to 1, so its thousandths fit
    // 16 bits.
    return std::clamp(*v / 100000.0, 0.0, 1.0);
  };
  const auto mod = part("lumMod"), off = part("lumOff");
  // A positive offset wins and lightens; otherwise the factor darkens. lumMod 65000 with lumOff
  // 35000 gives 0.35, stored as 350, while lumMod 75000 alone gives -0.25, stored as -250.
  const double tint = off && *off > 0 ? *off : mod ? *mod - 1 : 0;
  return model::Color::theme(color->theme_index(), static_cast<std::int16_t>(std::lround(tint * 1000)));
}

// A title's bold, colour and typeface: each from the first of its rich text's paragraph
// defaults, its first run and its text properties that sets it.
model::ChartTextLook title_look(const XmlElement* title) {
  model::ChartTextLook look;
  if (title == nullptr) return look;
  const XmlElement* tx = title->child("tx");
  // The list runs from the most specific source to the least, and the loop below fills a field
  // only while it is unset, so this order is the precedence.
  std::vector<const XmlElement*> props = body_run_props(tx != nullptr ? tx->child("rich") : nullptr);
  for (const XmlElement* p : body_run_props(title->child("txPr"))) props.push_back(p);
  for (const XmlElement* p : props) {
    if (!look.bold)
      look.bold = p->attr_bool("b");
    if (!look.color)
      if (const XmlElement* fill = p->child("solidFill")) look.color = text_fill_color(*fill);
    // "+mn-lt" and the like name the theme's own faces, which the chart draws in already.
    if (!look.font)
      if (const XmlElement* latin = p->child("latin"))
        if (const auto face = latin->attr_raw("typeface"); face && !core::trim_white_space(*face).empty() &&
                                                           !core::trim_white_space(*face).starts_with('+'))
          look.font = std::string(core::trim_white_space(*face));
  }
  return look;
}

// The size the data labels are stored with: the first group's or series' labels that set one.
std::optional<float> data_label_size(const std::vector<std::pair<const XmlElement*, ChartKind>>& groups) {
  // Within a group its own labels come before those of its series, and groups are taken in file
  // order; one size stands for the whole chart.
  for (const auto& [group, kind] : groups) {
    if (auto size = text_props_size(group->child("dLbls"))) return size;
    for (const XmlElement* ser : group->children_named("ser"))
      if (auto size = text_props_size(ser->child("dLbls"))) return size;
  }
  return std::nullopt;
}

// A pie slice's distance from the centre, in percent of the radius (the format allows any
// unsigned number; beyond 400 % a slice would leave the chart).
std::optional<std::uint32_t> explosion_of(const XmlElement& owner) {
  // Unreadable or missing gives nothing, which read_explosions tells apart from an explicit 0.
  const auto percent = read_unsigned<std::uint32_t>(val_of(owner.child("explosion")));
  if (!percent) return std::nullopt;
  return std::min<std::uint32_t>(*percent, 400);
}

// Reads the distance for the whole series and then the single slices. A point may be listed for
// its colour alone, so one without both an index and a distance is skipped. Points past the limit
// are dropped without a warning.
void read_explosions(const XmlElement& ser, model::Series& s) {
  s.explosion = explosion_of(ser);
  for (const XmlElement* point : ser.children_named("dPt")) {
    const auto index = read_unsigned<std::uint32_t>(val_of(point->child("idx")));
    const auto percent = explosion_of(*point);
    if (index && percent && s.point_explosions.size() < kMaxPointExplosions)
      s.point_explosions.push_back(model::PointExplosion{*index, *percent});
  }
}

// An absent type means linear; an unknown type gives nothing, and read_chart_part then leaves that
// trend line out.
std::optional<model::Trendline> read_trendline(const XmlElement& el) {
  model::Trendline t;
  const XmlElement* type = el.child("trendlineType");
  const auto name = type != nullptr ? type->attr_raw("val") : std::nullopt;
  if (!name || *name == "linear") t.kind.kind = model::TrendlineKind::Linear{};
  else if (*name == "exp") t.kind.kind = model::TrendlineKind::Exponential{};
  else if (*name == "log") t.kind.kind = model::TrendlineKind::Logarithmic{};
  else if (*name == "poly") {
    // The order is held within 2 to 6: 9 becomes 6 and 1 becomes 2. A missing order, or one too
    // large for 8 bits such as 300, becomes 2.
    const auto order = read_unsigned<std::uint8_t>(val_of(el.child("order")));
    t.kind.kind = model::TrendlineKind::Polynomial{
        static_cast<std::uint8_t>(order ? std::clamp<int>(*order, 2, 6) : 2)};
  } else if (*name == "power") t.kind.kind = model::TrendlineKind::Power{};
  else if (*name == "movingAvg") {
    const auto period = read_unsigned<std::uint32_t>(val_of(el.child("period")));
    // The period is held within 2 to 255, so 1000 becomes 255, and a missing one becomes 2.
    t.kind.kind = model::TrendlineKind::MovingAverage{period ? std::clamp<std::uint32_t>(*period, 2, 255) : 2};
  } else return std::nullopt;
  if (const XmlElement* n = el.child("name")) t.name = n->text;
  // Negative or unreadable distances become 0, meaning the line is not extended.
  t.forward = std::max(parse_chart_number(val_of(el.child("forward"))).value_or(0), 0.0);
  t.backward = std::max(parse_chart_number(val_of(el.child("backward"))).value_or(0), 0.0);
  // An intercept of 0 is a real setting, so absence stays unset instead of becoming 0.
  if (el.child("intercept") != nullptr) t.intercept = parse_chart_number(val_of(el.child("intercept")));
  t.display_equation = logical(el.child("dispEq"));
  t.display_r_squared = logical(el.child("dispRSqr"));
  const XmlElement* sp = el.child("spPr");
  if (const XmlElement* ln = sp != nullptr ? sp->child("ln") : nullptr) {
    if (const XmlElement* fill = ln->child("solidFill")) t.color = drawing_color(*fill);
    // 19050 gives 1.5 points. Negative widths and those beyond a float's range leave the width
    // unset.
    if (auto w = parse_chart_number(ln->attr_raw("w").value_or("")); w && *w >= 0) {
      const float points = static_cast<float>(*w / 12700.0);
      if (std::isfinite(points)) t.width = points;
    }
    // The position in this table is cast to model::LineDash, so the order must match that enum; a
    // change to one needs the same change in the other. An unknown dash name leaves the default.
    static constexpr std::string_view kDashes[] = {"solid",   "dot",        "dash",         "lgDash",
                                                   "dashDot", "lgDashDot",  "lgDashDotDot", "sysDash",
                                                   "sysDot",  "sysDashDot", "sysDashDotDot"};
    const std::string_view dash = val_of(ln->child("prstDash"));
    for (std::size_t i = 0; i < std::size(kDashes); ++i)
      if (ln->child("prstDash") != nullptr && dash == kDashes[i]) t.dash = static_cast<model::LineDash>(i);
  }
  return t;
}

// Takes the first plain fill among the shape, its outline and the marker. Line series often carry
// their colour only in the outline, and series without a line only in the marker. A fill that
// gives no colour moves on to the next place.
std::optional<model::Color> series_color(const XmlElement& ser) {
  auto fill_of = [](const XmlElement* parent) -> std::optional<model::Color> {
    const XmlElement* fill = parent != nullptr ? parent->child("solidFill") : nullptr;
    return fill != nullptr ? drawing_color(*fill) : std::nullopt;
  };
  const XmlElement* sp = ser.child("spPr");
  if (auto c = fill_of(sp)) return c;
  if (auto c = fill_of(sp != nullptr ? sp->child("ln") : nullptr)) return c;
  const XmlElement* marker = ser.child("marker");
  return fill_of(marker != nullptr ? marker->child("spPr") : nullptr);
}

// The ids stay as text in file order, because they serve solely to compare one group's axes with
// another's.
std::vector<std::string> axis_ids(const XmlElement& group) {
  std::vector<std::string> out;
  for (const XmlElement* id : group.children_named("axId"))
    if (auto v = id->attr_raw("val")) out.emplace_back(*v);
  return out;
}

bool shows_values(const XmlElement& owner) {
  const XmlElement* labels = owner.child("dLbls");
  return labels != nullptr && logical(labels->child("showVal"));
}

// A combination chart's groups list its series by kind: they go back to their plotting order,
// and a series drawn as its place in the chart draws one without a kind of its own (the first
// as columns, the others as lines, lines on the secondary axis) keeps no kind.
void follow_combination_defaults(std::vector<model::Series>& series, const std::vector<std::uint32_t>& order) {
  // Sorts positions first and moves the series afterwards, since `order` is indexed by the
  // original positions. It must hold one entry per series. Orders 0, 2 for two column series and 1
  // for a line give the positions 0, 2, 1: column, line, column.
  std::vector<std::size_t> by_order(series.size());
  for (std::size_t i = 0; i < by_order.size(); ++i) by_order[i] = i;
  // Stable, so series with equal orders keep the order in which they were read.
  std::ranges::stable_sort(by_order, {}, [&](std::size_t i) { return order[i]; });
  std::vector<model::Series> sorted;
  sorted.reserve(series.size());
  for (std::size_t i : by_order) sorted.push_back(std::move(series[i]));
  series = std::move(sorted);
  for (std::size_t i = 0; i < series.size(); ++i) {
    model::Series& s = series[i];
    // In that example the first column and the line lose their kind, while the last column keeps
    // ColumnClustered. A first series on the secondary axis is compared with Line. LineMarkers
    // matches neither and is always kept.
    const ChartKind plain = i == 0 && !s.secondary ? ChartKind::ColumnClustered : ChartKind::Line;
    if (s.kind == plain) s.kind.reset();
  }
}

}  // namespace

XlsxResult<std::optional<XmlElement>> read_chart_part_xml(PackageReader& package, std::string_view name,
                                                          std::vector<std::string>& warnings, bool& points_dropped) {
  // Loads the part whole and parses it through a filter. Failures become warnings so that one bad
  // chart does not stop the import; exceeding the size limit is the exception and goes to the
  // caller.
  auto bytes = read_part_bytes(package, name, PackageLimits{}.max_read);
  if (!bytes) {
    if (bytes.error().kind == XlsxErrorKind::TooLarge) return std::unexpected(std::move(bytes).error());
    add_warning(warnings, "skipped " + std::string(name) + ": " + bytes.error().display());
    return std::optional<XmlElement>();
  }
  if (!*bytes) {
    add_warning(warnings, "missing part " + std::string(name));
    return std::optional<XmlElement>();
  }
  // Counts over all literal arrays of the part together, not per series.
  std::size_t literal_points = 0;
  const XmlElementFilter keep = [&](const XmlElement& parent, const XmlElement& element) {
    if (element.name != "pt") return true;
    if (parent.name == "numLit" || parent.name == "strLit") {
      if (literal_points < kMaxChartPoints) return ++literal_points, true;
      // The flag is set here and never cleared, so the caller must start it at false.
      points_dropped = true;
      return false;
    }
    // Cached points are recognised by elimination: any other parent's point survives only with
    // index "0", the one read_title_text uses.
    return element.attr_raw("idx") == std::optional<std::string_view>("0");
  };
  auto root = parse_xml_filtered(**bytes, keep);
  if (!root) {
    XlsxError error = std::move(root).error();
    // An XML error gets the part's name in its message; other kinds are left as they are.
    if (error.kind == XlsxErrorKind::Xml) error.message = std::string(name) + ": " + error.message;
    add_warning(warnings, "skipped " + std::string(name) + ": " + error.display());
    return std::optional<XmlElement>();
  }
  return std::optional<XmlElement>(std::move(*root));
}

// Collects the plot groups, reads their series, then the axes, legend and looks. The group
// pointers refer to `root`, which must stay alive during the call. Unknown groups are skipped, and
// a chart with none left gives nothing.
std::optional<model::Chart> read_chart_part(const XmlElement& root) {
  const XmlElement* chart_el = root.child("chart");
  const XmlElement* plot = chart_el != nullptr ? chart_el->child("plotArea") : nullptr;
  if (plot == nullptr) return std::nullopt;
  std::vector<std::pair<const XmlElement*, ChartKind>> groups;
  for (const XmlElement& c : plot->children)
    if (auto kind = group_kind(c)) groups.emplace_back(&c, *kind);
  if (groups.empty()) return std::nullopt;

  model::Chart chart;
  // Any second group makes a combination, even one of the same kind, as happens when part of the
  // series uses another axis pair.
  chart.kind = groups.size() == 1 ? groups.front().second : ChartKind::Combo;
  chart.style = 2;
  // The first group's axes count as the primary pair against which later groups are compared.
  const std::vector<std::string> reference_ids = axis_ids(*groups.front().first);
  std::vector<std::uint32_t> plot_order;  // each series' `order`, for a combination chart
  for (std::size_t g = 0; g < groups.size(); ++g) {
    const auto& [group, kind] = groups[g];
    if (shows_values(*group)) chart.data_labels = true;
    for (const XmlElement* ser : group->children_named("ser")) {
      model::Series s;
      // One entry per series, pushed in step with chart.series, as follow_combination_defaults
      // needs. A missing order takes the number of series read so far, so the third series gets 2.
      plot_order.push_back(
          read_unsigned<std::uint32_t>(val_of(ser->child("order"))).value_or(static_cast<std::uint32_t>(plot_order.size())));
      // A cell reference wins over literal text, and is passed through series_name_from_reference
      // so that the model does not mistake it for a plain name.
      if (const XmlElement* tx = ser->child("tx")) {
        const XmlElement* ref = tx->child("strRef");
        if (const XmlElement* f = ref != nullptr ? ref->child("f") : nullptr)
          s.name = series_name_from_reference(reference_text(f->text));
        else if (const XmlElement* v = tx->child("v"))
          s.name = v->text;
      }
      s.color = series_color(*ser);
      // Scatter and bubble series name their data xVal and yVal where others use cat and val; both
      // pairs land in the same fields. A series without values keeps an empty text.
      s.categories = read_data_ref(ser->child("cat"));
      if (!s.categories) s.categories = read_data_ref(ser->child("xVal"));
      auto values = read_data_ref(ser->child("val"));
      if (!values) values = read_data_ref(ser->child("yVal"));
      s.values = values.value_or("");
      s.bubble_sizes = read_data_ref(ser->child("bubbleSize"));
      // Bubbles sized by their own values are what a series without sizes is written as.
      if (s.bubble_sizes == s.values) s.bubble_sizes.reset();
      s.smooth = logical(ser->child("smooth"));
      if (kind == ChartKind::Pie || kind == ChartKind::Doughnut) read_explosions(*ser, s);
      for (const XmlElement* t : ser->children_named("trendline"))
        if (auto line = read_trendline(*t)) s.trendlines.push_back(std::move(*line));
      if (chart.kind == ChartKind::Combo) {
        s.kind = kind;
        // Ids 1, 2 in the first group and 3, 4 in a later one make the later one secondary; the
        // same ids in the same order keep it primary.
        s.secondary = g > 0 && axis_ids(*group) != reference_ids;
      }
      // The model has one switch for the chart, so labels on any group or series turn it on.
      if (shows_values(*ser)) chart.data_labels = true;
      chart.series.push_back(std::move(s));
    }
  }
  // Must wait until all groups are read, since the series of one group can be plotted between
  // those of another.
  if (chart.kind == ChartKind::Combo) follow_combination_defaults(chart.series, plot_order);

  const auto value_axes = plot->children_named("valAx");
  const XmlElement* category = plot->child("catAx");
  if (category == nullptr) category = plot->child("dateAx");
  const XmlElement* x_axis = category;
  // Outside scatter and bubble charts the first value axis in the file is taken as the vertical
  // one; a secondary axis's title is not read.
  const XmlElement* y_axis = value_axes.empty() ? nullptr : value_axes.front();
  const ChartKind first = groups.front().second;
  // Here both axes are value axes, so their sides tell them apart: bottom or top is X, left or
  // right is Y, and the first match of each wins. The first group's kind is tested because
  // chart.kind may be Combo.
  if (first == ChartKind::Scatter || first == ChartKind::ScatterLines || first == ChartKind::Bubble) {
    x_axis = y_axis = nullptr;
    for (const XmlElement* ax : value_axes) {
      const std::string_view pos = val_of(ax->child("axPos"));
      if (x_axis == nullptr && (pos == "b" || pos == "t")) x_axis = ax;
      if (y_axis == nullptr && (pos == "l" || pos == "r")) y_axis = ax;
    }
  }
  if (x_axis != nullptr) chart.x_title = read_title_text(x_axis->child("title"));
  if (y_axis != nullptr) chart.y_title = read_title_text(y_axis->child("title"));

  if (const XmlElement* legend = chart_el->child("legend")) {
    const std::string_view pos = val_of(legend->child("legendPos"));
    // A missing position, and any other than bottom, top or left, counts as right.
    chart.legend = pos == "b" ? model::LegendPos::Bottom
                   : pos == "t" ? model::LegendPos::Top
                   : pos == "l" ? model::LegendPos::Left
                                : model::LegendPos::Right;
  } else {
    // No legend element means the chart shows none, unlike a legend without a position.
    chart.legend = model::LegendPos::None;
  }
  chart.title = read_title_text(chart_el->child("title"));
  chart.text_sizes.base = text_props_size(&root);
  chart.text_sizes.title = title_size(chart_el->child("title"));
  chart.text_sizes.legend = text_props_size(chart_el->child("legend"));
  chart.text_sizes.axis = text_props_size(x_axis);
  chart.text_sizes.value_axis = text_props_size(y_axis);
  chart.text_sizes.data_labels = data_label_size(groups);
  chart.title_look = title_look(chart_el->child("title"));
  if (x_axis != nullptr) chart.x_title_look = title_look(x_axis->child("title"));
  if (y_axis != nullptr) chart.y_title_look = title_look(y_axis->child("title"));
  // One value axis with major lines is enough, secondary axes included.
  chart.gridlines = false;
  for (const XmlElement* ax : value_axes)
    if (ax->child("majorGridlines") != nullptr) chart.gridlines = true;
  if (const XmlElement* style = root.child("style"))
    chart.style = read_unsigned<std::uint32_t>(val_of(style)).value_or(2);
  if (const XmlElement* pivot = root.child("pivotSource"))
    if (const XmlElement* name = pivot->child("name"))
      if (const std::string_view n = core::trim_white_space(name->text); !n.empty()) chart.pivot = std::string(n);
  return chart;
}

}  // namespace tabulon::xlsx
