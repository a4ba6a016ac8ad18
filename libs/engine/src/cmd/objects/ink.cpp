// The Draw tab: the pen state the grid reads (draw.pen, draw.eraser, draw.lasso), a stroke
// stored as an ink shape (draw.stroke) and a stroke turned into a regular shape
// (draw.inkToShape). An ink shape keeps its path in its text, its colour as its line and
// its pen width in the red of its fill.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "cmd/objects/object_support.hpp"
#include "cmd/objects/objects_commands.hpp"

namespace tabulon::engine::objects {
namespace {

// Counts the points that are kept, not those sent. Once a stroke has this many, the rest are
// dropped without an error.
constexpr std::size_t kMaxStrokePoints = 20'000;
// The last resort when a colour text can't be parsed. It is the same colour as the "#1F5FC9" text
// in run_draw_stroke, so the two have to change together.
constexpr std::uint32_t kDefaultInk = 0x1F5FC9;

// An absent field leaves its part of the pen as it is, except `on`, whose absence means toggle.
struct PenParams {
  std::optional<bool> on;
  std::optional<std::string> color;
  std::optional<double> width;
  static const jsonbook::RecordSpec& record_spec() {
    using P = PenParams;
    return describe_params<P>("PenParams",
                              std::array{param<&P::on>("on"), param<&P::color>("color"), param<&P::width>("width")});
  }
};

struct EraserParams {
  std::optional<bool> on;
  static const jsonbook::RecordSpec& record_spec() {
    return describe_params<EraserParams>("EraserParams", std::array{param<&EraserParams::on>("on")});
  }
};

// `points` stays raw JSON, because unusable entries are passed over one by one later instead of
// failing the whole request.
struct StrokeParams {
  AnyParam points;
  std::optional<std::string> color;
  std::optional<double> width;
  static const jsonbook::RecordSpec& record_spec() {
    using P = StrokeParams;
    return describe_params<P>("StrokeParams", std::array{param<&P::points>("points"), param<&P::color>("color"),
                                                         param<&P::width>("width")});
  }
};

struct InkToShapeParams {
  std::optional<std::uint64_t> id;
  static const jsonbook::RecordSpec& record_spec() {
    return describe_params<InkToShapeParams>("InkToShapeParams", std::array{param<&InkToShapeParams::id>("id")});
  }
};

// The toggle of a pen tool: without `on` it switches between the tool and none.
void toggle_tool(std::string& tool, std::string_view mine, std::optional<bool> on) {
  // `on` has three states, and the comparisons rely on how an empty optional compares: it is
  // unequal to true and also unequal to false. So with the tool active, an absent `on` clears it
  // and true keeps it; with it inactive, an absent `on` or true selects it. False ends with no
  // tool from either side.
  if (tool == mine) {
    if (on != true) tool.clear();
  } else {
    tool = on == false ? std::string() : std::string(mine);
  }
}

JsonValue pen_state(const InkPen& pen) {
  return JsonValue{{"color", pen.color}, {"tool", pen.tool}, {"width", pen.width}};
}

// Changes the engine's own pen state and not the workbook, so no edit is committed. The answer is
// the state after the change.
EngineResult<JsonValue> run_draw_pen(Engine& engine, const JsonValue& params) {
  TB_TRY(const PenParams p, read_params<PenParams>(params));
  toggle_tool(engine.ink.tool, "pen", p.on);
  if (p.color) engine.ink.color = *p.color;
  // The same range that run_draw_stroke applies to a width given with the stroke itself.
  if (p.width) engine.ink.width = static_cast<float>(std::clamp(*p.width, 0.5, 40.0));
  return pen_state(engine.ink);
}

EngineResult<JsonValue> run_draw_eraser(Engine& engine, const JsonValue& params) {
  TB_TRY(const EraserParams p, read_params<EraserParams>(params));
  toggle_tool(engine.ink.tool, "eraser", p.on);
  return JsonValue{{"tool", engine.ink.tool}};
}

EngineResult<JsonValue> run_draw_lasso(Engine& engine, const JsonValue& params) {
  TB_TRY_STATUS(read_params<NoParams>(params));
  // The lasso has no tool name of its own: choosing it means that no pen tool is active.
  engine.ink.tool.clear();
  return JsonValue();
}

// The usable points of a stroke, in order: pairs of finite numbers, at most `limit`.
std::vector<std::pair<double, double>> collect_stroke_points(const JsonValue& points, std::size_t limit) {
  std::vector<std::pair<double, double>> out;
  // Also covers a request without points, which the caller passes in as null. The empty result
  // then ends in its "at least two points" error.
  if (!points.is_array()) return out;
  for (const JsonValue& point : points) {
    if (out.size() == limit) break;
    // The order of the tests matters: the array and its size are checked before the first two
    // entries are read. Further entries, as in [3, 4, 0.5], are ignored.
    if (!point.is_array() || point.size() < 2 || !point[0].is_number() || !point[1].is_number()) continue;
    const double x = point[0].get<double>();
    const double y = point[1].get<double>();
    // A value that isn't finite would spoil the minimum and maximum the caller takes over the
    // points, and with them the anchor.
    if (std::isfinite(x) && std::isfinite(y)) out.emplace_back(x, y);
  }
  return out;
}

// The ink path: each point less the corner, "x,y" with one decimal, joined by ";".
std::string ink_path(const std::vector<std::pair<double, double>>& points, double left, double top) {
  // For points (12, 30) and (15.5, 28) the corner is (12, 28), and the path reads
  // "0.0,2.0;3.5,0.0". Because the path is relative to the corner, it holds no sheet position;
  // that is left to the anchor.
  std::string path;
  for (const auto& [x, y] : points) {
    if (!path.empty()) path += ';';
    char text[64];
    std::snprintf(text, sizeof text, "%.1f,%.1f", x - left, y - top);
    path += text;
  }
  return path;
}

// Turns sheet coordinates into a shape: finds the box around the points, anchors its corner to a
// cell, and stores the path relative to that corner. The checks come first, so a refused stroke
// adds nothing.
EngineResult<JsonValue> run_draw_stroke(Engine& engine, const JsonValue& params) {
  TB_TRY(const StrokeParams p, read_params<StrokeParams>(params));
  TB_TRY_STATUS(expect_list(p.points));
  const auto points = collect_stroke_points(p.points.value.value_or(JsonValue()), kMaxStrokePoints);
  if (points.size() < 2) return std::unexpected(EngineError::invalid_params_here("a stroke needs at least two points"));
  double left = points[0].first, top = points[0].second, right = left, bottom = top;
  for (const auto& [x, y] : points) {
    left = std::min(left, x);
    top = std::min(top, y);
    right = std::max(right, x);
    bottom = std::max(bottom, y);
  }
  // A stroke may begin beyond the sheet's edge, but an anchor can't lie there. With the corner
  // held at 0, a point at -5 keeps its place as -5.0 in the path.
  left = std::max(left, 0.0);
  top = std::max(top, 0.0);
  // The stroke's own colour comes first, then the pen's if one has been set, then the default. The
  // width below is chosen in the same order.
  const std::string color = p.color ? *p.color : !engine.ink.color.empty() ? engine.ink.color : "#1F5FC9";
  const double width = p.width ? *p.width : engine.ink.width > 0 ? engine.ink.width : 2.0;
  TB_TRY(const Document* doc, engine.active_document());
  const std::size_t sheet_index = doc->workbook->active_sheet;
  const model::Sheet* sheet = doc->workbook->sheet(sheet_index);
  if (sheet == nullptr) return std::unexpected(EngineError::no_workbook());
  model::Shape shape;
  shape.id = doc->workbook->next_object_id();
  shape.kind = model::ShapeKind::Ink;
  const std::uint32_t row = sheet->row_index_at_offset(top);
  const std::uint32_t col = sheet->col_index_at_offset(left);
  // The corner is split into the cell that holds it and the offset inside that cell. Width and
  // height are at least 1, so a perfectly level or upright stroke still has a box.
  shape.anchor = {{row, col},
                  static_cast<float>(left - sheet->col_offset(col)),
                  static_cast<float>(top - sheet->row_offset(row)),
                  static_cast<float>(std::max(right - left, 1.0)),
                  static_cast<float>(std::max(bottom - top, 1.0)),
                  model::AnchorMode::Absolute};
  // Rounded to a whole number because it has to fit in one colour channel. The lowest width, 0.5,
  // rounds up to 1, so the stored value runs from 1 to 40 and is never 0.
  const auto pen = static_cast<std::uint32_t>(std::round(std::clamp(width, 0.5, 40.0)));
  // The shift puts the width in the red channel: a width of 2 is stored as 0x020000. This fill is
  // data and not a colour to paint, which is why converting the stroke has to replace it.
  shape.fill = model::Color::rgb(pen << 16);
  shape.line = model::parse_hex_color(color).value_or(model::Color::rgb(kDefaultInk));
  shape.text = ink_path(points, left, top);
  return append_shape(engine, sheet_index, std::move(shape));
}

bool any_point_near(const std::vector<std::pair<float, float>>& points, float x, float y, float w, float h) {
  // The reach grows with the shorter side: a box of 100 by 60 allows 9. For flat boxes the side
  // counts as at least 8, so the reach doesn't fall below 1.2.
  const float tolerance = 0.15f * std::max(std::min(w, h), 8.0f);
  return std::ranges::any_of(points, [&](const auto& p) { return std::hypot(p.first - x, p.second - y) < tolerance; });
}

// What a stroke looks most like: an open one a line, a closed one touching three corners of
// its box a rectangle, the top middle and both bottom corners a triangle, else an ellipse.
model::ShapeKind classify_stroke(const model::Shape& stroke) {
  using model::ShapeKind;
  // The points are compared with corners such as (0, 0) and (w, h), so they have to be relative to
  // the box, as ink_path writes them.
  const auto points = stroke.ink_points();
  if (points.empty()) return ShapeKind::Line;
  const float w = std::max(stroke.anchor.width, 1.0f);
  const float h = std::max(stroke.anchor.height, 1.0f);
  const float gap = std::hypot(points.back().first - points.front().first, points.back().second - points.front().second);
  // Closed means that the ends lie within a quarter of the longer side: less than 25 apart for a
  // box of 100 by 60. Written as a negation, the test also sends a gap that isn't a number to
  // Line.
  if (!(gap < 0.25f * std::max(w, h))) return ShapeKind::Line;
  // Looks at the stored points, not at the lines between them, so a corner counts only if the
  // stroke has a point near it.
  const int corners = int{any_point_near(points, 0, 0, w, h)} + int{any_point_near(points, w, 0, w, h)} +
                      int{any_point_near(points, 0, h, w, h)} + int{any_point_near(points, w, h, w, h)};
  // Three of four corners are enough, which forgives one that was cut or rounded. This has to come
  // before the triangle test, since a rectangle with a point near its top middle would pass that
  // one too.
  if (corners >= 3) return ShapeKind::Rectangle;
  if (any_point_near(points, 0.5f * w, 0, w, h) && any_point_near(points, 0, h, w, h) &&
      any_point_near(points, w, h, w, h))
    return ShapeKind::Triangle;
  return ShapeKind::Ellipse;
}

// Names for the four kinds that classify_stroke can return; Line is covered by the default.
std::string_view kind_word(model::ShapeKind kind) {
  switch (kind) {
    case model::ShapeKind::Rectangle: return "Rectangle";
    case model::ShapeKind::Ellipse: return "Ellipse";
    case model::ShapeKind::Triangle: return "Triangle";
    default: return "Line";
  }
}

// Converts the stroke in place: the shape keeps its id, anchor and line colour, while its kind,
// fill and text change.
EngineResult<JsonValue> run_draw_ink_to_shape(Engine& engine, const JsonValue& params) {
  TB_TRY(const InkToShapeParams p, read_params<InkToShapeParams>(params));
  TB_TRY(const Document* doc, engine.active_document());
  const std::size_t sheet_index = doc->workbook->active_sheet;
  const std::optional<std::uint32_t> id = p.id ? std::optional(capped_id(*p.id)) : std::nullopt;
  return engine.commit_edit([&](Txn& txn) -> EngineResult<JsonValue> {
    if (sheet_index >= txn.workbook.sheets.size()) return std::unexpected(no_such_sheet());
    model::Sheet& sheet = model::sheet_make_mut(txn.workbook.sheets[sheet_index]);
    const auto is_stroke = [&](const model::Shape& s) { return s.kind == model::ShapeKind::Ink && (!id || s.id == *id); };
    model::Shape* stroke = nullptr;
    if (id) {
      const auto it = std::ranges::find_if(sheet.shapes, [&](const model::Shape& s) { return s.id == *id; });
      // An id that belongs to a shape other than ink is treated like an unknown one, so the error
      // below answers both.
      if (it != sheet.shapes.end() && is_stroke(*it)) stroke = &*it;
    } else if (const auto it = std::ranges::find_if(sheet.shapes.rbegin(), sheet.shapes.rend(), is_stroke);
               it != sheet.shapes.rend()) {
      stroke = &*it;
    }
    if (stroke == nullptr) return std::unexpected(EngineError::invalid_params_here("no ink stroke to convert"));
    // Has to run before the changes below, because it reads the path that `text` holds, and that
    // is cleared.
    const model::ShapeKind kind = classify_stroke(*stroke);
    stroke->kind = kind;
    // The old fill held the pen width and would show as a colour on a regular shape. A line takes
    // the stroke's own colour instead, and closed kinds get the automatic fill.
    stroke->fill = kind == model::ShapeKind::Line ? stroke->line : model::Color::automatic();
    stroke->text.clear();
    return JsonValue{{"kind", std::string(kind_word(kind))}};
  });
}

}  // namespace

// The three tools are marked as not undoable, as they change the pen state and not the workbook.
// The stroke and the conversion edit the sheet and keep the default.
std::vector<CommandSpec> ink_rows() {
  const std::vector<std::string_view> tools = {"Draw", "Tools"};
  return {
      {.id = "draw.pen", .label = "Pen", .menu = tools, .params = "{on?: bool, color?: hex, width?: 2}",
       .enabled = enabled_when_workbook_open, .run = run_draw_pen, .undoable = false,
       .params_spec = &PenParams::record_spec},
      {.id = "draw.eraser", .label = "Eraser", .menu = tools, .params = "{on?: bool}",
       .enabled = enabled_when_workbook_open, .run = run_draw_eraser, .undoable = false,
       .params_spec = &EraserParams::record_spec},
      {.id = "draw.lasso", .label = "Lasso Select", .menu = tools,
       .params = "{} (selects ink by dragging; same as Select Objects)", .enabled = enabled_when_workbook_open,
       .run = run_draw_lasso, .undoable = false, .params_spec = &NoParams::record_spec},
      {.id = "draw.stroke", .label = "Ink Stroke", .params = "{points: [[x,y],…] in sheet points, color?: hex, width?: 2}",
       .enabled = enabled_when_workbook_open, .run = run_draw_stroke, .params_spec = &StrokeParams::record_spec},
      {.id = "draw.inkToShape", .label = "Ink to Shape", .menu = {"Draw", "Convert"},
       .params = "{id?} converts an ink stroke (default: the last) into a rectangle, ellipse, triangle or line",
       .enabled = enabled_when_workbook_open, .run = run_draw_ink_to_shape,
       .params_spec = &InkToShapeParams::record_spec},
  };
}

}  // namespace tabulon::engine::objects
