// Flags (bold … locked), horizontal and vertical alignment, indent steps and orientation:
// one shared handler per family, called by each command with its argument.
#include <cmath>

#include "format/format_commands.hpp"
#include "format/format_params.hpp"
#include "format/format_ranges.hpp"
#include "helpers/style_rewrite.hpp"
#include "tabulon/engine/params.hpp"

namespace tabulon::engine::format {
namespace {

using model::HAlign;
using model::Style;
using model::VAlign;

/// A flag: whether a style has it, and how to set it.
struct FlagRule {
  bool (*is_set)(const Style& style);
  StyleFlagSetter set;
};

constexpr FlagRule kBold{[](const Style& s) { return s.font.bold; }, set_bold};
constexpr FlagRule kItalic{[](const Style& s) { return s.font.italic; }, set_italic};
constexpr FlagRule kStrike{[](const Style& s) { return s.font.strike; }, set_strike};
constexpr FlagRule kSuperscript{[](const Style& s) { return s.font.vert == model::VertAlign::Superscript; },
                                set_superscript};
constexpr FlagRule kSubscript{[](const Style& s) { return s.font.vert == model::VertAlign::Subscript; },
                              set_subscript};
constexpr FlagRule kWrap{[](const Style& s) { return s.align.wrap; }, set_wrap};
constexpr FlagRule kShrink{[](const Style& s) { return s.align.shrink; }, set_shrink};
constexpr FlagRule kLocked{[](const Style& s) { return s.protection.locked; }, set_locked};

// Rotation words of "home.orientation"; any other word is no rotation.
struct RotationWord {
  std::string_view word;
  std::int16_t rotation;
};
constexpr RotationWord kRotationWords[] = {
    {"up", 90}, {"down", -90}, {"counterclockwise", 45}, {"clockwise", -45}, {"vertical", 255},
};
constexpr double kMaxRotation = 90.0;

EngineResult<JsonValue> toggle_flag(Engine& engine, const JsonValue& params, const FlagRule& rule) {
  TB_TRY(const ToggleParams p, read_params<ToggleParams>(params));
  bool on = false;
  if (p.on) {
    on = *p.on;
  } else {
    // The state comes from the active cell of the active sheet, wherever the command works.
    TB_TRY(const Style active, active_cell_style(engine));
    on = !rule.is_set(active);
  }
  TB_TRY_STATUS(format_params_target(engine, p, [&rule, on](model::StyleTable& table, std::uint32_t id) {
    return restyle_font_flags(table, id, rule.set, on);
  }));
  return JsonValue{{"on", on}};
}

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

}  // namespace

EngineResult<JsonValue> run_bold(Engine& engine, const JsonValue& params) { return toggle_flag(engine, params, kBold); }
EngineResult<JsonValue> run_italic(Engine& engine, const JsonValue& params) {
  return toggle_flag(engine, params, kItalic);
}
EngineResult<JsonValue> run_strikethrough(Engine& engine, const JsonValue& params) {
  return toggle_flag(engine, params, kStrike);
}
EngineResult<JsonValue> run_superscript(Engine& engine, const JsonValue& params) {
  return toggle_flag(engine, params, kSuperscript);
}
EngineResult<JsonValue> run_subscript(Engine& engine, const JsonValue& params) {
  return toggle_flag(engine, params, kSubscript);
}
EngineResult<JsonValue> run_wrap_text(Engine& engine, const JsonValue& params) {
  return toggle_flag(engine, params, kWrap);
}
EngineResult<JsonValue> run_shrink_to_fit(Engine& engine, const JsonValue& params) {
  return toggle_flag(engine, params, kShrink);
}
EngineResult<JsonValue> run_lock_cell(Engine& engine, const JsonValue& params) {
  return toggle_flag(engine, params, kLocked);
}

EngineResult<JsonValue> run_align_left(Engine& engine, const JsonValue& params) {
  return align_horizontally(engine, params, HAlign::Left);
}
EngineResult<JsonValue> run_align_center(Engine& engine, const JsonValue& params) {
  return align_horizontally(engine, params, HAlign::Center);
}
EngineResult<JsonValue> run_align_right(Engine& engine, const JsonValue& params) {
  return align_horizontally(engine, params, HAlign::Right);
}
EngineResult<JsonValue> run_justify(Engine& engine, const JsonValue& params) {
  return align_horizontally(engine, params, HAlign::Justify);
}

EngineResult<JsonValue> run_align_top(Engine& engine, const JsonValue& params) {
  return align_vertically(engine, params, VAlign::Top);
}
EngineResult<JsonValue> run_align_middle(Engine& engine, const JsonValue& params) {
  return align_vertically(engine, params, VAlign::Center);
}
EngineResult<JsonValue> run_align_bottom(Engine& engine, const JsonValue& params) {
  return align_vertically(engine, params, VAlign::Bottom);
}

EngineResult<JsonValue> run_increase_indent(Engine& engine, const JsonValue& params) {
  return step_indent(engine, params, +1);
}
EngineResult<JsonValue> run_decrease_indent(Engine& engine, const JsonValue& params) {
  return step_indent(engine, params, -1);
}

EngineResult<JsonValue> run_orientation(Engine& engine, const JsonValue& params) {
  TB_TRY(const OrientationParams p, read_params<OrientationParams>(params));
  TB_TRY(const std::int16_t rotation, read_rotation(p.angle));
  return format_params_target(engine, p, [rotation](model::StyleTable& table, std::uint32_t id) {
    return restyle_orientation(table, id, rotation);
  });
}

}  // namespace tabulon::engine::format
