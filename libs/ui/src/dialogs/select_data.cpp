// Select Data Source: a chart's data range, its series (each marked for removal or kept) and
// its category labels; OK sends only what changed.
#include <imgui.h>

#include <algorithm>
#include <string>
#include <vector>

#include "sent/dialogs_sends.hpp"
#include "tabulon/ui/tr.hpp"
#include "dialogs/dialog_bodies.hpp"
#include "dialogs/dialog_rows.hpp"
#include "tabulon/chart/chart.hpp"
#include "tabulon/core/ascii.hpp"
#include "tabulon/engine/params.hpp"
#include "tabulon/formula/printer.hpp"
#include "tabulon/model/workbook.hpp"
#include "tabulon/ui/app.hpp"
#include "widgets/ribbon_widgets.hpp"

namespace tabulon::ui {
namespace {

using engine::JsonValue;

// Shows a chart's ranges and series for editing and sends the differences as one command.
// select_data finds the chart and stores each range twice in the dialog's fields: one copy is
// bound to an input, the other keeps the opening text. select_data_body draws the form each frame
// and records the series marked for removal by index. On OK select_data_params compares the
// copies, and the body runs the command itself, closing the dialog only if it succeeds or nothing
// changed.
bool same_sheet_name(const std::optional<std::string>& a, const std::optional<std::string>& b) {
  if (a.has_value() != b.has_value()) return false;
  return !a || std::ranges::equal(*a, *b, [](char x, char y) { return core::ascii_lower(x) == core::ascii_lower(y); });
}

// A chart read from a file keeps no range it was made from: its data range is the block its
// series' names, values and category labels take together, when they lie on one sheet.
std::string data_range_text(const model::Chart& chart) {
  // A recorded source is returned as written; the series are read only without one.
  if (chart.source) return *chart.source;
  std::optional<std::string> sheet;
  std::optional<core::RangeRef> block;
  bool first = true;
  // False for a part that is no range of the sheet the others are on; `optional` parts that
  // are no range at all (a series name written out) are passed over.
  const auto take = [&](std::string_view text, bool optional) {
    // Empty text stands for a series without categories or a name, and adds nothing to the block.
    if (text.empty()) return true;
    const engine::SheetPrefix prefix = engine::split_sheet_prefix(text);
    const std::optional<core::RangeRef> range = core::RangeRef::parse_a1(prefix.rest);
    if (!range) return optional;
    // The first range read sets the sheet for the rest. Sheet1!A1 agrees with sheet1!B2, but a
    // range without a sheet agrees only with others that have none.
    if (!first && !same_sheet_name(sheet, prefix.sheet)) return false;
    if (first) sheet = prefix.sheet;
    first = false;
    const core::RangeRef r = range->normalized();
    // The block grows to the smallest rectangle holding both: B1:B5 and then A2:A5 give A1:B5,
    // which takes in A1 though neither range names it.
    block = block ? core::RangeRef{{std::min(block->start.row, r.start.row), std::min(block->start.col, r.start.col)},
                                   {std::max(block->end.row, r.end.row), std::max(block->end.col, r.end.col)}}
                  : r;
    return true;
  };
  // One part that does not fit makes the whole text empty, so the dialog opens with a blank data
  // range, not a partial one.
  for (const model::Series& series : chart.series)
    if (!take(series.values, false) || !take(series.categories.value_or(""), false) ||
        !take(series.name.value_or(""), true))
      return {};
  if (!block) return {};
  const auto absolute = [](core::CellRef cell) {
    // Rows and columns count from zero, so row 0 and column 0 print as $A$1.
    return "$" + core::column_letters(cell.col) + "$" + std::to_string(cell.row + 1);
  };
  std::string text = sheet ? formula::quote_sheet_name(*sheet) + "!" : std::string();
  text += absolute(block->start);
  if (block->end != block->start) text += ":" + absolute(block->end);
  return text;
}

OpenedDialog select_data(DialogOpening& o) {
  const JsonValue chart_id = o.param("chart");
  const model::Chart* chart = nullptr;
  // An id that is no unsigned number, or an opening without a sheet, leaves the chart null and
  // ends in the refusal below.
  if (chart_id.is_number_unsigned() && o.sheet)
    for (const model::Chart& candidate : o.sheet->charts)
      if (candidate.id == chart_id.get<std::uint64_t>()) chart = &candidate;
  if (!chart) return refuse(o, "Select Data", "Select a chart first.");
  const std::string source = data_range_text(*chart);
  // Only the first series' category labels are offered for editing.
  const std::string categories =
      chart->series.empty() ? std::string() : chart->series.front().categories.value_or("");
  JsonValue names = JsonValue::array();
  // The names come from the built chart data, since a series' own name may be a cell reference and
  // not the text to show.
  const chart::ChartData data =
      chart::build_chart_data(*o.document->workbook, o.document->workbook->active_sheet, *chart);
  for (const chart::SeriesData& series : data.series) names.push_back(series.name);
  // Both copies of a range pass through formula_ref_text, so the conversion itself never counts as
  // an edit.
  return DialogState::make(o.id, "Select Data Source",
                           {{"chart", chart->id},
                            {"range", formula_ref_text(source)},
                            {"range0", formula_ref_text(source)},
                            {"categories", formula_ref_text(categories)},
                            {"categories0", formula_ref_text(categories)},
                            {"names", std::move(names)},
                            {"remove", JsonValue::array()}});
}

// One row per series: its caption, and "Keep" for a marked one, else "Remove" while another
// series would stay. `shown` is this frame's count: a click shows on the other rows next frame.
void series_rows(const std::vector<std::string>& names, std::vector<std::uint64_t>& remove,
                 std::size_t shown) {
  for (std::size_t i = 0; i < names.size(); ++i) {
    // The buttons of all rows share the labels Keep and Remove; the pushed index gives each its
    // own ImGui id.
    ImGui::PushID(static_cast<int>(i));
    const std::string caption = series_caption(names[i], i);
    // Marks are indices into the full list of names, which does not shrink, so marking one series
    // does not renumber the others.
    const bool marked = std::ranges::find(remove, i) != remove.end();
    ImGui::AlignTextToFramePadding();
    if (marked) {
      body_text(caption, TextLook::Weak);
      // The rectangle is that of the last item drawn, the caption, so it must be read before the
      // button is added. The line strikes the caption through at half its height.
      const ImVec2 lo = ImGui::GetItemRectMin(), hi = ImGui::GetItemRectMax();
      const float mid = (lo.y + hi.y) / 2.0f;
      ImGui::GetWindowDrawList()->AddLine(ImVec2(lo.x, mid), ImVec2(hi.x, mid), ImGui::GetColorU32(ImGuiCol_TextDisabled));
    } else {
      body_text(caption);
    }
    ImGui::SameLine();
    const char* label = marked ? "Keep" : "Remove";
    // With three series and two marked, shown is 1: the last one's Remove is disabled, while Keep
    // still works on the marked ones.
    const bool enabled = marked || shown >= 2;
    ImGui::BeginDisabled(!enabled);
    const bool clicked = ImGui::SmallButton(label);
    ImGui::EndDisabled();
    describe_control("button", label, enabled, std::nullopt, ImGui::GetItemRectMin(),
                     ImGui::GetItemRectMax());
    if (clicked && enabled) {
      if (marked) std::erase(remove, i);
      else remove.push_back(i);
    }
    ImGui::PopID();
  }
}

void select_data_body(App& app, DialogState& dialog, DialogFrame& frame) {
  body_text(tr("Chart data range:"));
  field_input(dialog, "range", 360.0f);
  ImGui::Dummy(ImVec2(0.0f, 6.0f));
  body_text(tr("Legend Entries (Series)"), TextLook::Strong);
  std::vector<std::string> names;
  // A name that is no string is kept as an empty one: skipping it would shift the indices of the
  // series after it.
  if (const auto found = dialog.fields.find("names"); found != dialog.fields.end() && found->is_array())
    for (const JsonValue& name : *found) names.push_back(name.is_string() ? name.get<std::string>() : std::string());
  std::vector<std::uint64_t> remove;
  if (const auto found = dialog.fields.find("remove"); found != dialog.fields.end() && found->is_array())
    for (const JsonValue& index : *found)
      if (index.is_number_unsigned()) remove.push_back(index.get<std::uint64_t>());
  // The comparison keeps the unsigned subtraction from wrapping when there are more marks than
  // names.
  const std::size_t shown = names.size() > remove.size() ? names.size() - remove.size() : 0;
  const float rows = static_cast<float>(names.size()) * ImGui::GetFrameHeightWithSpacing();
  if (begin_scroll_area("series", rows, 160.0f)) series_rows(names, remove, shown);
  // The child is ended even when its contents were not drawn, as ImGui requires of a child window.
  ImGui::EndChild();
  JsonValue stored = JsonValue::array();
  for (const std::uint64_t index : remove) stored.push_back(index);
  // The marks are written back before the footer is drawn, so an OK later in the same frame reads
  // the current ones.
  dialog.fields["remove"] = std::move(stored);
  ImGui::Dummy(ImVec2(0.0f, 6.0f));
  body_text(tr("Horizontal (Category) Axis Labels:"));
  field_input(dialog, "categories", 360.0f);
  dialog_footer(dialog, frame);
  if (!frame.confirmed) return;
  // The confirmation is taken back because the body sends the command itself; from here frame.open
  // alone says whether the dialog closes.
  frame.confirmed = false;
  SentCommand change = select_data_params(dialog);
  // A single parameter is the chart's id alone: nothing was changed, so the dialog closes without
  // running a command.
  if (change.params.size() == 1) {
    frame.open = false;
    return;
  }
  auto done = app.run_command(change.id, std::move(change.params));
  // After a failure the fields stay as typed, so the entry can be corrected and sent again.
  if (done) frame.open = false;
  else app.widgets.message_box = MessageBox{dialog.title, error_detail(done.error())};
}

}  // namespace

// An unnamed series is numbered from one: index 0 gives "Series1".
std::string series_caption(const std::string& name, std::size_t index) {
  return name.empty() ? "Series" + std::to_string(index + 1) : name;
}

// An unchanged range is passed as nullopt and an empty list of marks as null. The ranges are
// compared as text, so another spelling of the same range counts as a change.
SentCommand select_data_params(const DialogState& dialog) {
  const auto chart = dialog.fields.find("chart");
  const std::string range = field_text(dialog, "range");
  const auto remove = dialog.fields.find("remove");
  const bool removes = remove != dialog.fields.end() && remove->is_array() && !remove->empty();
  const std::string categories = field_text(dialog, "categories");
  return sent::select_data(chart != dialog.fields.end() ? *chart : JsonValue(),
                           range != field_text(dialog, "range0") ? std::optional(range) : std::nullopt,
                           removes ? *remove : JsonValue(),
                           categories != field_text(dialog, "categories0") ? std::optional(categories) : std::nullopt);
}

extern const DialogRow kSelectDataDialog = {.id = "selectData", .open = select_data, .body = select_data_body};

}  // namespace tabulon::ui
