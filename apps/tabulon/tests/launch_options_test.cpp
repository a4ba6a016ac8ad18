#include <gtest/gtest.h>

#include "shell/launch_options.hpp"

namespace tabulon::shell {
namespace {

using Args = std::vector<std::string>;

TEST(LaunchOptions, VersionInAnyPosition) {
  EXPECT_TRUE(asks_for_version(Args{"-V"}));
  EXPECT_TRUE(asks_for_version(Args{"--sample", "-V"}));
  EXPECT_TRUE(asks_for_version(Args{"a.xlsx", "--version"}));
  EXPECT_FALSE(asks_for_version(Args{"-v", "--version=1", "-VV"}));
}

TEST(LaunchOptions, PortNumbers) {
  struct Case {
    std::string_view text;
    std::optional<std::uint16_t> port;
  };
  constexpr Case kCases[] = {{"8080", 8080}, {"+8080", 8080}, {"0", 0},          {"65535", 65535},
                             {"65536", {}},  {"", {}},        {"+", {}},         {"++1", {}},
                             {" 80", {}},    {"80 ", {}},     {"-1", {}},        {"0x50", {}},
                             {"000080", 80}, {"8o", {}}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(parse_port(c.text), c.port);
  }
}

TEST(LaunchOptions, ArgumentTable) {
  struct Case {
    const char* name;
    Args args;
    const char* env_port;
    std::optional<std::uint16_t> port;
    std::optional<std::string> sample;
    Args paths;
  };
  const Case kCases[] = {
      {"sample alone", {"--sample"}, nullptr, {}, "sales", {}},
      {"later sample wins", {"--sample", "budget", "--sample", "grades"}, nullptr, {}, "grades", {}},
      {"sample takes anything", {"--sample", "--control"}, nullptr, {}, "--control", {}},
      {"env port", {}, "7979", 7979, {}, {}},
      {"invalid env port ignored", {}, "79x", {}, {}, {}},
      {"control with plus", {"--control", "+8080"}, "7979", 8080, {}, {}},
      {"control word clears env", {"--control", "port"}, "7979", {}, {}, {}},
      {"control last clears env", {"--control"}, "7979", {}, {}, {}},
      {"control then path", {"--control", "9000", "a.xlsx"}, nullptr, 9000, {}, {"a.xlsx"}},
      {"control eats a path", {"--control", "a.xlsx"}, nullptr, {}, {}, {}},
      {"joined option is a path", {"--control=1"}, nullptr, {}, {}, {"--control=1"}},
      {"process serial ignored", {"-psn_0_123", "-psn_", "-psn"}, nullptr, {}, {}, {"-psn"}},
      {"other dashes and empties are paths", {"-x", "", "b.csv"}, nullptr, {}, {}, {"-x", "", "b.csv"}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const LaunchOptions options = read_launch_options(c.args, c.env_port);
    EXPECT_EQ(options.control_port, c.port);
    EXPECT_EQ(options.sample, c.sample);
    EXPECT_EQ(options.paths, c.paths);
  }
}

}  // namespace
}  // namespace tabulon::shell
