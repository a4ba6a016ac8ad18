// The PivotTable Fields pane's panel and content; the field menu is pivot_field_menu.cpp. The
// field list is read once per workbook snapshot and report: an edit, an undo or another
// report reads it again, a frame without either shows what was read.
#include "panes/pivot_pane.hpp"

#include <imgui.h>

#include <algorithm>

#include "panes/pane_widgets.hpp"
#include "paint/ui_palette.hpp"
#include "sent/panes_sends.hpp"
#include "tabulon/ui/app.hpp"
#include "tabulon/ui/fonts.hpp"
#include "tabulon/ui/panels.hpp"
#include "tabulon/ui/tr.hpp"
#include "widgets/ribbon_widgets.hpp"

namespace tabulon::ui {
namespace {

using engine::JsonValue;

constexpr float kPivotPaneWidth = 280.0f;
constexpr float kHeadingSize = 15.0f;
constexpr float kFieldListMaxHeight = 220.0f;
constexpr float kAreaMinHeight = 60.0f;
constexpr float kAreaPadding = 4.0f;

// One box of the grid. `key` is the member read under "areas" in the field answer, the area handed
// to the field menu, and the ImGui ID that keeps the boxes' widgets apart, so changing it changes
// what the box reads.
struct Area {
  const char* key;
  std::string_view label;  ///< a `tr` key
};

// In the order of the two-column grid: left, right, left, right.
constexpr Area kAreas[] = {
    {"filters", "Filters"},
    {"columns", "Columns"},
    {"rows", "Rows"},
    {"values", "Values"},
};

// The entries name no report: pivot_tools_row adds the one on show when it dispatches a choice.
// layout_entries hands out a span over this table, so the table needs static storage.
constexpr MenuItem kLayouts[] = {
    {"Compact", {"pivot.layout", [] { return JsonValue{{"layout", "compact"}}; }}},
    {"Outline", {"pivot.layout", [] { return JsonValue{{"layout", "outline"}}; }}},
    {"Tabular", {"pivot.layout", [] { return JsonValue{{"layout", "tabular"}}; }}},
};

// Keeps the strings of a JSON array, in order. Entries of another type are dropped, so ["Year", 3,
// "Region"] gives Year and Region, and a value that is no array gives an empty vector. Callers can
// thus pass a missing member untested.
std::vector<std::string> texts_of(const JsonValue& list) {
  std::vector<std::string> out;
  if (!list.is_array()) return out;
  for (const JsonValue& entry : list)
    if (entry.is_string()) out.push_back(entry.get<std::string>());
  return out;
}

// Looks a member up without throwing or inserting: a missing key, or an `object` that is no JSON
// object, gives a shared null, so lookups can be chained. Otherwise the result refers into
// `object` and must not outlive it.
const JsonValue& json_member(const JsonValue& object, const char* key) {
  static const JsonValue kNone;
  if (!object.is_object()) return kNone;
  const auto found = object.find(key);
  return found == object.end() ? kNone : *found;
}

void pane_heading(std::string_view key) {
  const std::string text(tr(key));
  ImFont* font = font_for_text("ui-bold", kHeadingSize, text);
  if (font) ImGui::PushFont(font);
  ImGui::TextUnformatted(text.c_str());
  if (font) ImGui::PopFont();
  describe_control("heading", text, true, std::nullopt, ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
}

// Draws one check box per field, ticked when the field's "areas" list holds at least one name. A
// click runs a command at once while the loop goes on over the same `fields`, so the caller must
// keep that JSON alive through the whole call.
void pivot_field_rows(App& app, const JsonValue& fields, const std::string& pivot) {
  if (!fields.is_array()) return;
  int index = 0;
  for (const JsonValue& field : fields) {
    const JsonValue& name_value = json_member(field, "name");
    if (!name_value.is_string()) continue;
    const std::string name = name_value.get<std::string>();
    const bool placed = !texts_of(json_member(field, "areas")).empty();
    bool ticked = placed;
    ImGui::PushID(index++);
    note_drawn_text(name);
    ImFont* font = font_for_text("ui", ImGui::GetFontSize(), name);
    if (font) ImGui::PushFont(font);
    const std::string label = name + "##field";
    const bool changed = ImGui::Checkbox(label.c_str(), &ticked);
    if (font) ImGui::PopFont();
    describe_control("check box", name, true, placed, ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
    if (ImGui::IsItemHovered()) {
      std::string samples;
      for (const std::string& sample : texts_of(json_member(field, "samples"))) samples += (samples.empty() ? "" : ", ") + sample;
      if (!samples.empty()) ImGui::SetTooltip("%s", samples.c_str());
    }
    ImGui::PopID();
    if (!changed || ticked == placed) continue;
    // Unticking names no area: the field leaves every area that holds it.
    SentCommand command = ticked ? sent::add_pivot_field(pivot, name, pivot_new_field_area(field))
                                 : sent::remove_pivot_field(pivot, name);
    // A failure is shown in a message box. The tick needs no undoing, since the next frame derives
    // it from the field list again.
    auto done = app.run_command(command.id, std::move(command.params));
    if (!done) app.widgets.message_box = MessageBox{"PivotTable", error_detail(done.error())};
  }
}

// Draws the entries as one ImGui group, so that the caller can read the whole box's extent from
// the last item's rectangle. An item added after EndGroup would make pivot_area size its frame to
// that item instead.
void pivot_area_box(App& app, const Area& area, const JsonValue& fields, const std::string& pivot, float width) {
  const ImVec2 top = ImGui::GetCursorScreenPos();
  ImGui::BeginGroup();
  // An empty area keeps its size, so there is somewhere to see it is empty.
  ImGui::Dummy(ImVec2(width, 0.0f));
  int index = 0;
  for (const std::string& entry : pivot_area_entries(fields, area.key)) {
    ImGui::PushID(index++);
    const std::string text = entry + " \u25BE";
    note_drawn_text(text);
    const std::string label = text + "##entry";
    // OpenPopup and BeginPopup must run under the same ID stack, so both stay inside this entry's
    // PushID, which also gives each entry a "field_menu" of its own.
    if (ImGui::Button(label.c_str())) ImGui::OpenPopup("field_menu");
    describe_control("button", text, true, std::nullopt, ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
    if (ImGui::BeginPopup("field_menu")) {
      pivot_pane::field_menu(app, pivot, entry, area.key, entry == kValuesEntry);
      ImGui::EndPopup();
    }
    ImGui::PopID();
  }
  const float used = ImGui::GetCursorScreenPos().y - top.y;
  // `used` includes the spacing after each item. With 4 pixels of spacing and one 19-pixel button
  // it is 0 + 4 + 19 + 4 = 27, which leaves 33 to fill.
  const float missing = kAreaMinHeight - used;
  if (missing > 0.0f) ImGui::Dummy(ImVec2(width, missing));
  ImGui::EndGroup();
}

// The area's label, then its box in a filled frame drawn behind the entries once their height
// is known.
void pivot_area(App& app, const Area& area, const JsonValue& fields, const std::string& pivot) {
  const paint::UiPalette& palette = paint::UiPalette::current();
  pane_text(tr(area.label), palette.text, false);
  ImDrawList& draw = *ImGui::GetWindowDrawList();
  const ImVec2 top = ImGui::GetCursorScreenPos();
  // At least 9 pixels, so the width left for the entries after both paddings stays 1 or more
  // however narrow the column gets.
  const float width = std::max(2.0f * kAreaPadding + 1.0f, ImGui::GetContentRegionAvail().x);
  // Channel 1 takes the entries and channel 0 the fill. The merge puts channel 0 first, so a
  // rectangle added last still lies behind the text.
  draw.ChannelsSplit(2);
  draw.ChannelsSetCurrent(1);
  ImGui::SetCursorScreenPos(ImVec2(top.x + kAreaPadding, top.y + kAreaPadding));
  pivot_area_box(app, area, fields, pivot, width - 2.0f * kAreaPadding);
  const ImVec2 end(top.x + width, ImGui::GetItemRectMax().y + kAreaPadding);
  draw.ChannelsSetCurrent(0);
  draw.AddRectFilled(top, end, palette.hover_fill, 4.0f);
  draw.ChannelsMerge();
  describe_control("area", tr(area.label), true, std::nullopt, top, end);
  // The cursor was moved by hand, so going back to the corner and reserving the full frame makes
  // the table row include the bottom padding.
  ImGui::SetCursorScreenPos(top);
  ImGui::Dummy(ImVec2(width, end.y - top.y));
}

void pivot_area_grid(App& app, const JsonValue& fields, const std::string& pivot) {
  if (!ImGui::BeginTable("pv_areas", 2, ImGuiTableFlags_SizingStretchSame)) return;
  for (const Area& area : kAreas) {
    ImGui::TableNextColumn();
    ImGui::PushID(area.key);
    pivot_area(app, area, fields, pivot);
    ImGui::PopID();
  }
  ImGui::EndTable();
}

void pivot_tools_row(App& app, const std::string& pivot) {
  if (pane_button(tr("Refresh"))) sent::send(app, sent::refresh_pivot(pivot));
  ImGui::SameLine();
  if (pane_button(tr("Calculated Field\u2026"))) sent::send(app, sent::calculated_field(pivot));
  const std::string closed(tr("Report Layout"));
  // Whole or on a line of its own: a narrow pane wraps the row rather than cut the text.
  const ImGuiStyle& style = ImGui::GetStyle();
  const float combo = ImGui::CalcTextSize(closed.c_str()).x + 2.0f * style.FramePadding.x + ImGui::GetFrameHeight();
  ImGui::SameLine();
  // SameLine comes first so that the width measured is what remains beside the buttons; NewLine
  // then undoes it when that is too little.
  if (ImGui::GetContentRegionAvail().x < combo) ImGui::NewLine();
  ImGui::SetNextItemWidth(combo);
  const bool open = ImGui::BeginCombo("##pv_layout", closed.c_str());
  describe_control("combo box", closed, true, std::nullopt, ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
  if (!open) return;
  // The current layout is not marked: each choice applies its layout again.
  for (const MenuItem& layout : kLayouts) {
    if (!pane_button(tr(layout.label))) continue;
    app.dispatch(sent::on_pivot(layout.target, pivot));
    ImGui::CloseCurrentPopup();
  }
  ImGui::EndCombo();
}

// The field list of the report, read again only for another snapshot or report.
std::shared_ptr<const JsonValue> cached_fields(App& app, const engine::WorkbookPtr& snapshot, const std::string& pivot) {
  std::optional<PivotFieldsCache>& cache = app.panes.pivot_fields;
  if (!cache || !engine::same_snapshot(cache->snapshot, snapshot) || cache->pivot != pivot) {
    SentCommand fields = sent::pivot_fields(pivot);
    auto listed = app.engine.run(fields.id, std::move(fields.params));
    // A failed read is stored too, as a null pointer. The panel is then not drawn, and the command
    // is not run again each frame, until the snapshot or the report changes.
    cache = PivotFieldsCache{snapshot, pivot, listed ? std::make_shared<const JsonValue>(std::move(*listed)) : nullptr};
  }
  return cache->fields;
}

}  // namespace

std::span<const MenuItem> pivot_pane::layout_entries() noexcept { return kLayouts; }

// The result points into `sheet` and is good only while that sheet lives. Where placed ranges
// overlap, the order of `sheet.pivots` decides.
const model::PivotTable* pivot_report_at(const model::Sheet& sheet, core::CellRef cell) {
  for (const model::PivotTable& pivot : sheet.pivots) {
    if (!pivot.last_range) continue;
    const core::RangeRef& r = *pivot.last_range;
    if (cell.row >= r.start.row && cell.row <= r.end.row && cell.col >= r.start.col && cell.col <= r.end.col) return &pivot;
  }
  return nullptr;
}

// With columns ["Year"], two value fields and "valuesOnRows" absent or false, a "valuesPosition"
// of 0 gives Σ Values, Year, while 5 is cut to 1 and gives Year, Σ Values. A missing or negative
// position also puts the entry last.
std::vector<std::string> pivot_area_entries(const JsonValue& fields, std::string_view area) {
  const JsonValue& areas = json_member(fields, "areas");
  std::vector<std::string> entries = texts_of(json_member(areas, std::string(area).c_str()));
  const JsonValue& on_rows = json_member(fields, "valuesOnRows");
  const std::string_view values_area = on_rows.is_boolean() && on_rows.get<bool>() ? "rows" : "columns";
  if (area != values_area || texts_of(json_member(areas, "values")).size() < 2) return entries;
  const JsonValue& position = json_member(fields, "valuesPosition");
  std::size_t at = entries.size();
  if (position.is_number_unsigned() || (position.is_number_integer() && position.get<std::int64_t>() >= 0))
    at = std::min<std::uint64_t>(position.get<std::uint64_t>(), entries.size());
  entries.insert(entries.begin() + static_cast<std::ptrdiff_t>(at), std::string(kValuesEntry));
  return entries;
}

std::string_view pivot_new_field_area(const JsonValue& field) {
  // Dates are numbers underneath, but they are read as labels.
  const auto flag = [&](const char* key) {
    const JsonValue& value = json_member(field, key);
    return value.is_boolean() && value.get<bool>();
  };
  return flag("numeric") && !flag("date") ? "values" : "rows";
}

void pivot_fields_list(App& app, const JsonValue& fields, const std::string& pivot) {
  const paint::UiPalette& palette = paint::UiPalette::current();
  pane_heading("PivotTable Fields");
  pane_text(tr("Choose fields to add to report:"), palette.text_muted);
  ImGui::Dummy(ImVec2(0.0f, 4.0f));
  const JsonValue& list = json_member(fields, "fields");
  // At 23 pixels a row, 5 fields take 115 pixels, while 12 would take 276 and are held to 220, the
  // rest being reached by scrolling. An empty list still gets the height of one frame.
  const float rows_height = static_cast<float>(list.is_array() ? list.size() : 0) * ImGui::GetFrameHeightWithSpacing();
  ImGui::BeginChild("pv_fields", ImVec2(0.0f, std::clamp(rows_height, ImGui::GetFrameHeight(), kFieldListMaxHeight)));
  pivot_field_rows(app, list, pivot);
  ImGui::EndChild();
  ImGui::Separator();
  pane_text(tr("Use a field's menu to move it between areas:"), palette.text_muted);
  pivot_area_grid(app, fields, pivot);
  ImGui::Separator();
  pivot_tools_row(app, pivot);
}

// The report the active cell lies in, if any.
const model::PivotTable* current_report(const App& app, engine::WorkbookPtr& snapshot) {
  auto doc = app.engine.active_document();
  if (!doc) return nullptr;
  snapshot = (*doc)->workbook;
  if (snapshot->active_sheet >= snapshot->sheets.size()) return nullptr;
  return pivot_report_at(*snapshot->sheets[snapshot->active_sheet], (*doc)->selection.active);
}

void pivot_pane_panel(App& app) {
  engine::WorkbookPtr snapshot;
  // `report` points into the workbook that `snapshot` holds, so `snapshot` must stay in scope as
  // long as `report` is read.
  const model::PivotTable* report = current_report(app, snapshot);
  if (!report) {
    app.panes.pivot_fields.reset();  // no snapshot is kept alive for a hidden pane
    return;
  }
  const std::string pivot = report->name;
  // Held while the pane draws: a command it sends replaces the cache.
  const std::shared_ptr<const JsonValue> fields = cached_fields(app, snapshot, pivot);
  if (!fields) return;
  resizable_right_panel("pivot_pane", kPivotPaneWidth, false, [&] { pivot_fields_list(app, *fields, pivot); });
}

}  // namespace tabulon::ui
