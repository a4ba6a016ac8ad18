// The window's rooms as layers, checked on their sources: a room includes only the rooms at its
// own level or below, so the widgets, paint, icons and fonts stand below every surface and no
// lower room reaches up into the grid, a panel or the File view.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <string>

namespace {

namespace fs = std::filesystem;

const fs::path kSources = fs::path(TABULON_TEST_DATA_DIR) / "src";

// Each room's level, lowest first. Rooms of one level may include each other. The commands the
// rooms send stand beside the widgets, so every surface may send one; the frame (the
// application state, the router, the title bar) stands with the panels it lays out, below the
// control channel, which drives it.
const std::map<std::string, int> kLevels = {
    {"i18n", 0},    {"paint", 0},    {"icons", 0},  {"fonts", 0},  {"widgets", 1},  {"sent", 1},
    {"cells", 2},   {"editor", 2},   {"grid", 2},   {"paper", 2},  {"printing", 3},
    {"panes", 4},   {"dialogs", 4},  {"ribbon", 4}, {"fileview", 4}, {"statusbar", 4},
    {"formula_bar", 4}, {"app", 4},  {"control", 5}};

// What is wrong with `room`'s file including `target`; empty when nothing is.
std::string fault(const std::string& room, const fs::path& file, const std::string& target) {
  const std::size_t slash = target.find('/');
  if (slash == std::string::npos) {
    if (fs::exists(file.parent_path() / target)) return {};
    return "includes " + target + ", which is in no room";
  }
  const std::string folder = target.substr(0, slash);
  if (folder == "tabulon") return {};
  // A command object is made only by the builders, never at a call site.
  if (target == "sent/built.hpp" && room != "sent") return "makes its own command objects (" + target + ")";
  const auto level = kLevels.find(folder);
  if (level == kLevels.end()) return {};  // a path of another library's or the toolkit's
  if (level->second > kLevels.at(room)) return "includes the higher room " + folder + " (" + target + ")";
  return {};
}

TEST(RoomLayers, NoRoomIncludesAHigherOne) {
  static const std::regex kInclude(R"(^\s*#\s*include\s*"([^"]+)\")");
  ASSERT_TRUE(fs::is_directory(kSources)) << kSources;
  for (const auto& [room, level] : kLevels) {
    ASSERT_TRUE(fs::is_directory(kSources / room)) << room;
    for (const auto& entry : fs::recursive_directory_iterator(kSources / room)) {
      if (!entry.is_regular_file()) continue;
      std::ifstream in(entry.path());
      std::string text;
      for (int line = 1; std::getline(in, text); ++line) {
        std::smatch match;
        if (!std::regex_search(text, match, kInclude)) continue;
        const std::string why = fault(room, entry.path(), match[1].str());
        EXPECT_TRUE(why.empty()) << fs::relative(entry.path(), kSources).string() << ":" << line << " " << why;
      }
    }
  }
}

// Every folder of the sources is a room with a level, and every source is in a room: a new
// room says where it stands, and nothing sits at the root beside the rooms, out of the levels.
TEST(RoomLayers, EverySourceIsInARoomWithALevel) {
  for (const auto& entry : fs::directory_iterator(kSources)) {
    if (entry.is_directory())
      EXPECT_TRUE(kLevels.contains(entry.path().filename().string())) << entry.path();
    else
      ADD_FAILURE() << fs::relative(entry.path(), kSources).string() << " is in no room";
  }
}

}  // namespace
