#include "inspect/record_json.hpp"

namespace tabulon::engine::inspect {
namespace {

constexpr const char* kUnderline[] = {"None", "Single", "Double", "SingleAccounting", "DoubleAccounting"};
constexpr const char* kVertAlign[] = {"Baseline", "Superscript", "Subscript"};
constexpr const char* kPattern[] = {"None", "Solid", "Gray50", "Gray75", "Gray25", "Gray125", "Gray0625",
                                    "DarkHorizontal", "DarkVertical", "DarkDown", "DarkUp", "DarkGrid",
                                    "DarkTrellis", "LightHorizontal", "LightVertical", "LightDown", "LightUp",
                                    "LightGrid", "LightTrellis"};
constexpr const char* kBorder[] = {"None", "Thin", "Medium", "Thick", "Dashed", "Dotted", "Double", "Hair",
                                   "MediumDashed", "DashDot", "MediumDashDot", "DashDotDot", "MediumDashDotDot",
                                   "SlantDashDot"};
constexpr const char* kHAlign[] = {"General", "Left", "Center", "Right", "Fill", "Justify", "CenterAcross",
                                   "Distributed"};
constexpr const char* kVAlign[] = {"Top", "Center", "Bottom", "Justify", "Distributed"};

template <std::size_t N, class E>
const char* name_of(const char* const (&names)[N], E value) {
  const auto index = static_cast<std::size_t>(value);
  return index < N ? names[index] : names[0];
}

JsonValue line_json(const model::BorderLine& line) {
  return {{"color", color_json(line.color)}, {"style", name_of(kBorder, line.style)}};
}

}  // namespace

JsonValue color_json(const model::Color& color) {
  switch (color.kind()) {
    case model::Color::Kind::Auto: return "Auto";
    case model::Color::Kind::Rgb: return JsonValue{{"Rgb", color.rgb_value()}};
    case model::Color::Kind::Theme:
      return JsonValue{{"Theme", JsonValue::array({color.theme_index(), color.tint()})}};
  }
  return "Auto";
}

JsonValue style_json(const model::Style& style) {
  const model::Font& f = style.font;
  JsonValue font = {{"name", f.name},       {"size", f.size},         {"bold", f.bold},
                    {"italic", f.italic},   {"strike", f.strike},     {"color", color_json(f.color)},
                    {"underline", name_of(kUnderline, f.underline)}, {"vert", name_of(kVertAlign, f.vert)}};
  JsonValue fill = {{"pattern", name_of(kPattern, style.fill.pattern)},
                    {"fg", color_json(style.fill.fg)},
                    {"bg", color_json(style.fill.bg)}};
  const model::Borders& b = style.borders;
  JsonValue borders = {{"left", line_json(b.left)},     {"right", line_json(b.right)},
                       {"top", line_json(b.top)},       {"bottom", line_json(b.bottom)},
                       {"diag_down", line_json(b.diag_down)}, {"diag_up", line_json(b.diag_up)}};
  const model::Alignment& a = style.align;
  JsonValue align = {{"h", name_of(kHAlign, a.h)}, {"v", name_of(kVAlign, a.v)}, {"wrap", a.wrap},
                     {"shrink", a.shrink},         {"indent", a.indent},         {"rotation", a.rotation}};
  JsonValue protection = {{"locked", style.protection.locked}, {"hidden", style.protection.hidden}};
  return {{"font", std::move(font)},     {"fill", std::move(fill)},
          {"borders", std::move(borders)}, {"align", std::move(align)},
          {"num_fmt", std::string(style.number_format())}, {"protection", std::move(protection)}};
}

JsonValue comment_json(const model::Comment& comment) {
  JsonValue replies = JsonValue::array();
  for (const auto& [author, text] : comment.replies) replies.push_back({{"author", author}, {"text", text}});
  return {{"author", comment.author},     {"text", comment.text},         {"replies", std::move(replies)},
          {"threaded", comment.threaded}, {"resolved", comment.resolved}, {"visible", comment.visible},
          {"dates", comment.dates}};
}

JsonValue hyperlink_json(const model::Hyperlink& link) {
  return {{"target", link.target},
          {"tooltip", link.tooltip ? JsonValue(*link.tooltip) : JsonValue(nullptr)},
          {"external", link.external}};
}

JsonValue cell_picture_json(const model::CellPicture& picture) {
  return {{"mime", picture.mime}, {"alt", picture.alt}, {"bytes", picture.data.size()}};
}

}  // namespace tabulon::engine::inspect
