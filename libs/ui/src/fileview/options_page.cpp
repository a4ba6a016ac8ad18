// The Options page, and the pick-lists it shares with other panels: display theme, interface
// language and size, print scope. The page keeps nothing: it shows the current settings every
// frame and sends each change at once.
#include <imgui.h>

#include <array>
#include <cmath>
#include <string>

#include "fileview/fileview_pages.hpp"
#include "sent/fileview_sends.hpp"
#include "tabulon/ui/app.hpp"
#include "tabulon/ui/dialogs.hpp"
#include "tabulon/ui/tr.hpp"
#include "widgets/drag_field.hpp"

namespace tabulon::ui {
namespace {

using engine::JsonValue;

// The first text of each row is the value sent in the command and must match what theme_mode()
// returns; the second is the label to translate.
constexpr std::array<PickChoice, 3> kThemes = {{
    {"system", "System"},
    {"light", "Light"},
    {"dark", "Dark"},
}};

// The order must follow the numeric values of the workbook's calculation mode, because
// formulas_section() casts that mode to an index into this table.
constexpr std::array<PickChoice, 3> kCalculationModes = {{
    {"automatic", "Automatic"},
    {"automaticExceptTables", "Automatic Except for Data Tables"},
    {"manual", "Manual"},
}};

constexpr std::array<std::uint16_t, 8> kInterfaceSizes = {100, 75, 90, 110, 125, 150, 175, 200};

constexpr float kComboWidth = 160.0f;

// Following the system takes precedence: with system_theme set the result is "system", whatever
// the dark flag says.
std::string_view theme_mode(const App& app) {
  if (app.ui.system_theme) return "system";
  return app.ui.dark ? "dark" : "light";
}

void backstage_options_page(Language language, App& app) {
  backstage_grid_label(tr("Display theme"));
  ImGui::TableNextColumn();
  const std::string_view mode = theme_mode(app);
  // Stays empty if no row of the table has the current mode's value, and the combo then shows no
  // text.
  std::string shown;
  for (const PickChoice& choice : kThemes)
    if (choice.value == mode) shown = tr(language, choice.label);
  // The pick-list draws only the rows; the caller opens the popup and must call EndCombo(), and
  // only when it did open.
  if (backstage_combo("backstage_theme", "Display theme", shown, kComboWidth)) {
    theme_pick_list(mode, app);
    ImGui::EndCombo();
  }
  backstage_grid_label(tr("Interface language"));
  ImGui::TableNextColumn();
  if (backstage_combo("backstage_language", "Interface language",
                      std::string(native_language_name(app.ui.language)), kComboWidth)) {
    language_pick_list(app.ui.language, app);
    ImGui::EndCombo();
  }
}

void formulas_section(App& app, const model::CalcSettings& calc) {
  ImGui::Dummy(ImVec2(0.0f, 18.0f));
  backstage_section_heading("Formulas");
  const std::string_view caption = tr("Workbook calculation");
  ImGui::TextUnformatted(caption.data(), caption.data() + caption.size());
  const auto current = static_cast<std::size_t>(calc.mode);
  for (std::size_t i = 0; i < kCalculationModes.size(); ++i) {
    const std::string label(tr(kCalculationModes[i].label));
    const bool selected = i == current;
    const bool clicked = ImGui::RadioButton(label.c_str(), selected);
    describe_control("radio button", label, true, selected, ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
    // Clicking the mode already in force sends nothing, so it makes no needless change to the
    // workbook.
    if (clicked && !selected) {
      SentCommand mode = sent::calculation_mode(kCalculationModes[i].value);
      app.dispatch(std::move(mode));
    }
  }
  ImGui::Dummy(ImVec2(0.0f, 4.0f));
  // The checkbox flips this copy, not the workbook, which changes only through the command. The
  // next frame reads the setting again, so a command without effect leaves the box as it was.
  bool iterative = calc.iterative;
  if (backstage_checkbox("Enable iterative calculation", iterative)) {
    SentCommand iterate = sent::iterative_calculation(iterative);
    app.dispatch(std::move(iterate));
  }
  ImGui::Dummy(ImVec2(0.0f, 6.0f));
  backstage_note(tr("Calculation settings are saved with the workbook."));
}

}  // namespace

// These three spans point at constexpr tables with static storage, so callers may keep them.
std::span<const PickChoice> theme_choices() noexcept { return kThemes; }
std::span<const PickChoice> calculation_mode_choices() noexcept { return kCalculationModes; }
std::span<const std::uint16_t> interface_size_choices() noexcept { return kInterfaceSizes; }

// 100 reads as the translated "Auto", while 125 gives "125%".
std::string interface_size_label(std::uint16_t percent) {
  return percent == 100 ? std::string(tr("Auto")) : std::to_string(percent) + "%";
}

// Returns the untranslated key, so callers pass it through tr() before showing it.
std::string_view print_scope_label(bool all_sheets) noexcept {
  return all_sheets ? "Print Entire Workbook" : "Print Active Sheets";
}

void theme_pick_list(std::string_view current, App& app) {
  for (const PickChoice& choice : kThemes)
    if (backstage_pick(std::string(tr(choice.label)), choice.value == current))
      sent::send(app, sent::theme_mode(choice.value));
}

// Each language is listed under its own name and not translated, so a reader can find theirs
// whatever the interface language is.
void language_pick_list(Language current, App& app) {
  for (const LanguageRow& row : kLanguageRows)
    if (backstage_pick(std::string(row.native_name), row.language == current))
      sent::send(app, sent::set_language(row.code));
}

void interface_size_pick_list(std::uint16_t current, App& app) {
  for (const std::uint16_t percent : kInterfaceSizes)
    if (backstage_pick(interface_size_label(percent), percent == current))
      sent::send(app, sent::interface_scale(percent));
}

// Unlike the lists above, a pick sends no command: it stores the value in the dialog's field,
// while the user sees only the label.
void dialog_choice_list(std::span<const std::pair<std::string, std::string>> choices, std::string_view current,
                        DialogState& dialog, const std::string& field) {
  for (const auto& [value, label] : choices)
    if (backstage_pick(label, value == current)) dialog.set_field(field, JsonValue(value));
}

void dialog_number_field(std::string_view caption, JsonValue& fields, const std::string& name) {
  const std::string label(caption);
  ImGui::TextUnformatted(label.c_str());
  const auto stored = fields.find(name);
  // A missing or non-numeric field shows as 0, but that 0 is not written back; the field changes
  // only once the user edits it.
  double number = stored != fields.end() && stored->is_number() ? stored->get<double>() : 0.0;
  // The widget's own label is the same for every number field, so the field name keeps their IDs
  // apart within one dialog.
  ImGui::PushID(name.c_str());
  const bool changed = ImGui::DragScalar("##number", ImGuiDataType_Double, &number, 0.5f);
  click_types_into_drag();
  ImGui::PopID();
  describe_control("number field", label, true, std::nullopt, ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
  // JSON has no infinity or NaN, so such a number is stored as null, which the next frame shows as
  // 0.
  if (changed) fields[name] = std::isfinite(number) ? JsonValue(number) : JsonValue();
}

void print_scope_pick_list(bool& all_sheets, std::uint64_t& preview_page) {
  for (const bool all : {false, true}) {
    if (backstage_pick(std::string(tr(print_scope_label(all))), all == all_sheets)) {
      all_sheets = all;
      // The two scopes can have different page counts, so page 7 of the whole workbook may not
      // exist for the active sheets; the preview starts again at the first page.
      preview_page = 0;
    }
  }
}

void options_page(App& app, FileViewFrame&) {
  // Read once before the pickers run, so a language picked in this frame does not change the value
  // passed on.
  const Language language = app.ui.language;
  backstage_section_heading("Options|General");
  ImGui::PushStyleVar(ImGuiStyleVar_CellPadding, ImVec2(9.0f, 5.0f));
  if (ImGui::BeginTable("backstage_options_general", 2, ImGuiTableFlags_SizingFixedFit)) {
    backstage_options_page(language, app);
    ImGui::EndTable();
  }
  ImGui::PopStyleVar();
  ImGui::Dummy(ImVec2(0.0f, 6.0f));
  bool formula_bar = app.engine.prefs.formula_bar;
  if (backstage_checkbox("Show formula bar", formula_bar)) {
    SentCommand show = sent::show_formula_bar(formula_bar);
    app.dispatch(std::move(show));
  }
  ImGui::Dummy(ImVec2(0.0f, 18.0f));
  backstage_section_heading("Options|Editing");
  bool autocomplete = app.ui.autocomplete;
  if (backstage_checkbox("Enable AutoComplete for cell values", autocomplete))
    sent::send(app, sent::auto_complete(autocomplete));
  ImGui::Dummy(ImVec2(0.0f, 18.0f));
  backstage_section_heading("Options|Save");
  // The checkbox is bound straight to the autosave flag, so this setting changes without a
  // command, unlike the other boxes on the page.
  backstage_checkbox("Save .xlsx workbooks automatically after every change", app.autosave.enabled);
  // Calculation settings belong to a workbook, so without an active one the section is left out.
  if (auto doc = app.engine.active_document()) {
    // Holds the workbook while the section runs: calc is a reference into it, and a command sent
    // from there may replace the document's workbook.
    const auto book = (*doc)->workbook;
    formulas_section(app, book->calc);
  }
}

}  // namespace tabulon::ui
