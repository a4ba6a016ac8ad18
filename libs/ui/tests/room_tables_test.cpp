// The walk over the window's rows: every ribbon control, chord, dialog, File view page and
// interface command is a row, and what a row promises is what the window gets. A row that names
// an id nothing handles, builds parameters its command refuses, shows a label that is no
// translation key, or claims a chord another row claims, is a fault found here, not at a click.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "blank_book.hpp"
#include "dialogs/dialog_rows.hpp"
#include "grid/grid_menus.hpp"
#include "grid/keymap.hpp"
#include "app/interface_commands.hpp"
#include "panes/popup_lists.hpp"
#include "panes/pivot_pane.hpp"
#include "panes/task_panes.hpp"
#include "ribbon/home_menus.hpp"
#include "ribbon/keytip_badges.hpp"
#include "ribbon/keytip_pass.hpp"
#include "widgets/keytip_table.hpp"
#include "ribbon/quick_access.hpp"
#include "ribbon/ribbon_tabs.hpp"
#include "sent_params.hpp"
#include "tabulon/engine/command.hpp"
#include "tabulon/ui/app.hpp"
#include "tabulon/ui/backstage_page.hpp"
#include "fileview/fileview_pages.hpp"
#include "tabulon/ui/tr.hpp"
#include "widgets/popup_bodies.hpp"
#include "widgets/title_bar_buttons.hpp"

namespace tabulon::ui {
namespace {

using engine::JsonValue;
using Faults = std::vector<std::string>;

// A label is its English text, which `tr` looks up whole; an empty one shows nothing in any language.
bool is_tr_key(std::string_view label) { return !label.empty() && !tr(Language::English, label).empty(); }

const InterfaceCommand* interface_row(std::string_view id) {
  for (const InterfaceCommand& row : interface_commands())
    if (row.id == id) return &row;
  return nullptr;
}

// What is wrong with running `id` with `params`: nothing handles the id, or its parameter
// struct refuses the object.
std::string command_fault(std::string_view id, const JsonValue& params) {
  const std::string quoted = "`" + std::string(id) + "`";
  if (const InterfaceCommand* row = interface_row(id)) {
    if (row->run == nullptr) return quoted + " is listed but nothing handles it";
    if (row->params_spec == nullptr) return {};
    const std::string refused = tabulon::testing::sent_params_fault(id, params, row->params_spec());
    return refused.empty() ? std::string() : quoted + ": " + refused;
  }
  const engine::CommandSpec* spec = engine::command_spec_by_id(id);
  if (spec == nullptr) return quoted + " is no command";
  if (spec->params_spec == nullptr) return quoted + "'s row names no parameter struct";
  const std::string refused = tabulon::testing::sent_params_fault(id, params, spec->params_spec());
  return refused.empty() ? std::string() : quoted + ": " + refused;
}

std::string dialog_fault(std::string_view id) {
  const DialogRow* row = find_dialog_row(id);
  if (row == nullptr || row->open == nullptr) return "dialog `" + std::string(id) + "` has no opener";
  return {};
}

void add(Faults& faults, std::string fault, const std::string& where) {
  if (!fault.empty()) faults.push_back(where + ": " + std::move(fault));
}

std::string chord_text(const grid::Chord& row) {
  using namespace grid::chord_mods;
  std::string text;
  if (row.mods & kCtrl) text += "Ctrl+";
  if (row.mods & kAlt) text += "Alt+";
  if (row.mods & kShift) text += "Shift+";
  if (row.mods & kAnyShift) text += "[Shift+]";
  text += "key " + std::to_string(static_cast<int>(row.key));
  if (row.mods & kAfterPlainKeys) text += " (after the plain keys)";
  return text;
}

// Every chord row leads somewhere handled, and no concrete chord is claimed by two rows of one
// pass (on either platform's reading).
Faults chord_faults(std::span<const grid::Chord> rows) {
  Faults faults;
  for (const grid::Chord& row : rows) {
    const std::string where = chord_text(row);
    if (row.action == grid::ShortcutAction::Command) add(faults, command_fault(row.target.id, row.target.make_params()), where);
    if (row.action == grid::ShortcutAction::Dialog) add(faults, dialog_fault(row.target.id), where);
    if (row.action == grid::ShortcutAction::None) faults.push_back(where + ": does nothing");
  }
  for (int k = 1; k < static_cast<int>(Key::Count); ++k) {
    for (unsigned bits = 0; bits < 32; ++bits) {
      const Modifiers mods{.ctrl = (bits & 1) != 0, .shift = (bits & 2) != 0, .alt = (bits & 4) != 0,
                           .super = (bits & 8) != 0, .command = (bits & 1) != 0};
      const bool mac = (bits & 16) != 0;
      std::map<bool, std::vector<const grid::Chord*>> by_pass;
      for (const grid::Chord& row : rows)
        if (grid::chord_matches(row, static_cast<Key>(k), mods, mac))
          by_pass[(row.mods & grid::chord_mods::kAfterPlainKeys) != 0].push_back(&row);
      for (const auto& [late, claimed] : by_pass)
        if (claimed.size() > 1)
          faults.push_back(chord_text(*claimed[0]) + " and " + chord_text(*claimed[1]) + " claim one chord" +
                           (mac ? " on macOS" : ""));
    }
  }
  return faults;
}

Faults ribbon_faults(std::span<const RibbonTab> tabs) {
  Faults faults;
  for (const RibbonTab& tab : tabs) {
    const std::string where = "ribbon tab " + std::string(tab.label);
    if (!is_tr_key(tab.label)) faults.push_back(where + ": the label is no translation key");
    for (const RibbonControl& control : tab.controls) {
      const std::string at = where + ", control " + std::string(control.label);
      if (!is_tr_key(control.label)) faults.push_back(at + ": the label is no translation key");
      if (!control.group.empty() && !is_tr_key(control.group)) faults.push_back(at + ": the group is no translation key");
      if (!control.tooltip.empty() && !is_tr_key(control.tooltip)) faults.push_back(at + ": the tooltip is no translation key");
      if (!control.caption.empty() && !is_tr_key(control.caption)) faults.push_back(at + ": the caption is no translation key");
      add(faults,
          control.opens_dialog ? dialog_fault(control.command.id)
                               : command_fault(control.command.id, control.command.make_params()),
          at);
    }
  }
  return faults;
}

// A translated list's labels are `tr` keys; a list shown as written has plain English labels,
// and an entry without a target (a submenu's) is left to the menu's own test.
Faults menu_faults(std::string_view menu, std::span<const MenuItem> entries, bool translated = true) {
  Faults faults;
  for (const MenuItem& entry : entries) {
    if (entry.label == kMenuSeparator) continue;
    const std::string where = std::string(menu) + " menu, " + std::string(entry.label);
    if (translated && !is_tr_key(entry.label)) faults.push_back(where + ": the label is no translation key");
    if (!translated && entry.label.find('|') != std::string_view::npos)
      faults.push_back(where + ": a label shown as written holds a translation context");
    if (!translated && entry.target.id.empty()) continue;
    add(faults, entry.opens_dialog ? dialog_fault(entry.target.id) : command_fault(entry.target.id, entry.target.make_params()),
        where);
  }
  return faults;
}

// A grid menu's entries: commands and dialogs as in any menu; the filter by the active cell's
// value sends its command with a column and one value.
Faults grid_menu_faults(std::string_view menu, std::span<const grid::GridMenuEntry> entries) {
  Faults faults;
  for (const grid::GridMenuEntry& entry : entries) {
    if (entry.label == kMenuSeparator) continue;
    const std::string where = std::string(menu) + " menu, " + std::string(entry.label);
    if (!is_tr_key(entry.label)) faults.push_back(where + ": the label is no translation key");
    switch (entry.action) {
      case grid::MenuAction::Dialog: add(faults, dialog_fault(entry.target.id), where); break;
      case grid::MenuAction::FilterByValue:
        add(faults, command_fault(entry.target.id, engine::JsonValue{{"column", "A"}, {"values", {"x"}}}), where);
        break;
      case grid::MenuAction::Command: add(faults, command_fault(entry.target.id, entry.target.make_params()), where); break;
      case grid::MenuAction::OnObject: {
        JsonValue params = entry.target.make_params();
        params["kind"] = "chart";
        params["id"] = 1;
        add(faults, command_fault(entry.target.id, params), where);
        break;
      }
      case grid::MenuAction::OnSlicer: {
        JsonValue params = entry.target.make_params();
        params["slicer"] = 1;
        add(faults, command_fault(entry.target.id, params), where);
        break;
      }
      case grid::MenuAction::ChartDialog: add(faults, dialog_fault(entry.target.id), where); break;
      case grid::MenuAction::ChartPane:
        if (std::ranges::none_of(task_pane_rows(), [&](const TaskPaneRow& row) { return row.name == entry.target.id; }))
          faults.push_back(where + ": no such pane");
        break;
      case grid::MenuAction::ChartTypes:
      case grid::MenuAction::EditText: break;
    }
  }
  return faults;
}

Faults interface_faults() {
  Faults faults;
  for (const InterfaceCommand& row : interface_commands()) {
    const std::string where = "interface command " + std::string(row.id);
    if (row.run == nullptr) faults.push_back(where + ": nothing handles it");
    if (!row.label.empty() && !is_tr_key(row.label)) faults.push_back(where + ": the label is no translation key");
    if (engine::command_spec_by_id(row.id) != nullptr) faults.push_back(where + ": the engine has the id too");
  }
  return faults;
}

// Dialogs opened with neither form rows, a command nor a payload: the generic form shows them
// as OK and Cancel alone until they get a body of their own. The list only shrinks.
const std::set<std::string, std::less<>> kAwaitingBodies = {};

Faults dialog_faults(App& app) {
  Faults faults;
  const std::set<std::string> panes = {"comments", "watch", "formatChart", "selectionPane"};
  // Opened without the chart, the recommendations or the copied cells they ask for: a message
  // box instead.
  const std::set<std::string> refuse_bare = {"selectData", "recommendedCharts", "pasteSpecial"};
  std::set<std::string> ids;
  for (const DialogRow* row : dialog_rows()) {
    const std::string id(row->id);
    const std::string where = "dialog " + id;
    if (!ids.insert(id).second) faults.push_back(where + ": two rows share the id");
    add(faults, dialog_fault(id), where);
    if (row->width < 380.0f) faults.push_back(where + ": narrower than the form");
    const std::optional<DialogState> state = DialogState::open(app, id, JsonValue::object());
    app.widgets.message_box.reset();
    if (panes.contains(id)) {
      if (app.panes.task_pane && !find_task_pane(*app.panes.task_pane))
        faults.push_back(where + ": shows the pane " + *app.panes.task_pane + ", which has no row");
      app.panes.task_pane.reset();
      continue;
    }
    if (refuse_bare.contains(id)) continue;
    if (!state) {
      faults.push_back(where + ": opens nothing");
      continue;
    }
    if (state->name != id) faults.push_back(where + ": opens " + state->name);
    if (state->title.empty()) faults.push_back(where + ": no title");
    // Drawn by its own body or the generic form, which needs form rows or a command to run.
    const bool bare = !row->body && state->form.empty() && !state->command && !state->payload;
    if (bare != kAwaitingBodies.contains(id))
      faults.push_back(where + (bare ? ": the generic form would show only OK and Cancel"
                                     : ": has what it shows now; take it out of the dialogs awaiting a body"));
    if (state->command) add(faults, command_fault(*state->command, dialog_command_params(*state)), where + " OK");
    std::vector<FormRow> forms = state->form;
    // The Data Validation body rebuilds its rows from the type and operator chosen.
    if (id == "dataValidation")
      for (const char* type : {"any", "whole", "decimal", "list", "date", "time", "textLength", "custom"})
        for (const char* op : {"between", "greater", "less", "equal"})
          std::ranges::copy(data_validation_dialog(type, op), std::back_inserter(forms));
    for (const FormRow& form_row : forms) {
      if (!is_tr_key(form_row.label)) faults.push_back(where + ": the row label \"" + form_row.label + "\" is no translation key");
      for (const auto& [value, caption] : form_row.options)
        if (!is_tr_key(caption)) faults.push_back(where + ": the caption \"" + caption + "\" is no translation key");
    }
  }
  return faults;
}

Faults pane_faults() {
  Faults faults;
  for (const TaskPaneRow& row : task_pane_rows())
    if (!is_tr_key(row.title)) faults.push_back("pane " + std::string(row.name) + ": the title is no translation key");
  return faults;
}

Faults file_view_faults() {
  Faults faults;
  // Close is no page: the name closes the File view.
  for (int page = 0; page < static_cast<int>(BackstagePage::Close); ++page) {
    const std::string_view name = backstage_page_name(static_cast<BackstagePage>(page));
    if (parse_backstage_page(name) != static_cast<BackstagePage>(page))
      faults.push_back("File view page " + std::string(name) + ": its name does not open it");
  }
  for (const FileViewPage& row : file_view_pages())
    if (!is_tr_key(row.title))
      faults.push_back("File view page " + std::string(backstage_page_name(row.page)) + ": the title is no translation key");
  for (const RowCommand& command : template_commands())
    add(faults, command_fault(command.id, command.make_params()), "File view template");
  return faults;
}

// A listed chord text read back as the key and modifiers it names, by the table's own key labels.
std::optional<std::pair<Key, Modifiers>> chord_of_text(std::string_view text) {
  Modifiers mods;
  std::size_t start = 0;
  for (std::size_t plus = text.find('+'); plus != std::string_view::npos && plus + 1 < text.size();
       plus = text.find('+', start)) {
    const std::string_view part = text.substr(start, plus - start);
    if (part == "Ctrl") mods.ctrl = mods.command = true;
    else if (part == "Alt") mods.alt = true;
    else if (part == "Shift") mods.shift = true;
    else return std::nullopt;
    start = plus + 1;
  }
  for (int k = 1; k < static_cast<int>(Key::Count); ++k)
    if (engine::key_label(static_cast<Key>(k)) == text.substr(start)) return std::pair{static_cast<Key>(k), mods};
  return std::nullopt;
}

// Each listed chord names a command the engine has, and its text, typed, reaches its row: the
// listing and the tooltips say what the keys do. A row carried out elsewhere is matched by no pass.
Faults listed_chord_faults() {
  Faults faults;
  for (const grid::Chord& row : grid::chord_rows()) {
    const std::string_view command = engine::listed_command(row);
    if (command.empty()) continue;
    const std::string where = chord_text(row) + " (" + std::string(command) + ")";
    if (engine::command_spec_by_id(command) == nullptr && interface_row(command) == nullptr)
      faults.push_back(where + ": lists no command");
    if (row.action == grid::ShortcutAction::Elsewhere) continue;
    const std::optional<std::string> text = engine::chord_text(row, false);
    const auto chord = text ? chord_of_text(*text) : std::nullopt;
    if (!chord) {
      faults.push_back(where + ": its text " + text.value_or("(none)") + " names no chord");
      continue;
    }
    const auto [key, mods] = *chord;
    grid::ShortcutResult r = grid::shortcut_command(key, key, mods, false);
    if (r.action == grid::ShortcutAction::None && mods.ctrl) r = grid::ctrl_chord_after_plain_keys(key, key, mods.shift);
    if (r.action != row.action || r.target.id != row.target.id) faults.push_back(where + ": " + *text + " reaches another row");
  }
  return faults;
}

// A control on some tab whose drop-down (a pop-up or a combo's list) opens for the id.
bool has_drop_down(std::string_view id) {
  for (const RibbonTab& tab : ribbon_tabs())
    for (const RibbonControl& control : tab.controls)
      if (menu_request_of(control) == id &&
          (control.menu != nullptr || control.combo != ComboKind::None || control.answers_open_request))
        return true;
  return std::ranges::any_of(function_library_rows(), [&](const FunctionLibraryRow& row) { return row.id == id; });
}

// Every key tip does what its row says: runs a command that takes no parameters, opens a dialog
// that has an opener, switches to a tab that exists, or opens a drop-down some control has. A
// row of a command that may not be registered says so by its kind, and runs it only when it is.
Faults keytip_faults() {
  Faults faults;
  std::set<std::string_view> keys;
  for (const KeyTip& row : keytip_rows()) {
    const std::string where = "key tip " + std::string(row.keys);
    if (!keys.insert(row.keys).second) faults.push_back(where + ": two rows share the letters");
    switch (row.kind) {
      case KeyTipKind::Command: add(faults, command_fault(row.target, row.make_params()), where); break;
      case KeyTipKind::Dialog: add(faults, dialog_fault(row.target), where); break;
      case KeyTipKind::Tab:
        if (!ribbon_tab_named(row.target)) faults.push_back(where + ": no tab " + std::string(row.target));
        break;
      case KeyTipKind::CommandIfRegistered:
        if (keytip_command_registered(row.target)) add(faults, command_fault(row.target, JsonValue::object()), where);
        break;
      case KeyTipKind::OpenMenu:
        if (!has_drop_down(row.target)) faults.push_back(where + ": no control has the drop-down " + std::string(row.target));
        break;
      case KeyTipKind::PrefixOnly:
        if (!keytip_prefix_exists(row.keys)) faults.push_back(where + ": a level nothing extends");
        break;
    }
  }
  // The Home controls that stand for several targets name controls the tab has.
  for (const ControlKeyTips& row : home_control_keytips())
    if (std::ranges::none_of(home_controls(), [&](const RibbonControl& c) { return c.label == row.label; }))
      faults.push_back("Home key tips of " + std::string(row.label) + ": no such control");
  return faults;
}

void expect_none(const Faults& faults) {
  for (const std::string& fault : faults) ADD_FAILURE() << fault;
}

TEST(RoomTables, EveryRowLeadsToWhatItPromises) {
  App app(engine_with_blank_book(), HostCallbacks{});
  {
    SCOPED_TRACE("interface commands");
    expect_none(interface_faults());
  }
  {
    SCOPED_TRACE("chords");
    expect_none(chord_faults(grid::chord_rows()));
  }
  {
    SCOPED_TRACE("listed chords");
    expect_none(listed_chord_faults());
  }
  {
    SCOPED_TRACE("ribbon");
    expect_none(ribbon_faults(ribbon_tabs()));
    // A function-library list names a category the catalogue has: a misspelt one lists nothing.
    for (const FunctionLibraryRow& row : function_library_rows()) {
      EXPECT_TRUE(is_tr_key(row.label)) << row.label;
      EXPECT_FALSE(category_functions(app, row.category).empty()) << row.category;
    }
  }
  {
    SCOPED_TRACE("menus");
    expect_none(menu_faults("Share", share_entries()));
    expect_none(menu_faults("Theme", theme_entries()));
    for (const ribbon::NamedMenu& list : ribbon::menu_lists())
      expect_none(menu_faults(list.name, list.items, list.translated));
    expect_none(menu_faults("PivotTable field moves", pivot_pane::move_entries()));
    expect_none(menu_faults("PivotTable row field", pivot_pane::axis_entries()));
    expect_none(menu_faults("PivotTable value field", pivot_pane::value_entries()));
    expect_none(menu_faults("PivotTable field removal", pivot_pane::remove_entries()));
    expect_none(menu_faults("PivotTable Report Layout", pivot_pane::layout_entries()));
    expect_none(menu_faults("More commands", quick_command_entries()));
    expect_none(grid_menu_faults("Column header", grid::column_header_menu()));
    expect_none(grid_menu_faults("Row header", grid::row_header_menu()));
    expect_none(grid_menu_faults("Cell", grid::cell_menu()));
    expect_none(grid_menu_faults("Insert copied", grid::insert_copied_entries()));
    for (const char* kind : {"chart", "image", "shape", "textBox", "slicer"}) {
      EXPECT_FALSE(grid::object_menu(kind).empty()) << kind;
      expect_none(grid_menu_faults(std::string(kind) + " object", grid::object_menu(kind)));
    }
  }
  {
    SCOPED_TRACE("key tips");
    expect_none(keytip_faults());
  }
  {
    SCOPED_TRACE("dialogs");
    expect_none(dialog_faults(app));
  }
  {
    SCOPED_TRACE("panes");
    expect_none(pane_faults());
  }
  {
    SCOPED_TRACE("File view");
    expect_none(file_view_faults());
  }
}

// The walk catches what it is for: a misspelt parameter, an id nothing handles, a label that
// is raw text, and two rows on one chord.
TEST(RoomTables, TheWalkCatchesBadRows) {
  using namespace grid::chord_mods;
  using A = grid::ShortcutAction;
  constexpr grid::Chord kBad[] = {
      {Key::Num7, kCtrl, grid::Mac::Ctrl, A::Command, {"home.borders", [] { return JsonValue{{"presett", "outside"}}; }}},
      {Key::Q, kCtrl, grid::Mac::Ctrl, A::Command, {"home.noSuchCommand"}},
      {Key::Q, kCtrl | kAnyShift, grid::Mac::Ctrl, A::Dialog, {"noSuchDialog"}},
  };
  const Faults chords = chord_faults(kBad);
  ASSERT_EQ(chords.size(), 5u) << ::testing::PrintToString(chords);
  EXPECT_NE(chords[0].find("unknown parameter `presett` for `home.borders`"), std::string::npos) << chords[0];
  EXPECT_NE(chords[1].find("`home.noSuchCommand` is no command"), std::string::npos) << chords[1];
  EXPECT_NE(chords[2].find("dialog `noSuchDialog` has no opener"), std::string::npos) << chords[2];
  EXPECT_NE(chords[3].find("claim one chord"), std::string::npos) << chords[3];

  constexpr RibbonControl kControls[] = {
      {.label = "", .icon = IconKind{}, .command = {"home.bold"}},
      {.label = "Borders", .icon = IconKind{}, .command = {"home.borders", [] { return JsonValue{{"preset", 7}}; }}},
  };
  const RibbonTab tab{"Home", kControls};
  const Faults ribbon = ribbon_faults(std::span(&tab, 1));
  ASSERT_EQ(ribbon.size(), 2u) << ::testing::PrintToString(ribbon);
  EXPECT_NE(ribbon[0].find("no translation key"), std::string::npos) << ribbon[0];
  EXPECT_NE(ribbon[1].find("`preset` is 7, which its parameter does not take"), std::string::npos) << ribbon[1];
}

// The rows ADDING.md shows as its examples pass the walk as written there.
TEST(RoomTables, TheExamplesOfAddingPassTheWalk) {
  constexpr RibbonControl kHomeControls[] = {
      {.label = "Bold", .icon = IconKind::Bold, .command = {"home.bold"}},
      {.label = "Outside\nBorders", .icon = IconKind::Borders,
       .command = {"home.borders", [] { return engine::JsonValue{{"preset", "outside"}}; }}},
  };
  const RibbonTab home{"Home", kHomeControls};
  EXPECT_EQ(ribbon_faults(std::span(&home, 1)), Faults{});
}

TEST(RoomTables, EachTabIsSelectableByItsName) {
  App app(engine_with_blank_book(), HostCallbacks{});
  std::set<std::string> names;
  for (const RibbonTab& tab : ribbon_tabs()) {
    const std::string name(tr(tab.label));
    SCOPED_TRACE(name);
    EXPECT_TRUE(names.insert(name).second) << "two tabs share a name";
    ASSERT_TRUE(app.run_command("ui.ribbonTab", {{"tab", name}}));
    EXPECT_EQ(app.ui.ribbon_tab, name);
  }
  EXPECT_EQ(names.size(), 12u);
}

}  // namespace
}  // namespace tabulon::ui
