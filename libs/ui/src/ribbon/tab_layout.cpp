// The layout the Home, Insert, Draw, Page Layout and Data tabs share: a tab's control rows in
// drawing order, a group a run of rows with one group key, a large control a column of its own,
// small controls filling a column's three lines until a row names a lower line; and how each
// kind of control draws, runs and shows its badge.
#include <imgui.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <variant>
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
using S = ControlShape;

// The name of the preset whose code a format is, else "Custom".
std::string_view number_format_name(std::string_view code) {
  for (const engine::display::NumberFormatPreset& preset : engine::display::number_format_presets())
    if (preset.code == code) return preset.name;
  return "Custom";
}

// The colour bar under a colour split button: its remembered colour.
std::optional<ImU32> split_color_bar(const App& app, const RibbonControl& control) {
  if (!control.last || control.last_key != "color") return std::nullopt;
  const std::string& text = app.ribbon.*control.last;
  unsigned rgb = 0;
  if (text.size() != 7 || text[0] != '#' || std::sscanf(text.c_str() + 1, "%6x", &rgb) != 1) return std::nullopt;
  return IM_COL32((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF, 0xFF);
}

// An open pop-up has the keyboard: the grid, drawn after the ribbon, reads no key of this frame,
// also in the frame a key closed the pop-up.
void keep_keys_from_the_grid(App& app) { app.editing.keys_used_in_frame = ImGui::GetFrameCount(); }

// A character typed, or a key pressed with Ctrl (or Command) and without Alt.
bool typed_or_chord(const std::vector<RawEvent>& events) {
  return std::ranges::any_of(events, [](const RawEvent& event) {
    if (std::holds_alternative<TextEvent>(event)) return true;
    const auto* key = std::get_if<KeyEvent>(&event);
    const bool modifier_alone = key && key->key >= Key::LeftShift && key->key <= Key::RightSuper;
    return key && key->pressed && !modifier_alone && !key->modifiers.alt &&
           (key->modifiers.ctrl || key->modifiers.command);
  });
}

}  // namespace

void control_menu(App& app, const RibbonControl& control, const Response& arrow) {
  if (!control.menu) return;
  const std::string popup = "menu_" + std::string(control.label);
  if (arrow.clicked || (keytip_opens_menu(app, control) && !ImGui::IsPopupOpen(popup.c_str()))) {
    ImGui::OpenPopup(popup.c_str());
    ImGui::SetNextWindowPos(ImVec2(arrow.min.x, arrow.max.y + 2.0f));
    app.ribbon.popup_frames = 2;
  }
  if (!ImGui::BeginPopup(popup.c_str())) return;
  // Typing or a chord is meant for the sheet: the menu closes and the grid, drawn after the
  // ribbon, takes the keys. A field of the menu being typed in keeps them.
  if (!ImGui::IsAnyItemActive() && typed_or_chord(app.frame_events())) {
    ImGui::CloseCurrentPopup();
    ImGui::EndPopup();
    return;
  }
  keep_keys_from_the_grid(app);
  control.menu(app);
  ImGui::EndPopup();
}

namespace {

constexpr std::string_view kMoreNumberFormats = "More Number Formats\u2026";

// A combo's field: the active cell's value in a box with a drop-down arrow, which opens the
// filter pop-up under it.
void home_combo(App& app, const RibbonControl& control, const model::Style& style) {
  const float width = control.combo == ComboKind::FontSize ? 44.0f : control.combo == ComboKind::FontName ? 120.0f : 104.0f;
  const std::string popup = "combo_" + std::string(control.label);
  // A number format's category is shown in the interface's language; fonts and sizes as they are.
  const std::string field = control.combo == ComboKind::NumberFormat ? std::string(tr(combo_text(control.combo, style)))
                                                                      : combo_text(control.combo, style);
  const Response r = combo_field(control.label, field, width);
  draw_control_keytip(app, control, r.min, r.max);
  if (r.clicked || (keytip_opens_menu(app, control) && !ImGui::IsPopupOpen(popup.c_str()))) {
    open_filter_popup(app.ribbon.combo_filter, combo_entries(control.combo), combo_text(control.combo, style));
    app.ribbon.open_combo = std::string(control.label);
    ImGui::OpenPopup(popup.c_str());
    app.ribbon.popup_frames = 2;
  }
  const float list_width = std::max(width, 160.0f);
  ImGui::SetNextWindowPos(ImVec2(r.min.x, r.max.y + 2.0f), ImGuiCond_Appearing);
  if (!ImGui::BeginPopup(popup.c_str())) {
    if (app.ribbon.open_combo == control.label) app.ribbon.open_combo.reset();
    return;
  }
  keep_keys_from_the_grid(app);
  // The list is read only while it is open: the font list is built afresh.
  const std::vector<std::string> entries = combo_entries(control.combo);
  bool close = ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape), false);
  const std::string_view name = tr(Language::English, control.label);
  if (const std::optional<std::string> picked = filter_popup(name, entries, app.ribbon.combo_filter, list_width)) {
    if (pick_combo_value(app, control, *picked))
      close = true;
    else
      app.ribbon.combo_filter.focus_field = true;
  }
  if (control.combo == ComboKind::NumberFormat &&
      ribbon_small_button(IconKind::More, kMoreNumberFormats, kMoreNumberFormats, false).clicked) {
    app.open_dialog("formatCells", JsonValue{{"tab", "Number"}});
    close = true;
  }
  if (close) {
    app.ribbon.open_combo.reset();
    ImGui::CloseCurrentPopup();
  }
  ImGui::EndPopup();
}

void run_control(App& app, const RibbonControl& control) {
  if (control.on_click)
    control.on_click(app, control);
  else if (control.opens_dialog)
    app.open_dialog(std::string(control.command.id), control.command.make_params());
  else
    app.dispatch(control_command(app, control));
}

// A button with a pop-up opens it; one without runs its command when clicked.
void open_or_run(App& app, const RibbonControl& control, const Response& r) {
  if (control.menu)
    control_menu(app, control, r);
  else if (r.clicked)
    run_control(app, control);
}

// The tool in use is outlined over its button.
void outline_in_use(const App& app, const RibbonControl& control, const Response& r) {
  if (!control.outlined || !control.outlined(app, control)) return;
  const paint::UiPalette& palette = paint::UiPalette::current();
  ImGui::GetWindowDrawList()->AddRect(r.min, r.max, control.thin_outline ? palette.separator : palette.accent, 5.0f, 0,
                                      control.thin_outline ? 1.0f : 2.0f);
  describe_control("outline", one_line_label(tr(Language::English, control.label)), true, true, r.min, r.max);
}

// A checkbox shows the setting as stored; a click, or the key tip asking for it, sends the
// opposite, and the next frame shows what the command stored.
void check_control(App& app, const RibbonControl& control) {
  const bool stored = control.checked && control.checked(app);
  bool shown = stored;
  const std::string text(tr(control.label));
  const std::string id = text + "##" + std::string(control.command.id);
  const bool changed = ImGui::Checkbox(id.c_str(), &shown);
  const ImVec2 lo = ImGui::GetItemRectMin(), hi = ImGui::GetItemRectMax();
  // Named with its caption: "Gridlines View" and "Headings View" are two controls.
  const std::string name = control.caption.empty() ? text : std::string(tr(control.caption)) + " " + text;
  describe_control("check box", name, true, stored, lo, hi);
  draw_control_keytip(app, control, lo, hi);
  if (changed) {
    app.dispatch(sent::switched(control.command, shown));
  } else if (app.ribbon.pending_popup && *app.ribbon.pending_popup == control.command.id) {
    app.ribbon.pending_popup.reset();
    app.dispatch(sent::switched(control.command, !stored));
  }
}

void draw_control(App& app, const RibbonControl& control, const model::Style& style) {
  // The badge sits under the middle of the whole control: from where it begins to where its
  // last part (a split button's arrow) ends.
  const ImVec2 lo = ImGui::GetCursorScreenPos();
  const auto badge = [&] { draw_control_keytip(app, control, lo, ImGui::GetItemRectMax()); };
  switch (control.shape) {
    case S::Large: {
      // A large button with a pop-up opens it; its command is what the pop-up's choices send.
      const Response r = ribbon_large_button(control.icon, control.label, control_tooltip(control), control.menu != nullptr);
      badge();
      outline_in_use(app, control, r);
      open_or_run(app, control, r);
      return;
    }
    case S::LargeSplit: {
      const SplitResponse r = ribbon_large_split_button(control.icon, control.label, control_tooltip(control));
      badge();
      if (r.main_clicked) run_control(app, control);
      control_menu(app, control, r.arrow);
      return;
    }
    case S::Small: {
      const Response r = ribbon_small_button(control.icon, control.show_label ? control.label : std::string_view(),
                                             control_tooltip(control), control.menu != nullptr, true, control.label);
      badge();
      outline_in_use(app, control, r);
      open_or_run(app, control, r);
      return;
    }
    case S::Toggle: {
      const bool clicked = icon_toggle(control.icon, control.selected && control.selected(style), control.label, control_tooltip(control)).clicked;
      badge();
      if (clicked) run_control(app, control);
      return;
    }
    case S::Split: {
      const SplitResponse r = split_button(control.icon, split_color_bar(app, control), control.label, control_tooltip(control));
      badge();
      if (r.main_clicked) run_control(app, control);
      control_menu(app, control, r.arrow);
      return;
    }
    case S::Combo:
      home_combo(app, control, style);
      return;
    case S::Check:
      check_control(app, control);
      return;
  }
}

}  // namespace

const model::Style& active_cell_style(const App& app) noexcept {
  auto doc = app.engine.active_document();
  if (!doc) return model::Style::default_instance();
  const model::Workbook& book = *(*doc)->workbook;
  if (book.active_sheet >= book.sheets.size()) return model::Style::default_instance();
  const core::CellRef active = (*doc)->selection.active;
  return engine::display::cell_style(book, *book.sheets[book.active_sheet], active.row, active.col);
}

std::string combo_text(ComboKind kind, const model::Style& style) {
  switch (kind) {
    case ComboKind::FontName:
      return style.font.name;
    case ComboKind::FontSize: {
      char text[32];
      std::snprintf(text, sizeof text, "%g", static_cast<double>(style.font.size));
      return text;
    }
    case ComboKind::NumberFormat:
      return std::string(number_format_name(style.number_format()));
    case ComboKind::None:
      break;
  }
  return {};
}

std::vector<std::string> combo_entries(ComboKind kind) {
  switch (kind) {
    case ComboKind::FontName:
      return font_names_for_pickers();
    case ComboKind::FontSize:
      return {"8", "9", "10", "11", "12", "14", "16", "18", "20", "22", "24", "26", "28", "36", "48", "72"};
    case ComboKind::NumberFormat: {
      std::vector<std::string> names;
      for (const engine::display::NumberFormatPreset& preset : engine::display::number_format_presets())
        names.emplace_back(preset.name);
      return names;
    }
    case ComboKind::None:
      break;
  }
  return {};
}

bool pick_combo_value(App& app, const RibbonControl& control, const std::string& value) {
  const std::vector<std::string> entries = combo_entries(control.combo);
  const bool listed = std::find(entries.begin(), entries.end(), value) != entries.end();
  switch (control.combo) {
    case ComboKind::FontSize:
      // A typed size that is no number leaves the list open for another try.
      if (!parse_font_size_text(value)) return false;
      apply_font_size_text(app, value);
      return true;
    case ComboKind::FontName:
      if (!listed) return false;
      app.dispatch(sent::font_name(value));
      return true;
    case ComboKind::NumberFormat:
      if (!listed) return false;
      app.dispatch(sent::number_format(value));
      return true;
    case ComboKind::None:
      break;
  }
  return false;
}

SentCommand control_command(const App& app, const RibbonControl& control) {
  if (!control.last) return sent::with_last_choice(control.command, {}, {});
  return sent::with_last_choice(control.command, control.last_key, app.ribbon.*control.last);
}

std::string_view menu_request_of(const RibbonControl& control) noexcept {
  return control.menu_request.empty() ? control.command.id : control.menu_request;
}

// The gap between two checkbox columns.
constexpr float kCheckColumnGap = 8.0f;

void draw_tab_controls(App& app, std::span<const RibbonControl> controls) {
  const model::Style& style = active_cell_style(app);
  const ImVec2 origin = ImGui::GetCursorScreenPos();
  const float line_step = kSmallButtonHeight + 2.0f;
  float x = origin.x;          // where the next column begins
  float column_right = x;      // the right edge of the column being filled
  float line_x[3] = {x, x, x};  // where each line of that column continues
  int last_line = -1;          // the line of the last small control; -1: no column open
  std::string_view group;
  const auto close_column = [&] {
    x = std::max(x, column_right);
    last_line = -1;
  };
  for (const RibbonControl& control : controls) {
    if (control.group != group) {
      close_column();
      if (!group.empty()) {
        ImGui::SetCursorScreenPos(ImVec2(x, origin.y));
        ribbon_group_separator();
        x = ImGui::GetItemRectMax().x + 2.0f;
      }
      group = control.group;
    }
    if (control.shape == S::Large || control.shape == S::LargeSplit) {
      close_column();
      ImGui::SetCursorScreenPos(ImVec2(x, origin.y));
      draw_control(app, control, style);
      x = ImGui::GetItemRectMax().x + 2.0f;
      column_right = x;
      continue;
    }
    if (last_line < 0 || control.line < last_line) {
      close_column();
      std::fill(std::begin(line_x), std::end(line_x), x);
      column_right = x;
    }
    last_line = control.line;
    const int line = std::min<int>(control.line, 2);
    // A checkbox column's caption stands on the line above its first box.
    if (control.shape == S::Check && !control.caption.empty() && line > 0 && line_x[line - 1] == x) {
      ImGui::SetCursorScreenPos(ImVec2(x, origin.y + 2.0f + line_step * static_cast<float>(line - 1)));
      const std::string caption(tr(control.caption));
      ImGui::TextUnformatted(caption.c_str());
      describe_control("text", caption, true, std::nullopt, ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
      line_x[line - 1] = ImGui::GetItemRectMax().x + 2.0f;
      // A caption wider than its boxes (German, Czech) keeps the same gap to the next column.
      column_right = std::max(column_right, line_x[line - 1] + kCheckColumnGap);
    }
    ImGui::SetCursorScreenPos(ImVec2(line_x[line], origin.y + 2.0f + line_step * static_cast<float>(line)));
    draw_control(app, control, style);
    line_x[line] = ImGui::GetItemRectMax().x + 2.0f;
    // Checkbox columns keep apart, their captions being words.
    column_right = std::max(column_right, line_x[line] + (control.shape == S::Check ? kCheckColumnGap : 0.0f));
  }
  close_column();
  // Leave the cursor after the body, so the card's scrolling knows how wide it is.
  ImGui::SetCursorScreenPos(ImVec2(x, origin.y));
  ImGui::Dummy(ImVec2(1.0f, kLargeButtonHeight));
}

}  // namespace tabulon::ui
