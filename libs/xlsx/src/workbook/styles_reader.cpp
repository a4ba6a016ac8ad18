/*
 * Turns the parsed XML of a styles part and of a theme part into model values. The styles pass
 * settles the colour palette first, then reads number formats, fonts, fills and borders into
 * lists, and finally resolves the ids in each cell format against those lists, so that callers
 * receive complete styles. Differential formats go through the same font, fill and border readers,
 * with different rules for solid fills. Missing or unreadable values fall back to defaults instead
 * of raising errors. Nothing is kept between calls; the palette and the lists are passed along as
 * arguments.
 */
#include "workbook/styles_reader.hpp"

#include "xml/text_numbers.hpp"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string_view>

#include "tabulon/core/unicode.hpp"
#include "workbook/feature_bags.hpp"
#include "workbook/lookup_tables.hpp"

namespace tabulon::xlsx {

namespace {

using model::BorderLine;
using model::BorderStyle;
using model::Color;
using model::Fill;
using model::Font;
using model::PatternType;
using model::Style;

// Colours for the indexed attribute when the file brings no palette. Entries 8 to 15 repeat 0 to
// 7, so indexes 2 and 10 both give red. Indexes from 64 up lie outside the table and read_color
// makes them automatic.
constexpr std::uint32_t kDefaultPalette[64] = {
    0x000000, 0xFFFFFF, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0xFF00FF, 0x00FFFF,
    0x000000, 0xFFFFFF, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0xFF00FF, 0x00FFFF,
    0x800000, 0x008000, 0x000080, 0x808000, 0x800080, 0x008080, 0xC0C0C0, 0x808080,
    0x9999FF, 0x993366, 0xFFFFCC, 0xCCFFFF, 0x660066, 0xFF8080, 0x0066CC, 0xCCCCFF,
    0x000080, 0xFF00FF, 0xFFFF00, 0x00FFFF, 0x800080, 0x800000, 0x008080, 0x0000FF,
    0x00CCFF, 0xCCFFFF, 0xCCFFCC, 0xFFFF99, 0x99CCFF, 0xFF99CC, 0xCC99FF, 0xFFCC99,
    0x3366FF, 0x33CCCC, 0x99CC00, 0xFFCC00, 0xFF9900, 0xFF6600, 0x666699, 0x969696,
    0x003366, 0x339966, 0x003300, 0x333300, 0x993300, 0x993366, 0x333399, 0x333333,
};

// Pairs a word of the file with its model value; the tables below share this shape so that one
// lookup serves them all.
template <class E>
struct NameRow {
  std::string_view name;
  E value;
};

// The word "none" has no row, so it takes the same path as an unknown word and read_fill returns
// an empty fill.
constexpr NameRow<PatternType> kPatterns[] = {
    {"solid", PatternType::Solid},
    {"mediumGray", PatternType::Gray50},
    {"darkGray", PatternType::Gray75},
    {"lightGray", PatternType::Gray25},
    {"gray125", PatternType::Gray125},
    {"gray0625", PatternType::Gray0625},
    {"darkHorizontal", PatternType::DarkHorizontal},
    {"darkVertical", PatternType::DarkVertical},
    {"darkDown", PatternType::DarkDown},
    {"darkUp", PatternType::DarkUp},
    {"darkGrid", PatternType::DarkGrid},
    {"darkTrellis", PatternType::DarkTrellis},
    {"lightHorizontal", PatternType::LightHorizontal},
    {"lightVertical", PatternType::LightVertical},
    {"lightDown", PatternType::LightDown},
    {"lightUp", PatternType::LightUp},
    {"lightGrid", PatternType::LightGrid},
    {"lightTrellis", PatternType::LightTrellis},
};

// "general" is left out because read_alignment falls back to it when the lookup finds nothing.
constexpr NameRow<model::HAlign> kHAligns[] = {
    {"left", model::HAlign::Left},       {"center", model::HAlign::Center},
    {"right", model::HAlign::Right},     {"fill", model::HAlign::Fill},
    {"justify", model::HAlign::Justify}, {"centerContinuous", model::HAlign::CenterAcross},
    {"distributed", model::HAlign::Distributed},
};

// "bottom" is likewise missing here and is supplied by the fallback in read_alignment.
constexpr NameRow<model::VAlign> kVAligns[] = {
    {"top", model::VAlign::Top},
    {"center", model::VAlign::Center},
    {"justify", model::VAlign::Justify},
    {"distributed", model::VAlign::Distributed},
};

// Matching is exact and case-sensitive. A missing attribute and an unknown word give the same
// empty result, so callers choose one default for both.
template <class E, std::size_t N>
std::optional<E> lookup(const NameRow<E> (&table)[N], std::optional<std::string_view> name) {
  if (!name) return std::nullopt;
  for (const auto& row : table)
    if (row.name == *name) return row.value;
  return std::nullopt;
}

// Folds a missing attribute and text that is not a finite number into one empty result.
std::optional<double> trimmed_f64(std::optional<std::string_view> text) {
  return text ? read_finite(*text) : std::nullopt;
}

// Reads both forms of a font: the one in the styles part names its face in a name element, while
// rich text runs use rFont. Whatever the element does not mention keeps the model's default.
Font read_font(const XmlElement& el, std::span<const std::uint32_t> palette) {
  Font font;
  const XmlElement* name = el.child("name");
  if (name == nullptr) name = el.child("rFont");
  if (name != nullptr)
    if (auto val = name->attr_raw("val")) font.name = std::string(*val);
  if (const XmlElement* sz = el.child("sz")) {
    // An unreadable size becomes 11 and a readable one is held to 1 to 409, so 500 gives 409.
    // Without an sz element the model's own default stays.
    auto size = trimmed_f64(sz->attr_raw("val"));
    font.size = size ? static_cast<float>(std::clamp(*size, 1.0, 409.0)) : 11.0f;
  }
  // The element's presence switches the property on, and only an explicit false switches it off. A
  // bare b element has no val, which is not equal to false, so it means bold.
  auto flag = [&](std::string_view child) {
    const XmlElement* c = el.child(child);
    return c != nullptr && c->attr_bool("val") != std::optional<bool>(false);
  };
  font.bold = flag("b");
  font.italic = flag("i");
  font.strike = flag("strike");
  if (const XmlElement* u = el.child("u")) {
    auto val = u->attr_raw("val");
    // An underline element without a word means a single underline, and so does an unknown word.
    if (!val) font.underline = model::Underline::Single;
    else if (*val == "none") font.underline = model::Underline::None;
    else if (*val == "double") font.underline = model::Underline::Double;
    else if (*val == "singleAccounting") font.underline = model::Underline::SingleAccounting;
    else if (*val == "doubleAccounting") font.underline = model::Underline::DoubleAccounting;
    else font.underline = model::Underline::Single;
  }
  if (auto vert = el.child_val("vertAlign")) {
    if (*vert == "superscript") font.vert = model::VertAlign::Superscript;
    else if (*vert == "subscript") font.vert = model::VertAlign::Subscript;
  }
  if (const XmlElement* color = el.child("color")) {
    font.color = read_color(*color, palette);
    // The writer saves an automatic font colour as theme 1.
    if (font.color == Color::theme(1, 0)) font.color = Color::automatic();
  }
  return font;
}

Color child_color(const XmlElement& el, std::string_view name, std::span<const std::uint32_t> palette) {
  const XmlElement* c = el.child(name);
  return c != nullptr ? read_color(*c, palette) : Color::automatic();
}

// The flag dxf marks a differential format, where a solid fill carries its visible colour in
// bgColor; in a cell format that colour is fgColor. The result always holds it as the first
// colour, so later code need not know the source.
Fill read_fill(const XmlElement& el, std::span<const std::uint32_t> palette, bool dxf) {
  if (const XmlElement* pattern = el.child("patternFill")) {
    const Color fg = child_color(*pattern, "fgColor", palette);
    const Color bg = child_color(*pattern, "bgColor", palette);
    const auto type = pattern->attr_raw("patternType");
    // A differential fill may omit the pattern type and still mean solid. The background wins over
    // the foreground, and with neither colour there is no fill.
    if (dxf && !type) {
      const Color c = !bg.is_auto() ? bg : fg;
      if (c.is_auto()) return Fill{};
      return Fill{PatternType::Solid, c, Color::automatic()};
    }
    // Reading the type without a test is valid here because the branch above has already returned
    // for a differential format without one.
    if (dxf && *type == "solid") return Fill{PatternType::Solid, !bg.is_auto() ? bg : fg, Color::automatic()};
    if (auto kind = lookup(kPatterns, type)) return Fill{*kind, fg, bg};
    return Fill{};
  }
  // The model fill has no gradient here, so the colour of the first stop stands for the whole as a
  // solid fill.
  if (const XmlElement* gradient = el.child("gradientFill")) {
    const XmlElement* stop = gradient->child("stop");
    const XmlElement* color = stop != nullptr ? stop->child("color") : nullptr;
    if (color == nullptr) return Fill{};
    return Fill{PatternType::Solid, read_color(*color, palette), Color::automatic()};
  }
  return Fill{};
}

// Accepts null for a side the border element does not have and gives the empty line for it.
BorderLine read_border_line(const XmlElement* side, std::span<const std::uint32_t> palette) {
  if (side == nullptr) return {};
  const auto word = side->attr_raw("style");
  const auto style = word ? model::border_style_of_word(*word) : std::nullopt;
  // "none" and unknown words alike give the empty line, its colour unread.
  if (!style || *style == BorderStyle::None) return {};
  return BorderLine{*style, child_color(*side, "color", palette)};
}

// Left and right may be written as start and end; those are used only when the usual element is
// absent. An element that is present but empty therefore still wins.
model::Borders read_border(const XmlElement& el, std::span<const std::uint32_t> palette) {
  model::Borders b;
  const XmlElement* left = el.child("left");
  const XmlElement* right = el.child("right");
  b.left = read_border_line(left != nullptr ? left : el.child("start"), palette);
  b.right = read_border_line(right != nullptr ? right : el.child("end"), palette);
  b.top = read_border_line(el.child("top"), palette);
  b.bottom = read_border_line(el.child("bottom"), palette);
  // The file has one diagonal line and two flags for its directions, so the same line may be
  // copied to both, to one or to neither.
  const BorderLine diagonal = read_border_line(el.child("diagonal"), palette);
  if (el.attr_bool("diagonalDown") == std::optional<bool>(true)) b.diag_down = diagonal;
  if (el.attr_bool("diagonalUp") == std::optional<bool>(true)) b.diag_up = diagonal;
  return b;
}

// Fields start at the model's defaults and unknown words fall back to general and bottom
// alignment.
model::Alignment read_alignment(const XmlElement& el) {
  model::Alignment a;
  a.h = lookup(kHAligns, el.attr_raw("horizontal")).value_or(model::HAlign::General);
  a.v = lookup(kVAligns, el.attr_raw("vertical")).value_or(model::VAlign::Bottom);
  a.wrap = el.attr_bool("wrapText") == std::optional<bool>(true);
  a.shrink = el.attr_bool("shrinkToFit") == std::optional<bool>(true);
  // The cap is applied before narrowing to eight bits: an indent of 300 becomes 250, where the
  // bare cast would wrap it to 44.
  a.indent = static_cast<std::uint8_t>(std::min<std::uint32_t>(el.attr_u32("indent").value_or(0), 250));
  if (auto rot = el.attr_i64("textRotation")) {
    // Angles from 0 to 90 turn upwards and are kept, while 91 to 180 encode downward turns, so 135
    // becomes -45. The value 255 is not an angle but marks stacked text, and other numbers leave
    // the default.
    if (*rot >= 0 && *rot <= 90) a.rotation = static_cast<std::int16_t>(*rot);
    else if (*rot >= 91 && *rot <= 180) a.rotation = static_cast<std::int16_t>(90 - *rot);
    else if (*rot == 255) a.rotation = 255;
  }
  return a;
}

// The defaults differ: without attributes a cell is locked and not hidden, hence one test against
// false and the other against true.
model::Protection read_protection(const XmlElement& el) {
  return {el.attr_bool("locked") != std::optional<bool>(false),
          el.attr_bool("hidden") == std::optional<bool>(true)};
}

// Cell formats refer to these lists by position, so every element must add exactly one entry, even
// when it reads as a default.
struct Sections {
  std::vector<Font> fonts;
  std::vector<Fill> fills;
  std::vector<model::Borders> borders;
};

// Copies the referenced parts into a self-contained style. A missing or out-of-range font id falls
// back to the first font, while a bad fill or border id leaves the model's default.
Style read_xf(const XmlElement& xf, const Sections& s, const std::map<std::uint32_t, std::string>& num_fmts,
              const std::vector<bool>& checkbox_complements) {
  Style style;
  auto font_id = xf.attr_u32("fontId");
  if (font_id && *font_id < s.fonts.size()) style.font = s.fonts[*font_id];
  else if (!s.fonts.empty()) style.font = s.fonts.front();
  if (auto id = xf.attr_u32("fillId"); id && *id < s.fills.size()) style.fill = s.fills[*id];
  if (auto id = xf.attr_u32("borderId"); id && *id < s.borders.size()) style.borders = s.borders[*id];
  style.num_fmt = model::make_format_code(num_fmt_code_for_id(xf.attr_u32("numFmtId").value_or(0), num_fmts));
  // Must follow the number format above, because a checkbox replaces whatever format the id named.
  if (xf_is_checkbox(xf, checkbox_complements)) style.num_fmt = model::make_format_code("checkbox");
  if (const XmlElement* a = xf.child("alignment")) style.align = read_alignment(*a);
  if (const XmlElement* p = xf.child("protection")) style.protection = read_protection(*p);
  return style;
}

// Builds a style in which unmentioned parts keep the model's defaults.
Style read_dxf(const XmlElement& dxf, std::span<const std::uint32_t> palette,
               const std::map<std::uint32_t, std::string>& num_fmts) {
  Style style;
  if (const XmlElement* f = dxf.child("font")) {
    // Font name and size are read but not taken over; only colour, weight, slant, strike,
    // underline and vertical position pass into the style.
    const Font read = read_font(*f, palette);
    style.font.color = read.color;
    style.font.bold = read.bold;
    style.font.italic = read.italic;
    style.font.strike = read.strike;
    style.font.vert = read.vert;
    style.font.underline = read.underline;
  }
  if (const XmlElement* n = dxf.child("numFmt")) {
    // A differential format usually carries its code inline, so that is used first; the id is
    // looked up only without one.
    if (auto code = n->attr_raw("formatCode")) style.num_fmt = model::make_format_code(*code);
    else if (auto id = n->attr_u32("numFmtId")) style.num_fmt = model::make_format_code(num_fmt_code_for_id(*id, num_fmts));
  }
  if (const XmlElement* f = dxf.child("fill")) style.fill = read_fill(*f, palette, true);
  if (const XmlElement* b = dxf.child("border")) style.borders = read_border(*b, palette);
  if (const XmlElement* a = dxf.child("alignment")) style.align = read_alignment(*a);
  if (const XmlElement* p = dxf.child("protection")) style.protection = read_protection(*p);
  return style;
}

// Visits direct children with that name in document order. A null parent is allowed, so callers
// can pass the result of a child lookup straight in.
template <class F>
void each_child(const XmlElement* parent, std::string_view name, F&& fn) {
  if (parent == nullptr) return;
  for (const XmlElement& c : parent->children)
    if (c.name == name) fn(c);
}

}  // namespace

// The span refers to static data and stays valid for the whole run.
std::span<const std::uint32_t> default_indexed_palette() noexcept { return kDefaultPalette; }

// The file's own codes win over the built-in ones with the same id, and an id found in neither
// gives "General".
std::string num_fmt_code_for_id(std::uint32_t id, const std::map<std::uint32_t, std::string>& custom) {
  if (auto it = custom.find(id); it != custom.end()) return it->second;
  if (auto code = builtin_num_fmt(id)) return std::string(*code);
  return "General";
}

// The first form present decides, in the order auto, rgb, theme, indexed. An rgb value that cannot
// be parsed gives automatic and does not fall through to a theme or index on the same element.
Color read_color(const XmlElement& el, std::span<const std::uint32_t> palette) {
  if (el.attr_bool("auto") == std::optional<bool>(true)) return Color::automatic();
  if (auto rgb = el.attr_raw("rgb")) return model::parse_hex_color(*rgb).value_or(Color::automatic());
  if (auto theme = el.attr_u32("theme")) {
    // The theme has twelve colours, numbered 0 to 11.
    if (*theme > 11) return Color::automatic();
    double tint = 0;
    // Tint is held in thousandths, so -0.249977 becomes -250; clamping keeps it within the 16-bit
    // cast below.
    if (auto t = trimmed_f64(el.attr_raw("tint"))) tint = std::clamp(std::round(*t * 1000), -1000.0, 1000.0);
    return Color::theme(static_cast<std::uint8_t>(*theme), static_cast<std::int16_t>(tint));
  }
  if (auto indexed = el.attr_u32("indexed"); indexed && *indexed < palette.size())
    return Color::rgb(palette[*indexed]);
  return Color::automatic();
}

// The order of the steps matters: colours need the palette, and formats need the number formats,
// fonts, fills and borders. Moving the cell formats up would resolve their ids against empty
// lists.
StylesPart read_styles_part(const XmlElement& root, const std::vector<bool>& checkbox_complements) {
  StylesPart out;
  out.palette.assign(std::begin(kDefaultPalette), std::end(kDefaultPalette));
  if (const XmlElement* colors = root.child("colors")) {
    std::vector<std::uint32_t> custom;
    each_child(colors->child("indexedColors"), "rgbColor", [&](const XmlElement& c) {
      const Color color = read_color(c, kDefaultPalette);
      // An entry that is not a plain colour is stored as black instead of skipped, which would
      // shift the index of each later colour.
      custom.push_back(color.kind() == Color::Kind::Rgb ? color.rgb_value() : 0);
    });
    // A custom palette replaces the default as a whole. If it has fewer entries, indexes beyond
    // its end become automatic rather than using the default colours.
    if (!custom.empty()) out.palette = std::move(custom);
  }
  each_child(root.child("numFmts"), "numFmt", [&](const XmlElement& n) {
    auto id = n.attr_u32("numFmtId");
    auto code = n.attr_raw("formatCode");
    // When an id occurs twice, the later code wins.
    if (id && code) out.num_fmts[*id] = std::string(*code);
  });
  Sections s;
  each_child(root.child("fonts"), "font", [&](const XmlElement& f) { s.fonts.push_back(read_font(f, out.palette)); });
  each_child(root.child("fills"), "fill", [&](const XmlElement& f) { s.fills.push_back(read_fill(f, out.palette, false)); });
  each_child(root.child("borders"), "border", [&](const XmlElement& b) { s.borders.push_back(read_border(b, out.palette)); });
  each_child(root.child("cellXfs"), "xf", [&](const XmlElement& xf) {
    out.cell_xfs.push_back(read_xf(xf, s, out.num_fmts, checkbox_complements));
  });
  std::vector<Style> style_xfs;
  each_child(root.child("cellStyleXfs"), "xf", [&](const XmlElement& xf) {
    // The empty list means no checkbox complements are supplied for the named styles' formats.
    style_xfs.push_back(read_xf(xf, s, out.num_fmts, {}));
  });
  each_child(root.child("cellStyles"), "cellStyle", [&](const XmlElement& cs) {
    auto xf_id = cs.attr_u32("xfId");
    auto name = cs.attr_raw("name");
    // Styles without a name or a usable format are dropped, and "Normal" is not listed among the
    // named ones.
    if (!xf_id || *xf_id >= style_xfs.size() || !name || *name == "Normal") return;
    out.named_styles.emplace_back(std::string(*name), style_xfs[*xf_id]);
  });
  each_child(root.child("dxfs"), "dxf", [&](const XmlElement& d) { out.dxfs.push_back(read_dxf(d, out.palette, out.num_fmts)); });
  return out;
}

// Starts from the model's default theme and overwrites only what the part supplies, so a missing
// colour or font keeps its default.
model::Theme read_theme_part(const XmlElement& root) {
  model::Theme theme;
  if (auto name = root.attr_raw("name")) theme.name = std::string(*name);
  const XmlElement* elements = root.child("themeElements");
  if (elements == nullptr) return theme;
  if (const XmlElement* scheme = elements->child("clrScheme")) {
    // The numbers are the indexes cells use for theme colours, where each light and dark pair is
    // swapped against the scheme's order: theme 1 is dk1 and theme 0 is lt1.
    static constexpr std::pair<std::string_view, std::size_t> kSlots[] = {
        {"dk1", 1}, {"lt1", 0}, {"dk2", 3}, {"lt2", 2}, {"accent1", 4}, {"accent2", 5},
        {"accent3", 6}, {"accent4", 7}, {"accent5", 8}, {"accent6", 9}, {"hlink", 10}, {"folHlink", 11}};
    for (const auto& [slot, index] : kSlots) {
      const XmlElement* el = scheme->child(slot);
      if (el == nullptr) continue;
      if (const XmlElement* srgb = el->child("srgbClr"); srgb != nullptr && srgb->attr_raw("val")) {
        // The mask drops a leading alpha byte, so FF336699 is stored as 336699. An unreadable
        // value keeps the default.
        if (auto v = read_hex_u32(*srgb->attr_raw("val"))) theme.colors[index] = *v & 0xFFFFFF;
      } else if (const XmlElement* sys = el->child("sysClr")) {
        std::optional<std::uint32_t> last;
        if (auto lc = sys->attr_raw("lastClr")) last = read_hex_u32(*lc);
        // The colour recorded in lastClr is preferred; the system names serve only when it is
        // missing or unreadable, and just the two window names are known.
        if (last) theme.colors[index] = *last & 0xFFFFFF;
        else if (sys->attr_raw("val") == std::optional<std::string_view>("window")) theme.colors[index] = 0xFFFFFF;
        else if (sys->attr_raw("val") == std::optional<std::string_view>("windowText")) theme.colors[index] = 0x000000;
      }
    }
  }
  if (const XmlElement* fonts = elements->child("fontScheme")) {
    auto typeface = [&](std::string_view which) -> std::optional<std::string> {
      const XmlElement* f = fonts->child(which);
      const XmlElement* latin = f != nullptr ? f->child("latin") : nullptr;
      if (latin == nullptr) return std::nullopt;
      auto t = latin->attr_raw("typeface");
      // An empty typeface counts as missing, so it does not overwrite the default font name with
      // nothing.
      if (!t || t->empty()) return std::nullopt;
      return std::string(*t);
    };
    if (auto major = typeface("majorFont")) theme.major_font = *major;
    if (auto minor = typeface("minorFont")) theme.minor_font = *minor;
  }
  return theme;
}

// Gives other code the same font rules as the styles part, including the rFont form.
model::Font read_font_element(const XmlElement& element, std::span<const std::uint32_t> palette) {
  return read_font(element, palette);
}

}  // namespace tabulon::xlsx
