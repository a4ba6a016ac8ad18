// The parameters of each control method, one struct each, read by `read_interface_params`.
// Every parameter may be left out or given as null; a method that needs one says so itself
// ("missing `path`"). The engine queries and command ids used as methods have none here: the
// engine reads theirs.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "tabulon/engine/command_params.hpp"
#include "tabulon/ui/raw_input.hpp"

namespace tabulon::ui::control_params {

using engine::param;

// The modifier flags of synthetic input, the same four keys wherever a method takes them.
#define TB_MODIFIER_MEMBERS std::optional<bool> alt, ctrl, shift, cmd
#define TB_MODIFIER_ROWS(P) \
  param<&P::alt>("alt"), param<&P::ctrl>("ctrl"), param<&P::shift>("shift"), param<&P::cmd>("cmd")

// The record description of `Type` from its rows, which name its members through `P`.
#define TB_RECORD_SPEC(Type, ...)                                   \
  static const jsonbook::RecordSpec& record_spec() {                \
    using P = Type;                                                 \
    static const jsonbook::RecordTable table(#Type, {__VA_ARGS__}); \
    return table.spec();                                            \
  }

/// `engine.execute` and its aliases: the id, and the parameters handed to that command.
struct ExecuteParams {
  std::optional<std::string> command;
  std::optional<std::string> id;  ///< read when `command` is left out
  engine::AnyParam params;
  TB_RECORD_SPEC(ExecuteParams, param<&P::command>("command"), param<&P::id>("id"),
                 param<&P::params>("params"))
};

struct CatalogueParams {
  std::optional<std::string> search;
  TB_RECORD_SPEC(CatalogueParams, param<&P::search>("search"))
};

struct OpenParams {
  std::optional<std::string> path;
  std::optional<std::string> password;
  TB_RECORD_SPEC(OpenParams, param<&P::path>("path"), param<&P::password>("password"))
};

/// `app.save` and `ui.screenshot`: where to write.
struct PathParams {
  std::optional<std::string> path;
  TB_RECORD_SPEC(PathParams, param<&P::path>("path"))
};

struct InspectParams {
  bool reset_frames = false;
  TB_RECORD_SPEC(InspectParams, param<&P::reset_frames>("resetFrames"))
};

struct QuitParams {
  bool force = false;
  TB_RECORD_SPEC(QuitParams, param<&P::force>("force"))
};

struct ResizeParams {
  std::optional<float> width;
  std::optional<float> height;
  TB_RECORD_SPEC(ResizeParams, param<&P::width>("width"), param<&P::height>("height"))
};

struct SetParams {
  std::optional<bool> dark;
  std::optional<bool> formula_bar;
  std::optional<bool> ribbon_collapsed;
  std::optional<bool> animations;
  TB_RECORD_SPEC(SetParams, param<&P::dark>("dark"), param<&P::formula_bar>("formulaBar"),
                 param<&P::ribbon_collapsed>("ribbonCollapsed"),
                 param<&P::animations>("animations"))
};

struct RibbonParams {
  std::optional<std::string> tab;
  TB_RECORD_SPEC(RibbonParams, param<&P::tab>("tab"))
};

/// `ui.dialog`: the dialog's name; its other keys are the dialog's own.
struct DialogParams {
  std::optional<std::string> name;
  TB_RECORD_SPEC(DialogParams, param<&P::name>("name"))
};

struct DialogSetParams {
  std::optional<std::string> field;
  engine::AnyParam value;
  TB_RECORD_SPEC(DialogSetParams, param<&P::field>("field"), param<&P::value>("value"))
};

/// The `value` of the dialog's pseudo-fields `tab` and `search`, which are texts.
struct DialogTextParams {
  std::optional<std::string> value;
  TB_RECORD_SPEC(DialogTextParams, param<&P::value>("value"))
};

/// `ui.edit.begin`, `ui.edit.text` and `ui.text`.
struct TextParams {
  std::optional<std::string> text;
  TB_RECORD_SPEC(TextParams, param<&P::text>("text"))
};

struct CommitParams {
  std::optional<std::string> move;
  TB_RECORD_SPEC(CommitParams, param<&P::move>("move"))
};

struct KeyParams {
  std::optional<std::string> key;
  TB_MODIFIER_MEMBERS;
  TB_RECORD_SPEC(KeyParams, param<&P::key>("key"), TB_MODIFIER_ROWS(P))
};

struct ClickParams {
  std::optional<float> x;
  std::optional<float> y;
  std::optional<std::string> button;
  std::optional<std::uint64_t> count;
  TB_MODIFIER_MEMBERS;
  TB_RECORD_SPEC(ClickParams, param<&P::x>("x"), param<&P::y>("y"), param<&P::button>("button"),
                 param<&P::count>("count"), TB_MODIFIER_ROWS(P))
};

struct MoveParams {
  std::optional<float> x;
  std::optional<float> y;
  TB_RECORD_SPEC(MoveParams, param<&P::x>("x"), param<&P::y>("y"))
};

struct DragParams {
  std::optional<float> x;
  std::optional<float> y;
  std::optional<float> to_x;
  std::optional<float> to_y;
  std::optional<std::uint64_t> steps;
  TB_MODIFIER_MEMBERS;
  TB_RECORD_SPEC(DragParams, param<&P::x>("x"), param<&P::y>("y"), param<&P::to_x>("toX"),
                 param<&P::to_y>("toY"), param<&P::steps>("steps"), TB_MODIFIER_ROWS(P))
};

struct CellClickParams {
  std::optional<std::string> cell;
  std::optional<std::string> button;
  std::optional<std::uint64_t> count;
  TB_MODIFIER_MEMBERS;
  TB_RECORD_SPEC(CellClickParams, param<&P::cell>("cell"), param<&P::button>("button"),
                 param<&P::count>("count"), TB_MODIFIER_ROWS(P))
};

struct CellDragParams {
  std::optional<std::string> from;
  std::optional<std::string> to;
  TB_MODIFIER_MEMBERS;
  TB_RECORD_SPEC(CellDragParams, param<&P::from>("from"), param<&P::to>("to"), TB_MODIFIER_ROWS(P))
};

/// The modifier flags of a method that takes them; "ctrl" is also the command modifier.
template <class P>
Modifiers modifiers_of(const P& p) {
  Modifiers modifiers;
  modifiers.alt = p.alt.value_or(false);
  modifiers.ctrl = p.ctrl.value_or(false);
  modifiers.shift = p.shift.value_or(false);
  modifiers.command = p.cmd.value_or(false) || modifiers.ctrl;
  return modifiers;
}

/// The steps of `ui.edit.commit`'s `move`, as (rows, columns).
struct MoveStep {
  std::string_view name;
  std::int64_t rows;
  std::int64_t cols;
};
inline constexpr MoveStep kMoveSteps[] = {
    {"down", 1, 0}, {"up", -1, 0}, {"right", 0, 1}, {"left", 0, -1}, {"none", 0, 0}};

#undef TB_RECORD_SPEC
#undef TB_MODIFIER_ROWS
#undef TB_MODIFIER_MEMBERS

}  // namespace tabulon::ui::control_params
