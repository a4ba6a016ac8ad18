// The Draw tab: the lasso, four pens, the eraser and the ink-to-shape conversion. The tools are
// the engine's; the tab outlines the one in use and switches it.
#include <algorithm>
#include <cctype>
#include <string>

#include "ribbon/ribbon_tabs.hpp"
#include "sent/ribbon_sends.hpp"
#include "tabulon/engine/json.hpp"
#include "tabulon/ui/app.hpp"

namespace tabulon::ui {
namespace {

using engine::JsonValue;

bool same_ascii_text(std::string_view a, std::string_view b) {
  return std::ranges::equal(a, b, [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
  });
}

std::string pen_color(const RibbonControl& control) {
  const JsonValue params = control.command.make_params();
  return params.value("color", std::string());
}

// The pen in use: the engine's tool is the pen and its colour this one's, in either case.
bool pen_active(const App& app, const RibbonControl& control) {
  return app.engine.ink.tool == "pen" && same_ascii_text(app.engine.ink.color, pen_color(control));
}

bool eraser_active(const App& app, const RibbonControl&) { return app.engine.ink.tool == "eraser"; }

// A second click on the pen in use puts it away.
void pen_click(App& app, const RibbonControl& control) {
  app.dispatch(sent::pen_switched(control.command, !pen_active(app, control)));
}

JsonValue pen(const char* color, int width) { return JsonValue{{"on", true}, {"color", color}, {"width", width}}; }

constexpr const char* kSelect = "Select";
constexpr const char* kPens = "Pens";
constexpr const char* kConvert = "Convert";

// clang-format off
const RibbonControl kDrawControls[] = {
    {.label = "Select\nObjects", .icon = IconKind::Shapes, .command = {"draw.lasso"}, .group = kSelect, .tooltip = "Select and move ink and shapes"},

    {.label = "Pen\nBlue", .icon = IconKind::Pen, .command = {"draw.pen", [] { return pen("#1F5FC9", 2); }},
     .group = kPens, .tooltip = "Draw with ink", .on_click = pen_click, .outlined = pen_active, .badge = false},
    {.label = "Pen\nBlack", .icon = IconKind::Pen, .command = {"draw.pen", [] { return pen("#000000", 2); }},
     .group = kPens, .tooltip = "Draw with ink", .on_click = pen_click, .outlined = pen_active, .badge = false},
    {.label = "Pen\nRed", .icon = IconKind::Pen, .command = {"draw.pen", [] { return pen("#D13B2F", 2); }},
     .group = kPens, .tooltip = "Draw with ink", .on_click = pen_click, .outlined = pen_active, .badge = false},
    {.label = "Highlighter", .icon = IconKind::Pen, .command = {"draw.pen", [] { return pen("#F2E33A", 12); }},
     .group = kPens, .tooltip = "Draw with ink", .on_click = pen_click, .outlined = pen_active, .badge = false},
    {.label = "Eraser", .icon = IconKind::Clear, .command = {"draw.eraser"}, .group = kPens,
     .tooltip = "Erase ink strokes", .outlined = eraser_active, .badge = false},

    {.label = "Ink to\nShape", .icon = IconKind::Shapes, .command = {"draw.inkToShape"}, .group = kConvert, .tooltip = "Convert the last ink stroke to a shape"},
};
// clang-format on

}  // namespace

std::span<const RibbonControl> draw_tab_control_rows() noexcept { return kDrawControls; }

void draw_tab_body(App& app) { draw_tab_controls(app, kDrawControls); }

}  // namespace tabulon::ui
