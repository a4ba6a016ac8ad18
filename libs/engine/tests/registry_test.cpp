#include <gtest/gtest.h>

#include "test_commands.hpp"

namespace tabulon::engine {
namespace {

const CommandInfo* find_info(const std::vector<CommandInfo>& infos, std::string_view id) {
  for (const CommandInfo& info : infos) {
    if (info.id == id) return &info;
  }
  return nullptr;
}

TEST(Registry, ExactLookup) {
  testing::ensure_test_commands();
  ASSERT_NE(command_spec_by_id("test.set"), nullptr);
  EXPECT_EQ(command_spec_by_id("test.set")->label, "Set Value\xE2\x80\xA6\xE2\x80\xA6");
  for (std::string_view miss : {"Test.Set", "test.set ", " test.set", "test.se", ""}) {
    SCOPED_TRACE(miss);
    EXPECT_EQ(command_spec_by_id(miss), nullptr);
  }
}

TEST(Registry, ListingJsonKeysAndOrder) {
  testing::ensure_test_commands();
  Engine engine;
  const std::vector<CommandInfo> infos = engine.list_commands();
  const CommandInfo* set = find_info(infos, "test.set");
  ASSERT_NE(set, nullptr);
  EXPECT_FALSE(set->enabled);
  EXPECT_EQ(set->serialize().dump(),
            R"({"disabled_reason":"no workbook open","enabled":false,"id":"test.set",)"
            R"("label":"Set Value……","menu":["Home","Editing"],"params":"{value?: number}",)"
            R"("shortcut":null})");
  // A listed shortcut is the chord table's, in this platform's keys.
  const CommandInfo* bold = find_info(infos, "home.bold");
  ASSERT_NE(bold, nullptr);
  EXPECT_EQ(bold->serialize()["shortcut"], JsonValue("Ctrl+B"));
  const CommandInfo* noop = find_info(infos, "test.noop");
  ASSERT_NE(noop, nullptr);
  EXPECT_EQ(noop->serialize().dump(),
            R"({"enabled":true,"id":"test.noop","label":"No-op","menu":[],"params":"{}","shortcut":null})");
}

TEST(Registry, AvailabilityReasons) {
  testing::ensure_test_commands();
  auto reason = [](const Engine& engine, std::string_view id) -> std::string {
    const CommandInfo info = CommandInfo::from_spec(*command_spec_by_id(id), engine);
    return info.disabled_reason.value_or("");
  };
  Engine engine;
  EXPECT_EQ(reason(engine, "test.undoLike"), "no workbook open");
  engine.new_workbook();
  EXPECT_EQ(reason(engine, "test.undoLike"), "nothing to undo");
  EXPECT_EQ(reason(engine, "test.redoLike"), "nothing to redo");
  ASSERT_TRUE(engine.execute("test.set", {}));
  EXPECT_EQ(reason(engine, "test.undoLike"), "");
}

TEST(Registry, SearchMatchesIdThenLabel) {
  testing::ensure_test_commands();
  Engine engine;
  const std::vector<CommandInfo> infos = engine.list_commands();
  struct Case {
    std::optional<std::string_view> search;
    std::vector<std::string> ids;
  };
  const Case kCases[] = {
      {"set value", {"test.set"}},                     // by label, lower-cased
      {"test.store", {"test.storeThenFail", "test.storeThenThrow"}},  // by id, in listing order
      {"storethen", {"test.storeThenFail", "test.storeThenThrow"}},
      {"no such thing", {}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.search.value_or("(none)"));
    std::vector<std::string> ids;
    for (const JsonValue& json : collect_matching_command_infos(infos, c.search)) {
      const std::string id = json["id"].get<std::string>();
      if (id.starts_with("test.")) ids.push_back(id);
    }
    EXPECT_EQ(ids, c.ids);
  }
  EXPECT_EQ(collect_matching_command_infos(infos, std::nullopt).size(), infos.size());
  EXPECT_EQ(collect_matching_command_infos(infos, "").size(), infos.size());
}

}  // namespace
}  // namespace tabulon::engine
