// The rooms' tables: what a row promises is what the window gets.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "dialogs/dialog_table.hpp"
#include "ribbon/ribbon_tabs.hpp"
#include "tabulon/ui/app.hpp"
#include "tabulon/ui/tr.hpp"

namespace tabulon::ui {
namespace {

TEST(DialogTable, OpenTakesTitleCommandAndFieldsFromTheRow) {
  for (const DialogRow& row : dialog_rows()) {
    SCOPED_TRACE(std::string(row.id));
    const DialogState state = DialogState::open(std::string(row.id), engine::JsonValue::object());
    EXPECT_EQ(state.title, row.title);
    EXPECT_EQ(state.ok_command().value_or(""), row.ok_command);
    EXPECT_GE(row.min_width, 320.0f);
  }
  const DialogState question = DialogState::open("saveChanges", {{"title", "Book2"}});
  EXPECT_EQ(question.title, "Save Changes?");
  EXPECT_EQ(question.fields.value("title", ""), "Book2");
  // A name without a row shows itself and has nothing to run on OK.
  const DialogState unknown = DialogState::open("noSuchDialog", engine::JsonValue::object());
  EXPECT_EQ(unknown.title, "noSuchDialog");
  EXPECT_FALSE(unknown.ok_command());
}

TEST(RibbonTabs, EachTabIsSelectableByItsNameAndItsControlsAreWellFormed) {
  engine::Engine engine;
  engine.new_workbook();
  App app(std::move(engine), HostCallbacks{});
  std::set<std::string> names;
  for (const RibbonTab& tab : ribbon_tabs()) {
    const std::string name(tr(tab.label));
    SCOPED_TRACE(name);
    EXPECT_TRUE(names.insert(name).second) << "two tabs share a name";
    ASSERT_TRUE(app.run_command("ui.ribbonTab", {{"tab", name}}));
    EXPECT_EQ(app.ui.ribbon_tab, name);
    for (const RibbonControl& control : tab.controls) {
      SCOPED_TRACE(std::string(control.command));
      EXPECT_FALSE(control.command.empty());
      EXPECT_FALSE(tr(control.label).empty());
      if (!control.params.empty()) {
        EXPECT_TRUE(engine::parse_json_bounded(control.params, 8).value_or(0).is_object());
      }
    }
  }
  EXPECT_EQ(names.size(), 12u);
}

}  // namespace
}  // namespace tabulon::ui
