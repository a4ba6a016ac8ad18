#include "tabulon/ui/visuals.hpp"

#include <pthread.h>

#include <chrono>
#include <system_error>
#include <thread>

namespace tabulon::ui {
namespace {

// 8-bit RGBA; the colours of the palettes are opaque unless an alpha is given.
struct Rgba {
  std::uint8_t r = 0, g = 0, b = 0, a = 255;
};
constexpr Rgba hex(std::uint32_t rgb, std::uint8_t alpha = 255) {
  return Rgba{static_cast<std::uint8_t>(rgb >> 16), static_cast<std::uint8_t>(rgb >> 8),
              static_cast<std::uint8_t>(rgb), alpha};
}
constexpr Rgba kTransparent{0, 0, 0, 0};

ImVec4 vec(Rgba c) { return ImVec4(c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f); }

// One look's colours, by the part of the interface they paint.
struct Palette {
  Rgba weak_text;
  Rgba static_fill;    // labels, frames, separators
  Rgba static_stroke;  // separators and frame lines
  Rgba text;           // text and glyph strokes of every widget state
  Rgba inactive_fill;  // widgets at rest; their weak fill (a button at rest) is transparent
  Rgba inactive_stroke;
  Rgba hovered_fill;
  Rgba accent_stroke;  // hovered, active and open widgets, selection, links, the caret
  Rgba active_fill;
  Rgba open_fill;  // a menu button or combo box whose pop-up is open; also the selection
  Rgba faint_fill;
  Rgba extreme_fill;  // inside text fields
  Rgba window_fill;
  Rgba window_stroke;
  Rgba shadow;
  Rgba panel_fill;
};

constexpr Palette kLight{
    .weak_text = hex(0x426D61),
    .static_fill = hex(0xEAFFF2),
    .static_stroke = hex(0xB8DDCD),
    .text = hex(0x053C35),
    .inactive_fill = hex(0xFBFFFC),
    .inactive_stroke = hex(0xA6CEBC),
    .hovered_fill = hex(0xD9F8E8),
    .accent_stroke = hex(0x007C6F),
    .active_fill = hex(0xBDEED7),
    .open_fill = hex(0xC8FFE8),
    .faint_fill = hex(0xEAFFF2),
    .extreme_fill = hex(0xFBFFFC),
    .window_fill = hex(0xFBFFFC),
    .window_stroke = hex(0xB8DDCD),
    .shadow = hex(0x000000, 40),
    .panel_fill = hex(0xEAFFF2),
};

constexpr Palette kDark{
    .weak_text = hex(0xACD5C5),
    .static_fill = hex(0x003D39),
    .static_stroke = hex(0x247366),
    .text = hex(0xEAFFF2),
    .inactive_fill = hex(0x00332F),
    .inactive_stroke = hex(0x368D7B),
    .hovered_fill = hex(0x086356),
    .accent_stroke = hex(0x00D0B4),
    .active_fill = hex(0x127965),
    .open_fill = hex(0x07594D),
    .faint_fill = hex(0x00463F),
    .extreme_fill = hex(0x00332F),
    .window_fill = hex(0x004B43),
    .window_stroke = hex(0x247366),
    .shadow = hex(0x000000, 90),
    .panel_fill = hex(0x003D39),
};

// The same in both looks.
constexpr std::array<TextStyleFont, kTextStyleCount> kTextStyles = {{
    {"ui", 11.0f},       // small
    {"ui", 13.0f},       // body
    {"ui", 13.0f},       // button
    {"ui-bold", 18.0f},  // heading
    {"mono", 12.0f},     // monospace
}};
constexpr float kWindowRounding = 10.0f;
constexpr float kMenuRounding = 8.0f;
constexpr float kInteractHeight = 22.0f;

// The toolkit's own look with the palette's colours and the interface's spacing; what the
// palette does not name keeps the toolkit's value.
VisualStyle build(const Palette& p, bool dark) {
  VisualStyle look;
  ImGuiStyle& s = look.style;
  if (dark)
    ImGui::StyleColorsDark(&s);
  else
    ImGui::StyleColorsLight(&s);
  ImVec4* c = s.Colors;
  c[ImGuiCol_Text] = vec(p.text);
  c[ImGuiCol_TextDisabled] = vec(p.weak_text);
  c[ImGuiCol_WindowBg] = vec(p.window_fill);
  c[ImGuiCol_ChildBg] = vec(p.panel_fill);
  c[ImGuiCol_PopupBg] = vec(p.window_fill);
  c[ImGuiCol_MenuBarBg] = vec(p.panel_fill);
  c[ImGuiCol_Border] = vec(p.window_stroke);
  c[ImGuiCol_BorderShadow] = vec(kTransparent);
  c[ImGuiCol_FrameBg] = vec(p.extreme_fill);
  c[ImGuiCol_FrameBgHovered] = vec(p.hovered_fill);
  c[ImGuiCol_FrameBgActive] = vec(p.active_fill);
  c[ImGuiCol_TitleBg] = vec(p.panel_fill);
  c[ImGuiCol_TitleBgActive] = vec(p.panel_fill);
  c[ImGuiCol_TitleBgCollapsed] = vec(p.panel_fill);
  c[ImGuiCol_ScrollbarBg] = vec(p.faint_fill);
  c[ImGuiCol_ScrollbarGrab] = vec(p.inactive_stroke);
  c[ImGuiCol_ScrollbarGrabHovered] = vec(p.accent_stroke);
  c[ImGuiCol_ScrollbarGrabActive] = vec(p.accent_stroke);
  c[ImGuiCol_CheckMark] = vec(p.accent_stroke);
  c[ImGuiCol_SliderGrab] = vec(p.inactive_stroke);
  c[ImGuiCol_SliderGrabActive] = vec(p.accent_stroke);
  c[ImGuiCol_Button] = vec(kTransparent);  // buttons at rest have no fill of their own
  c[ImGuiCol_ButtonHovered] = vec(p.hovered_fill);
  c[ImGuiCol_ButtonActive] = vec(p.active_fill);
  c[ImGuiCol_Header] = vec(p.open_fill);
  c[ImGuiCol_HeaderHovered] = vec(p.hovered_fill);
  c[ImGuiCol_HeaderActive] = vec(p.active_fill);
  c[ImGuiCol_Separator] = vec(p.static_stroke);
  c[ImGuiCol_SeparatorHovered] = vec(p.accent_stroke);
  c[ImGuiCol_SeparatorActive] = vec(p.accent_stroke);
  c[ImGuiCol_ResizeGrip] = vec(p.inactive_stroke);
  c[ImGuiCol_ResizeGripHovered] = vec(p.accent_stroke);
  c[ImGuiCol_ResizeGripActive] = vec(p.accent_stroke);
  c[ImGuiCol_Tab] = vec(p.inactive_fill);
  c[ImGuiCol_TabHovered] = vec(p.hovered_fill);
  c[ImGuiCol_TabActive] = vec(p.open_fill);
  c[ImGuiCol_TabUnfocused] = vec(p.inactive_fill);
  c[ImGuiCol_TabUnfocusedActive] = vec(p.open_fill);
  c[ImGuiCol_TableHeaderBg] = vec(p.faint_fill);
  c[ImGuiCol_TableBorderStrong] = vec(p.static_stroke);
  c[ImGuiCol_TableBorderLight] = vec(p.static_stroke);
  c[ImGuiCol_TextSelectedBg] = vec(p.open_fill);
  c[ImGuiCol_DragDropTarget] = vec(p.accent_stroke);
  c[ImGuiCol_NavHighlight] = vec(p.accent_stroke);
  c[ImGuiCol_ModalWindowDimBg] = vec(p.shadow);
  s.WindowRounding = kWindowRounding;
  s.PopupRounding = kMenuRounding;
  s.FrameBorderSize = 1.0f;  // the one-point stroke of widgets at rest
  s.ItemSpacing = ImVec2(6.0f, 4.0f);
  s.FramePadding = ImVec2(6.0f, 3.0f);
  look.text_styles = kTextStyles;
  look.text_cursor = vec(p.accent_stroke);
  look.hyperlink = vec(p.accent_stroke);
  look.interact_height = kInteractHeight;
  return look;
}

struct Installed {
  VisualStyle light = build(kLight, false);
  VisualStyle dark = build(kDark, true);
  bool prefer_dark = false;
};

Installed& installed() {
  static Installed looks;  // interface thread only
  return looks;
}

}  // namespace

std::shared_ptr<Channel<SystemTheme>> spawn_desktop_theme_watcher() {
  auto receiver = std::make_shared<Channel<SystemTheme>>();
  try {
    std::thread([sender = std::weak_ptr(receiver)] {
      pthread_setname_np(pthread_self(), "tabulon-desktop");  // the system keeps 15 characters
      if (!Channel<SystemTheme>::send(sender, SystemTheme::NoInformation)) return;
      // The setting reaches the interface from nowhere else on this platform; idle for good.
      while (true) std::this_thread::sleep_for(std::chrono::seconds(4));
    }).detach();
  } catch (const std::system_error&) {
    return nullptr;
  }
  return receiver;
}

SystemTheme poll_desktop_theme(const std::shared_ptr<Channel<SystemTheme>>& receiver) {
  if (!receiver) return SystemTheme::NoInformation;
  SystemTheme last = SystemTheme::NoInformation;
  while (auto value = receiver->try_receive()) last = *value;
  return last;
}

void set_visuals(bool dark) {
  Installed& looks = installed();
  looks.light = build(kLight, false);
  looks.dark = build(kDark, true);
  apply_visuals(dark);
}

void apply_visuals(bool dark) {
  Installed& looks = installed();
  looks.prefer_dark = dark;
  ImGui::GetStyle() = dark ? looks.dark.style : looks.light.style;
}

const VisualStyle& visual_style(bool dark) { return dark ? installed().dark : installed().light; }

bool visuals_prefer_dark() { return installed().prefer_dark; }

}  // namespace tabulon::ui
