/*
 * Checks how the command line becomes launch settings: the version query, the syntax of a port
 * number and the complete options record. The functions get plain argument lists, and in the last
 * table the environment's port as a C string, where null means unset. Port syntax has its own
 * table, so the argument table can concentrate on which source wins and which words an option
 * consumes.
 */
#include <gtest/gtest.h>

#include "shell/launch_options.hpp"

namespace tabulon::shell {
namespace {

using Args = std::vector<std::string>;

TEST(LaunchOptions, VersionInAnyPosition) {
  EXPECT_TRUE(asks_for_version(Args{"-V"}));
  // Here "-V" stands where "--sample" would take its value, and it still counts as the version
  // query.
  EXPECT_TRUE(asks_for_version(Args{"--sample", "-V"}));
  EXPECT_TRUE(asks_for_version(Args{"a.xlsx", "--version"}));
  EXPECT_FALSE(asks_for_version(Args{"-v", "--version=1", "-VV"}));
}

TEST(LaunchOptions, PortNumbers) {
  struct Case {
    std::string_view text;
    std::optional<std::uint16_t> port;
  };
  // 65535 is the largest value the type holds, so "65536" must give none and not wrap to 0. One
  // leading plus is accepted, and leading zeros stay decimal: "000080" is 80.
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
    std::optional<std::string> unknown = {};
  };
  // "--control" overrides the environment even when its value is bad or missing: with "7979" set,
  // "port" gives no port at all. It also consumes the next word whatever that is, so "a.xlsx"
  // after it is not a path.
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
      {"joined options", {"--control=1", "--sample=budget"}, nullptr, 1, "budget", {}},
      {"process serial ignored", {"-psn_0_123", "-psn_"}, nullptr, {}, {}, {}},
      {"empties are paths", {"", "b.csv"}, nullptr, {}, {}, {"", "b.csv"}},
      {"after -- everything is a path", {"--", "-x", "--control", "b.csv"}, nullptr, {}, {}, {"-x", "--control", "b.csv"}},
      {"unknown options are no paths", {"-x", "a.xlsx", "--bogus"}, nullptr, {}, {}, {"a.xlsx"}, "-x"},
      {"a near option is unknown", {"-psn", "--samples"}, nullptr, {}, {}, {}, "-psn"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const LaunchOptions options = read_launch_options(c.args, c.env_port);
    EXPECT_EQ(options.control_port, c.port);
    EXPECT_EQ(options.sample, c.sample);
    EXPECT_EQ(options.paths, c.paths);
    // The first unknown option is the one kept: "-x" and then "--bogus" reports "-x".
    EXPECT_EQ(options.unknown_option, c.unknown);
  }
}

}  // namespace
}  // namespace tabulon::shell
