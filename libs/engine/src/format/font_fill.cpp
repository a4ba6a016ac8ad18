// Font and fill: colours, font name and size with their steps, underline.
#include <array>
#include <cmath>

#include "format/format_commands.hpp"
#include "format/format_params.hpp"
#include "format/format_ranges.hpp"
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

}  // namespace

EngineResult<JsonValue> run_fill_color(Engine& engine, const JsonValue& params) {
  return apply_color(engine, params, restyle_fill_color);
}

EngineResult<JsonValue> run_font_color(Engine& engine, const JsonValue& params) {
  return apply_color(engine, params, restyle_font_color);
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

EngineResult<JsonValue> run_increase_font_size(Engine& engine, const JsonValue& params) {
  return step_font_size(engine, params, true);
}

EngineResult<JsonValue> run_decrease_font_size(Engine& engine, const JsonValue& params) {
  return step_font_size(engine, params, false);
}

EngineResult<JsonValue> run_underline(Engine& engine, const JsonValue& params) {
  TB_TRY(const UnderlineParams p, read_params<UnderlineParams>(params));
  const model::Underline requested = underline_kind(p.style);
  TB_TRY(const model::Style active, active_cell_style(engine));
  // Asking for the underline the active cell already has takes it away.
  const bool on = p.on.value_or(active.font.underline != requested);
  const model::Underline kind = on ? requested : model::Underline::None;
  TB_TRY_STATUS(format_params_target(engine, p, [kind](model::StyleTable& table, std::uint32_t id) {
    return restyle_underline(table, id, kind);
  }));
  return JsonValue{{"on", on}};
}

EngineResult<JsonValue> run_double_underline(Engine& engine, const JsonValue& params) {
  JsonValue doubled = params.is_object() ? params : JsonValue::object();
  doubled["style"] = "double";
  return run_underline(engine, doubled);
}

}  // namespace tabulon::engine::format
