// The drawing of a worksheet: its floating pictures, shapes and charts with their anchors. One picture that
// cannot be read is skipped with a warning; the sheet and the other pictures stay.

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "workbook/records/chart_parts.hpp"
#include "workbook/records/sheet_records.hpp"
#include "xml/text_numbers.hpp"
#include "tabulon/core/ascii.hpp"
#include "tabulon/core/unicode.hpp"

namespace tabulon::xlsx {

namespace {

constexpr std::uint64_t kMaxPictureBytes = 536'870'912;

float pixels_from_emu(std::int64_t value) {
  const double px = std::clamp(static_cast<double>(value) / 9525.0, -10'000'000.0, 10'000'000.0);
  return std::max(static_cast<float>(px), 0.0f);
}

std::optional<std::int64_t> read_i64(std::string_view text) {
  text = core::trim_white_space(text);
  if (text.starts_with('+')) text.remove_prefix(1);
  std::int64_t value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
  return value;
}

// The id an object's cNvPr gives it; 0 (numbered on save) for none or one that is no id.
std::uint32_t drawing_id_of(const XmlElement& props) {
  const auto id = props.attr_raw("id");
  return id ? read_plain_unsigned<std::uint32_t>(core::trim_white_space(*id)).value_or(0) : 0;
}

std::int64_t child_i64(const XmlElement& el, std::string_view name) {
  const XmlElement* c = el.child(name);
  return c == nullptr ? 0 : read_i64(c->text).value_or(0);
}

struct Marker {
  std::uint32_t row = 0, col = 0;
  float dx = 0, dy = 0;
};

Marker read_marker(const XmlElement& el) {
  Marker m;
  m.col = static_cast<std::uint32_t>(std::clamp<std::int64_t>(child_i64(el, "col"), 0, core::kLastCol));
  m.row = static_cast<std::uint32_t>(std::clamp<std::int64_t>(child_i64(el, "row"), 0, core::kLastRow));
  m.dx = pixels_from_emu(child_i64(el, "colOff"));
  m.dy = pixels_from_emu(child_i64(el, "rowOff"));
  return m;
}

void read_ext(const XmlElement& anchor, model::Anchor& out) {
  if (const XmlElement* ext = anchor.child("ext")) {
    out.width = pixels_from_emu(ext->attr_i64("cx").value_or(0));
    out.height = pixels_from_emu(ext->attr_i64("cy").value_or(0));
  }
}

std::optional<model::Anchor> read_anchor(const XmlElement& el, const model::Sheet& sheet) {
  model::Anchor anchor;
  if (el.name == "twoCellAnchor" || el.name == "oneCellAnchor") {
    const XmlElement* from = el.child("from");
    if (from == nullptr) return std::nullopt;
    const Marker a = read_marker(*from);
    anchor.cell = {a.row, a.col};
    anchor.dx = a.dx;
    anchor.dy = a.dy;
    if (el.name == "oneCellAnchor") {
      anchor.mode = model::AnchorMode::MoveOnly;
      read_ext(el, anchor);
      return anchor;
    }
    const XmlElement* to = el.child("to");
    const Marker b = to != nullptr ? read_marker(*to) : a;
    const double x0 = sheet.col_offset(a.col) + a.dx, y0 = sheet.row_offset(a.row) + a.dy;
    const double x1 = sheet.col_offset(b.col) + b.dx, y1 = sheet.row_offset(b.row) + b.dy;
    anchor.width = static_cast<float>(std::max(x1 - x0, 0.0));
    anchor.height = static_cast<float>(std::max(y1 - y0, 0.0));
    const auto edit = el.attr_raw("editAs");
    if (edit == std::optional<std::string_view>("oneCell")) anchor.mode = model::AnchorMode::MoveOnly;
    if (edit == std::optional<std::string_view>("absolute")) anchor.mode = model::AnchorMode::Absolute;
    return anchor;
  }
  if (el.name == "absoluteAnchor") {
    double x = 0, y = 0;
    if (const XmlElement* pos = el.child("pos")) {
      x = pixels_from_emu(pos->attr_i64("x").value_or(0));
      y = pixels_from_emu(pos->attr_i64("y").value_or(0));
    }
    anchor.cell = {sheet.row_index_at_offset(y), sheet.col_index_at_offset(x)};
    anchor.dx = static_cast<float>(std::max(x - sheet.col_offset(anchor.cell.col), 0.0));
    anchor.dy = static_cast<float>(std::max(y - sheet.row_offset(anchor.cell.row), 0.0));
    anchor.mode = model::AnchorMode::Absolute;
    read_ext(el, anchor);
    return anchor;
  }
  return std::nullopt;
}

// The anchor's objects, a compatibility block replaced by the branch this reader understands.
std::vector<const XmlElement*> content_elements(const XmlElement& anchor) {
  std::vector<const XmlElement*> out;
  for (const XmlElement& c : anchor.children) {
    if (c.name != "AlternateContent") {
      out.push_back(&c);
      continue;
    }
    const XmlElement* choice = c.child("Choice");
    const XmlElement* branch = choice != nullptr && choice->child("graphicFrame") != nullptr ? choice : c.child("Fallback");
    if (branch != nullptr)
      for (const XmlElement& inner : branch->children) out.push_back(&inner);
  }
  return out;
}

std::string mime_from_part_name(std::string_view name) {
  const std::size_t dot = name.rfind('.');
  const std::string ext = core::ascii_lower(dot == std::string_view::npos ? name : name.substr(dot + 1));
  static constexpr std::pair<std::string_view, std::string_view> kTypes[] = {
      {"png", "image/png"},   {"jpg", "image/jpeg"},    {"jpe", "image/jpeg"},   {"jpeg", "image/jpeg"},
      {"gif", "image/gif"},   {"bmp", "image/bmp"},     {"tif", "image/tiff"},   {"tiff", "image/tiff"},
      {"svg", "image/svg+xml"}, {"emf", "image/x-emf"}, {"wmf", "image/x-wmf"},  {"webp", "image/webp"}};
  for (const auto& [e, type] : kTypes)
    if (ext == e) return std::string(type);
  return "application/octet-stream";
}

void read_picture(WorkbookReadContext& ctx, const XmlElement& pic, std::span<const Relationship> rels,
                  const model::Anchor& anchor, model::Sheet& sheet) {
  const XmlElement* fill = pic.child("blipFill");
  const XmlElement* blip = fill != nullptr ? fill->child("blip") : nullptr;
  const auto embed = blip != nullptr ? blip->attr_raw("embed") : std::nullopt;
  if (!embed) return;
  auto rel = std::find_if(rels.begin(), rels.end(), [&](const Relationship& r) { return r.id == *embed && !r.external; });
  if (rel == rels.end()) {
    ctx.warn("a linked (not embedded) picture was skipped");
    return;
  }
  // Pictures share one budget per workbook, so many large ones cannot exhaust memory.
  const std::uint64_t left = kMaxPictureBytesTotal - std::min(ctx.picture_bytes, kMaxPictureBytesTotal);
  auto bytes = read_part_bytes(ctx.package, rel->target, std::min(kMaxPictureBytes, left));
  if (!bytes) {
    if (bytes.error().kind == XlsxErrorKind::TooLarge && left < kMaxPictureBytes)
      ctx.warn("pictures past 128 MiB in total were skipped");
    else
      ctx.warn("picture " + rel->target + " was skipped: " + bytes.error().display());
    return;
  }
  if (!*bytes) {
    ctx.warn("missing picture " + rel->target);
    return;
  }
  ctx.picture_bytes += (*bytes)->size();
  model::Image image;
  image.id = ctx.next_object_id;
  if (ctx.next_object_id != UINT32_MAX) ++ctx.next_object_id;
  image.anchor = anchor;
  image.data.assign((*bytes)->begin(), (*bytes)->end());
  image.mime = mime_from_part_name(rel->target);
  if (const XmlElement* nv = pic.child("nvPicPr")) {
    if (const XmlElement* c = nv->child("cNvPr")) {
      image.alt = text_attr(*c, "descr");
      image.name = text_attr(*c, "name");
      image.drawing_id = drawing_id_of(*c);
    }
  }
  sheet.images.push_back(std::move(image));
}

// A chart frame: the classic or extended chart part it names. Errors: a part over a size limit.
XlsxStatus read_chart_frame(WorkbookReadContext& ctx, const XmlElement& frame, std::span<const Relationship> rels,
                            const model::Anchor& anchor, model::Sheet& sheet) {
  static constexpr std::string_view kPath[] = {"graphic", "graphicData"};
  const XmlElement* data = frame.child_path(kPath);
  if (data != nullptr && place_slicer(ctx, *data, anchor, sheet)) return {};
  const XmlElement* chart_el = data != nullptr ? data->child("chart") : nullptr;
  const auto id = chart_el != nullptr ? chart_el->attr_raw("id") : std::nullopt;
  if (!id) {
    ctx.warn("embedded objects other than charts are not imported");
    return {};
  }
  auto rel = std::find_if(rels.begin(), rels.end(), [&](const Relationship& r) { return r.id == *id && !r.external; });
  if (rel == rels.end()) return {};
  const bool extended = core::ascii_lower(rel->type).ends_with("chartex");
  if (!extended && rel->type != "chart") return {};
  bool points_dropped = false;
  auto root = read_chart_part_xml(ctx.package, rel->target, ctx.warnings, points_dropped);
  if (!root) return std::unexpected(root.error());
  if (!*root) return {};
  if (points_dropped)
    ctx.warn("chart " + rel->target + ": data points past the first " + std::to_string(kMaxChartPoints) +
             " were dropped");
  std::optional<model::Chart> chart = extended ? read_chartex_part(**root, ctx.chart_names) : read_chart_part(**root);
  if (!chart) {
    ctx.warn("chart " + rel->target + " holds no chart this program reads; skipped");
    return {};
  }
  chart->anchor = anchor;
  if (const XmlElement* nv = frame.child("nvGraphicFramePr")) {
    if (const XmlElement* c = nv->child("cNvPr")) {
      chart->name = text_attr(*c, "name");
      chart->drawing_id = drawing_id_of(*c);
    }
  }
  chart->id = ctx.next_object_id;
  if (ctx.next_object_id != UINT32_MAX) ++ctx.next_object_id;
  ctx.object_parts.emplace_back(chart->id, rel->target);
  sheet.charts.push_back(std::move(*chart));
  return {};
}

// A shape's name and click link, the link through the drawing's relationships: an address
// outside, or a place in the workbook, written after "#".
void read_shape_identity(const XmlElement& sp, std::span<const Relationship> rels, model::Shape& shape) {
  const XmlElement* nv = sp.child("nvSpPr");
  if (nv == nullptr) nv = sp.child("nvCxnSpPr");
  const XmlElement* props = nv != nullptr ? nv->child("cNvPr") : nullptr;
  if (props == nullptr) return;
  shape.name = text_attr(*props, "name");
  shape.drawing_id = drawing_id_of(*props);
  const XmlElement* click = props->child("hlinkClick");
  const auto id = click != nullptr ? click->attr_raw("id") : std::nullopt;
  if (!id || id->empty()) return;
  const auto rel = std::ranges::find_if(rels, [&](const Relationship& r) { return r.id == *id; });
  if (rel == rels.end()) return;
  std::string_view target = core::trim_white_space(rel->target);
  const bool place = target.starts_with('#');
  if (place) target.remove_prefix(1);
  if (core::trim_white_space(target).empty()) return;
  model::Hyperlink link{std::string(target), std::nullopt, !place};
  if (auto tip = click->attr_raw("tooltip")) link.tooltip = std::string(*tip);
  shape.link = std::move(link);
}

// Whether the object's own properties hide it ("hidden" on its cNvPr): a hidden object is
// kept and written back hidden, never shown.
bool drawing_hidden(const XmlElement& content) {
  for (const char* nv : {"nvPicPr", "nvSpPr", "nvCxnSpPr", "nvGraphicFramePr"})
    if (const XmlElement* props = content.child(nv))
      if (const XmlElement* c = props->child("cNvPr")) return is_true(*c, "hidden");
  return false;
}

// Marks the objects a content element added to a list as hidden.
template <class List>
void mark_hidden(List& list, std::size_t before) {
  for (std::size_t i = before; i < list.size(); ++i) list[i].hidden = true;
}

// Gives the objects a content element added to a list their places in the file's order.
template <class List>
void place_in_file_order(List& list, std::size_t before, std::uint32_t& place) {
  for (std::size_t i = before; i < list.size(); ++i) list[i].stack = ++place;
}

}  // namespace

XlsxStatus read_drawing(WorkbookReadContext& ctx, std::string_view part, model::Sheet& sheet) {
  auto root = read_part_xml_or_warn(ctx.package, part, ctx.warnings);
  if (!root) return std::unexpected(root.error());
  if (!*root) return {};
  auto rels = read_part_relationships(ctx.package, part);
  if (!rels) return std::unexpected(rels.error());
  // The anchors' order is the stacking order, backmost first.
  std::uint32_t place = 0;
  for (const XmlElement& el : (*root)->children) {
    const auto anchor = read_anchor(el, sheet);
    if (!anchor) continue;
    for (const XmlElement* content : content_elements(el)) {
      const bool hidden = drawing_hidden(*content);
      const std::size_t images = sheet.images.size(), shapes = sheet.shapes.size(), charts = sheet.charts.size();
      if (content->name == "pic") {
        read_picture(ctx, *content, *rels, *anchor, sheet);
      } else if ((content->name == "sp" || content->name == "cxnSp") && content->child("spPr") != nullptr) {
        model::Shape shape = read_ink_shape(*content, *anchor).value_or(model::Shape{});
        if (shape.kind != model::ShapeKind::Ink) shape = read_preset_shape(*content);
        read_shape_identity(*content, *rels, shape);
        shape.anchor = *anchor;
        shape.id = ctx.next_object_id;
        if (ctx.next_object_id != UINT32_MAX) ++ctx.next_object_id;
        sheet.shapes.push_back(std::move(shape));
      } else if (content->name == "graphicFrame") {
        if (auto read = read_chart_frame(ctx, *content, *rels, *anchor, sheet); !read) return read;
      } else if (content->name == "grpSp") {
        ctx.warn("grouped shapes are not supported and were skipped");
      }
      place_in_file_order(sheet.images, images, place);
      place_in_file_order(sheet.shapes, shapes, place);
      place_in_file_order(sheet.charts, charts, place);
      if (hidden) {
        mark_hidden(sheet.images, images);
        mark_hidden(sheet.shapes, shapes);
        mark_hidden(sheet.charts, charts);
      }
    }
  }
  model::set_stacking_order(sheet, model::stacking_order(sheet));
  return {};
}

}  // namespace tabulon::xlsx
