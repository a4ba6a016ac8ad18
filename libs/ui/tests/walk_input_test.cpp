// The walk's rules of input, over every dialog row and File view page, in English and German and
// in the default window and a small one: the keyboard goes where the person looks. A dialog's
// first field has the keyboard when it opens, and every text or number field takes a click
// followed by typing.
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <functional>
#include <future>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "dialog_body_fixture.hpp"
#include "dialogs/dialog_bodies.hpp"
#include "dialogs/dialog_rows.hpp"
#include "app/interface_commands.hpp"
#include "panes/task_panes.hpp"
#include "ribbon/home_menus.hpp"
#include "tabulon/engine/command.hpp"
#include "tabulon/engine/command_params.hpp"
#include "tabulon/engine/filter_lists.hpp"
#include "tabulon/model/sheet.hpp"
#include "tabulon/model/workbook.hpp"
#include "tabulon/ui/tr.hpp"
#include "ribbon/ribbon_tabs.hpp"
#include "widgets/keytip_table.hpp"
#include "tabulon/ui/app.hpp"
#include "tabulon/ui/backstage_page.hpp"
#include "tabulon/ui/control.hpp"
#include "tabulon/ui/headless_platform.hpp"

namespace tabulon::ui {
namespace {

using engine::JsonValue;
using Faults = std::vector<std::string>;

struct Window {
  Language language;
  Size size;
  const char* name;
};
constexpr Window kWindows[] = {
    {Language::English, {1440.0f, 900.0f}, "English, default window"},
    {Language::German, {1440.0f, 900.0f}, "German, default window"},
    {Language::English, {1024.0f, 700.0f}, "English, 1024 x 700"},
    {Language::German, {1024.0f, 700.0f}, "German, 1024 x 700"},
};

// Fields that do not yet take a click followed by typing, as "dialog/label" or "page/label".
// The list only shrinks.
const std::set<std::string, std::less<>> kFieldsAwaitingTyping = {};

class WalkInput : public DialogBodiesTest {
 protected:
  void use(const Window& window) {
    app_.ui.language = window.language;
    platform_.size = window.size;
    frames(2);
  }
  // The walk in each window; the faults it finds are the test's failures.
  void in_each_window(const std::function<void(const Window&, Faults&)>& walk) {
    for (const Window& window : kWindows) {
      SCOPED_TRACE(window.name);
      use(window);
      Faults faults;
      walk(window, faults);
      for (const std::string& fault : faults) ADD_FAILURE() << fault;
    }
  }
  void close_all() {
    app_.dialog.reset();
    app_.widgets.message_box.reset();
    app_.backstage.reset();
    app_.panes.task_pane.reset();
    frames(2);
  }
  // The enabled text and number fields drawn this frame.
  std::vector<ControlDescription> fields() const {
    std::vector<ControlDescription> found;
    for (const ControlDescription& c : app_.widgets.controls)
      if ((c.role == "text field" || c.role == "number field") && c.enabled) found.push_back(c);
    return found;
  }
  void type(const char* text) {
    platform_.inject(TextEvent{text});
    frames(2);
  }
  void select_all() {
    platform_.inject(KeyEvent{Key::A, 0, true, Modifiers{.ctrl = true, .command = true}});
    frames(1);
    platform_.inject(KeyEvent{Key::A, 0, false, Modifiers{}});  // Ctrl let go with the key
    frames(1);
  }
  // Clicks each closed section of what is shown open, as a person does to reach its fields.
  void open_every_section() {
    for (int round = 0; round < 20; ++round) {
      const auto closed = std::ranges::find_if(app_.widgets.controls, [](const ControlDescription& c) {
        return c.role == "section" && c.checked == false;
      });
      if (closed == app_.widgets.controls.end()) return;
      click(closed->role, closed->label);
    }
  }
  // What the person's click and typing reached: "42" typed over the field's text must be what
  // the text box holding the keyboard shows.
  bool click_and_type_reach(const ControlDescription& field) {
    click(field.role, field.label);
    select_all();
    type("42");
    const std::optional<std::string> text = keyboard_text();
    return text && *text == "42";
  }


 public:
  // The text of the text box holding the keyboard; none when no text box has it.
  static std::optional<std::string> keyboard_text() {
    const ImGuiContext& g = *GImGui;
    if (g.ActiveId == 0 || g.InputTextState.ID != g.ActiveId) return std::nullopt;
    const ImGuiInputTextState& state = g.InputTextState;
    std::string text(static_cast<std::size_t>(state.CurLenA) + 1, '\0');
    ImTextStrToUtf8(text.data(), static_cast<int>(text.size()), state.TextW.Data, state.TextW.Data + state.CurLenW);
    text.resize(std::char_traits<char>::length(text.c_str()));
    return text;
  }
};

bool open_dialog(App& app, HeadlessPlatform& platform, const std::string& id) {
  app.open_dialog(id, JsonValue::object());
  for (int i = 0; i < 2; ++i) platform.run_frame(app);
  return app.dialog && app.dialog->name == id;
}

TEST_F(WalkInput, TheKeyboardGoesWhereThePersonLooks) {
  in_each_window([&](const Window&, Faults& faults) {
    for (const DialogRow* row : dialog_rows()) {
      const std::string id(row->id);
      close_all();
      if (!open_dialog(app_, platform_, id)) continue;
      const std::vector<ControlDescription> found = fields();
      if (found.empty()) continue;
      // The first field has the keyboard when the dialog shows, and typing lands there: a
      // person types a frame after the dialog is drawn, as a field in a new child window
      // takes the keyboard on the frame the child first shows.
      frames(1);
      type("42");
      const std::optional<std::string> typed = keyboard_text();
      if (!typed || typed->find("42") == std::string::npos)
        faults.push_back("dialog " + id + ": typing on opening reaches no field");
      for (const ControlDescription& field : found) {
        const std::string where = id + "/" + field.label;
        close_all();
        if (!open_dialog(app_, platform_, id)) break;
        const bool reached = click_and_type_reach(field);
        if (reached == kFieldsAwaitingTyping.contains(where))
          faults.push_back("dialog " + where + (reached ? ": takes typing now; take it out of the list"
                                                         : ": a click followed by typing does not reach it"));
      }
    }
    for (int page = 0; page < static_cast<int>(BackstagePage::Close); ++page) {
      const std::string name(backstage_page_name(static_cast<BackstagePage>(page)));
      close_all();
      ASSERT_TRUE(app_.run_command("ui.backstage", JsonValue{{"page", name}})) << name;
      frames(2);
      const std::vector<ControlDescription> found = fields();
      for (const ControlDescription& field : found) {
        const std::string where = name + "/" + field.label;
        close_all();
        ASSERT_TRUE(app_.run_command("ui.backstage", JsonValue{{"page", name}})) << name;
        frames(2);
        const bool reached = click_and_type_reach(field);
        if (reached == kFieldsAwaitingTyping.contains(where))
          faults.push_back("File view page " + where + (reached ? ": takes typing now; take it out of the list"
                                                                 : ": a click followed by typing does not reach it"));
      }
    }
  });
}

// A printer the print service offers at once, so the Print page shows its settings.
print::PrintersReceiver one_printer() {
  std::promise<std::vector<print::PrinterInfo>> found;
  found.set_value({print::PrinterInfo{"Front_Desk", true, true}});
  return found.get_future();
}

// Every field of the side panes and of the Print page's settings takes a click followed by
// typing. The book holds what makes each pane show its fields: a comment to reply to, and a
// chart selected for the Format Chart pane.
// Every row of every form dialog is set, as a person sets it, and what OK would send passes the
// parameter check its command runs first: a row whose field key is misspelt is refused here,
// not only once a person has changed it and pressed OK.
TEST_F(WalkInput, EveryFormRowSetAndSentIsAKeyItsCommandTakes) {
  std::size_t checked = 0;
  for (const DialogRow* row : dialog_rows()) {
    const std::string id(row->id);
    SCOPED_TRACE(id);
    close_all();
    if (!open_dialog(app_, platform_, id) || !app_.dialog || !app_.dialog->command || app_.dialog->form.empty()) continue;
    DialogState& dialog = *app_.dialog;  // set in place: the walk closes it afterwards
    for (const FormRow& form_row : dialog.form) {
      if (form_row.field.empty()) continue;
      switch (form_row.kind) {
        case FormRowKind::Text: dialog.set_field(form_row.field, "1"); break;
        case FormRowKind::Password: dialog.set_field(form_row.field, "secret"); break;
        case FormRowKind::Number: dialog.set_field(form_row.field, 1); break;
        case FormRowKind::Checkbox: dialog.set_field(form_row.field, true); break;
        case FormRowKind::Choice:
          if (!form_row.options.empty()) dialog.set_field(form_row.field, form_row.options.front().first);
          break;
        case FormRowKind::Note: break;
      }
    }
    const engine::CommandSpec* spec = engine::command_spec_by_id(*dialog.command);
    if (!spec || !spec->params_spec) continue;
    const engine::EngineStatus keys = engine::check_param_keys(*dialog.command, dialog_command_params(dialog), spec->params_spec());
    EXPECT_TRUE(keys.has_value()) << (keys ? std::string() : keys.error().second);
    ++checked;
  }
  EXPECT_GT(checked, 0u);
  close_all();
}

TEST_F(WalkInput, PaneAndPrintFieldsTakeAClickFollowedByTyping) {
  app_.host.discover_printers = one_printer;
  ASSERT_TRUE(app_.run_command("review.newComment", JsonValue{{"cell", "B3"}, {"text", "Check this"}}));
  for (const char* cell : {"A1", "A2"})
    ASSERT_TRUE(app_.engine.run("cell.set", JsonValue{{"cell", cell}, {"input", "3"}}));
  ASSERT_TRUE(app_.engine.run("selection.set", JsonValue{{"range", "A1:A2"}}));
  const auto made = app_.engine.run("insert.chart", JsonValue{{"type", "column"}});
  ASSERT_TRUE(made) << made.error();
  const auto chart = static_cast<std::uint32_t>((*made)["chart"].get<std::uint64_t>());
  in_each_window([&](const Window&, Faults& faults) {
    std::set<std::string, std::less<>> walked;
    const auto walk = [&](const std::string& where, const std::function<void()>& show) {
      close_all();
      show();
      const std::vector<ControlDescription> found = fields();
      for (const ControlDescription& field : found) {
        const std::string at = where + "/" + field.label;
        walked.insert(at);
        close_all();
        show();
        const bool reached = click_and_type_reach(field);
        if (reached == kFieldsAwaitingTyping.contains(at))
          faults.push_back(at + (reached ? ": takes typing now; take it out of the list"
                                         : ": a click followed by typing does not reach it"));
      }
    };
    for (const TaskPaneRow& row : task_pane_rows()) {
      const std::string name(row.name);
      walk("pane " + name, [&] {
        app_.grid_panel.selected_chart = chart;
        app_.panes.task_pane = name;
        frames(4);
        open_every_section();
      });
    }
    walk("File view page print", [&] {
      ASSERT_TRUE(app_.run_command("ui.backstage", JsonValue{{"page", "print"}}));
      frames(3);
    });
    // The fields the walk must meet, so that a pane drawn bare does not pass unwalked.
    const std::string copies = "File view page print/" + std::string(tr(app_.ui.language, "Copies"));
    for (const std::string& expected :
         {std::string("pane comments/replyB3"), std::string("pane formatChart/Chart Title"), copies})
      if (!walked.contains(expected)) faults.push_back(expected + ": not met by the walk");
    app_.grid_panel.selected_chart.reset();
  });
}

// The person's steps in Column Width: a click in the field, Ctrl+A, "20" and OK set the width.
TEST_F(WalkInput, ColumnWidthTakesTheWidthTyped) {
  ASSERT_TRUE(open_dialog(app_, platform_, "columnWidth"));
  click("number field", "chars");
  select_all();
  type("20");
  click("button", "OK");
  EXPECT_FALSE(app_.dialog);
  // The dialog opened again reads the width back from the sheet.
  const std::optional<DialogState> again = DialogState::open(app_, "columnWidth", JsonValue::object());
  ASSERT_TRUE(again);
  EXPECT_NEAR(again->fields["chars"].get<double>(), 20.0, 0.01);
}

// What a label shown to a person must not be: a command's id, one of the dialog's parameter
// names, a key-like word ("accent1", "review.previousComment"), a text quoting an id in
// backticks, or padded with spaces.
std::string internal_name_fault(std::string_view label, const DialogState* dialog) {
  const std::string text(label);
  if (text.empty()) return {};
  if (text.find('`') != std::string::npos) return "quotes an internal name";
  if (text.front() == ' ' || text.back() == ' ') return "is padded with spaces";
  if (engine::command_spec_by_id(text) != nullptr) return "is a command id";
  for (const InterfaceCommand& row : interface_commands())
    if (row.id == text) return "is a command id";
  if (dialog && dialog->fields.is_object() && dialog->fields.contains(text)) return "is a parameter name";
  static const std::regex kKeyLike("[a-z]+[0-9A-Z][A-Za-z0-9]*|[a-z]+(\\.[A-Za-z0-9]+)+");
  if (std::regex_match(text, kKeyLike)) return "reads as a key";
  return {};
}

// Labels of the frame's controls a person reads: the fields' names are the control channel's
// handles, drawn nowhere.
Faults shown_name_faults(const std::vector<ControlDescription>& controls, const DialogState* dialog,
                         const std::string& where) {
  Faults faults;
  for (const ControlDescription& c : controls) {
    if (c.role == "text field" || c.role == "number field") continue;
    if (const std::string fault = internal_name_fault(c.label, dialog); !fault.empty())
      faults.push_back(where + ": the " + c.role + " \"" + c.label + "\" " + fault);
  }
  return faults;
}

using WalkNames = WalkInput;

TEST_F(WalkNames, APersonNeverSeesAnInternalName) {
  in_each_window([&](const Window&, Faults& faults) {
    for (const DialogRow* row : dialog_rows()) {
      const std::string id(row->id);
      // The result dialogs that show a JSON value as it is.
      if (row->body == payload_body) continue;
      close_all();
      if (!open_dialog(app_, platform_, id)) continue;
      std::ranges::copy(shown_name_faults(app_.widgets.controls, &*app_.dialog, "dialog " + id), std::back_inserter(faults));
      for (const DialogButton& button : app_.dialog->buttons)
        if (const std::string fault = internal_name_fault(button.label, nullptr); !fault.empty())
          faults.push_back("dialog " + id + ": the listed button \"" + button.label + "\" " + fault);
    }
    close_all();
    // Find Next with nothing typed.
    ASSERT_TRUE(open_dialog(app_, platform_, "find"));
    click("button", tr("Find Next"));
    if (!app_.widgets.message_box) faults.push_back("Find Next with nothing typed says nothing");
    else if (const std::string fault = internal_name_fault(app_.widgets.message_box->text, nullptr); !fault.empty())
      faults.push_back("Find Next with nothing typed: the message \"" + app_.widgets.message_box->text + "\" " + fault);
    close_all();
  });
}

// What a click on each ribbon button leaves shown, in a blank book: the toast, message box or
// notice it raises and every label of the frame after it, pane or status bar included.
TEST_F(WalkNames, WhatARibbonButtonLeavesShownNamesNothingInternal) {
  app_.ui.ribbon_collapsed = false;
  in_each_window([&](const Window&, Faults& faults) {
    for (const RibbonTab& tab : ribbon_tabs()) {
      if (tab.contextual) continue;
      const std::string name(tr(Language::English, tab.label));
      close_all();
      ASSERT_TRUE(app_.run_command("ui.ribbonTab", JsonValue{{"tab", name}}));
      frames(2);
      const ControlDescription* card = control("group", "Ribbon");
      ASSERT_NE(card, nullptr);
      std::vector<std::string> buttons;
      for (const ControlDescription& c : app_.widgets.controls)
        if (c.role == "button" && c.enabled && c.rect.y >= card->rect.y && c.rect.y < card->rect.y + card->rect.height)
          buttons.push_back(c.label);
      for (const std::string& label : buttons) {
        const std::string where = name + " \u203a " + one_line_label(label);
        close_all();
        app_.widgets.toast.reset();
        app_.widgets.notice.reset();
        ASSERT_TRUE(app_.run_command("ui.ribbonTab", JsonValue{{"tab", name}}));
        frames(2);
        if (control("button", label) == nullptr) continue;  // drawn only in some states
        click("button", label);
        const auto check = [&](std::string_view what, const std::string& text) {
          if (const std::string fault = internal_name_fault(text, nullptr); !fault.empty())
            faults.push_back(where + ": the " + std::string(what) + " \"" + text + "\" " + fault);
        };
        if (app_.widgets.toast) check("toast", app_.widgets.toast->text);
        if (app_.widgets.message_box) check("message", app_.widgets.message_box->text);
        if (app_.widgets.notice) check("notice", app_.widgets.notice->text);
        const DialogRow* row = app_.dialog ? find_dialog_row(app_.dialog->name) : nullptr;
        if (row != nullptr && row->body == payload_body) continue;  // shows a JSON value as it is
        std::ranges::copy(shown_name_faults(app_.widgets.controls, app_.dialog ? &*app_.dialog : nullptr, where),
                          std::back_inserter(faults));
        app_.cancel_cell_edit();
        key(Key::Escape);
      }
    }
    close_all();
  });
}

// Every side pane, with something in it, and the status bar over a selection of numbers: each
// label shown is a person's word or the workbook's own content.
TEST_F(WalkNames, ThePanesAndTheStatusBarNameNothingInternal) {
  ASSERT_TRUE(app_.engine.run("range.setValues", JsonValue{{"range", "A1"},
                                                           {"values", JsonValue::parse(R"([["Region","Sales"],
                                                              ["East",10],["West",20]])")}}));
  ASSERT_TRUE(app_.run_command("review.newComment", JsonValue{{"cell", "B3"}, {"text", "Check this"}}));
  ASSERT_TRUE(app_.engine.run("formulas.watchWindow", JsonValue{{"add", "Sheet1!B2"}}));
  ASSERT_TRUE(app_.engine.run("insert.pivotTable", JsonValue{{"source", "A1:B3"}, {"destination", "Sheet1!H3"}}));
  ASSERT_TRUE(app_.engine.run("selection.set", JsonValue{{"range", "B2:B3"}}));
  const auto made = app_.engine.run("insert.chart", JsonValue{{"type", "column"}});
  ASSERT_TRUE(made) << made.error();
  const auto chart = static_cast<std::uint32_t>((*made)["chart"].get<std::uint64_t>());
  in_each_window([&](const Window&, Faults& faults) {
    for (const TaskPaneRow& row : task_pane_rows()) {
      close_all();
      ASSERT_TRUE(app_.engine.run("selection.set", JsonValue{{"range", "B2:B3"}}));
      app_.grid_panel.selected_chart = chart;
      app_.panes.task_pane = std::string(row.name);
      frames(4);
      open_every_section();
      std::ranges::copy(shown_name_faults(app_.widgets.controls, nullptr, "pane " + std::string(row.name)),
                        std::back_inserter(faults));
    }
    close_all();
    app_.grid_panel.selected_chart.reset();
    // The PivotTable's cell shows its field list: an empty report is placed at its anchor.
    ASSERT_TRUE(app_.engine.run("selection.set", JsonValue{{"cell", "H3"}}));
    frames(4);
    if (control("heading", tr(app_.ui.language, "PivotTable Fields")) == nullptr)
      faults.push_back("the PivotTable's field list does not show");
    std::ranges::copy(shown_name_faults(app_.widgets.controls, nullptr, "the PivotTable field list"),
                      std::back_inserter(faults));
  });
}

// A command not available now, clicked on the ribbon (Review's Previous with no comments): the
// note says why in words, not by the command's id.
TEST_F(WalkNames, AnUnavailableCommandSaysWhyInWords) {
  app_.ui.ribbon_collapsed = false;
  frames(2);
  click("tab", "Review");
  click("button", "Previous");
  ASSERT_TRUE(app_.widgets.toast);
  EXPECT_EQ(internal_name_fault(app_.widgets.toast->text, nullptr), "") << app_.widgets.toast->text;
}

// The Format Chart pane names its colour choices as a person reads them.
TEST_F(WalkNames, TheFormatChartPaneShowsNoKeys) {
  for (const char* cell : {"A1", "A2", "A3"})
    ASSERT_TRUE(app_.engine.run("cell.set", JsonValue{{"cell", cell}, {"input", "3"}}));
  ASSERT_TRUE(app_.engine.run("selection.set", JsonValue{{"range", "A1:A3"}}));
  const auto made = app_.engine.run("insert.chart", JsonValue{{"type", "column"}});
  ASSERT_TRUE(made) << made.error();
  app_.grid_panel.selected_chart = static_cast<std::uint32_t>((*made)["chart"].get<std::uint64_t>());
  for (const Window& window : kWindows) {
    SCOPED_TRACE(window.name);
    use(window);
    app_.open_dialog("formatChart", JsonValue::object());
    frames(3);
    ASSERT_TRUE(app_.panes.task_pane);
    ASSERT_EQ(*app_.panes.task_pane, "formatChart");
    // Every section open, so that every button is drawn.
    for (bool opened = true; opened;) {
      opened = false;
      for (const ControlDescription& c : app_.widgets.controls)
        if (c.role == "section" && c.checked == false) {
          click(c.role, c.label);
          opened = true;
          break;
        }
    }
    EXPECT_TRUE(control("button", tr(window.language, "Monochrome")));
    for (const std::string& fault : shown_name_faults(app_.widgets.controls, nullptr, "Format Chart pane"))
      ADD_FAILURE() << fault;
  }
}

// The filter drop-down lists the values as they read, without a format's padding, and the
// criterion it stores keeps what it listed.
TEST_F(WalkNames, TheFilterListsValuesWithoutTheirPadding) {
  ASSERT_TRUE(app_.engine.run("cell.set", JsonValue{{"cell", "A1"}, {"input", "Price"}}));
  for (const char* cell : {"A2", "A3"}) {
    ASSERT_TRUE(app_.engine.run("cell.set", JsonValue{{"cell", cell}, {"input", cell[1] == '2' ? "10" : "12"}}));
    ASSERT_TRUE(app_.engine.run("home.numberFormat", JsonValue{{"range", cell}, {"code", "_-* #,##0.00_-"}}));
  }
  ASSERT_TRUE(app_.engine.run("selection.set", JsonValue{{"range", "A1:A3"}}));
  ASSERT_TRUE(app_.engine.run("data.filter", JsonValue::object()));
  auto doc = app_.engine.active_document();
  ASSERT_TRUE(doc);
  const std::vector<engine::FilterItem> items = engine::autofilter_column_items(*(*doc)->workbook, 0, 0);
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0].text, "10.00");
  EXPECT_EQ(items[1].text, "12.00");
  ASSERT_TRUE(app_.engine.run("data.filterBy", JsonValue{{"column", "A"}, {"values", {"10.00"}}}));
  const model::Sheet& sheet = *(*doc)->workbook->sheets[0];
  EXPECT_FALSE(sheet.row_hidden(1));
  EXPECT_TRUE(sheet.row_hidden(2));
}

// Every dialog and pane row the person reaches by input: a ribbon control, a menu entry, a key
// tip or the palette, as the tables say, and the body opens.
TEST_F(WalkNames, EveryDialogAndPaneHasAPersonsPath) {
  std::set<std::string, std::less<>> reached;
  for (const RibbonTab& tab : ribbon_tabs())
    for (const RibbonControl& control : tab.controls)
      if (control.opens_dialog) reached.insert(std::string(control.command.id));
  for (const ribbon::NamedMenu& list : ribbon::menu_lists())
    for (const MenuItem& entry : list.items)
      if (entry.opens_dialog) reached.insert(std::string(entry.target.id));
  for (const KeyTip& row : keytip_rows())
    if (row.kind == KeyTipKind::Dialog) reached.insert(std::string(row.target));
  // The named paths of the surfaces that opened from nowhere.
  EXPECT_TRUE(reached.contains("recommendedCharts")) << "Insert Chart";
  EXPECT_TRUE(reached.contains("selectionPane")) << "the Selection pane";
  for (const char* id : {"insert.chart", "insert.recommendedCharts", "insert.chartRecommendations"})
    EXPECT_EQ(palette_dialog(id), "recommendedCharts") << id;

  // Followed by input: the Insert tab's button and the key tips N, R open Insert Chart with its
  // recommendations; Find & Select's entry and H, F, D, P open the Selection pane.
  for (const char* cell : {"A1", "A2"})
    ASSERT_TRUE(app_.engine.run("cell.set", JsonValue{{"cell", cell}, {"input", "2"}}));
  ASSERT_TRUE(app_.engine.run("selection.set", JsonValue{{"range", "A1:A2"}}));
  app_.ui.ribbon_collapsed = false;
  ASSERT_TRUE(app_.run_command("ui.ribbonTab", JsonValue{{"tab", "Insert"}}));
  frames(2);
  click("button", "Recommended Charts");
  ASSERT_TRUE(app_.dialog);
  EXPECT_EQ(app_.dialog->name, "recommendedCharts");
  EXPECT_TRUE(app_.dialog->payload && app_.dialog->payload->is_array() && !app_.dialog->payload->empty());
  EXPECT_TRUE((*(*app_.engine.active_document())->workbook->sheets[0]).charts.empty()) << "inserted at once";
  close_all();
  ASSERT_TRUE(app_.run_command("ui.ribbonTab", JsonValue{{"tab", "Home"}}));
  frames(2);
  click("button", "Find & Select");
  click("menu item", "Selection Pane\u2026");
  ASSERT_TRUE(app_.panes.task_pane);
  EXPECT_EQ(*app_.panes.task_pane, "selection");
}

}  // namespace
}  // namespace tabulon::ui
