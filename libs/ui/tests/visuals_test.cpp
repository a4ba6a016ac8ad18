/*
 * Checks the light and dark looks, the contrast of text on buttons, and the reports of the
 * desktop's theme. The first two tests create a HeadlessPlatform before anything else, since the
 * toolkit's current style exists only within its context. There, visual_style reads either look
 * whichever is applied, while ImGui::GetStyle shows the applied one. The theme test needs no
 * context: it puts reports into a channel by hand and polls them out.
 */
#include "tabulon/ui/visuals.hpp"

#include <gtest/gtest.h>

#include "paint/ui_palette.hpp"
#include "tabulon/ui/headless_platform.hpp"

namespace tabulon::ui {
namespace {

// Turns 0xRRGGBB into an opaque colour with parts from 0 to 1: 0x004B43 becomes (0, 75/255,
// 67/255, 1).
ImVec4 rgb(std::uint32_t hex) {
  return ImVec4(((hex >> 16) & 0xFF) / 255.0f, ((hex >> 8) & 0xFF) / 255.0f, (hex & 0xFF) / 255.0f,
                1.0f);
}
// Compares part by part, so a failure names the channel that is off, and allows the few last-digit
// differences that separate float calculations can leave.
void expect_colour(const ImVec4& actual, const ImVec4& expected) {
  EXPECT_FLOAT_EQ(actual.x, expected.x);
  EXPECT_FLOAT_EQ(actual.y, expected.y);
  EXPECT_FLOAT_EQ(actual.z, expected.z);
  EXPECT_FLOAT_EQ(actual.w, expected.w);
}

TEST(Visuals, BothLooksInstalledAndThePreferredOneApplied) {
  HeadlessPlatform platform;  // the toolkit context
  set_visuals(true);
  EXPECT_TRUE(visuals_prefer_dark());
  expect_colour(ImGui::GetStyle().Colors[ImGuiCol_WindowBg], rgb(0x004B43));
  // Read while the dark look is applied, which shows that the light one is ready without a switch.
  expect_colour(visual_style(false).style.Colors[ImGuiCol_WindowBg], rgb(0xFBFFFC));

  apply_visuals(false);  // switching needs no rebuild
  EXPECT_FALSE(visuals_prefer_dark());
  expect_colour(ImGui::GetStyle().Colors[ImGuiCol_WindowBg], rgb(0xFBFFFC));
  expect_colour(ImGui::GetStyle().Colors[ImGuiCol_Text], rgb(0x053C35));

  struct Case {
    bool dark;
    std::uint32_t hovered;
    std::uint32_t accent;
  };
  for (const Case c : {Case{false, 0xD9F8E8, 0x007C6F}, Case{true, 0x086356, 0x00D0B4}}) {
    SCOPED_TRACE(c.dark);
    const VisualStyle& look = visual_style(c.dark);
    // Only the alpha counts: at zero the button's colour is not seen, whatever its other parts
    // hold.
    EXPECT_EQ(look.style.Colors[ImGuiCol_Button].w, 0.0f);  // buttons at rest are unfilled
    expect_colour(look.style.Colors[ImGuiCol_ButtonHovered], rgb(c.hovered));
    expect_colour(look.hyperlink, rgb(c.accent));
    // The outer parentheses keep the macro from splitting its arguments at the comma inside the
    // braces.
    EXPECT_EQ(look.text_style(TextStyle::Body), (TextStyleFont{"ui", 13.0f}));
    EXPECT_EQ(look.text_style(TextStyle::Heading), (TextStyleFont{"ui-bold", 18.0f}));
    EXPECT_EQ(look.text_style(TextStyle::Monospace), (TextStyleFont{"mono", 12.0f}));
    EXPECT_EQ(look.style.WindowRounding, 10.0f);
    EXPECT_EQ(look.style.PopupRounding, 8.0f);
    EXPECT_EQ(look.style.ItemSpacing.x, 6.0f);
    EXPECT_EQ(look.style.ItemSpacing.y, 4.0f);
    EXPECT_EQ(look.interact_height, 22.0f);
  }
  EXPECT_FLOAT_EQ(visual_style(true).style.Colors[ImGuiCol_ModalWindowDimBg].w, 90.0f / 255.0f);
}

// Text on every button reads in both looks: the caption ink on the ribbon's and the dialogs'
// button fills, at rest, hovered and held, and on the accent-filled primary buttons (OK, Apply)
// and their hovered and held shades, is at least 4.5 to 1.
TEST(Visuals, ButtonTextMeetsAReadableContrastInBothLooks) {
  HeadlessPlatform platform;
  // Darkens a packed colour by scaling each part and dropping the fraction: 208 at 0.9 becomes
  // 187, at 0.8 it becomes 166. k must not exceed 1, or a part could spill into its neighbour's
  // bits. The result is opaque.
  const auto shade = [](ImU32 c, float k) {
    const auto part = [&](int shift) { return static_cast<ImU32>(static_cast<float>((c >> shift) & 0xFF) * k) << shift; };
    return part(IM_COL32_R_SHIFT) | part(IM_COL32_G_SHIFT) | part(IM_COL32_B_SHIFT) | IM_COL32_A_MASK;
  };
  for (const bool dark : {false, true}) {
    SCOPED_TRACE(dark ? "dark" : "light");
    const paint::UiPalette& p = dark ? paint::UiPalette::dark() : paint::UiPalette::light();
    const ImGuiStyle& style = visual_style(dark).style;
    const ImU32 text = ImGui::ColorConvertFloat4ToU32(style.Colors[ImGuiCol_Text]) | IM_COL32_A_MASK;
    // A dialog button at rest has no fill, so its text is measured against the window's
    // background. The primary button keeps the ink chosen for the plain accent when hovered and
    // held, so that one ink must stay readable on all three shades.
    const struct {
      const char* what;
      ImU32 ink, fill;
    } kPairs[] = {
        {"ribbon button", p.text, p.button_fill},
        {"ribbon button hovered", p.text, p.hover_fill},
        {"ribbon button held", p.text, p.pressed_fill},
        {"dialog button at rest", text, ImGui::ColorConvertFloat4ToU32(style.Colors[ImGuiCol_WindowBg]) | IM_COL32_A_MASK},
        {"dialog button hovered", text, ImGui::ColorConvertFloat4ToU32(style.Colors[ImGuiCol_ButtonHovered]) | IM_COL32_A_MASK},
        {"dialog button held", text, ImGui::ColorConvertFloat4ToU32(style.Colors[ImGuiCol_ButtonActive]) | IM_COL32_A_MASK},
        {"primary button", paint::UiPalette::ink_on(p.accent), p.accent},
        {"primary button hovered", paint::UiPalette::ink_on(p.accent), shade(p.accent, 0.9f)},
        {"primary button held", paint::UiPalette::ink_on(p.accent), shade(p.accent, 0.8f)},
    };
    for (const auto& pair : kPairs) EXPECT_GE(paint::contrast_ratio(pair.ink, pair.fill), 4.5) << pair.what;
  }
  // The ratio's ends and a known pair: black on white is 21, a colour on itself 1.
  EXPECT_NEAR(paint::contrast_ratio(IM_COL32_BLACK, IM_COL32_WHITE), 21.0, 1e-9);
  // This grey falls just short of the 4.5 asked for above, so it pins the formula close to the
  // limit.
  EXPECT_NEAR(paint::contrast_ratio(IM_COL32(0x77, 0x77, 0x77, 255), IM_COL32_WHITE), 4.48, 0.01);
  EXPECT_EQ(paint::contrast_ratio(IM_COL32(0, 208, 180, 255), IM_COL32(0, 208, 180, 255)), 1.0);
}

TEST(ThemeWatcher, ReportsNoInformationOnce) {
  auto receiver = spawn_desktop_theme_watcher();
  ASSERT_NE(receiver, nullptr);
  EXPECT_EQ(poll_desktop_theme(nullptr), SystemTheme::NoInformation);
  auto channel = std::make_shared<Channel<SystemTheme>>();
  Channel<SystemTheme>::send(channel, SystemTheme::Dark);
  Channel<SystemTheme>::send(channel, SystemTheme::Light);
  EXPECT_EQ(poll_desktop_theme(channel), SystemTheme::Light);  // the last report wins
  // The poll before emptied the channel, the older Dark report included, so nothing is left to
  // tell.
  EXPECT_EQ(poll_desktop_theme(channel), SystemTheme::NoInformation);
  // The temporary shared pointer dies at the end of this statement, so the weak one has already
  // expired. The send then returns false, which tells a sender that nobody is listening.
  std::weak_ptr<Channel<SystemTheme>> gone = std::make_shared<Channel<SystemTheme>>();
  EXPECT_FALSE(Channel<SystemTheme>::send(gone, SystemTheme::Dark));
}

}  // namespace
}  // namespace tabulon::ui
