// insert.shape, insert.textBox, insert.icons and shape.setText: drawn shapes with a fill, an
// outline and text; icons are square shapes whose text names their glyph.
#include <algorithm>

#include "cmd/objects/object_support.hpp"
#include "cmd/objects/objects_commands.hpp"
#include "helpers/anchor_mode.hpp"
#include "helpers/color_param.hpp"
#include "tabulon/core/unicode.hpp"

namespace tabulon::engine::objects {
namespace {

// Counted with utf8_length, so in characters and not in bytes: a text of 20,000 two-byte letters
// fits although it takes 40,000 bytes.
constexpr std::size_t kMaxShapeText = 32'767;

// Serves both insert.shape and insert.textBox. `at` stays an unparsed AnyParam, because resolving
// it needs the engine and the active sheet; new_object_place does that.
struct ShapeParams {
  std::optional<std::string> kind;
  AnyParam at;
  std::optional<double> width;
  std::optional<double> height;
  std::optional<std::string> text;
  std::optional<ColorParam> fill;
  std::optional<ColorParam> line;
  std::optional<std::string> mode;
  std::optional<std::string> anchor_mode;
  static const jsonbook::RecordSpec& record_spec() {
    using P = ShapeParams;
    return describe_params<P>(
        "ShapeParams", std::array{param<&P::kind>("kind"), param<&P::at>("at"), param<&P::width>("width"),
                                  param<&P::height>("height"), param<&P::text>("text"), param<&P::fill>("fill"),
                                  param<&P::line>("line"), param<&P::mode>("mode"),
                                  param<&P::anchor_mode>("anchorMode")});
  }
};

// One `size` stands for both sides, and `color` becomes the fill of the shape.
struct IconParams {
  std::optional<std::string> name;
  AnyParam at;
  std::optional<double> size;
  std::optional<ColorParam> color;
  std::optional<std::string> mode;
  std::optional<std::string> anchor_mode;
  static const jsonbook::RecordSpec& record_spec() {
    using P = IconParams;
    return describe_params<P>(
        "IconParams", std::array{param<&P::name>("name"), param<&P::at>("at"), param<&P::size>("size"),
                                 param<&P::color>("color"), param<&P::mode>("mode"),
                                 param<&P::anchor_mode>("anchorMode")});
  }
};

// Both fields are required in practice; they are optional only so that the handler can give each
// its own message.
struct SetTextParams {
  std::optional<std::uint64_t> id;
  std::optional<std::string> text;
  static const jsonbook::RecordSpec& record_spec() {
    using P = SetTextParams;
    return describe_params<P>("SetTextParams", std::array{param<&P::id>("id"), param<&P::text>("text")});
  }
};

// Exact, case-sensitive names, with "oval" and "ellipse" meaning the same. Any other text, the
// empty one included, gives a rectangle and no error.
model::ShapeKind shape_kind(std::string_view kind) {
  using model::ShapeKind;
  if (kind == "roundedRectangle") return ShapeKind::RoundedRectangle;
  if (kind == "oval" || kind == "ellipse") return ShapeKind::Ellipse;
  if (kind == "triangle") return ShapeKind::Triangle;
  if (kind == "line") return ShapeKind::Line;
  if (kind == "arrow") return ShapeKind::Arrow;
  if (kind == "textBox") return ShapeKind::TextBox;
  return ShapeKind::Rectangle;
}

// A size as given; a negative one is stored as 0, since a drawing with a negative extent is
// refused by other programs.
float extent(std::optional<double> given, float fallback) {
  // A given 0 is kept and doesn't turn into the fallback: 0 gives 0, -5 gives 0, and only an
  // absent value gives the fallback.
  return given ? static_cast<float>(std::max(*given, 0.0)) : fallback;
}

// Shared by the shape and text box commands. It builds the complete shape from the parameters and
// their defaults, then leaves the edit to append_shape.
EngineResult<JsonValue> insert_shape(Engine& engine, const ShapeParams& p) {
  const model::ShapeKind kind = shape_kind(p.kind.value_or(""));
  TB_TRY(const NewObject place, new_object_place(engine, p.at));
  const bool text_box = kind == model::ShapeKind::TextBox;
  model::Shape shape;
  shape.id = place.id;
  shape.kind = kind;
  shape.anchor.cell = place.cell;
  shape.anchor.width = extent(p.width, 144);
  // A line without a height gets 0 and so lies flat; other kinds get 96. A height given for a line
  // is still used.
  shape.anchor.height = extent(p.height, kind == model::ShapeKind::Line ? 0.0f : 96.0f);
  // Shapes and icons move and size with the cells by default, while inserted pictures only move.
  shape.anchor.mode = anchor_mode_param(p.mode, p.anchor_mode).value_or(model::AnchorMode::MoveAndSize);
  // A text box starts white with a grey outline, other shapes in theme colour 4 with a variant of
  // it as outline. The defaults step in separately, so a given fill doesn't change the outline.
  shape.fill = parse_color_param(p.fill).value_or(text_box ? model::Color::rgb(0xFFFFFF) : model::Color::theme(4));
  shape.line =
      parse_color_param(p.line).value_or(text_box ? model::Color::rgb(0x808080) : model::Color::theme(4, -250));
  shape.text = p.text.value_or("");
  shape.format = model::ShapeFormat{};
  return append_shape(engine, place.sheet, std::move(shape));
}

EngineResult<JsonValue> run_insert_shape(Engine& engine, const JsonValue& params) {
  TB_TRY(const ShapeParams p, read_params<ShapeParams>(params));
  return insert_shape(engine, p);
}

EngineResult<JsonValue> run_insert_text_box(Engine& engine, const JsonValue& params) {
  TB_TRY(ShapeParams p, read_params<ShapeParams>(params));
  // Set after reading, so it overrides any `kind` the caller sent, and the text box defaults of
  // insert_shape apply.
  p.kind = "textBox";
  return insert_shape(engine, p);
}

EngineResult<JsonValue> run_insert_icons(Engine& engine, const JsonValue& params) {
  TB_TRY(const IconParams p, read_params<IconParams>(params));
  // Held between 8 and 1000, with 48 when absent: a size of 2 becomes 8 and 5000 becomes 1000. A
  // shape's width and height have no such upper bound.
  const float size = static_cast<float>(std::clamp(p.size.value_or(48.0), 8.0, 1000.0));
  TB_TRY(const NewObject place, new_object_place(engine, p.at));
  model::Shape shape;
  shape.id = place.id;
  shape.kind = model::ShapeKind::Icon;
  // The same size is passed for width and height, which keeps the icon square.
  shape.anchor = {place.cell, 4, 4, size, size,
                  anchor_mode_param(p.mode, p.anchor_mode).value_or(model::AnchorMode::MoveAndSize)};
  shape.fill = parse_color_param(p.color).value_or(model::Color::theme(1));
  shape.line = model::Color::automatic();
  // Holds the name of the glyph, not text to show. The name isn't checked here; without one the
  // icon is "check".
  shape.text = p.name.value_or("check");
  shape.format = model::ShapeFormat{};
  return append_shape(engine, place.sheet, std::move(shape));
}

// The pointer leads into the sheet's own list, so it must not be kept past a change to that list.
model::Shape* shape_with_id(model::Sheet& sheet, std::uint32_t id) {
  const auto it = std::ranges::find_if(sheet.shapes, [&](const model::Shape& s) { return s.id == id; });
  return it == sheet.shapes.end() ? nullptr : &*it;
}

// Looks at the current document first, so that a bad id, a wrong kind, protection or unchanged
// text is settled without opening an edit.
EngineResult<JsonValue> run_shape_set_text(Engine& engine, const JsonValue& params) {
  TB_TRY(const SetTextParams p, read_params<SetTextParams>(params));
  // Too large an id is refused here and not capped: the cast below would turn 4,294,967,296 into 0
  // and could address another shape.
  if (!p.id || *p.id > UINT32_MAX) return std::unexpected(EngineError::invalid_params_here("`id` must be a text box id"));
  if (!p.text) return std::unexpected(EngineError::invalid_params_here("`text` must be a string"));
  if (core::utf8_length(*p.text) > kMaxShapeText) {
    return std::unexpected(EngineError::invalid_params_here("`text` is longer than 32,767 characters"));
  }
  const auto id = static_cast<std::uint32_t>(*p.id);
  TB_TRY(const Document* doc, engine.active_document());
  const std::size_t sheet_index = doc->workbook->active_sheet;
  const model::Sheet* sheet = doc->workbook->sheet(sheet_index);
  if (sheet == nullptr) return std::unexpected(EngineError::invalid_params_here("no such text box"));
  const auto found = std::ranges::find_if(sheet->shapes, [&](const model::Shape& s) { return s.id == id; });
  if (found == sheet->shapes.end()) return std::unexpected(EngineError::invalid_params_here("no such text box"));
  // Icons keep their glyph name in the same text field, so without this test the command could
  // swap an icon's glyph.
  if (found->kind != model::ShapeKind::TextBox) {
    return std::unexpected(EngineError::invalid_params_here("the shape is not a text box"));
  }
  // Any protection on the sheet blocks the change. It is tested after the lookup, so an unknown id
  // is reported as such on a protected sheet too.
  if (sheet->protection) {
    return std::unexpected(
        failed_error_from_str("The cell or chart you're trying to change is on a protected sheet."));
  }
  // Writing the same text again succeeds without an edit.
  if (found->text == *p.text) return JsonValue();
  return engine.commit_edit([&](Txn& txn) -> EngineResult<JsonValue> {
    if (sheet_index >= txn.workbook.sheets.size()) return std::unexpected(no_such_sheet());
    // Looked up afresh, since `found` points into the read-only document and not into the
    // transaction's sheet.
    model::Shape* shape = shape_with_id(model::sheet_make_mut(txn.workbook.sheets[sheet_index]), id);
    if (shape == nullptr) return std::unexpected(EngineError::invalid_params_here("no such text box"));
    shape->text = *p.text;
    return JsonValue();
  });
}

}  // namespace

std::vector<CommandSpec> shape_rows() {
  // One menu path for the two rows that share it; the text box row has its own, and shape.setText
  // has none.
  const std::vector<std::string_view> illustrations = {"Insert", "Illustrations"};
  return {
      {.id = "insert.shape", .label = "Shapes", .menu = illustrations,
       .params = "{kind: rectangle|roundedRectangle|ellipse|triangle|line|arrow|textBox, at?, width?, height?, text?, fill?, line?}",
       .enabled = enabled_when_workbook_open, .run = run_insert_shape, .params_spec = &ShapeParams::record_spec},
      {.id = "insert.icons", .label = "Icons", .menu = illustrations,
       .params = "{name: chart|table|sum|filter|lock|comment|picture|book|folder|search|calc|check|… , at?, size?: 48, color?: hex}",
       .enabled = enabled_when_workbook_open, .run = run_insert_icons, .params_spec = &IconParams::record_spec},
      {.id = "insert.textBox", .label = "Text Box", .menu = {"Insert", "Text"},
       .params = "{at?, width?, height?, text?}", .enabled = enabled_when_workbook_open, .run = run_insert_text_box,
       .params_spec = &ShapeParams::record_spec},
      {.id = "shape.setText", .label = "Edit Text Box", .params = "{id: textBox id, text: string}",
       .enabled = enabled_when_workbook_open, .run = run_shape_set_text, .params_spec = &SetTextParams::record_spec},
  };
}

}  // namespace tabulon::engine::objects
