// The status bar at the bottom of the window. The left part says what the program is doing
// (the mode, macros kept but not run, manual calculation, a circular reference, a pending
// paste); the right part, laid out from the right edge, holds the zoom controls, the view
// buttons and the selection's statistics. It changes nothing itself: its buttons send commands.
#include "statusbar/status_bar.hpp"

#include <imgui.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "widgets/frame_band.hpp"
#include "icons/icons.hpp"
#include "paint/ui_palette.hpp"
#include "sent/frame_sends.hpp"
#include "sent/grid_sends.hpp"
#include "tabulon/engine/appearance.hpp"
#include "tabulon/engine/circular.hpp"
#include "tabulon/ui/app.hpp"
#include "tabulon/ui/fonts.hpp"
#include "tabulon/ui/panels.hpp"
#include "tabulon/ui/tr.hpp"
#include "widgets/filled_text.hpp"
#include "widgets/ribbon_widgets.hpp"

namespace tabulon::ui {

std::optional<double> zoom_in_step(double zoom) {
  if (!std::isfinite(zoom)) return std::nullopt;
  // Goes to the next multiple of ten above: 95 gives 100, 100 gives 110, and 400 stays at 400
  // through the cap.
  return std::min(std::floor(zoom / 10.0) * 10.0 + 10.0, 400.0);
}

std::optional<double> zoom_out_step(double zoom) {
  if (!std::isfinite(zoom)) return std::nullopt;
  // Mirrors the step up by rounding up first: 95 gives 90, 100 gives 90, and 10 stays at 10.
  // Rounding down first would take 95 to 80.
  return std::max(std::ceil(zoom / 10.0) * 10.0 - 10.0, 10.0);
}

std::string format_status_value(const model::Workbook& book, const model::Sheet& sheet, const core::CellRef& active,
                                 double value) {
  std::string_view code = engine::display::cell_style(book, sheet, active.row, active.col).number_format();
  if (code == "General") {
    // Thousands separators and up to ten optional decimals replace General; other formats are used
    // as they are.
    code = "#,##0.##########";
    // No more figures after the point than a General cell shows: ten in all.
    if (std::isfinite(value) && value != 0.0) {
      // Digits before the point, at least one: 1234.5 has 4, which leaves 6 decimals, and 0.5
      // counts as 1, which leaves 9. Zero is kept out above because its logarithm is minus
      // infinity, which cannot be converted to int.
      const int whole = std::max(static_cast<int>(std::floor(std::log10(std::fabs(value)))) + 1, 1);
      // Room for the longest case: the largest double has 309 digits before the point, and from
      // ten digits on no decimals are printed.
      std::array<char, 400> buffer{};
      std::snprintf(buffer.data(), buffer.size(), "%.*f", std::max(10 - whole, 0), value);
      // Reading the text back yields the rounded number, so the format below has no further
      // decimals to show.
      value = std::strtod(buffer.data(), nullptr);
    }
  }
  std::string text = engine::display::format_value(book, core::Value::number(value), code);
  while (!text.empty() && text.back() == '.') text.pop_back();
  // With only optional decimals a whole number can end in a bare point, "5." for 5, which the loop
  // above removes.
  return text;
}

namespace {

// The cell whose format the statistics take: the active cell when it holds a number, else the
// first number of the selection, so a text in the active cell does not decide.
core::CellRef number_format_cell(const model::Sheet& sheet, const engine::Selection& selection) {
  const core::CellRef active = selection.active;
  if (sheet.value_at(active.row, active.col).is_number()) return active;
  // Cells outside the used range hold no number to find, so clipping to it spares the search most
  // of a whole-column selection.
  const std::optional<core::RangeRef> used = sheet.used_range();
  if (!used) return active;
  std::uint64_t visited = 0;
  constexpr std::uint64_t kMostVisited = 100'000;  // a whole-sheet selection stays quick
  for (const core::RangeRef& range : selection.ranges) {
    // Normalized first, so that start is the upper left corner and the loops below run forwards.
    const std::optional<core::RangeRef> area = core::RangeRef::intersect(range.normalized(), *used);
    if (!area) continue;
    for (std::uint32_t row = area->start.row; row <= area->end.row; ++row)
      for (std::uint32_t col = area->start.col; col <= area->end.col; ++col) {
        // The count runs on across all ranges: 100,000 cells are looked at, and the next one ends
        // the search with the active cell.
        if (++visited > kMostVisited) return active;
        if (sheet.value_at(row, col).is_number()) return {row, col};
      }
  }
  return active;
}

constexpr float kHeight = 26.0f;
constexpr float kMargin = 12.0f;
constexpr float kStatusFontSize = 12.5f;
constexpr float kZoomButton = 18.0f;
constexpr float kSliderWidth = 100.0f;

// mode ties three things together: it is compared with view_mode_name to find the current button,
// passed to sent::view_mode on a click, and used as the button's ImGui id. Its spelling has to
// match in all three.
struct ViewButton {
  std::string_view label;
  std::string_view mode;
  IconKind icon;
};
// In the order they are laid out from the right: the screen shows them the other way round.
constexpr std::array<ViewButton, 3> kViewButtons = {{
    {"Page Break Preview", "pageBreakPreview", IconKind::PageBreakPreview},
    {"Page Layout", "pageLayout", IconKind::PageLayoutView},
    {"Normal", "normal", IconKind::NormalView},
}};

std::string_view view_mode_name(model::ViewMode mode) {
  switch (mode) {
    case model::ViewMode::PageLayout: return "pageLayout";
    case model::ViewMode::PageBreakPreview: return "pageBreakPreview";
    // Normal leaves the switch for the return below, which also covers a value outside the listed
    // ones.
    case model::ViewMode::Normal: break;
  }
  return "normal";
}

ImVec2 text_size(std::string_view text) {
  ImFont* font = font_for_text("ui", kStatusFontSize, text);
  // The end pointer is given because a string_view need not end in a null character; a wrap width
  // of 0 keeps the text on one line.
  return font->CalcTextSizeA(kStatusFontSize, 1e9f, 0.0f, text.data(), text.data() + text.size());
}

// Centres the text in the bar's height and reports the same rectangle to describe_control. It uses
// the font and size text_size measures with, so callers can advance x by that width.
void label_at(float x, std::string_view text, ImU32 color) {
  ImFont* font = font_for_text("ui", kStatusFontSize, text);
  const ImVec2 size = text_size(text);
  const ImVec2 lo(x, ImGui::GetWindowPos().y + (kHeight - size.y) / 2.0f);
  ImGui::GetWindowDrawList()->AddText(font, kStatusFontSize, lo, color, text.data(), text.data() + text.size());
  describe_control("label", text, true, std::nullopt, lo, ImVec2(lo.x + size.x, lo.y + size.y));
}

// The statistics of the active document's selection, counted again only when the selection or
// the workbook snapshot changed; none for a single cell.
const std::optional<SelectionSummary>& selection_summary(App& app, const engine::Document& doc) {
  StatusBarState& state = app.widgets.status_bar;
  const model::Workbook& book = *doc.workbook;
  // All parts of the key must match. The snapshot is compared by address only, and the selection
  // by value.
  if (state.counted && state.document == doc.id && state.version == doc.version &&
      state.snapshot == static_cast<const void*>(&book) &&
      state.sheet == book.active_sheet && state.selection == doc.selection)
    return state.summary;
  // The statistics need the results: counted now they would hold the window until the
  // recalculation behind it ends. None meanwhile; they are counted once the results are in.
  if (app.engine.background_running()) {
    state = StatusBarState{};
    return state.summary;
  }
  // The key is stored before counting, marked as counted, so that a single cell or a failed
  // command is remembered as having no statistics instead of being tried again each frame.
  state = StatusBarState{doc.id, doc.version, &book, book.active_sheet, doc.selection, std::nullopt, true};
  const std::vector<core::RangeRef>& ranges = doc.selection.ranges;
  // One range whose start equals its end is a single cell; two separate cells are two ranges and
  // are counted.
  if (ranges.empty() || (ranges.size() == 1 && ranges[0].start == ranges[0].end)) return state.summary;
  auto stats = app.engine.run("selection.stats", engine::JsonValue::object());
  if (!stats || !stats->is_object()) return state.summary;
  // A field that is not a number gives none. Counts and sum then fall back to 0, while the average
  // stays empty and is not shown.
  const auto number = [&](const char* key) -> std::optional<double> {
    const engine::JsonValue& v = (*stats)[key];
    return v.is_number() ? std::optional<double>(v.get<double>()) : std::nullopt;
  };
  state.summary = SelectionSummary{static_cast<std::uint64_t>(number("count").value_or(0.0)),
                                   static_cast<std::uint64_t>(number("numeric").value_or(0.0)),
                                   number("sum").value_or(0.0), number("average")};
  return state.summary;
}

// The left part: the mode, then the notices that apply.
void status_bar_left(App& app, ImU32 text, ImU32 warning) {
  float x = ImGui::GetWindowPos().x + kMargin;
  const auto add = [&x](std::string_view label, ImU32 color) {
    label_at(x, label, color);
    x += text_size(label).x + 12.0f;
  };
  constexpr std::array<const char*, 4> kModes = {"Ready", "Enter", "Edit", "Point"};
  // The mode's numeric value is the index, so kModes has to keep the order of the enumeration and
  // grow with it.
  add(tr(kModes[static_cast<std::size_t>(app.editing.entry_mode)]), text);
  auto doc = app.engine.active_document();
  // Without a document only the mode is shown; the notices below all follow this check.
  if (!doc) return;
  const model::Workbook& book = *(*doc)->workbook;
  if (book.vba_project) add("Macros preserved (not executed)", warning);
  if (book.calc.mode == model::CalcMode::Manual) add(tr("Calculate"), text);
  if (const auto circular = engine::first_circular_cell(**doc)) {
    const model::Sheet* sheet = book.sheet(circular->first);
    // Reads like "Circular References: Sheet1!B2"; if the sheet is not found, its name is left
    // empty.
    add("Circular References: " + (sheet ? sheet->name : std::string()) + "!" + circular->second.to_a1(), warning);
  }
  if (app.engine.clipboard && !app.editing.cell_edit) add(tr("Select destination and press Enter or choose Paste"), text);
  // Tests whether there is a progress, not its value, so 0 % is shown too.
  if (auto calculating = app.engine.background_progress())
    add("Calculating (" + std::to_string(*calculating) + " %)", text);
  if (app.pdf_export.running()) add("Exporting PDF\u2026", text);
}

void send(App& app, std::optional<double> percent) {
  // The cast is fine for what the step functions return, 10 to 400. No value means the zoom was
  // not finite, and converting that to an integer would be undefined.
  SentCommand zoom = percent ? sent::zoom(static_cast<std::uint16_t>(*percent)) : sent::zoom_not_finite();
  app.dispatch(std::move(zoom));
}

// The right part, from the right edge leftwards: percentage, zoom in, slider, zoom out, the
// view buttons, the statistics.
void status_bar_ui(App& app, ImU32 text, ImU32 hover, ImU32 selected) {
  const float top = ImGui::GetWindowPos().y;
  // The left edge of the last item laid out; an item first subtracts its own width, then draws at
  // x.
  float x = ImGui::GetWindowPos().x + ImGui::GetWindowSize().x - kMargin;
  auto doc = app.engine.active_document();
  const model::Sheet* sheet = doc ? (*doc)->workbook->sheet((*doc)->workbook->active_sheet) : nullptr;
  // Without a sheet the controls are still drawn, at 100 % and in the normal view.
  const double zoom = sheet ? sheet->zoom : 100.0;
  const std::string_view mode = sheet ? view_mode_name(sheet->view) : "normal";

  // The fraction is cut off, not rounded: 87.9 shows as 87%.
  const std::string percent = filled(tr("{n}%"), "{n}", std::to_string(static_cast<int>(zoom)));
  const ImVec2 percent_size = text_size(percent);
  x -= percent_size.x;
  ImGui::SetCursorScreenPos(ImVec2(x, top + (kHeight - percent_size.y) / 2.0f));
  if (ImGui::InvisibleButton("zoom_percent", percent_size)) app.open_dialog("zoom", engine::JsonValue::object());
  // Painted before the label, so the highlight lies behind the text and not over it.
  if (ImGui::IsItemHovered()) ImGui::GetWindowDrawList()->AddRectFilled(ImGui::GetItemRectMin(), ImGui::GetItemRectMax(), hover, 3.0f);
  label_at(x, percent, text);
  describe_control("button", tr("Zoom"), true, std::nullopt, ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
  x -= 4.0f + kZoomButton;

  const float button_top = top + (kHeight - kZoomButton) / 2.0f;
  ImGui::SetCursorScreenPos(ImVec2(x, button_top));
  if (icon_button(IconKind::Plus, text, "Zoom In", kZoomButton, kZoomButton).clicked) send(app, zoom_in_step(zoom));
  x -= kSliderWidth + 4.0f;
  ImGui::SetCursorScreenPos(ImVec2(x, top + (kHeight - ImGui::GetFrameHeight()) / 2.0f));
  ImGui::SetNextItemWidth(kSliderWidth);
  // A fresh copy of the sheet's zoom each frame: the slider keeps no value of its own and follows
  // the zoom however it was changed.
  float slider = static_cast<float>(zoom);
  if (ImGui::SliderFloat("##zoom_slider", &slider, 10.0f, 400.0f, "")) {
    // Rounds to whole percents, 87.6 to 88. ImGui reports a change in every frame the value moves,
    // so one drag can run many commands; they go through run_quietly and not dispatch.
    SentCommand changed = sent::zoom(static_cast<std::uint16_t>(std::lround(slider)));
    app.run_quietly(std::move(changed));
  }
  describe_control("slider", "Zoom slider", true, std::nullopt, ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
  x -= 4.0f + kZoomButton;
  ImGui::SetCursorScreenPos(ImVec2(x, button_top));
  if (icon_button(IconKind::Minus, text, "Zoom Out", kZoomButton, kZoomButton).clicked) send(app, zoom_out_step(zoom));
  x -= 10.0f;

  ImDrawList& draw = *ImGui::GetWindowDrawList();
  for (const ViewButton& view : kViewButtons) {
    x -= 26.0f;
    ImGui::SetCursorScreenPos(ImVec2(x, top + (kHeight - 20.0f) / 2.0f));
    // The three buttons share the name "view", so the mode is pushed to keep their ids apart.
    // data() serves as a C string here because the modes are string literals.
    ImGui::PushID(view.mode.data());
    const bool clicked = ImGui::InvisibleButton("view", ImVec2(26.0f, 20.0f));
    ImGui::PopID();
    const ImVec2 lo = ImGui::GetItemRectMin(), hi = ImGui::GetItemRectMax();
    const bool current = view.mode == mode;
    // The current view keeps its own fill even under the mouse.
    if (current) {
      draw.AddRectFilled(lo, hi, selected, 3.0f);
    } else if (ImGui::IsItemHovered()) {
      draw.AddRectFilled(lo, hi, hover, 3.0f);
    }
    const ImVec2 mid((lo.x + hi.x) / 2.0f, (lo.y + hi.y) / 2.0f);
    paint_icon(draw, ImVec2(mid.x - 7.0f, mid.y - 7.0f), ImVec2(mid.x + 7.0f, mid.y + 7.0f), view.icon, text);
    const std::string_view name = tr(view.label);
    if (ImGui::IsItemHovered()) ImGui::SetTooltip("%.*s", static_cast<int>(name.size()), name.data());
    describe_control("button", name, true, current, lo, hi);
    // Acted on last, after the button has been painted and described with the state it had at the
    // start of the frame.
    if (clicked) {
      SentCommand command = sent::view_mode(view.mode);
      app.dispatch(std::move(command));
    }
  }
  x -= 16.0f;

  if (!doc || !sheet) return;
  const std::optional<SelectionSummary>& summary = selection_summary(app, **doc);
  if (!summary) return;
  const model::Workbook& book = *(*doc)->workbook;
  const core::CellRef active = number_format_cell(*sheet, (*doc)->selection);
  std::vector<std::string> texts;
  // Filled from the right edge, so the screen reads Average, Count, Sum from left to right. A
  // selection without numbers has no Sum, and its Count is still shown.
  if (summary->numeric != 0) texts.push_back("Sum: " + format_status_value(book, *sheet, active, summary->sum));
  if (summary->count != 0) texts.push_back("Count: " + std::to_string(summary->count));
  if (summary->average) texts.push_back("Average: " + format_status_value(book, *sheet, active, *summary->average));
  for (const std::string& item : texts) {
    x -= text_size(item).x;
    label_at(x, item, text);
    x -= 10.0f;
  }
}

}  // namespace

void status_bar_panel(App& app) {
  const paint::UiPalette& palette = paint::UiPalette::current();
  ImGui::PushStyleColor(ImGuiCol_ChildBg, palette.status_bar_fill);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(kMargin, 0.0f));
  const bool shown = begin_bottom_panel("status_bar", kHeight);
  // The colour and padding are popped right after the panel has begun, so they do not spread to
  // what is drawn inside it.
  ImGui::PopStyleVar();
  ImGui::PopStyleColor();
  if (shown) {
    status_bar_left(app, palette.text, palette.warning_stroke);
    status_bar_ui(app, palette.text, palette.hover_fill, palette.pressed_fill);
  }
  // Called whether or not the panel is shown: ImGui wants an End for a window that was begun even
  // when its contents are skipped.
  ImGui::End();
}

}  // namespace tabulon::ui
