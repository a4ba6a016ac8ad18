// The Print page: what to print and the printer on the left, a preview of one page at a time
// on the right. The preview is a light drawing of the page's cells from the page list of
// "file.printPreview", asked for again only when the workbook or the choices change.
#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "fileview/fileview_pages.hpp"
#include "paint/painter.hpp"
#include "paint/ui_palette.hpp"
#include "printing/printer_panel.hpp"
#include "sent/fileview_sends.hpp"
#include "tabulon/core/ascii.hpp"
#include "tabulon/core/cell_ref.hpp"
#include "tabulon/engine/appearance.hpp"
#include "tabulon/ui/app.hpp"
#include "tabulon/ui/fonts.hpp"
#include "tabulon/ui/printing.hpp"
#include "tabulon/ui/tr.hpp"
#include "widgets/ribbon_widgets.hpp"
#include "widgets/filled_text.hpp"

namespace tabulon::ui {
namespace {

using engine::JsonValue;
using paint::Painter;
using paint::RectF;

constexpr float kLeftColumnWidth = 250.0f;
constexpr float kColumnGap = 24.0f;
constexpr float kScopeComboWidth = 230.0f;

SentCommand print_options(const Backstage& view, bool print) {
  return sent::print_pages(print, view.print_all_sheets, view.fit_to_page);
}

// The page list, asked of the engine only when the document, its version or the choices
// moved; a failure is kept as null and shows as no pages.
const JsonValue& preview_page_list(App& app, Backstage& view, const engine::Document& doc) {
  static const JsonValue kNoPages = JsonValue::array();
  const PrintPreviewCache* cache = view.preview_cache ? &*view.preview_cache : nullptr;
  if (!cache || cache->document != doc.id || cache->version != doc.version ||
      cache->all_sheets != view.print_all_sheets || cache->fit_to_page != view.fit_to_page) {
    SentCommand preview = print_options(view, false);
    auto previewed = app.engine.run(preview.id, std::move(preview.params));
    view.preview_cache = PrintPreviewCache{doc.id, doc.version, view.print_all_sheets, view.fit_to_page,
                                           previewed ? std::move(*previewed) : JsonValue()};
  }
  const JsonValue& result = view.preview_cache->result;
  if (!result.is_object()) return kNoPages;
  const auto list = result.find("pageList");
  return list != result.end() && list->is_array() ? *list : kNoPages;
}

double number_or(const JsonValue& entry, std::string_view key, double fallback) {
  const auto found = entry.find(key);
  return found != entry.end() && found->is_number() ? found->get<double>() : fallback;
}

std::string text_of(const JsonValue& entry, std::string_view key) {
  const auto found = entry.find(key);
  return found != entry.end() && found->is_string() ? found->get<std::string>() : std::string();
}

// A margin in inches as the preview draws it.
float preview_margin(float stored, float fallback) {
  if (!std::isfinite(stored)) return fallback;
  return std::clamp(stored, 0.0f, 3.0f);
}

// The status of the printers and of the job under way or just done, under the Print tile,
// wrapped at the column's width. It always takes at least one line, so nothing below moves
// as a job comes and goes.
void status_line(App& app) {
  constexpr float kSize = 12.5f;
  const std::optional<print::PrintStatus>& status = app.print.dialog.status;
  const std::string text = status ? print_status_text(*status, app.ui.language) : std::string();
  std::vector<std::string> lines(1);
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t space = text.find(' ', at);
    const std::size_t end = space == std::string::npos ? text.size() : space;
    const std::string word = text.substr(at, end - at);
    std::string& line = lines.back();
    const std::string joined = line.empty() ? word : line + " " + word;
    if (line.empty() || file_view_text_width("ui", kSize, joined) <= kLeftColumnWidth)
      line = joined;
    else
      lines.push_back(word);
    at = end == text.size() ? end : end + 1;
  }
  if (text.empty()) {
    ImGui::Dummy(ImVec2(kLeftColumnWidth, kSize * 1.3f));
    return;
  }
  for (const std::string& line : lines) backstage_note(line);
}

void left_column(App& app, FileViewFrame& frame) {
  Backstage& view = frame.view;
  ImGui::BeginGroup();
  ImGui::Dummy(ImVec2(kLeftColumnWidth, 0.0f));
  ImGui::PushItemWidth(kLeftColumnWidth);
  if (app.host.discover_printers) printer_panel(app);
  const bool can_print = !app.host.submit_print || app.print.dialog.has_selected_printer();
  if (backstage_action_tile(IconKind::Print, "Print", can_print).clicked && app.commit_editor()) {
    if (auto done = app.submit_print_job(print_options(view, true).params); !done) app.show_command_error(std::move(done).error());
    // With a print service the panel shows the job as it goes.
    if (!app.host.submit_print) frame.close = true;
  }
  if (app.host.discover_printers) status_line(app);
  ImGui::Dummy(ImVec2(0.0f, 16.0f));
  if (backstage_combo("backstage_print_scope", "Print scope",
                      std::string(tr(print_scope_label(view.print_all_sheets))), kScopeComboWidth)) {
    keep_drawing_new_popup(app);
    print_scope_pick_list(view.print_all_sheets, view.preview_page);
    ImGui::EndCombo();
  }
  ImGui::Dummy(ImVec2(0.0f, 8.0f));
  if (backstage_checkbox("Fit Sheet on One Page", view.fit_to_page)) view.preview_page = 0;
  ImGui::Dummy(ImVec2(0.0f, 8.0f));
  const std::string setup(tr("Page Setup\u2026"));
  if (ImGui::Button(setup.c_str())) app.open_dialog("pageSetup", JsonValue::object());
  describe_control("button", setup, true, std::nullopt, ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
  ImGui::PopItemWidth();
  ImGui::EndGroup();
}

// "◀" or "▶": a click when enabled.
bool page_step_button(const char* glyph, std::string_view tip_key, bool enabled) {
  note_drawn_text(glyph);
  ImGui::BeginDisabled(!enabled);
  const bool clicked = ImGui::Button(glyph);
  ImGui::EndDisabled();
  const std::string tip(tr(tip_key));
  if (ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled)) ImGui::SetTooltip("%s", tip.c_str());
  describe_control("button", tip, enabled, std::nullopt, ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
  return clicked && enabled;
}

void preview_column(App& app, Backstage& view, const JsonValue& pages) {
  ImGui::BeginGroup();
  if (pages.empty()) {
    backstage_note(tr("Nothing to print."));
    ImGui::EndGroup();
    return;
  }
  const std::uint64_t last = pages.size() - 1;
  view.preview_page = std::min(view.preview_page, last);
  const JsonValue& entry = pages[view.preview_page];
  const auto [width, height] = preview_paper_points(entry);
  // As tall as the page's room below the cursor allows, the caption and page steps included.
  const float window_bottom = ImGui::GetWindowPos().y + ImGui::GetWindowHeight() - ImGui::GetStyle().WindowPadding.y;
  const double room = std::clamp(static_cast<double>(window_bottom - ImGui::GetCursorScreenPos().y - view.preview_below),
                                 kPreviewMinHeight, kPreviewHeight);
  const double f = std::min(kPreviewWidth / width, room / height);
  const ImVec2 size(static_cast<float>(width * f), static_cast<float>(height * f));
  ImGui::Dummy(size);
  const ImVec2 lo = ImGui::GetItemRectMin();
  const RectF paper{lo.x, lo.y, lo.x + size.x, lo.y + size.y};
  describe_control("page preview", text_of(entry, "sheet"), true, std::nullopt, lo, ImGui::GetItemRectMax());
  paint::PaintList shapes;
  Painter painter(shapes, RectF{-1e6f, -1e6f, 1e6f, 1e6f});
  // The shadow sits on the page's surroundings; the page keeps its paper colours in either look,
  // as a printed page does.
  const paint::UiPalette& paper_colours = paint::UiPalette::light();
  painter.fill_rect(RectF{paper.left + 2.0f, paper.top + 3.0f, paper.right + 2.0f, paper.bottom + 3.0f},
                    paint::UiPalette::current().separator);
  painter.fill_rect(paper, paper_colours.grid_cell_fill);
  painter.stroke_rect(paper, paper_colours.gridline, 1.0f);
  if (auto doc = app.engine.active_document()) page_thumbnail(painter, paper, width, entry, *(*doc)->workbook, paper_colours);
  paint::replay(shapes, *ImGui::GetWindowDrawList());

  ImGui::Dummy(ImVec2(0.0f, 4.0f));
  backstage_note(text_of(entry, "sheet") + " \u00b7 " + text_of(entry, "range"));
  ImGui::Dummy(ImVec2(0.0f, 8.0f));
  if (page_step_button("\u25C0", "Previous page", view.preview_page > 0)) --view.preview_page;
  ImGui::SameLine();
  const std::string caption = filled(filled(tr("Page {page} of {pages}"), "{page}", std::to_string(view.preview_page + 1)),
                                     "{pages}", std::to_string(pages.size()));
  ImGui::AlignTextToFramePadding();
  ImGui::TextUnformatted(caption.c_str());
  describe_control("text", caption, true, std::nullopt, ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
  ImGui::SameLine();
  if (page_step_button("\u25B6", "Next page", view.preview_page < last)) ++view.preview_page;
  view.preview_below = ImGui::GetItemRectMax().y - paper.bottom;
  ImGui::EndGroup();
}

}  // namespace

std::pair<double, double> preview_paper_points(const JsonValue& entry) {
  const auto usable = [](double side) { return std::isfinite(side) && side > 1.0; };
  const double width = number_or(entry, "width", 0.0), height = number_or(entry, "height", 0.0);
  if (!usable(width) || !usable(height)) return {612.0, 792.0};
  return {width, height};
}

void page_thumbnail(Painter& painter, RectF paper, double page_width, const JsonValue& entry,
                    const model::Workbook& book, const paint::UiPalette& palette) {
  const std::optional<core::RangeRef> range = core::RangeRef::parse_a1(text_of(entry, "range"));
  if (!range) return;
  const std::string sheet_name = text_of(entry, "sheet");
  const auto named = std::find_if(book.sheets.begin(), book.sheets.end(),
                                  [&](const auto& sheet) { return core::eq_ignore_ascii_case(sheet->name, sheet_name); });
  if (named == book.sheets.end()) return;
  const model::Sheet& sheet = **named;
  const float f = paper.width() / static_cast<float>(page_width);
  const model::Margins& m = sheet.print.margins;
  const float inch = 72.0f * f;
  const RectF content{paper.left + preview_margin(m[0], 0.7f) * inch, paper.top + preview_margin(m[2], 0.75f) * inch,
                      paper.right - preview_margin(m[1], 0.7f) * inch, paper.bottom - preview_margin(m[3], 0.75f) * inch};
  if (content.width() <= 0.0f || content.height() <= 0.0f) return;
  double zoom = number_or(entry, "scale", 100.0) / 100.0;
  if (!std::isfinite(zoom) || zoom <= 0.0) zoom = 1.0;
  const float z = static_cast<float>(std::clamp(zoom, 0.1, 4.0));
  const float k = z * f * 0.75f;  // sheet pixels are 0.75 point each
  const float font_size = std::clamp(11.0f * z * f, 3.0f, 14.0f);

  // The columns' left edges that fit, then the rows, each stopping at the content's edge.
  struct Column {
    std::uint32_t col;
    float left, right;
  };
  std::vector<Column> columns;
  const std::uint32_t last_col = std::min(range->end.col, range->start.col + kMaxPreviewCols);
  float x = content.left;
  for (std::uint32_t col = range->start.col; col <= last_col && x < content.right; ++col) {
    const float w = sheet.col_width(col) * k;
    if (w <= 0.0f) continue;
    columns.push_back({col, x, x + w});
    x += w;
  }
  const std::uint32_t last_row = std::min(range->end.row, range->start.row + kMaxPreviewRows);
  float y = content.top;
  for (std::uint32_t row = range->start.row; row <= last_row && y < content.bottom; ++row) {
    const float h = sheet.row_hidden(row) ? 0.0f : sheet.row_height(row) * k;
    if (h <= 0.0f) continue;
    const float mid = y + h / 2.0f;
    for (std::size_t i = 0; i < columns.size(); ++i) {
      const Column& cell = columns[i];
      std::string text = engine::display::shown_text(book, sheet, row, cell.col);
      if (text.empty()) continue;
      const float text_w = file_view_text_width("ui", font_size, text);
      const float top = mid - font_size * 0.65f;
      if (sheet.value_at(row, cell.col).is_number()) {
        const RectF clip = paint::intersect(RectF{cell.left, y, cell.right, y + h}, content);
        painter.clipped(clip).text_at(RectF{cell.right - 1.0f - text_w, top, cell.right - 1.0f, top + font_size * 1.3f},
                                      std::move(text), "ui", font_size, palette.text);
        continue;
      }
      // A text runs on over the empty cells after it.
      std::size_t end = i;
      while (end + 1 < columns.size() && sheet.value_at(row, columns[end + 1].col).is_empty()) ++end;
      const RectF clip = paint::intersect(RectF{cell.left, y, columns[end].right, y + h}, content);
      painter.clipped(clip).text_at(RectF{cell.left + 1.0f, top, cell.left + 1.0f + text_w, top + font_size * 1.3f},
                                    std::move(text), "ui", font_size, palette.text);
    }
    y += h;
  }
}

void print_page(App& app, FileViewFrame& frame) {
  auto doc = app.engine.active_document();
  if (!doc) {
    backstage_note(tr("No workbook is open."));
    return;
  }
  // A visit shows the settings, not the outcome of a job printed on an earlier one.
  const int frame_number = ImGui::GetFrameCount();
  if (frame.view.print_page_frame != frame_number - 1) app.print.dialog.forget_finished_job();
  frame.view.print_page_frame = frame_number;
  // The left column changes only the choices, never the stored list: it is read in place.
  const JsonValue& pages = preview_page_list(app, frame.view, **doc);
  left_column(app, frame);
  ImGui::SameLine(0.0f, kColumnGap);
  preview_column(app, frame.view, pages);
}

}  // namespace tabulon::ui
