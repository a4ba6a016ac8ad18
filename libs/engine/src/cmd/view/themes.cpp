// The workbook theme: the built-in themes and "pageLayout.theme", which applies one by name
// or twelve colours of the caller's, and the Colors, Fonts and Effects front ends, which
// complete their parameters and run it. Themed colours everywhere follow the theme the next
// time they are resolved, so no cell changes.
#include <array>
#include <charconv>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "cmd/view/view_commands.hpp"
#include "tabulon/core/ascii.hpp"
#include "tabulon/engine/builtin_themes.hpp"
#include "tabulon/engine/command_params.hpp"
#include "tabulon/engine/engine.hpp"

namespace tabulon::engine::view {
namespace {

// The first is the theme of a new workbook.
constexpr std::array<BuiltinTheme, 7> kBuiltinThemes = {{
    {"Quill", {0xFFFFFF, 0x000000, 0xE8E8E8, 0x0E2841, 0x156082, 0xE97132, 0x196B24, 0x0F9ED5, 0xA02B93, 0x4EA72E,
               0x467886, 0x96607D}},
    {"Slate", {0xFFFFFF, 0x1F2328, 0xEEF1F4, 0x3B4652, 0x4F6D8A, 0x8AA1B8, 0xC27C4C, 0x6F9A72, 0x9D6C9B, 0xD3B25A,
               0x2F6FB0, 0x7A5C8F}},
    {"Meadow", {0xFFFFFF, 0x16241A, 0xEEF4EA, 0x2E4A33, 0x4D8B3F, 0x9BC53D, 0xE4B33A, 0x2E8C83, 0xC4643C, 0x7B6A9E,
                0x2B7A57, 0x6E7F3A}},
    {"Ember", {0xFFFFFF, 0x2A1A14, 0xF6EEE8, 0x5A2E1E, 0xD9532B, 0xF2994A, 0xF2C94C, 0x8C3B2E, 0x4A6FA5, 0x6F8F4E,
               0xB5472A, 0x8C6A5A}},
    {"Ocean", {0xFFFFFF, 0x0B1E2D, 0xE8F1F7, 0x123A5A, 0x1F78B4, 0x33A6CC, 0x52C7B8, 0x3B5BA5, 0xF2A65A, 0x8E6CB8,
               0x1A6FA8, 0x6A7FB0}},
    {"Orchid", {0xFFFFFF, 0x24152B, 0xF3EDF6, 0x4B2C5E, 0x8E44AD, 0xC56CF0, 0xF78FB3, 0x3DC1D3, 0xF5CD79, 0x63CDDA,
                0x7E3FA0, 0xB066B0}},
    {"Graphite", {0xFFFFFF, 0x111111, 0xEDEDED, 0x333333, 0x595959, 0x7F7F7F, 0xA5A5A5, 0x3C78D8, 0xCC4125, 0x6AA84F,
                  0x3C78D8, 0x8E7CC3}},
}};

// What run_theme reads, and what the Colors and Fonts commands must produce when they forward to
// it. Each field is optional: without a name the first built-in theme is meant, and without a font
// the stored font stays.
struct ThemeParams {
  std::optional<std::string> name;
  // Kept as raw JSON values so that an entry that is no colour reaches theme_color_value and is
  // skipped there, instead of failing the whole list while the parameters are read.
  std::optional<std::vector<JsonValue>> colors;
  std::optional<std::string> major_font;
  std::optional<std::string> minor_font;
  static const jsonbook::RecordSpec& record_spec() {
    using P = ThemeParams;
    static const jsonbook::RecordTable table("ThemeParams",
                                             {param<&P::name>("name"), param<&P::colors>("colors"),
                                              param<&P::major_font>("majorFont"), param<&P::minor_font>("minorFont")});
    return table.spec();
  }
};

/// Passed on to "pageLayout.theme" as given, which reads them.
struct ThemeColorsParams {
  // AnyParam carries the value through unread, so a wrong name or colour list is judged in one
  // place, by run_theme.
  AnyParam name;
  AnyParam colors;
  static const jsonbook::RecordSpec& record_spec() {
    using P = ThemeColorsParams;
    static const jsonbook::RecordTable table("ThemeColorsParams",
                                             {param<&P::name>("name"), param<&P::colors>("colors")});
    return table.spec();
  }
};

struct ThemeFontsParams {
  // Called `major` and `minor` here but `majorFont` and `minorFont` in the theme command;
  // run_theme_fonts translates between them.
  std::optional<std::string> major;
  std::optional<std::string> minor;
  static const jsonbook::RecordSpec& record_spec() {
    using P = ThemeFontsParams;
    static const jsonbook::RecordTable table("ThemeFontsParams",
                                             {param<&P::major>("major"), param<&P::minor>("minor")});
    return table.spec();
  }
};

struct ThemeEffectsParams {
  std::optional<std::string> name;
  static const jsonbook::RecordSpec& record_spec() {
    static const jsonbook::RecordTable table("ThemeEffectsParams", {param<&ThemeEffectsParams::name>("name")});
    return table.spec();
  }
};

// A text of hexadecimal digits after any number of "#" (a "+" allowed first) that fits in 32
// bits, kept whole; anything else is no colour.
std::optional<std::uint32_t> theme_color_value(const JsonValue& entry) {
  if (!entry.is_string()) return std::nullopt;
  // A view into the string held by `entry`; taking off the signs copies nothing.
  std::string_view text = entry.get_ref<const std::string&>();
  while (text.starts_with('#')) text.remove_prefix(1);
  if (text.starts_with('+')) text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  std::uint32_t value = 0;
  // Base 16 takes digits of either case but no "0x": parsing "0x1F" stops at the x, and the end
  // check below refuses it. More than 32 bits sets `error`. "#1F78B4" gives 0x1F78B4, and a short
  // text isn't widened, so "FFF" gives 0x000FFF.
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// Keeps the order of the entries, which decides the slot each colour takes in the theme. Skipped
// entries leave no gap, so the result can be shorter than the input, and run_theme looks at the
// shortened count.
std::vector<std::uint32_t> collect_theme_colors(const std::vector<JsonValue>& entries) {
  std::vector<std::uint32_t> colors;
  for (const JsonValue& entry : entries) {
    if (std::optional<std::uint32_t> value = theme_color_value(entry)) colors.push_back(*value);
  }
  return colors;
}

// Both ways of choosing colours end in the same twelve-slot array, and an unknown name is refused
// before an edit is opened. The Colors and Fonts commands arrive here through engine.execute.
EngineResult<JsonValue> run_theme(Engine& engine, const JsonValue& params) {
  TB_TRY(const ThemeParams p, read_params<ThemeParams>(params));
  const std::string name = p.name.value_or("Quill");
  std::array<std::uint32_t, 12> colors{};
  const std::vector<std::uint32_t> given = p.colors ? collect_theme_colors(*p.colors) : std::vector<std::uint32_t>{};
  // Exactly twelve usable colours are needed to override the named theme. A list of twelve with
  // one unreadable entry counts as eleven, and the colours then come from the name. With twelve,
  // the name is just a label and may be one that no built-in theme has.
  if (given.size() == colors.size()) {
    std::ranges::copy(given, colors.begin());
  } else {
    // Letter case is ignored for ASCII letters, so "ocean" finds Ocean.
    const auto found = std::ranges::find_if(
        kBuiltinThemes, [&](const BuiltinTheme& theme) { return core::eq_ignore_ascii_case(theme.name, name); });
    if (found == kBuiltinThemes.end()) {
      return std::unexpected(EngineError::invalid_params_here("unknown theme `" + name + "`"));
    }
    colors = found->colors;
  }
  return engine.commit_edit([&](Txn& txn) -> EngineResult<JsonValue> {
    model::Theme& theme = txn.workbook.theme;
    theme.name = name;
    theme.colors = colors;
    // Built-in themes supply colours alone here, so changing the theme keeps the current fonts
    // unless the caller names new ones.
    if (p.major_font) theme.major_font = *p.major_font;
    if (p.minor_font) theme.minor_font = *p.minor_font;
    return JsonValue(nullptr);
  });
}

// Fills in what the caller left out and hands the rest to the theme command, which makes the edit.
// Nothing is changed here.
EngineResult<JsonValue> run_theme_colors(Engine& engine, const JsonValue& params) {
  TB_TRY(const ThemeColorsParams p, read_params<ThemeColorsParams>(params));
  TB_TRY(const Document* doc, engine.active_document());
  JsonValue forwarded = JsonValue::object();
  // Without a name the current one is sent along. Otherwise run_theme would fall back to "Quill"
  // and rename the theme when the caller wanted new colours.
  forwarded["name"] = p.name.value ? *p.name.value : JsonValue(doc->workbook->theme.name);
  // Left out when not given, so that run_theme takes the colours of the named theme.
  if (p.colors.value) forwarded["colors"] = *p.colors.value;
  return engine.execute("pageLayout.theme", std::move(forwarded));
}

// Gives a form that theme_color_value reads back to the same number. Zeros pad it to six digits:
// 0x0E2841 becomes "#0E2841". A value above 24 bits prints up to eight digits, which with the "#"
// and the closing zero still fits the buffer.
std::string color_text(std::uint32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "#%06X", static_cast<unsigned>(value));
  return text;
}

// The current name and colours go back with the fonts, so that only the fonts change.
EngineResult<JsonValue> run_theme_fonts(Engine& engine, const JsonValue& params) {
  TB_TRY(const ThemeFontsParams p, read_params<ThemeFontsParams>(params));
  TB_TRY(const Document* doc, engine.active_document());
  // A reference into the document. The name and colours are copied into `forwarded` before the
  // theme command runs and changes that theme.
  const model::Theme& theme = doc->workbook->theme;
  JsonValue colors = JsonValue::array();
  // Sends all twelve slots, so run_theme finds a full set and doesn't look up the name. That is
  // what lets the fonts change under a theme whose name isn't built in.
  for (const std::uint32_t value : theme.colors) colors.push_back(color_text(value));
  JsonValue forwarded{{"name", theme.name}, {"colors", std::move(colors)}};
  // A font the caller left out is not sent, and run_theme then leaves the stored one alone.
  if (p.major) forwarded["majorFont"] = *p.major;
  if (p.minor) forwarded["minorFont"] = *p.minor;
  return engine.execute("pageLayout.theme", std::move(forwarded));
}

// Effects presets only change how charts would be shaded, which nothing draws: accepted and
// left alone.
EngineResult<JsonValue> run_theme_effects(Engine&, const JsonValue& params) {
  // The parameters are still read, so an error in them is reported although the values go unused.
  TB_TRY_STATUS(read_params<ThemeEffectsParams>(params));
  return JsonValue(nullptr);
}

}  // namespace

// The last three commands carry their own parameter records, because their names and needs differ
// from those of the theme command they sit beside.
std::vector<CommandSpec> theme_rows() {
  const std::vector<std::string_view> themes = {"Page Layout", "Themes"};
  return {
      {.id = "pageLayout.theme", .label = "Themes", .menu = themes,
       .params = "{name: Quill|Slate|Meadow|Ember|Ocean|Orchid|Graphite, colors?: [12 hex], majorFont?, minorFont?}",
       .enabled = enabled_when_workbook_open, .run = run_theme, .params_spec = &ThemeParams::record_spec},
      {.id = "pageLayout.themeColors", .label = "Colors", .menu = themes,
       .params = "{name?: theme name, colors?: [12 hex]}", .enabled = enabled_when_workbook_open,
       .run = run_theme_colors, .params_spec = &ThemeColorsParams::record_spec},
      {.id = "pageLayout.themeFonts", .label = "Fonts", .menu = themes, .params = "{major, minor}",
       .enabled = enabled_when_workbook_open, .run = run_theme_fonts, .params_spec = &ThemeFontsParams::record_spec},
      {.id = "pageLayout.themeEffects", .label = "Effects", .menu = themes,
       .params = "{name} (chart effects preset; stored with the theme name)", .enabled = enabled_when_workbook_open,
       .run = run_theme_effects, .params_spec = &ThemeEffectsParams::record_spec},
  };
}

}  // namespace tabulon::engine::view

namespace tabulon::engine {

// The span points at a constant with static storage, so it stays valid for the life of the
// program. The table has internal linkage, which is why this accessor has to be defined in the
// same file as the table.
std::span<const BuiltinTheme> builtin_themes() noexcept { return view::kBuiltinThemes; }

}  // namespace tabulon::engine
