// The rooms' tables: what a row promises is what the window gets.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "blank_book.hpp"
#include "dialogs/dialog_open.hpp"
#include "dialogs/dialog_table.hpp"
#include "ribbon/ribbon_tabs.hpp"
#include "tabulon/ui/app.hpp"
#include "tabulon/ui/tr.hpp"

namespace tabulon::ui {
namespace {

TEST(DialogTable, EveryIdOpensItselfAndEveryBodyHasADialog) {
  App app(engine_with_blank_book(), HostCallbacks{});
  const std::set<std::string> panes = {"comments", "watch", "formatChart", "selectionPane"};
  std::size_t ids = 0;
  for (const auto group : {cell_dialog_openers(), data_dialog_openers(), sheet_dialog_openers()}) {
    for (const OpenRow& row : group) {
      SCOPED_TRACE(std::string(row.id));
      ++ids;
      EXPECT_EQ(find_open_fn(row.id), row.open) << "two rows share the id";
      const std::optional<DialogState> state = DialogState::open(app, std::string(row.id), engine::JsonValue::object());
      if (panes.contains(std::string(row.id)) || row.id == "selectData" || row.id == "recommendedCharts") continue;
      ASSERT_TRUE(state);
      EXPECT_EQ(state->name, row.id);
      EXPECT_FALSE(state->title.empty());
      EXPECT_TRUE(state->fields.is_object());
      EXPECT_GE(dialog_width(row.id), 380.0f);
    }
  }
  EXPECT_EQ(ids, 66u);
  for (const DialogBodyRow& row : dialog_body_rows()) EXPECT_TRUE(find_open_fn(row.id)) << row.id;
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
      SCOPED_TRACE(std::string(control.command.id));
      EXPECT_FALSE(control.command.id.empty());
      EXPECT_FALSE(tr(control.label).empty());
    }
  }
  EXPECT_EQ(names.size(), 12u);
}

}  // namespace
}  // namespace tabulon::ui
