// The Home tab: its controls as one table in drawing order, which the shared layout of
// `tab_layout.cpp` draws.
#include <imgui.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "ribbon/home_menus.hpp"
#include "paint/ui_palette.hpp"
#include "ribbon/keytip_badges.hpp"
#include "ribbon/ribbon_tabs.hpp"
#include "ribbon/tab_body.hpp"
#include "sent/ribbon_sends.hpp"
#include "tabulon/engine/appearance.hpp"
#include "tabulon/engine/json.hpp"
#include "tabulon/model/style.hpp"
#include "tabulon/ui/app.hpp"
#include "tabulon/ui/fonts.hpp"
#include "tabulon/ui/tr.hpp"
#include "widgets/color_palette.hpp"
#include "widgets/combo_popup.hpp"
#include "widgets/popup_bodies.hpp"
#include "widgets/ribbon_widgets.hpp"
#include "widgets/style_galleries.hpp"

namespace tabulon::ui {
namespace {

using engine::JsonValue;
using model::HAlign;
using model::VAlign;
using S = ControlShape;

// Paste reads the system clipboard first, as the menu's Paste and the keys do.
void paste_click(App& app, const RibbonControl&) { app.paste(); }

// A click of the format painter: while armed it disarms, without a command; a double click
// arms it to stay until disarmed.
void format_painter_click(App& app, const RibbonControl&) {
  // ImGui keeps the last click count after the mouse button is released, whereas
  // `MouseClickedCount` is zero in every frame without a new press. The test therefore works even
  // if the control reports its click on release. A third quick click still counts as a double
  // click, because the comparison is "at least 2".
  const bool double_click = ImGui::GetIO().MouseClickedLastCount[ImGuiMouseButton_Left] >= 2;
  // This test has to come before the armed test. The first click of a double click has already
  // been through this function with a count of 1, so the painter may be armed when the second
  // arrives; with the order reversed, that second click would disarm it instead of making it stay.
  if (double_click) {
    // The argument tells the two ways of arming apart: true keeps the painter on, false is the
    // single click's form.
    app.dispatch(sent::format_painter(true));
  } else if (app.engine.format_pick) {
    // Emptying the optional is the whole of disarming. The Format Painter row's `outlined`
    // function asks the same optional whether it holds a value, so the button loses its outline
    // with no further state to update.
    app.engine.format_pick.reset();
  } else {
    // Reached by a single click while nothing is picked up, so a pick already held is never
    // replaced from here by a single click.
    app.dispatch(sent::format_painter(false));
  }
}

// Merge & Center's badge names the level of its drop-down's four entries.
constexpr std::string_view kMergeTargets[] = {"home.mergeCenter", "home.mergeAcross", "home.mergeCells",
                                              "home.unmergeCells"};

// Rows name their group through these constants, and the order of the table's rows decides the
// drawing order, not the order of the constants. In this group Paste and Format Painter carry an
// `on_click` of their own. `paste_click` ignores the row it is given and calls `app.paste()`, so
// changing the Paste row's command id does not change what that function does.
constexpr const char* kClipboard = "Clipboard";
constexpr const char* kFont = "Font";
// The three vertical toggles compare `align.v` with one value each, and Align Left, Center and
// Align Right do the same with `align.h`, so at most one of each trio is selected. When `align.h`
// holds some other value, none of its three is. Wrap Text reads a separate flag and can be
// selected alongside them.
constexpr const char* kAlignment = "Alignment";
// The rows of this group have no `selected` function, unlike the Bold or alignment toggles, so
// they give the layout no test of the cell's style. Number Format is a combo whose row parameters
// hold the format "General"; the others name a command without parameters.
constexpr const char* kNumber = "Number";
// Labels here break over two lines with "\n". Format as Table and Cell Styles therefore give the
// same words again as a one-line tooltip, and a changed label needs its tooltip changed too.
// Conditional Formatting sets `menu_request` because its command id, "manageRules", names a dialog
// and not the drop-down.
constexpr const char* kStyles = "Styles";
// Each of the three rows has both `opens_dialog` and a menu: the command id, such as
// "insertCells", names a dialog, while the entries of the drop-down come from the matching list in
// `home_menus.cpp`.
constexpr const char* kCells = "Cells";
// Fill and Clear name one concrete command, "edit.fillDown" and "edit.clearAll", although their
// menus offer a list. Find & Select is the only row of this group whose command is a dialog.
// Parameter functions throughout the table build their JSON when called, which lets the table
// itself be `constexpr`.
constexpr const char* kEditing = "Editing";

// clang-format off
constexpr RibbonControl kHomeControls[] = {
    {.label = "Paste", .icon = IconKind::Paste, .command = {"edit.paste"}, .shape = S::LargeSplit,
     .group = kClipboard, .tooltip = "Paste (\u2318V)", .on_click = paste_click, .menu = ribbon::paste_menu},
    {.label = "Cut", .icon = IconKind::Cut, .command = {"edit.cut"}, .shape = S::Small,
     .group = kClipboard, .tooltip = "Cut (\u2318X)"},
    {.label = "Copy", .icon = IconKind::Copy, .command = {"edit.copy"}, .shape = S::Small,
     .group = kClipboard, .line = 1, .tooltip = "Copy (\u2318C)"},
    {.label = "Format Painter", .icon = IconKind::FormatPainter, .command = {"edit.formatPainter"}, .shape = S::Small,
     .group = kClipboard, .line = 2, .tooltip = "Format Painter (double-click to keep it on)",
     .on_click = format_painter_click,
     .outlined = [](const App& app, const RibbonControl&) { return app.engine.format_pick.has_value(); }},

    {.label = "Font", .icon = IconKind::More,
     .command = {"home.fontName", [] { return JsonValue{{"name", "Calibri"}}; }}, .shape = S::Combo,
     .group = kFont, .combo = ComboKind::FontName},
    {.label = "Font Size", .icon = IconKind::More,
     .command = {"home.fontSize", [] { return JsonValue{{"size", 11}}; }}, .shape = S::Combo,
     .group = kFont, .combo = ComboKind::FontSize},
    {.label = "Increase Font Size", .icon = IconKind::Plus, .command = {"home.increaseFontSize"},
     .shape = S::Small, .group = kFont},
    {.label = "Decrease Font Size", .icon = IconKind::Minus, .command = {"home.decreaseFontSize"},
     .shape = S::Small, .group = kFont},
    {.label = "Bold", .icon = IconKind::Bold, .command = {"home.bold"}, .shape = S::Toggle, .group = kFont, .line = 1,
     .tooltip = "Bold (\u2318B)",
     .selected = [](const model::Style& s) { return s.font.bold; }},
    {.label = "Italic", .icon = IconKind::Italic, .command = {"home.italic"}, .shape = S::Toggle, .group = kFont,
     .line = 1, .tooltip = "Italic (\u2318I)",
     .selected = [](const model::Style& s) { return s.font.italic; }},
    // Underline's main half toggles the single line; it is a split, never drawn selected.
    {.label = "Underline", .icon = IconKind::Underline, .command = {"home.underline"}, .shape = S::Split,
     .group = kFont, .line = 1, .tooltip = "Underline (\u2318U)",
     .menu = ribbon::underline_menu},
    {.label = "Strikethrough", .icon = IconKind::Strikethrough, .command = {"home.strikethrough"},
     .shape = S::Toggle, .group = kFont, .line = 1, .selected = [](const model::Style& s) { return s.font.strike; }},
    {.label = "Borders", .icon = IconKind::Borders,
     .command = {"home.borders", [] { return JsonValue{{"preset", "bottom"}}; }}, .shape = S::Split, .group = kFont,
     .line = 2, .menu = ribbon::borders_menu, .last = &RibbonState::last_border, .last_key = "preset"},
    {.label = "Fill Color", .icon = IconKind::FillColor,
     .command = {"home.fillColor", [] { return JsonValue{{"color", "#FFFF00"}}; }}, .shape = S::Split, .group = kFont,
     .line = 2, .menu = fill_color_menu, .last = &RibbonState::last_fill_color, .last_key = "color"},
    {.label = "Font Color", .icon = IconKind::FontColor,
     .command = {"home.fontColor", [] { return JsonValue{{"color", "#C00000"}}; }}, .shape = S::Split, .group = kFont,
     .line = 2, .menu = font_color_menu, .last = &RibbonState::last_font_color, .last_key = "color"},

    {.label = "Top Align", .icon = IconKind::AlignTop, .command = {"home.alignTop"},
     .shape = S::Toggle, .group = kAlignment,
     .selected = [](const model::Style& s) { return s.align.v == VAlign::Top; }},
    {.label = "Middle Align", .icon = IconKind::AlignMiddle, .command = {"home.alignMiddle"},
     .shape = S::Toggle, .group = kAlignment,
     .selected = [](const model::Style& s) { return s.align.v == VAlign::Center; }},
    {.label = "Bottom Align", .icon = IconKind::AlignBottom, .command = {"home.alignBottom"},
     .shape = S::Toggle, .group = kAlignment,
     .selected = [](const model::Style& s) { return s.align.v == VAlign::Bottom; }},
    {.label = "Orientation", .icon = IconKind::Orientation,
     .command = {"home.orientation", [] { return JsonValue{{"angle", "counterclockwise"}}; }},
     .shape = S::Small, .group = kAlignment, .menu = ribbon::orientation_menu},
    {.label = "Align Left", .icon = IconKind::AlignLeft, .command = {"home.alignLeft"},
     .shape = S::Toggle, .group = kAlignment, .line = 1,
     .selected = [](const model::Style& s) { return s.align.h == HAlign::Left; }},
    {.label = "Center", .icon = IconKind::AlignCenter, .command = {"home.alignCenter"},
     .shape = S::Toggle, .group = kAlignment, .line = 1,
     .selected = [](const model::Style& s) { return s.align.h == HAlign::Center; }},
    {.label = "Align Right", .icon = IconKind::AlignRight, .command = {"home.alignRight"},
     .shape = S::Toggle, .group = kAlignment, .line = 1,
     .selected = [](const model::Style& s) { return s.align.h == HAlign::Right; }},
    {.label = "Decrease Indent", .icon = IconKind::DecreaseIndent, .command = {"home.decreaseIndent"},
     .shape = S::Small, .group = kAlignment, .line = 1},
    {.label = "Increase Indent", .icon = IconKind::IncreaseIndent, .command = {"home.increaseIndent"},
     .shape = S::Small, .group = kAlignment, .line = 1},
    {.label = "Wrap Text", .icon = IconKind::WrapText, .command = {"home.wrapText"},
     .shape = S::Toggle, .group = kAlignment, .line = 2,
     .selected = [](const model::Style& s) { return s.align.wrap; }},
    {.label = "Merge & Center", .icon = IconKind::MergeCenter, .command = {"home.mergeCenter"},
     .shape = S::Split, .group = kAlignment, .line = 2, .menu = ribbon::merge_menu, .keytip_targets = kMergeTargets},

    {.label = "Number Format", .icon = IconKind::More,
     .command = {"home.numberFormat", [] { return JsonValue{{"format", "General"}}; }},
     .shape = S::Combo, .group = kNumber, .combo = ComboKind::NumberFormat},
    {.label = "Accounting Number Format", .icon = IconKind::Accounting, .command = {"home.accounting"},
     .shape = S::Split, .group = kNumber, .line = 1, .menu = ribbon::accounting_menu},
    {.label = "Percent Style", .icon = IconKind::Percent, .command = {"home.percent"},
     .shape = S::Small, .group = kNumber, .line = 1},
    {.label = "Comma Style", .icon = IconKind::Comma, .command = {"home.comma"}, .shape = S::Small,
     .group = kNumber, .line = 1},
    {.label = "Increase Decimal", .icon = IconKind::IncreaseDecimal, .command = {"home.increaseDecimal"},
     .shape = S::Small, .group = kNumber, .line = 1},
    {.label = "Decrease Decimal", .icon = IconKind::DecreaseDecimal, .command = {"home.decreaseDecimal"},
     .shape = S::Small, .group = kNumber, .line = 1},

    {.label = "Conditional\nFormatting", .icon = IconKind::ConditionalFormatting, .command = {"manageRules"},
     .group = kStyles, .opens_dialog = true, .menu = ribbon::conditional_formatting_menu,
     .menu_request = "home.conditionalFormat"},
    {.label = "Format\nas Table", .icon = IconKind::FormatAsTable,
     .command = {"home.formatAsTable", [] { return JsonValue{{"style", "TableStyleMedium2"}}; }}, .shape = S::Large,
     .group = kStyles, .tooltip = "Format as Table", .menu = format_as_table_menu},
    {.label = "Cell\nStyles", .icon = IconKind::CellStyles,
     .command = {"home.cellStyle", [] { return JsonValue{{"name", "Normal"}}; }}, .shape = S::Large, .group = kStyles,
     .tooltip = "Cell Styles", .menu = cell_styles_menu},

    {.label = "Insert", .icon = IconKind::InsertCells, .command = {"insertCells"}, .group = kCells,
     .opens_dialog = true, .menu = ribbon::insert_cells_menu},
    {.label = "Delete", .icon = IconKind::DeleteCells, .command = {"deleteCells"}, .group = kCells,
     .opens_dialog = true, .menu = ribbon::delete_cells_menu},
    {.label = "Format", .icon = IconKind::FormatCells, .command = {"formatCells"}, .group = kCells,
     .opens_dialog = true, .menu = ribbon::format_menu},

    {.label = "AutoSum", .icon = IconKind::Sum, .command = {"formulas.autoSum"}, .shape = S::Split, .group = kEditing,
     .tooltip = "AutoSum (\u2318\u21e7T)", .menu = ribbon::autosum_menu},
    {.label = "Fill", .icon = IconKind::Fill, .command = {"edit.fillDown"}, .shape = S::Small,
     .group = kEditing, .line = 1, .menu = ribbon::fill_menu},
    {.label = "Clear", .icon = IconKind::Clear, .command = {"edit.clearAll"}, .shape = S::Small,
     .group = kEditing, .line = 2, .menu = ribbon::clear_menu},
    {.label = "Sort &\nFilter", .icon = IconKind::SortFilter, .command = {"data.filter"},
     .group = kEditing, .menu = ribbon::sort_filter_menu},
    {.label = "Find &\nSelect", .icon = IconKind::FindSelect, .command = {"find"}, .group = kEditing,
     .opens_dialog = true, .menu = ribbon::find_select_menu},
};
// clang-format on

}  // namespace

// The span views a table with static storage, so it stays valid for the life of the program and
// callers may keep it. Nothing is copied or drawn, and no `App` is needed, so the rows can be
// walked outside a frame.
std::span<const RibbonControl> home_controls() noexcept { return kHomeControls; }

// Draws from the same table that `home_controls` returns, so a row added, moved or removed there
// changes both the listing and the drawn tab. Needs a current ImGui frame, since the controls are
// drawn immediately.
void home_tab_body(App& app) { draw_tab_controls(app, kHomeControls); }

}  // namespace tabulon::ui
