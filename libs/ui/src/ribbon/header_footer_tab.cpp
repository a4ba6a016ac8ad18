// The Header & Footer tab: presets, the fields inserted at the caret, the jumps between
// header and footer, and the first-page and odd-and-even switches of the edited sheet.
#include "ribbon/header_footer_tab.hpp"
#include "ribbon/tab_body.hpp"

#include <imgui.h>

#include "tabulon/model/workbook.hpp"
#include "sent/paper_sends.hpp"
#include "tabulon/ui/app.hpp"
#include "tabulon/ui/tr.hpp"
#include "widgets/ribbon_widgets.hpp"

namespace tabulon::ui {
namespace {

using S = ControlShape;
using engine::JsonValue;

// header_footer_tab_body draws a separator where the group text changes from one row to the next,
// so the rows of a group have to stand together in the table.
constexpr std::string_view kFields = "Header & Footer Elements";
constexpr std::string_view kNavigation = "Navigation";
constexpr std::string_view kOptions = "Options";

// A field button: its two-line label, the one-line name its tooltip shows, what it inserts.
#define TB_FIELD(label_, tip_, icon_, text)                                                                \
  RibbonControl {                                                                                          \
    .label = label_, .icon = IconKind::icon_,                                                              \
    .command = {"ui.headerFooter.field", [] { return JsonValue{{"field", text}}; }},                     \
    .shape = S::Large, .group = kFields, .tooltip = tip_                                                   \
  }

const RibbonControl kHeaderFooterControls[] = {
    {.label = "Header", .icon = IconKind::Header, .command = {"pageLayout.headerFooter"},
     .group = "Header & Footer", .menu = ribbon::header_presets_menu},
    {.label = "Footer", .icon = IconKind::Footer, .command = {"pageLayout.headerFooter"},
     .group = "Header & Footer", .menu = ribbon::footer_presets_menu},
    TB_FIELD("Page\nNumber", "Page Number", PageNumber, "&[Page]"),
    TB_FIELD("Number\nof Pages", "Number of Pages", PageCount, "&[Pages]"),
    TB_FIELD("Current\nDate", "Current Date", Date, "&[Date]"),
    TB_FIELD("Current\nTime", "Current Time", Time, "&[Time]"),
    TB_FIELD("File\nPath", "File Path", Folder, "&[Path]&[File]"),
    TB_FIELD("File\nName", "File Name", FileName, "&[File]"),
    TB_FIELD("Sheet\nName", "Sheet Name", Sheet, "&[Tab]"),
    {.label = "Go to\nHeader", .icon = IconKind::Header,
     .command = {"ui.headerFooter.goTo", [] { return JsonValue{{"footer", false}}; }},
     .shape = S::Large, .group = kNavigation, .tooltip = "Go to Header"},
    {.label = "Go to\nFooter", .icon = IconKind::Footer,
     .command = {"ui.headerFooter.goTo", [] { return JsonValue{{"footer", true}}; }},
     .shape = S::Large, .group = kNavigation, .tooltip = "Go to Footer"},
    {.label = "Different First Page", .icon = IconKind::Checkbox,
     .command = {"pageLayout.headerFooter", [] { return JsonValue{{"differentFirst", true}}; }},
     .shape = S::Small, .group = kOptions},
    {.label = "Different Odd & Even Pages", .icon = IconKind::Checkbox,
     .command = {"pageLayout.headerFooter", [] { return JsonValue{{"differentOddEven", true}}; }},
     .shape = S::Small, .group = kOptions, .line = 1},
};

#undef TB_FIELD

// Finds the sheet by the edit's own index, not the active one, and gives null without a document,
// without an edit or when the index is past the last sheet.
const model::Sheet* edited_sheet(const App& app) {
  auto doc = app.engine.active_document();
  if (!doc || !app.paper_view.edit) return nullptr;
  const model::Workbook& book = *(*doc)->workbook;
  return app.paper_view.edit->sheet < book.sheets.size() ? &*book.sheets[app.paper_view.edit->sheet] : nullptr;
}

void presets_menu(App& app, bool footer) {
  const model::Sheet* sheet = edited_sheet(app);
  auto doc = app.engine.active_document();
  const std::string sheet_name = sheet ? sheet->name : std::string();
  const std::string document = doc ? (*doc)->display_name() : std::string();
  // Copied before the loop, because picking a preset closes the edit while later entries are still
  // to be drawn. Without an edit the kind is Odd.
  const HeaderFooterPageKind kind = app.paper_view.edit ? app.paper_view.edit->kind : HeaderFooterPageKind::Odd;
  for (const HeaderFooterPreset& preset : header_footer_presets_for(sheet_name, document)) {
    const std::string label = preset.label.empty() ? std::string(" ") : preset.label;
    const bool clicked = ImGui::Selectable((label + "##preset").c_str());
    describe_control("button", preset.label, true, std::nullopt, ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
    if (clicked) {
      apply_header_footer_preset(app, kind, footer, preset.code);
      ImGui::CloseCurrentPopup();
    }
  }
}

}  // namespace

// Labels show a sample, codes hold fields: for a sheet "Budget" one label is "Budget, Page 1" and
// its code "&C&A, Page &P", which centres the sheet name and page number. As the code carries the
// field and not the name, it still fits after the sheet is renamed. The first entry's code is
// empty.
std::vector<HeaderFooterPreset> header_footer_presets_for(std::string_view sheet_name, std::string_view document_name) {
  const std::string s(sheet_name), w(document_name);
  return {{std::string(tr("(none)")), ""},
          {"Page 1", "&CPage &P"},
          {"Page 1 of ?", "&CPage &P of &N"},
          {s, "&C&A"},
          {w, "&C&F"},
          {s + ", Page 1", "&C&A, Page &P"},
          {w + ", Page 1", "&C&F, Page &P"}};
}

void apply_header_footer_preset(App& app, HeaderFooterPageKind kind, bool footer, std::string_view code) {
  // Read before the edit is closed, since the index lives in it; taken afterwards it could fall
  // back to 0 and write to the first sheet.
  const std::size_t sheet = app.paper_view.edit ? app.paper_view.edit->sheet : 0;
  close_header_footer_edit(app);
  app.dispatch(sent::header_footer_text(sheet, header_footer_key(kind, footer), std::string(code)));
}

// Appends at the end of the text: "=SUM(" with the name Rate becomes "=SUM(Rate", and with no
// entry open the result is "=Rate".
void use_name_in_formula(App& app, std::string_view name) {
  std::string text = app.editing.cell_edit ? app.editing.cell_edit->text : std::string("=");
  text += name;
  (void)app.begin_cell_edit(std::move(text));
}

std::span<const RibbonControl> header_footer_controls() noexcept { return kHeaderFooterControls; }

void header_footer_tab_body(App& app) {
  const model::Sheet* sheet = edited_sheet(app);
  std::string_view group;
  bool first = true;
  for (const RibbonControl& control : kHeaderFooterControls) {
    if (!first && control.group != group) {
      ImGui::SameLine();
      ribbon_group_separator();
    }
    if (!first) ImGui::SameLine();
    first = false;
    group = control.group;
    if (control.shape == S::Small) {
      // The switches show the edited sheet's settings; a click stores the other state.
      const bool odd_even = control.label.find("Odd") != std::string_view::npos;
      // The label decides which setting is meant: with "Odd" in it different_odd_even, otherwise
      // different_first. Rewording a switch in the table can therefore move it to the other
      // setting. Without a sheet both show as off.
      const bool on = sheet && (odd_even ? sheet->print.different_odd_even : sheet->print.different_first);
      const std::string label(tr(control.label));
      bool value = on;
      // SameLine has moved the cursor beside the first switch; this puts it under that switch,
      // using the rectangle of the item drawn last. A first switch starting at x 500 and ending at
      // y 30 puts the second at 500, 36.
      if (control.line > 0) ImGui::SetCursorScreenPos(ImVec2(ImGui::GetItemRectMin().x, ImGui::GetItemRectMax().y + 6.0f));
      const bool changed = ImGui::Checkbox(label.c_str(), &value);
      describe_control("checkbox", label, sheet != nullptr, on, ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
      // The checkbox changes a local copy, and the new state is stored through this call. The
      // row's own command is not used, as it carries a fixed true while a click may also switch
      // off. Without a sheet the click is dropped.
      if (changed && sheet) set_header_footer_option(app, odd_even ? "differentOddEven" : "differentFirst", value);
      continue;
    }
    const Response r = ribbon_large_button(control.icon, control.label, control_tooltip(control), control.menu != nullptr);
    // A button with a menu leaves the click to control_menu, and its row's command is not
    // dispatched here; the field and jump buttons have no menu and dispatch theirs.
    if (control.menu)
      control_menu(app, control, r);
    else if (r.clicked)
      app.dispatch(control.command);
  }
}

namespace ribbon {

// This and the footer version differ in one flag, which reaches header_footer_key and picks the
// text to replace.
void header_presets_menu(App& app) { presets_menu(app, false); }
void footer_presets_menu(App& app) { presets_menu(app, true); }

}  // namespace ribbon
}  // namespace tabulon::ui
