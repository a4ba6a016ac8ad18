// The Font group but for borders: the font flags, underline, font name and size with their
// steps, font and fill colours.
#include <array>
#include <cmath>

#include "cmd/format/format_commands.hpp"
#include "cmd/format/format_params.hpp"
#include "cmd/format/format_ranges.hpp"
#include "cmd/format/style_flags.hpp"
#include "helpers/color_param.hpp"
#include "helpers/style_rewrite.hpp"

namespace tabulon::engine::format {
namespace {

constexpr float kMinFontSize = 1.0f;
constexpr float kMaxFontSize = 409.0f;
// The sizes the step commands move between; past the last step comes the largest size.
constexpr std::array<float, 15> kFontSizeSteps = {8, 9, 10, 11, 12, 14, 16, 18, 20, 24, 28, 36, 48, 72, 96};

EngineResult<model::Color> read_color(const std::optional<ColorParam>& given) {
  std::optional<model::Color> color = parse_color_param(given);
  if (!color) return std::unexpected(EngineError::invalid_params_here("missing or invalid `color`"));
  return *color;
}

float next_font_size(float size, bool increase) {
  if (increase) {
    for (float step : kFontSizeSteps) {
      if (step > size) return step;
    }
    return kMaxFontSize;
  }
  if (size > kMaxFontSize) return kMaxFontSize;
  for (auto step = kFontSizeSteps.rbegin(); step != kFontSizeSteps.rend(); ++step) {
    if (*step < size) return *step;
  }
  return kMinFontSize;
}

model::Underline underline_kind(const std::optional<std::string>& word) {
  if (!word) return model::Underline::Single;
  if (*word == "none") return model::Underline::None;
  if (*word == "double") return model::Underline::Double;
  if (*word == "singleAccounting") return model::Underline::SingleAccounting;
  if (*word == "doubleAccounting") return model::Underline::DoubleAccounting;
  return model::Underline::Single;
}

EngineResult<JsonValue> step_font_size(Engine& engine, const JsonValue& params, bool increase) {
  TB_TRY(const TargetParams p, read_params<TargetParams>(params));
  TB_TRY(const model::Style active, active_cell_style(engine));
  const float size = next_font_size(active.font.size, increase);
  TB_TRY_STATUS(format_params_target(engine, p, [size](model::StyleTable& table, std::uint32_t id) {
    return restyle_font_size(table, id, size);
  }));
  return JsonValue{{"size", static_cast<double>(size)}};
}

using ColorRewrite = std::uint32_t (*)(model::StyleTable& table, std::uint32_t id, model::Color color);

EngineResult<JsonValue> apply_color(Engine& engine, const JsonValue& params, ColorRewrite rewrite) {
  TB_TRY(const ColorParams p, read_params<ColorParams>(params));
  TB_TRY(const model::Color color, read_color(p.color));
  return format_params_target(engine, p, [rewrite, color](model::StyleTable& table, std::uint32_t id) {
    return rewrite(table, id, color);
  });
}

EngineResult<JsonValue> run_font_name(Engine& engine, const JsonValue& params) {
  TB_TRY(const NameParams p, read_params<NameParams>(params));
  if (!p.name) return std::unexpected(EngineError::invalid_params_here("missing `name`"));
  return format_params_target(engine, p, [&name = *p.name](model::StyleTable& table, std::uint32_t id) {
    return restyle_font_name(table, id, name);
  });
}

EngineResult<JsonValue> run_font_size(Engine& engine, const JsonValue& params) {
  TB_TRY(const FontSizeParams p, read_params<FontSizeParams>(params));
  if (!p.size) return std::unexpected(EngineError::invalid_params_here("missing `size`"));
  if (!(*p.size >= kMinFontSize && *p.size <= kMaxFontSize)) {
    return std::unexpected(failed_error_from_str("The number must be between 1 and 409."));
  }
  // Sizes go in half points.
  const auto size = static_cast<float>(std::round(*p.size * 2.0) / 2.0);
  return format_params_target(engine, p, [size](model::StyleTable& table, std::uint32_t id) {
    return restyle_font_size(table, id, size);
  });
}

// Asking for the underline the active cell already has takes it away.
template <class Params>
EngineResult<JsonValue> apply_underline(Engine& engine, const Params& p, model::Underline requested) {
  TB_TRY(const model::Style active, active_cell_style(engine));
  const bool on = p.on.value_or(active.font.underline != requested);
  const model::Underline kind = on ? requested : model::Underline::None;
  TB_TRY_STATUS(format_params_target(engine, p, [kind](model::StyleTable& table, std::uint32_t id) {
    return restyle_underline(table, id, kind);
  }));
  return JsonValue{{"on", on}};
}

EngineResult<JsonValue> run_underline(Engine& engine, const JsonValue& params) {
  TB_TRY(const UnderlineParams p, read_params<UnderlineParams>(params));
  return apply_underline(engine, p, underline_kind(p.style));
}

EngineResult<JsonValue> run_double_underline(Engine& engine, const JsonValue& params) {
  TB_TRY(const ToggleParams p, read_params<ToggleParams>(params));
  return apply_underline(engine, p, model::Underline::Double);
}

}  // namespace

std::vector<CommandSpec> font_rows() {
  const std::vector<std::string_view> font = {"Home", "Font"};
  return {
      {.id = "home.bold", .label = "Bold", .menu = font, .params = "{range?, on?: bool}",
       .enabled = enabled_when_workbook_open, .run = with<toggle_flag, &kBold>,
       .params_spec = &ToggleParams::record_spec},
      {.id = "home.italic", .label = "Italic", .menu = font, .params = "{range?, on?}",
       .enabled = enabled_when_workbook_open, .run = with<toggle_flag, &kItalic>,
       .params_spec = &ToggleParams::record_spec},
      {.id = "home.underline", .label = "Underline", .menu = font,
       .params = "{range?, on?, style?: single|double|singleAccounting|doubleAccounting}",
       .enabled = enabled_when_workbook_open, .run = run_underline, .params_spec = &UnderlineParams::record_spec},
      {.id = "home.doubleUnderline", .label = "Double Underline", .menu = font, .params = "{range?}",
       .enabled = enabled_when_workbook_open, .run = run_double_underline,
       .params_spec = &ToggleParams::record_spec},
      {.id = "home.strikethrough", .label = "Strikethrough", .menu = font,
       .params = "{range?, on?}", .enabled = enabled_when_workbook_open, .run = with<toggle_flag, &kStrike>,
       .params_spec = &ToggleParams::record_spec},
      {.id = "home.superscript", .label = "Superscript", .menu = font, .params = "{range?, on?}",
       .enabled = enabled_when_workbook_open, .run = with<toggle_flag, &kSuperscript>,
       .params_spec = &ToggleParams::record_spec},
      {.id = "home.subscript", .label = "Subscript", .menu = font, .params = "{range?, on?}",
       .enabled = enabled_when_workbook_open, .run = with<toggle_flag, &kSubscript>,
       .params_spec = &ToggleParams::record_spec},
      {.id = "home.fontName", .label = "Font", .menu = font, .params = R"({range?, name: "Calibri"})",
       .enabled = enabled_when_workbook_open, .run = run_font_name, .params_spec = &NameParams::record_spec},
      {.id = "home.fontSize", .label = "Font Size", .menu = font, .params = "{range?, size: 11}",
       .enabled = enabled_when_workbook_open, .run = run_font_size, .params_spec = &FontSizeParams::record_spec},
      {.id = "home.increaseFontSize", .label = "Increase Font Size", .menu = font,
       .params = "{range?}", .enabled = enabled_when_workbook_open, .run = with<step_font_size, true>,
       .params_spec = &TargetParams::record_spec},
      {.id = "home.decreaseFontSize", .label = "Decrease Font Size", .menu = font,
       .params = "{range?}", .enabled = enabled_when_workbook_open, .run = with<step_font_size, false>,
       .params_spec = &TargetParams::record_spec},
      {.id = "home.fontColor", .label = "Font Color", .menu = font,
       .params = R"({range?, color: "#C00000" | "auto" | {theme: 4, tint: -0.25}})",
       .enabled = enabled_when_workbook_open, .run = with<apply_color, restyle_font_color>,
       .params_spec = &ColorParams::record_spec},
      {.id = "home.fillColor", .label = "Fill Color", .menu = font,
       .params = R"({range?, color: "#FFFF00" | "none" | {theme, tint}})", .enabled = enabled_when_workbook_open,
       .run = with<apply_color, restyle_fill_color>, .params_spec = &ColorParams::record_spec},
  };
}

}  // namespace tabulon::engine::format
