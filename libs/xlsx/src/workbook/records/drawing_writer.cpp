// The drawing of a worksheet: each floating picture as a media part, anchored by two cells
// in one drawing part, and the `drawing` element that names it.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "workbook/records/chart_parts.hpp"
#include "workbook/sheet_writer.hpp"
#include "tabulon/core/ascii.hpp"
#include "tabulon/xlsx/xml.hpp"

namespace tabulon::xlsx::detail {

namespace {

// Turns a sheet's pictures, charts, shapes and slicers into one drawing part with its
// relationships, plus the media and chart parts it points to. write_drawing goes through the
// objects in stacking order, opens an anchor with two_cell_anchor_open, adds the object's own
// element and closes the anchor again. Part numbers come from counters in the package, so drawings
// of different sheets don't collide, while drawing_rels and the object ids belong to one drawing.
// A part is added and related first, because the element that shows it quotes the relationship id.
// SharedChartParts lets equal charts of a sheet reuse one part.
constexpr std::string_view kDrawingType = "application/vnd.openxmlformats-officedocument.drawing+xml";
constexpr std::string_view kChartType = "application/vnd.openxmlformats-officedocument.drawingml.chart+xml";
constexpr std::string_view kChartExType = "application/vnd.ms-office.chartex+xml";

// Pixels become English Metric Units at 9525 to the pixel, so 64 pixels give 609600. Zero,
// negative and NaN input give "0", as the negated comparison catches them together.
std::string emu(double pixels) {
  if (!(pixels > 0)) return "0";
  const double value = std::round(pixels * 9525);
  // A double this large may not fit a signed 64-bit integer, and such a cast is undefined, so the
  // result is pinned to the largest value first.
  if (value >= 9.2e18) return std::to_string(std::numeric_limits<std::int64_t>::max());
  return std::to_string(static_cast<std::int64_t>(value));
}

std::string marker(std::string_view name, std::uint32_t col, double col_off, std::uint32_t row, double row_off) {
  return "<xdr:" + std::string(name) + "><xdr:col>" + std::to_string(col) + "</xdr:col><xdr:colOff>" +
         emu(col_off) + "</xdr:colOff><xdr:row>" + std::to_string(row) + "</xdr:row><xdr:rowOff>" +
         emu(row_off) + "</xdr:rowOff></xdr:" + std::string(name) + ">";
}

// Finds both corners in pixels from the sheet's edge, then turns them back into a cell plus a
// remainder. The element is left open: the caller adds the object, the client data and the closing
// tag.
std::string two_cell_anchor_open(const model::Sheet& sheet, const model::Anchor& anchor) {
  const double x0 = sheet.col_offset(anchor.cell.col) + anchor.dx;
  const double y0 = sheet.row_offset(anchor.cell.row) + anchor.dy;
  const double x1 = x0 + std::max(anchor.width, 0.0f);
  const double y1 = y0 + std::max(anchor.height, 0.0f);
  const std::uint32_t end_col = sheet.col_index_at_offset(x1);
  const std::uint32_t end_row = sheet.row_index_at_offset(y1);
  std::string out = "<xdr:twoCellAnchor";
  // A mode other than these two writes no attribute, and the format then assumes twoCell, an
  // object that moves and resizes with its cells.
  if (anchor.mode == model::AnchorMode::MoveOnly) out += " editAs=\"oneCell\"";
  if (anchor.mode == model::AnchorMode::Absolute) out += " editAs=\"absolute\"";
  // A negative offset starts the object in a line before its cell: that line is the one
  // written, so the object keeps its place (no earlier than the sheet's edge).
  const std::uint32_t start_col = anchor.dx < 0 ? sheet.col_index_at_offset(std::max(x0, 0.0)) : anchor.cell.col;
  // With 64-pixel rows, an anchor in row 2 with dy -10 has y0 = 118, so it starts in row 1 at 54
  // pixels. A y0 below zero is looked up as 0, and emu then writes the negative remainder as 0.
  const std::uint32_t start_row = anchor.dy < 0 ? sheet.row_index_at_offset(std::max(y0, 0.0)) : anchor.cell.row;
  out += ">" +
         marker("from", start_col, x0 - sheet.col_offset(start_col), start_row, y0 - sheet.row_offset(start_row)) +
         marker("to", end_col, x1 - sheet.col_offset(end_col), end_row, y1 - sheet.row_offset(end_row));
  return out;
}

// The offset stays at 0,0 because the anchor places the object. read_ink_shape insists on this
// zero offset and on a size that agrees with the anchor.
std::string xfrm_xml(const model::Anchor& anchor) {
  return "<a:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"" + emu(anchor.width) + "\" cy=\"" + emu(anchor.height) +
         "\"/></a:xfrm>";
}

// The frame that places a chart; an extended chart is offered to programs that know it, with a
// plain box for the others.
std::string chart_frame(const model::Chart& chart, const std::string& rel, std::size_t id, const std::string& number) {
  // The default name uses the part number, so unnamed frames that share a part also share a name,
  // such as "Chart 3".
  const std::string name = chart.name.empty() ? "Chart " + number : xml_escape_attr(chart.name);
  // Used in both branches of an extended chart. A reader takes just one of them, so the repeated
  // id does not clash.
  const std::string nv = "<xdr:cNvPr id=\"" + std::to_string(id) + "\" name=\"" + name + "\"" +
                         hidden_attribute(chart.hidden) + "/>";
  const std::string ext = "<a:off x=\"0\" y=\"0\"/><a:ext cx=\"" + emu(chart.anchor.width) + "\" cy=\"" +
                          emu(chart.anchor.height) + "\"/>";
  const bool extended = is_extended_chart_kind(chart.kind);
  std::string frame = "<xdr:graphicFrame macro=\"\"><xdr:nvGraphicFramePr>" + nv +
                      "<xdr:cNvGraphicFramePr/></xdr:nvGraphicFramePr><xdr:xfrm>" + ext + "</xdr:xfrm><a:graphic>";
  if (!extended)
    return frame + "<a:graphicData uri=\"http://schemas.openxmlformats.org/drawingml/2006/chart\"><c:chart r:id=\"" +
           rel + "\"/></a:graphicData></a:graphic></xdr:graphicFrame>";
  // The c prefix comes from the root element that write_drawing opens; cx is not declared there,
  // so this element declares it itself.
  frame += "<a:graphicData uri=\"http://schemas.microsoft.com/office/drawing/2014/chartex\"><cx:chart "
           "xmlns:cx=\"http://schemas.microsoft.com/office/drawing/2014/chartex\" r:id=\"" + rel +
           "\"/></a:graphicData></a:graphic></xdr:graphicFrame>";
  // Requires names a prefix that must be declared in scope, so cx1 is declared here although no
  // element uses it. A reader that does not know its namespace takes the fallback box, which has
  // the same size.
  return "<mc:AlternateContent xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\"><mc:Choice "
         "xmlns:cx1=\"http://schemas.microsoft.com/office/drawing/2015/9/8/chartex\" Requires=\"cx1\">" + frame +
         "</mc:Choice><mc:Fallback><xdr:sp macro=\"\" textlink=\"\"><xdr:nvSpPr>" + nv +
         "<xdr:cNvSpPr><a:spLocks noTextEdit=\"1\"/></xdr:cNvSpPr></xdr:nvSpPr><xdr:spPr><a:xfrm>" + ext +
         "</a:xfrm><a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom></xdr:spPr><xdr:txBody><a:bodyPr/><a:lstStyle/>"
         "<a:p><a:r><a:t>This chart cannot be shown by this program.</a:t></a:r></a:p></xdr:txBody></xdr:sp>"
         "</mc:Fallback></mc:AlternateContent>";
}

// Writes the chart's part (and an extended chart's style and colour parts) numbered `n`;
// returns the drawing's relationship id for it.
std::string add_chart_parts(const model::Workbook& workbook, std::size_t sheet_index, const model::Chart& chart,
                            const std::string& n, PackageWriter& package, Relationships& drawing_rels,
                            const KeptPartsContext& kept) {
  // An ordinary chart gets a relationships part just when something was kept for it. An extended
  // chart, handled below, has at least its style and colour relationships, so its part is written
  // without a test.
  if (!is_extended_chart_kind(chart.kind)) {
    package.add_part("xl/charts/chart" + n + ".xml", kChartType, write_chart_part(workbook, sheet_index, chart));
    Relationships chart_rels;
    add_kept_object_relationships(kept, chart.id, chart_rels);
    if (!chart_rels.empty())
      package.add_part("xl/charts/_rels/chart" + n + ".xml.rels", std::nullopt, chart_rels.to_xml());
    return drawing_rels.add_kind("chart", "../charts/chart" + n + ".xml");
  }
  package.add_part("xl/charts/chartEx" + n + ".xml", kChartExType,
                   write_chartex_part(workbook, sheet_index, chart, package.chart_names));
  package.add_part("xl/charts/style" + n + ".xml", "application/vnd.ms-office.chartstyle+xml", write_chart_style_part());
  package.add_part("xl/charts/colors" + n + ".xml", "application/vnd.ms-office.chartcolorstyle+xml",
                   write_chart_colors_part());
  Relationships chart_rels;
  chart_rels.add_type("http://schemas.microsoft.com/office/2011/relationships/chartStyle", "style" + n + ".xml");
  chart_rels.add_type("http://schemas.microsoft.com/office/2011/relationships/chartColorStyle", "colors" + n + ".xml");
  add_kept_object_relationships(kept, chart.id, chart_rels);
  package.add_part("xl/charts/_rels/chartEx" + n + ".xml.rels", std::nullopt, chart_rels.to_xml());
  return drawing_rels.add_type("http://schemas.microsoft.com/office/2014/relationships/chartEx",
                               "../charts/chartEx" + n + ".xml");
}

// Frames that show the same chart share its part: charts that differ only in their id,
// place and stacking are written once. Charts are bucketed by a few fields and then compared whole, so a
// sheet of many frames of one chart costs one part, and one of many different charts no
// more comparisons than it has look-alikes.
class SharedChartParts {
 public:
  /// The relationship id and part number of a chart equal to this one already written.
  [[nodiscard]] const std::pair<std::string, std::string>* find(const model::Chart& chart) const {
    // The result points into a bucket, and a later add may move it, so write_chart copies both
    // strings before going on.
    auto bucket = buckets_.find(bucket_key(chart));
    if (bucket == buckets_.end()) return nullptr;
    for (const Written& written : bucket->second)
      if (same_part(*written.chart, chart)) return &written.part;
    return nullptr;
  }
  /// Records a written chart; `chart` outlives this index (it is the sheet's).
  void add(const model::Chart& chart, std::string rel, std::string number) {
    buckets_[bucket_key(chart)].push_back({&chart, {std::move(rel), std::move(number)}});
  }

 private:
  struct Written {
    const model::Chart* chart;
    std::pair<std::string, std::string> part;
  };
  // The key must rest on fields that same_part also compares; otherwise equal charts could land in
  // different buckets and be written twice. Different charts with the same key cost a comparison
  // and nothing more.
  static std::size_t bucket_key(const model::Chart& chart) {
    const std::string_view values = chart.series.empty() ? std::string_view() : chart.series.front().values;
    return std::hash<std::string_view>{}(values) ^ (static_cast<std::size_t>(chart.kind) << 1) ^
           (chart.series.size() << 9);
  }
  static bool same_part(const model::Chart& a, const model::Chart& b) {
    if (a.kind != b.kind || a.series.size() != b.series.size() || a.title != b.title) return false;
    // The copy takes over a's id, anchor and stack, so the equality test sees just the remaining
    // fields. A chart repeated at another cell passes, while one of another kind or title was
    // turned away before the costly copy.
    model::Chart placed = b;
    placed.id = a.id;
    placed.anchor = a.anchor;
    placed.stack = a.stack;
    return placed == a;
  }
  std::unordered_map<std::size_t, std::vector<Written>> buckets_;
};

// A shape's click link as a relationship of the drawing: an address as it is, a place in the
// workbook after "#", both marked external, as a link's target is no part of the package.
std::string shape_link_relationship(const model::Shape& shape, Relationships& drawing_rels) {
  if (!shape.link) return {};
  std::string_view target = core::trim_white_space(shape.link->target);
  if (target.empty()) return {};
  if (shape.link->external || looks_external(target)) return drawing_rels.add_external_kind("hyperlink", target);
  // A place in the workbook stays inside the document: marked external, readers would turn it
  // into a link to the file on disk.
  while (target.starts_with('#')) target.remove_prefix(1);
  // Leading marks were stripped so that exactly one is written: "Sheet2!A1" and "##Sheet2!A1" both
  // give "#Sheet2!A1".
  return drawing_rels.add_kind("hyperlink", "#" + std::string(target));
}

}  // namespace

// The declared type wins over the bytes, and its case is ignored, so "IMAGE/JPG" gives "jpeg"
// whatever the data holds. Signatures are tried when the type is not in the table, and data that
// matches none counts as png.
std::string_view sniff_image_type(std::string_view mime, std::string_view data) {
  const std::string lower = core::ascii_lower(mime);
  static constexpr std::pair<std::string_view, std::string_view> kByMime[] = {
      {"image/png", "png"},   {"image/jpeg", "jpeg"},   {"image/jpg", "jpeg"},
      {"image/gif", "gif"},   {"image/bmp", "bmp"},     {"image/tiff", "tiff"},
      {"image/webp", "webp"}, {"image/x-emf", "emf"},   {"image/x-wmf", "wmf"},
      {"image/svg+xml", "svg"}};
  for (const auto& [type, ext] : kByMime)
    if (lower == type) return ext;
  if (data.starts_with("\x89PNG")) return "png";
  if (data.starts_with("\xFF\xD8")) return "jpeg";
  if (data.starts_with("GIF8")) return "gif";
  return "png";
}

// Reverses the table in sniff_image_type, with "png" covered by the final return. An extension
// added there needs a row here too, or its parts are declared as image/png.
std::string_view image_mime_for_ext(std::string_view ext) {
  static constexpr std::pair<std::string_view, std::string_view> kTypes[] = {
      {"jpeg", "image/jpeg"}, {"tiff", "image/tiff"},    {"webp", "image/webp"},
      {"gif", "image/gif"},   {"bmp", "image/bmp"},      {"svg", "image/svg+xml"},
      {"emf", "image/x-emf"}, {"wmf", "image/x-wmf"}};
  for (const auto& [e, type] : kTypes)
    if (ext == e) return type;
  return "image/png";
}

// Leaves the package and `out` untouched when the sheet has nothing to draw. Otherwise `text`
// grows object by object and becomes a part at the end, when drawing_rels is complete.
void write_drawing(const model::Workbook& workbook, std::size_t sheet_index, const KeptPartsContext& kept,
                   PackageWriter& package, Relationships& rels, std::string& out) {
  const model::Sheet& sheet = *workbook.sheet(sheet_index);
  const model::Theme& theme = workbook.theme;
  const std::string twins = kept_drawing_anchors_xml(kept);
  // A slicer counts here by the same test that the loop below uses, so slicers that would be
  // skipped do not cause a drawing by themselves.
  const bool slicers = std::ranges::any_of(sheet.slicers, [&](const model::Slicer& s) { return slicer_written(sheet, s); });
  if (sheet.images.empty() && sheet.shapes.empty() && sheet.charts.empty() && !slicers && twins.empty()) return;
  const std::string d = std::to_string(++package.drawing_parts);
  Relationships drawing_rels;
  std::string text(kXmlDeclaration);
  text += "<xdr:wsDr xmlns:xdr=\"http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing\" "
          "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" "
          "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" "
          "xmlns:c=\"http://schemas.openxmlformats.org/drawingml/2006/chart\">";
  // Counts the objects placed so far, of whatever kind. It feeds the default picture name, so a
  // nameless picture after two other objects is "Picture 3".
  std::size_t p = 0;
  // Each object keeps the id the file gave it while no earlier one of this drawing took it;
  // the others get the lowest ids from 2 up that no object keeps.
  std::set<std::uint32_t> kept_ids;
  // The ids are gathered from the three lists first, so that a new id handed to an early object is
  // not one that a later object brings along.
  for (const model::Image& image : sheet.images) kept_ids.insert(image.drawing_id);
  for (const model::Chart& chart : sheet.charts) kept_ids.insert(chart.drawing_id);
  for (const model::Shape& shape : sheet.shapes) kept_ids.insert(shape.drawing_id);
  std::set<std::uint32_t> taken;
  std::uint32_t next_free = 2;
  // Given ids 5, 5 and 0 in this order yield 5, 2 and 3: the second 5 is already taken, and 0
  // means no id. A call uses up an id, so it is made once per object.
  const auto take_id = [&](std::uint32_t given) -> std::size_t {
    if (given != 0 && taken.insert(given).second) return given;
    while (kept_ids.contains(next_free) || taken.contains(next_free)) ++next_free;
    taken.insert(next_free);
    return next_free++;
  };
  const auto write_image = [&](const model::Image& image) {
    // A picture without bytes is skipped before it uses up a file number, an id or a place in the
    // count.
    if (image.data.empty()) return;
    const std::string_view bytes(reinterpret_cast<const char*>(image.data.data()), image.data.size());
    // The media part is added without a content type of its own, so the default registered for its
    // extension has to supply it.
    const std::string_view ext = sniff_image_type(image.mime, bytes);
    package.add_default(ext, image_mime_for_ext(ext));
    const std::string file = "image" + std::to_string(++package.image_parts) + "." + std::string(ext);
    package.add_part("xl/media/" + file, std::nullopt, std::string(bytes));
    const std::string rel = drawing_rels.add_kind("image", "../media/" + file);
    text += two_cell_anchor_open(sheet, image.anchor);
    const std::size_t id = take_id(image.drawing_id);
    const std::string name = image.name.empty() ? "Picture " + std::to_string(p + 1) : xml_escape_attr(image.name);
    text += "<xdr:pic><xdr:nvPicPr><xdr:cNvPr id=\"" + std::to_string(id) + "\" name=\"" + name +
            "\" descr=\"" + xml_escape_attr(image.alt) + "\"" +
            hidden_attribute(image.hidden) + "/><xdr:cNvPicPr><a:picLocks noChangeAspect=\"1\"/></xdr:cNvPicPr></xdr:nvPicPr>"
            "<xdr:blipFill><a:blip r:embed=\"" + rel + "\"/><a:stretch><a:fillRect/></a:stretch></xdr:blipFill>"
            "<xdr:spPr>" + xfrm_xml(image.anchor) + "<a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom>"
            "</xdr:spPr></xdr:pic><xdr:clientData/></xdr:twoCellAnchor>";
    ++p;
  };
  SharedChartParts shared_charts;
  const auto write_chart = [&](const model::Chart& chart) {
    std::string rel;
    std::string n;
    // A repeated chart adds no part, but still gets its own anchor, frame and id below.
    if (const auto* written = shared_charts.find(chart)) {
      rel = written->first;
      n = written->second;
    } else {
      n = std::to_string(++package.chart_parts);
      rel = add_chart_parts(workbook, sheet_index, chart, n, package, drawing_rels, kept);
      shared_charts.add(chart, rel, n);
    }
    text += two_cell_anchor_open(sheet, chart.anchor) + chart_frame(chart, rel, take_id(chart.drawing_id), n) +
            "<xdr:clientData/></xdr:twoCellAnchor>";
    ++p;
  };
  const auto write_shape = [&](const model::Shape& shape) {
    const std::string xfrm = xfrm_xml(shape.anchor);
    const std::size_t id = take_id(shape.drawing_id);
    std::string element = write_ink_shape(shape, theme, id, xfrm);
    // write_ink_shape returns nothing for a shape that is not ink or that it cannot express, and
    // the shape is then written as a preset. The link relationship is made on this path.
    if (element.empty()) element = write_preset_shape(shape, theme, id, shape_link_relationship(shape, drawing_rels), xfrm);
    text += two_cell_anchor_open(sheet, shape.anchor) + element + "<xdr:clientData/></xdr:twoCellAnchor>";
    ++p;
  };
  // Anchors in the stacking order, backmost first: readers stack them as they come.
  for (const model::StackedObject object : model::stacking_order(sheet)) {
    switch (object.kind) {
      case model::StackedObject::Kind::Image: write_image(sheet.images[object.index]); break;
      case model::StackedObject::Kind::Chart: write_chart(sheet.charts[object.index]); break;
      case model::StackedObject::Kind::Shape: write_shape(sheet.shapes[object.index]); break;
    }
  }
  // A slicer's frame, for programs that know slicers; others show a plain box in its place.
  for (std::size_t i = 0; i < sheet.slicers.size(); ++i) {
    const model::Slicer& slicer = sheet.slicers[i];
    if (!slicer_written(sheet, slicer)) continue;
    const std::string name = xml_escape_attr(slicer_names(workbook, sheet_index, i, package).first);
    // Slicers of tables came later than those of PivotTables, and say so.
    const bool of_table = slicer.pivot.empty();
    // The prefix in Requires decides who sees the frame: sle15 for a table's slicer, a14 for a
    // PivotTable's. The frame's own size is 0 by 0, as the anchor places it, while the fallback
    // box carries the real size. take_id(0) asks for a free id.
    text += two_cell_anchor_open(sheet, slicer.anchor) +
            "<mc:AlternateContent xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\">" +
            (of_table ? "<mc:Choice xmlns:sle15=\"http://schemas.microsoft.com/office/drawing/2012/slicer\" "
                        "Requires=\"sle15\">"
                      : "<mc:Choice xmlns:a14=\"http://schemas.microsoft.com/office/drawing/2010/main\" "
                        "Requires=\"a14\">") +
            "<xdr:graphicFrame macro=\"\"><xdr:nvGraphicFramePr><xdr:cNvPr id=\"" + std::to_string(take_id(0)) +
            "\" name=\"" + name + "\"/><xdr:cNvGraphicFramePr/></xdr:nvGraphicFramePr>"
            "<xdr:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"0\" cy=\"0\"/></xdr:xfrm><a:graphic>"
            "<a:graphicData uri=\"http://schemas.microsoft.com/office/drawing/2010/slicer\">"
            "<sle:slicer xmlns:sle=\"http://schemas.microsoft.com/office/drawing/2010/slicer\" name=\"" + name +
            "\"/></a:graphicData></a:graphic></xdr:graphicFrame></mc:Choice><mc:Fallback><xdr:sp macro=\"\" "
            "textlink=\"\"><xdr:nvSpPr><xdr:cNvPr id=\"0\" name=\"\"/><xdr:cNvSpPr><a:spLocks noTextEdit=\"1\"/>"
            "</xdr:cNvSpPr></xdr:nvSpPr><xdr:spPr>" + xfrm_xml(slicer.anchor) +
            "<a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom><a:solidFill><a:prstClr val=\"white\"/></a:solidFill>"
            "<a:ln w=\"1\"><a:solidFill><a:prstClr val=\"green\"/></a:solidFill></a:ln></xdr:spPr><xdr:txBody>"
            "<a:bodyPr vertOverflow=\"clip\" horzOverflow=\"clip\"/><a:lstStyle/><a:p><a:r><a:rPr lang=\"en-US\" "
            "sz=\"1100\"/><a:t>A slicer of " + (of_table ? "table " : "PivotTable ") +
            xml_escape_text(of_table ? slicer.table : slicer.pivot) +
            " filters this column: " + xml_escape_text(slicer.caption) +
            "</a:t></a:r></a:p></xdr:txBody></xdr:sp></mc:Fallback></mc:AlternateContent>"
            "<xdr:clientData/></xdr:twoCellAnchor>";
    ++p;
  }
  // These anchors come after the slicers, so they stack in front of the objects above.
  text += twins;
  text += "</xdr:wsDr>";
  const std::string file = "drawing" + d + ".xml";
  package.add_part("xl/drawings/" + file, kDrawingType, std::move(text));
  if (!drawing_rels.empty())
    package.add_part("xl/drawings/_rels/" + file + ".rels", std::nullopt, drawing_rels.to_xml());
  // This id comes from the sheet's relationships, not from drawing_rels, because the element goes
  // into the sheet's own XML.
  out += "<drawing r:id=\"" + rels.add_kind("drawing", "../drawings/" + file) + "\"/>";
}

}  // namespace tabulon::xlsx::detail
