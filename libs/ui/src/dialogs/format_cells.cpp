// Format Cells: six tabs over one working copy of the active cell's style, kept in the field
// "style" and read back every frame; OK sends the whole style to the selection.
#include <imgui.h>

#include <algorithm>
#include <array>
#include <string>

#include "dialogs/dialog_bodies.hpp"
#include "dialogs/dialog_rows.hpp"
#include "tabulon/engine/appearance.hpp"
#include "tabulon/jsonbook/json_value.hpp"
#include "tabulon/jsonbook/records.hpp"
#include "tabulon/model/style.hpp"
#include "tabulon/model/workbook.hpp"
#include "tabulon/ui/app.hpp"
#include "tabulon/ui/fonts.hpp"
#include "tabulon/ui/tr.hpp"
#include "widgets/popup_bodies.hpp"
#include "widgets/ribbon_widgets.hpp"

namespace tabulon::ui {
namespace {

using engine::JsonValue;

// Stacked letters: a rotation of its own, not an angle.
constexpr std::int16_t kVerticalText = 255;

// These words are also the values dialog.tab holds, and format_cells_body compares against the
// same literals, so renaming a tab means changing both places. The position matters too: index 4
// gets a translation key of its own there.
constexpr std::array<const char*, 6> kTabs = {"Number", "Alignment", "Font", "Border", "Fill", "Protection"};

// One row of the Number page's list. The label is a translation key; the code is what a click puts
// into the style, and also what decides whether the row is highlighted.
struct Category {
  const char* label;
  const char* code;
};
// Rows are matched by the exact text of the code. A style holding "0.00%" highlights Percentage,
// while "#,##0.00" matches no row and leaves the list without a highlight.
constexpr Category kCategories[] = {
    {"General", "General"},
    {"Number", "0.00"},
    {"Currency", "\"$\"#,##0.00"},
    {"Accounting", "_(\"$\"* #,##0.00_);_(\"$\"* \\(#,##0.00\\);_(\"$\"* \"-\"??_);_(@_)"},
    {"Short Date", "m/d/yyyy"},
    {"Long Date", "[$-F800]dddd, mmmm dd, yyyy"},
    {"Time", "[$-F400]h:mm:ss AM/PM"},
    {"Percentage", "0.00%"},
    {"Fraction", "# ?/?"},
    {"Scientific", "0.00E+00"},
    {"Text", "@"},
};
// Drawn untranslated by code_button. Some codes are also in kCategories, so clicking "0.00%" here
// highlights Percentage as well.
constexpr const char* kCustomCodes[] = {"0",          "0.00",     "#,##0",        "#,##0.00",   "#,##0;[Red]-#,##0",
                                        "0%",         "0.00%",    "0.00E+00",     "# ?/?",      "m/d/yyyy",
                                        "d-mmm-yy",   "mmmm d, yyyy", "h:mm AM/PM", "h:mm:ss", "[h]:mm:ss",
                                        "@"};

// In this table and the three below, a label's position is the enumerator value radio_row stores:
// choosing "Center" here stores 2. Inserting or reordering labels without the same change to the
// enumeration would change what existing styles show and what a click saves.
constexpr const char* kHAligns[] = {"General", "Left",    "Center",
                                    "Right",   "Fill",    "Justify",
                                    "Center Across Selection", "Distributed"};
constexpr const char* kVAligns[] = {"Top", "Center", "Bottom",
                                    "Justify", "Distributed"};
constexpr const char* kUnderlines[] = {"None", "Single", "Double",
                                       "Single Accounting", "Double Accounting"};
constexpr const char* kVerts[] = {"Normal", "Superscript", "Subscript"};
// The border styles offered, in enumerator order from None.
constexpr model::BorderStyle kEdgeStyles[] = {model::BorderStyle::None,   model::BorderStyle::Thin,
                                              model::BorderStyle::Medium, model::BorderStyle::Thick,
                                              model::BorderStyle::Dashed, model::BorderStyle::Dotted,
                                              model::BorderStyle::Double};

// Returns an owned string, so its c_str() is terminated and stays valid through the whole call it
// is passed to, as in TextUnformatted(text(key).c_str()).
std::string text(const char* key) { return std::string(tr(key)); }

// The width is set to the label's own, because a Selectable of width 0 stretches over the
// remaining room and would leave none for the next tab on the line. describe_control has to follow
// at once: the item rectangle is that of the last item drawn.
bool selectable(const std::string& role, const std::string& label, bool selected) {
  const bool clicked = ImGui::Selectable(label.c_str(), selected, 0, ImVec2(ImGui::CalcTextSize(label.c_str()).x, 0.0f));
  describe_control(role, label, true, selected, ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
  return clicked;
}

// Writes straight through the reference and describes the box afterwards, so the described state
// already includes this frame's toggle.
bool checkbox(const char* key, bool& value) {
  const std::string label = text(key);
  const bool toggled = ImGui::Checkbox(label.c_str(), &value);
  describe_control("checkbox", label, true, value, ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
  return toggled;
}

// A wrapping row of radio buttons over an enumeration whose values follow the labels' order.
template <class Enum, std::size_t N>
void radio_row(const char* const (&labels)[N], Enum& value) {
  // The address of the label array scopes the IDs. The two alignment rows share "Center",
  // "Justify" and "Distributed", which would otherwise be the same control to ImGui within one
  // window.
  ImGui::PushID(static_cast<const void*>(&labels));
  for (std::size_t i = 0; i < N; ++i) {
    const std::string label = text(labels[i]);
    // A value of N or more matches no label, so the row shows no choice and the value stays until
    // a button is clicked.
    const bool selected = static_cast<std::size_t>(value) == i;
    // Stays on the line only if the previous button's right edge, this label's width and 40 pixels
    // together end before the content edge. With the previous button ending at 400 and a label 60
    // wide, the sum is 500: it fits an edge at 540 but wraps at 490.
    if (i > 0 && ImGui::GetItemRectMax().x + ImGui::CalcTextSize(label.c_str()).x + 40.0f <
                     ImGui::GetWindowPos().x + ImGui::GetContentRegionMax().x)
      ImGui::SameLine();
    ImGui::PushID(static_cast<int>(i));
    if (ImGui::RadioButton(label.c_str(), selected)) value = static_cast<Enum>(i);
    ImGui::PopID();
    describe_control("radio button", label, true, selected, ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
  }
  ImGui::PopID();
}

void bold_label(const char* key) { ImGui::TextUnformatted(text(key).c_str()); }

// What the tabs read besides the style: the workbook for dates and the theme, and the value
// at the active cell; none without an open document.
struct Sample {
  // Borrowed from the open document, not owned. format_cells_body builds a new Sample every frame,
  // so the pointer should not be kept beyond that.
  const model::Workbook* book = nullptr;
  core::Value value;
};

Sample sample_of(App& app) {
  Sample sample;
  auto doc = app.engine.active_document();
  if (!doc) return sample;
  const model::Workbook& book = *(*doc)->workbook;
  sample.book = &book;
  // With an active sheet index out of range the value stays default, but the workbook is already
  // set, so the palettes still get its theme.
  if (book.active_sheet < book.sheets.size()) {
    const core::CellRef active = (*doc)->selection.active;
    sample.value = book.sheets[book.active_sheet]->value_at(active.row, active.col);
  }
  return sample;
}

// The theme's ten colours (black without a workbook), the standard colours, and one entry
// for no colour. Returns the choice: "none", "#RRGGBB", or none when nothing was clicked.
std::optional<std::string> palette(const Sample& sample, const char* none_key) {
  // The views point into these strings, so both arrays have to live, unmoved, until
  // standard_colors_row has returned.
  std::array<std::string, 10> texts;
  std::array<std::string_view, 10> views;
  for (std::size_t i = 0; i < texts.size(); ++i) {
    texts[i] = sample.book ? model::Color::rgb(sample.book->theme.colors[i]).to_hex(sample.book->theme).value_or("#000000")
                           : std::string("#000000");
    views[i] = texts[i];
  }
  std::optional<std::string> picked;
  // Both colour rows come from the same function; this scope keeps the controls of the first apart
  // from those of the second.
  ImGui::PushID("theme");
  std::array<std::string, 10> names;
  for (std::size_t col = 0; col < names.size(); ++col) names[col] = theme_color_name(col, 0);
  standard_colors_row(views, std::nullopt, picked, names);
  ImGui::PopID();
  standard_colors_row(kStandardColors, std::nullopt, picked, standard_color_names());
  const std::string none = text(none_key);
  // The answer is this fixed word whatever label none_key shows, since color_of_answer and
  // fill_tab test for it.
  if (ImGui::SmallButton(none.c_str())) picked = "none";
  describe_control("button", none, true, std::nullopt, ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
  return picked;
}

// Text that does not parse as a colour gives the automatic colour, just as "none" does, so callers
// have no failure to handle.
model::Color color_of_answer(const std::string& answer) {
  if (answer == "none") return model::Color::automatic();
  return model::parse_hex_color(answer).value_or(model::Color::automatic());
}

// A small button showing a format code whole: a code may hold "##", which a toolkit label
// would cut there.
bool code_button(const char* code) {
  const ImVec2 padding(ImGui::GetStyle().FramePadding.x, 0.0f);
  const ImVec2 size = ImGui::CalcTextSize(code);
  // Each of these buttons has the label "##code", so the code itself has to supply the distinct
  // ID.
  ImGui::PushID(code);
  // The label draws nothing, so the size is worked out from the code's text: 40 pixels of text
  // with a padding of 4 gives a button 48 wide, with the text starting 4 pixels in.
  const bool clicked = ImGui::Button("##code", ImVec2(size.x + padding.x * 2.0f, size.y));
  ImGui::PopID();
  const ImVec2 lo = ImGui::GetItemRectMin();
  // Drawn after the button so that it lies on top of it. The draw list prints the string as it is
  // and gives "##" no meaning.
  ImGui::GetWindowDrawList()->AddText(ImVec2(lo.x + padding.x, lo.y), ImGui::GetColorU32(ImGuiCol_Text), code);
  describe_control("button", code, true, std::nullopt, lo, ImGui::GetItemRectMax());
  return clicked;
}

// The category list, the text field and the code buttons all assign to one local code, which goes
// into the style once at the end. A clicked category therefore shows in the sample and the field
// in the same frame, a clicked code button in the next.
void number_tab(DialogState& dialog, model::Style& style, const Sample& sample) {
  std::string code(style.number_format());
  if (ImGui::BeginTable("number", 2, ImGuiTableFlags_SizingStretchSame)) {
    ImGui::TableNextColumn();
    bold_label("Category:");
    for (const Category& category : kCategories)
      if (selectable("list item", text(category.label), code == category.code)) code = category.code;
    ImGui::TableNextColumn();
    bold_label("Sample");
    const std::string shown = sample.book ? engine::display::format_value(*sample.book, sample.value, code) : std::string();
    ImGui::TextUnformatted(shown.c_str());
    describe_control("sample", shown, true, std::nullopt, ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
    ImGui::Dummy(ImVec2(0.0f, 8.0f));
    ImGui::TextUnformatted(text("Type (custom format code):").c_str());
    ImGui::SetNextItemWidth(-1.0f);
    // The array starts zeroed and at most 255 bytes are copied, which keeps the terminator that
    // std::string::copy does not write.
    std::array<char, 256> buffer{};
    code.copy(buffer.data(), buffer.size() - 1);
    // While an InputText is being edited, ImGui works on its own copy of the text and does not
    // pick up changes to the buffer. That matters here because the list and the buttons change the
    // code too, so the current text is handed over before the field is drawn.
    let_go_if_set_outside("##code", buffer.data());
    if (ImGui::InputText("##code", buffer.data(), buffer.size())) code = buffer.data();
    first_field_takes_keyboard(dialog);
    describe_control("text field", "code", true, std::nullopt, ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
    for (const char* custom : kCustomCodes)
      if (code_button(custom)) code = custom;
    ImGui::EndTable();
  }
  // An unchanged code leaves num_fmt alone, so merely showing this page does not alter the style.
  if (code != style.number_format()) style.num_fmt = model::make_format_code(code);
}

void alignment_tab(model::Style& style) {
  model::Alignment& align = style.align;
  bold_label("Horizontal");
  radio_row(kHAligns, align.h);
  bold_label("Vertical");
  radio_row(kVAligns, align.v);
  // The slider needs an int, while the style holds a narrower type. A stored indent above 15 is
  // kept until the slider is changed.
  int indent = align.indent;
  // Ctrl+click lets a number be typed past the slider's ends, so the value is clamped before the
  // cast: 300 becomes 255 instead of wrapping to 44.
  if (ImGui::SliderInt(text("Indent").c_str(), &indent, 0, 15))
    align.indent = static_cast<std::uint8_t>(std::clamp(indent, 0, 255));
  // Vertical text is shown as level; only moving the slider gives the text an angle.
  bool vertical = align.rotation == kVerticalText;
  int degrees = vertical ? 0 : align.rotation;
  if (ImGui::SliderInt(text("Orientation (degrees)").c_str(), &degrees, -90, 90))
    align.rotation = static_cast<std::int16_t>(std::clamp(degrees, -32768, 32767));
  describe_control("slider", text("Orientation (degrees)"), true, std::nullopt, ImGui::GetItemRectMin(),
                   ImGui::GetItemRectMax());
  // Ticking replaces any angle with the vertical marker, and clearing gives level text: an earlier
  // 45 degrees does not come back. The flag was read before the slider ran, so moving the slider
  // unticks the box one frame later.
  if (checkbox("Vertical text", vertical)) align.rotation = vertical ? kVerticalText : 0;
  checkbox("Wrap text", align.wrap);
  checkbox("Shrink to fit", align.shrink);
}

void font_tab(model::Style& style, const Sample& sample) {
  model::Font& font = style.font;
  const std::string font_label = text("Font");
  // The preview is the style's own font name, so a font the picker does not list is still shown
  // and kept until another is chosen.
  if (ImGui::BeginCombo(font_label.c_str(), font.name.c_str())) {
    int index = 0;
    for (const std::string& name : font_names_for_pickers()) {
      // Numbered IDs keep entries apart even if two fonts have the same name.
      ImGui::PushID(index++);
      if (ImGui::Selectable(name.c_str(), name == font.name)) font.name = name;
      ImGui::PopID();
    }
    ImGui::EndCombo();
  }
  describe_control("combo box", font_label, true, std::nullopt, ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
  ImGui::SliderFloat(text("Size").c_str(), &font.size, 6.0f, 72.0f, "%.1f");
  checkbox("Bold", font.bold);
  ImGui::SameLine();
  checkbox("Italic", font.italic);
  ImGui::SameLine();
  checkbox("Strikethrough", font.strike);
  radio_row(kUnderlines, font.underline);
  radio_row(kVerts, font.vert);
  ImGui::TextUnformatted(text("Color:").c_str());
  ImGui::PushID("font color");
  // Without a click there is no answer, and the font keeps its colour, including one the palette
  // does not offer.
  if (auto picked = palette(sample, "Automatic")) font.color = color_of_answer(*picked);
  ImGui::PopID();
}

// The cell as a box, each edge drawn in its style's weight and its colour.
void border_preview(const model::Borders& borders, const model::Theme& theme) {
  const ImVec2 size(160.0f, 80.0f);
  // Reserves the room in the layout; the item rectangle read next is the box the lines are drawn
  // on.
  ImGui::Dummy(size);
  const ImVec2 lo = ImGui::GetItemRectMin(), hi = ImGui::GetItemRectMax();
  ImDrawList& draw = *ImGui::GetWindowDrawList();
  draw.AddRectFilled(lo, hi, IM_COL32(255, 255, 255, 255));
  const auto edge = [&](const model::BorderLine& line, ImVec2 a, ImVec2 b) {
    if (line.style == model::BorderStyle::None) return;
    const model::Rgb8 rgb = line.color.resolve_rgb(theme).value_or(model::Rgb8{});
    // Only weight is previewed: dashed, dotted and double lines all appear as solid lines one
    // pixel wide, like thin ones.
    const float weight = line.style == model::BorderStyle::Thick    ? 3.0f
                         : line.style == model::BorderStyle::Medium ? 2.0f
                                                                    : 1.0f;
    draw.AddLine(a, b, IM_COL32(rgb.r, rgb.g, rgb.b, 255), weight);
  };
  edge(borders.top, lo, ImVec2(hi.x, lo.y));
  edge(borders.bottom, ImVec2(lo.x, hi.y), hi);
  edge(borders.left, lo, ImVec2(lo.x, hi.y));
  edge(borders.right, ImVec2(hi.x, lo.y), hi);
  edge(borders.diag_down, lo, hi);
  edge(borders.diag_up, ImVec2(lo.x, hi.y), ImVec2(hi.x, lo.y));
}

void border_tab(DialogState& dialog, model::Style& style, const Sample& sample) {
  model::Borders& borders = style.borders;
  // None resets all six lines, diagonals included, whereas Outline sets the four sides to thin and
  // automatic and leaves the diagonals as they were.
  if (dialog_button(dialog, text("None").c_str())) borders = model::Borders{};
  ImGui::SameLine();
  if (dialog_button(dialog, text("Outline").c_str())) {
    for (model::BorderLine* line : {&borders.left, &borders.right, &borders.top, &borders.bottom})
      *line = model::BorderLine{model::BorderStyle::Thin, model::Color::automatic()};
  }
  // The pointers lead into the style being edited, so a choice below takes effect directly. They
  // remain valid after None, which assigns new contents to the same object.
  const std::pair<const char*, model::BorderLine*> edges[] = {
      {"Top", &borders.top},         {"Bottom", &borders.bottom},
      {"Left", &borders.left},       {"Right", &borders.right},
      {"Diagonal \u2198", &borders.diag_down}, {"Diagonal \u2197", &borders.diag_up}};
  for (const auto& [key, line] : edges) {
    const std::string edge_name = text(key);
    // The same style words recur in each of the six rows, so the edge's key has to scope their
    // IDs.
    ImGui::PushID(key);
    ImGui::AlignTextToFramePadding();
    ImGui::TextUnformatted((edge_name + ":").c_str());
    for (const model::BorderStyle choice : kEdgeStyles) {
      ImGui::SameLine();
      // Shown translated; announced, and told apart, by the style's own word.
      const std::string word(model::border_style_word(choice));
      const std::string shown(tr(word));
      const bool selected = line->style == choice;
      ImGui::PushID(word.c_str());
      // Only the line style changes; the edge keeps its colour, even when set to None and back.
      if (ImGui::Selectable(shown.c_str(), selected, 0, ImVec2(ImGui::CalcTextSize(shown.c_str()).x, 0.0f)))
        line->style = choice;
      ImGui::PopID();
      describe_control("list item", edge_name + " " + word, true, selected, ImGui::GetItemRectMin(),
                       ImGui::GetItemRectMax());
    }
    ImGui::PopID();
  }
  border_preview(borders, sample.book ? sample.book->theme : model::Theme{});
}

void fill_tab(model::Style& style, const Sample& sample) {
  ImGui::TextUnformatted(text("Background Color:").c_str());
  const auto picked = palette(sample, "No Color");
  // Leaving here without a click preserves a fill this page cannot express, such as a pattern.
  if (!picked) return;
  // "none" is tested first because color_of_answer would turn it into the automatic colour, giving
  // a solid fill instead of no fill. Any real colour, say "#FF0000", replaces an existing pattern
  // with a solid one.
  if (*picked == "none") style.fill = model::Fill{};
  else style.fill = model::Fill{model::PatternType::Solid, color_of_answer(*picked), model::Color::automatic()};
}

void protection_tab(model::Style& style) {
  checkbox("Locked", style.protection.locked);
  checkbox("Hidden", style.protection.hidden);
  ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + 500.0f);
  // The translation is passed as an argument to "%s", so a percent sign in it is printed and not
  // read as a format.
  ImGui::TextDisabled("%s", text("Locking cells or hiding formulas has no effect until you protect the "
                                 "worksheet (Review \u203a Protect Sheet).")
                                .c_str());
  ImGui::PopTextWrapPos();
}

// The working copy; none when the field is missing or is no style.
std::optional<model::Style> read_style(const DialogState& dialog) {
  const auto found = dialog.fields.find("style");
  if (found == dialog.fields.end()) return std::nullopt;
  auto read = jsonbook::read_parsed<model::Style>(*found);
  if (!read) return std::nullopt;
  return *std::move(read);
}

// The Number page's, the tallest.
constexpr float kPageHeight = 362.0f;

void format_cells_body(App& app, DialogState& dialog, DialogFrame& frame) {
  for (std::size_t i = 0; i < kTabs.size(); ++i) {
    if (i > 0) ImGui::SameLine();
    // "Fill" is also a horizontal alignment in kHAligns, so the tab is looked up under a key with
    // a context. dialog.tab still receives the plain "Fill".
    const std::string_view key = i == 4 ? std::string_view("Format Cells|Fill") : std::string_view(kTabs[i]);
    // The tab is set before the page is chosen below, so a click shows the new page in the same
    // frame.
    if (selectable("dialog tab", std::string(tr(key)), dialog.tab == kTabs[i])) dialog.tab = kTabs[i];
  }
  ImGui::Separator();
  // Kept unedited beside the working copy, so that the end of the function can tell whether a page
  // changed anything.
  const std::optional<model::Style> stored = read_style(dialog);
  model::Style style = stored.value_or(model::Style{});
  const Sample sample = sample_of(app);
  // Measures how far the page reaches: one that uses 200 of the 362 pixels is followed by 162 of
  // empty space, and a taller one by none.
  const float page_top = ImGui::GetCursorPosY();
  if (dialog.tab == "Number") number_tab(dialog, style, sample);
  else if (dialog.tab == "Alignment") alignment_tab(style);
  else if (dialog.tab == "Font") font_tab(style, sample);
  else if (dialog.tab == "Border") border_tab(dialog, style, sample);
  else if (dialog.tab == "Fill") fill_tab(style, sample);
  else if (dialog.tab == "Protection") protection_tab(style);
  // Every page takes the tallest one's height: the dialog keeps its size from tab to tab.
  ImGui::Dummy(ImVec2(0.0f, std::max(0.0f, kPageHeight - (ImGui::GetCursorPosY() - page_top))));
  // Written back every frame, so a field that was no style becomes the default one.
  if (!stored || !(style == *stored)) dialog.fields["style"] = jsonbook::to_json_value(style);
  // Comes after the write-back, so the fields already hold this frame's edits when the footer is
  // handled.
  dialog_footer(dialog, frame);
}

OpenedDialog format_cells(DialogOpening& o) {
  DialogState d = DialogState::with_command(o.id, "Format Cells", "home.formatCells", {}, JsonValue::object());
  // The parameter has to be one of the words in kTabs, exactly as written there; with another word
  // no tab is highlighted and the page stays empty.
  d.tab = o.param_text("tab").value_or("Number");
  JsonValue style;
  // If the command fails or its answer has no style, the value stays null and the next line
  // decides what to use.
  if (auto cell = o.run("cell.get"); cell && cell->is_object() && cell->contains("style")) style = (*cell)["style"];
  // The cell's JSON is stored as it came when it reads as a style, and a default style replaces it
  // otherwise, so the body starts from a readable field.
  d.fields["style"] = jsonbook::read_parsed<model::Style>(style) ? style : jsonbook::to_json_value(model::Style{});
  return d;
}

// The command takes the style alone; the selection is its range.
void format_cells_ok(JsonValue& params) {
  // Taken out before params is overwritten, since the assignment discards the old object along
  // with every other field in it.
  JsonValue style = params.contains("style") ? params["style"] : jsonbook::to_json_value(model::Style{});
  params = JsonValue{{"style", std::move(style)}};
}

}  // namespace

// A const at namespace scope is private to its source file unless declared extern, which lets
// other files link to this row. The dialog's functions are file-local and are reached through
// these pointers: open fills the fields, body draws and edits them, and ok_params shapes what the
// command receives.
extern const DialogRow kFormatCellsDialog = {
    .id = "formatCells", .open = format_cells, .body = format_cells_body, .width = 560.0f,
    .ok_params = format_cells_ok};

}  // namespace tabulon::ui
