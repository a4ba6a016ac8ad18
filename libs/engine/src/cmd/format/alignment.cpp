// The Alignment group: horizontal and vertical alignment, wrapping and shrinking, indent
// steps and orientation, one shared handler per family given its argument in the row.
#include <cmath>

#include "cmd/format/format_commands.hpp"
#include "cmd/format/format_params.hpp"
#include "cmd/format/format_ranges.hpp"
#include "cmd/format/style_flags.hpp"
#include "helpers/style_rewrite.hpp"
#include "tabulon/engine/params.hpp"

namespace tabulon::engine::format {
namespace {

using model::HAlign;
using model::Style;
using model::VAlign;

// Rotation words of "home.orientation"; any other word is no rotation.
struct RotationWord {
  std::string_view word;
  std::int16_t rotation;
};
constexpr RotationWord kRotationWords[] = {
    {"up", 90}, {"down", -90}, {"counterclockwise", 45}, {"clockwise", -45}, {"vertical", 255},
};
constexpr double kMaxRotation = 90.0;

// Without `on`, applying the alignment the active cell already has goes back to General;
// `on` set applies it, `on` cleared takes it away.
EngineResult<JsonValue> align_horizontally(Engine& engine, const JsonValue& params, HAlign align) {
  TB_TRY(const ToggleParams p, read_params<ToggleParams>(params));
  TB_TRY(const Style active, active_cell_style(engine));
  const bool on = p.on.value_or(active.align.h != align);
  const HAlign value = on ? align : HAlign::General;
  return format_params_target(engine, p, [value](model::StyleTable& table, std::uint32_t id) {
    return restyle_horizontal_align(table, id, value);
  });
}

EngineResult<JsonValue> align_vertically(Engine& engine, const JsonValue& params, VAlign align) {
  TB_TRY(const TargetParams p, read_params<TargetParams>(params));
  return format_params_target(engine, p, [align](model::StyleTable& table, std::uint32_t id) {
    return restyle_vertical_align(table, id, align);
  });
}

EngineResult<JsonValue> step_indent(Engine& engine, const JsonValue& params, int step) {
  TB_TRY(const TargetParams p, read_params<TargetParams>(params));
  return format_params_target(engine, p, [step](model::StyleTable& table, std::uint32_t id) {
    return restyle_indent(table, id, step);
  });
}

// Degrees clamped to -90..90 and truncated toward zero, or a direction word.
EngineResult<std::int16_t> read_rotation(const AnyParam& angle) {
  if (!angle.value || angle.value->is_null()) return std::int16_t{0};
  const JsonValue& value = *angle.value;
  if (value.is_number()) {
    const double degrees = value.get<double>();
    if (std::isnan(degrees)) return std::int16_t{0};
    return static_cast<std::int16_t>(std::trunc(std::clamp(degrees, -kMaxRotation, kMaxRotation)));
  }
  if (value.is_string()) {
    const std::string& word = value.get_ref<const std::string&>();
    for (const RotationWord& known : kRotationWords) {
      if (known.word == word) return known.rotation;
    }
    return std::int16_t{0};
  }
  return std::unexpected(EngineError::invalid_params_here("invalid type: " + json_found_text(value) +
                                                          ", expected degrees or a direction word"));
}

EngineResult<JsonValue> orientation(Engine& engine, const JsonValue& params) {
  TB_TRY(const OrientationParams p, read_params<OrientationParams>(params));
  TB_TRY(const std::int16_t rotation, read_rotation(p.angle));
  return format_params_target(engine, p, [rotation](model::StyleTable& table, std::uint32_t id) {
    return restyle_orientation(table, id, rotation);
  });
}

}  // namespace

std::vector<CommandSpec> alignment_rows() {
  const std::vector<std::string_view> alignment = {"Home", "Alignment"};
  return {
      {.id = "home.alignLeft", .label = "Align Left", .menu = alignment, .params = "{range?}",
       .enabled = enabled_when_workbook_open, .run = with<align_horizontally, HAlign::Left>,
       .params_spec = &ToggleParams::record_spec},
      {.id = "home.alignCenter", .label = "Center", .menu = alignment, .params = "{range?}",
       .enabled = enabled_when_workbook_open, .run = with<align_horizontally, HAlign::Center>,
       .params_spec = &ToggleParams::record_spec},
      {.id = "home.alignRight", .label = "Align Right", .menu = alignment, .params = "{range?}",
       .enabled = enabled_when_workbook_open, .run = with<align_horizontally, HAlign::Right>,
       .params_spec = &ToggleParams::record_spec},
      {.id = "home.justify", .label = "Justify", .menu = alignment, .params = "{range?}",
       .enabled = enabled_when_workbook_open, .run = with<align_horizontally, HAlign::Justify>,
       .params_spec = &ToggleParams::record_spec},
      {.id = "home.alignTop", .label = "Top Align", .menu = alignment, .params = "{range?}",
       .enabled = enabled_when_workbook_open, .run = with<align_vertically, VAlign::Top>,
       .params_spec = &TargetParams::record_spec},
      {.id = "home.alignMiddle", .label = "Middle Align", .menu = alignment, .params = "{range?}",
       .enabled = enabled_when_workbook_open, .run = with<align_vertically, VAlign::Center>,
       .params_spec = &TargetParams::record_spec},
      {.id = "home.alignBottom", .label = "Bottom Align", .menu = alignment, .params = "{range?}",
       .enabled = enabled_when_workbook_open, .run = with<align_vertically, VAlign::Bottom>,
       .params_spec = &TargetParams::record_spec},
      {.id = "home.wrapText", .label = "Wrap Text", .menu = alignment, .params = "{range?, on?}",
       .enabled = enabled_when_workbook_open, .run = with<toggle_flag, &kWrap>,
       .params_spec = &ToggleParams::record_spec},
      {.id = "home.shrinkToFit", .label = "Shrink to Fit", .params = "{range?, on?}",
       .enabled = enabled_when_workbook_open, .run = with<toggle_flag, &kShrink>,
       .params_spec = &ToggleParams::record_spec},
      {.id = "home.increaseIndent", .label = "Increase Indent", .menu = alignment,
       .params = "{range?}", .enabled = enabled_when_workbook_open, .run = with<step_indent, +1>,
       .params_spec = &TargetParams::record_spec},
      {.id = "home.decreaseIndent", .label = "Decrease Indent", .menu = alignment,
       .params = "{range?}", .enabled = enabled_when_workbook_open, .run = with<step_indent, -1>,
       .params_spec = &TargetParams::record_spec},
      {.id = "home.orientation", .label = "Orientation", .menu = alignment,
       .params = R"({range?, angle: -90..90 | "vertical" | "counterclockwise" | "clockwise" | "up" | "down" | 0})",
       .enabled = enabled_when_workbook_open, .run = orientation, .params_spec = &OrientationParams::record_spec},
  };
}

}  // namespace tabulon::engine::format
