// The Save As and Export pages, and the export action they share: the host is asked where a
// copy goes and the export command writes it. Saving as a workbook goes through the save
// dialog instead.
#include <imgui.h>

#include <array>
#include <optional>

#include "fileview/fileview_pages.hpp"
#include "sent/fileview_sends.hpp"
#include "tabulon/core/utf8.hpp"
#include "tabulon/model/base64.hpp"
#include "tabulon/ui/app.hpp"
#include "tabulon/ui/tr.hpp"

namespace tabulon::ui {
namespace {

using engine::JsonValue;

struct SaveType {
  std::string_view id;
  std::string_view label;
};
// The ids other than "xlsx" are passed on as export formats, so each needs a row in
// kExportFormats. The first row also supplies the label for an unknown id.
constexpr std::array<SaveType, 4> kSaveTypes = {{
    {"xlsx", "XLSX Workbook (*.xlsx)"},
    {"csv", "CSV UTF-8 (Comma delimited) (*.csv)"},
    {"html", "Web Page (*.html)"},
    {"pdf", "PDF (*.pdf)"},
}};

struct ExportFormat {
  std::string_view format;
  std::string_view command;
};
// There is no "xlsx" row: backstage_export_as refuses that format, and the Save As page opens the
// save dialog for it.
constexpr std::array<ExportFormat, 3> kExportFormats = {{
    {"pdf", "file.exportPdf"},
    {"csv", "file.exportCsv"},
    {"html", "file.exportHtml"},
}};

// The format must be one that kExportFormats lists, or a click on the entry does nothing.
struct ExportEntry {
  IconKind icon;
  std::string_view title;
  std::string_view description;
  std::string_view format;
};
constexpr ExportEntry kCreatePdf = {IconKind::Print, "Create PDF",
                                    "Save the sheet as a PDF document that keeps its page layout.", "pdf"};
constexpr std::array<ExportEntry, 2> kChangeFileType = {{
    {IconKind::Sheet, "CSV (Comma delimited)", "Save the active sheet as comma-separated text.",
     "csv"},
    {IconKind::Link, "Web Page (.html)", "Save the workbook as a web page.", "html"},
}};

constexpr std::string_view kNoPicker = "Exporting needs a file picker, which this window doesn't have.";

void show_failure(App& app, const std::string& error) {
  app.widgets.message_box = MessageBox{kProgramTitle, error_detail(error)};
}

// What Save As watches to see whether the save dialog did anything.
struct DocumentMark {
  // Empty when no document is active, which makes that state differ from any open workbook.
  std::optional<std::uint64_t> id;
  std::optional<std::string> path;
  // Catches a save to the same path, where id and path stay equal and only this goes from true to
  // false.
  bool dirty = false;
  friend bool operator==(const DocumentMark&, const DocumentMark&) = default;
};
DocumentMark mark(const App& app) {
  auto doc = app.engine.active_document();
  if (!doc) return {};
  return DocumentMark{(*doc)->id, (*doc)->path, (*doc)->is_dirty()};
}

// Bytes of the workbook in a format, handed to the host's save facility.
bool save_bytes_via_host(App& app, std::string_view format, const std::string& stem) {
  app.store_scroll_positions();
  SentCommand encode = sent::encode_book(format);
  auto encoded = app.engine.run(encode.id, std::move(encode.params));
  if (!encoded) {
    show_failure(app, encoded.error());
    return false;
  }
  // A result that is not an object gives end() too, so one test below covers both that and a
  // missing member.
  const auto base64 = encoded->is_object() ? encoded->find("base64") : encoded->end();
  if (base64 == encoded->end() || !base64->is_string()) return false;
  auto bytes = model::base64_decode(base64->get_ref<const std::string&>());
  if (!bytes) return false;
  const auto name = encoded->find("name");
  // The name from the command's result is preferred; otherwise stem "Sales" and format "csv" make
  // "Sales.csv".
  app.host.save_via_host(name != encoded->end() && name->is_string() ? name->get<std::string>()
                                                                      : stem + "." + std::string(format),
                         *bytes);
  return true;
}

std::string_view save_type_label(std::string_view id) {
  for (const SaveType& type : kSaveTypes)
    if (type.id == id) return type.label;
  return kSaveTypes[0].label;
}

// The export runs only in the frame of the click. A cancelled or failed one returns false, which
// leaves the page open for another try.
void export_entry(App& app, FileViewFrame& frame, const ExportEntry& entry) {
  if (backstage_list_tile(entry.icon, entry.title, entry.description).clicked && backstage_export_as(app, entry.format))
    frame.close = true;
}

}  // namespace

// Works in three cuts: the folders, then the checks for a usable name, then the last extension.
// "books/Q3.final.xlsx" gives "Q3.final".
std::string export_stem(std::string_view display_name) {
  const std::size_t slash = display_name.find_last_of("/\\");
  const std::string_view last = slash == std::string_view::npos ? display_name : display_name.substr(slash + 1);
  // A name ending in a slash leaves nothing here, and bytes that are not UTF-8 are not offered as
  // a file name; both become "Book1".
  if (last.empty() || !core::is_valid_utf8(last)) return "Book1";
  const std::size_t dot = last.rfind('.');
  // A leading dot is part of the name, not an extension: ".profile" stays whole instead of
  // becoming empty.
  if (dot == std::string_view::npos || dot == 0) return std::string(last);
  return std::string(last.substr(0, dot));
}

// Tries the host's file picker first, then its save facility, and shows a message when it has
// neither. The open cell edit is committed before all else, so the copy includes what was typed;
// if that is refused, nothing is exported.
bool backstage_export_as(App& app, std::string_view format) {
  if (!app.commit_editor()) return false;
  const ExportFormat* chosen = nullptr;
  for (const ExportFormat& row : kExportFormats)
    if (row.format == format) chosen = &row;
  // An unknown format ends here, before the host is asked for anything.
  if (!chosen) return false;
  const std::string stem = export_stem(display_name_or_book1(app.engine));
  if (app.host.pick_save_path) {
    const std::optional<std::string> path = app.host.pick_save_path(stem + "." + std::string(format));
    if (!path) return false;  // cancelled: nothing to say
    SentCommand exported = sent::export_to(chosen->command, *path);
    // A PDF is drawn beside the window, which stays live while a long one is written.
    auto done = exported.id == "file.exportPdf" ? app.start_pdf_export(exported.params)
                                                : app.run_command_tracking_copy(exported.id, std::move(exported.params));
    // For a PDF, success means the export has started, since it is written beside the live window;
    // for the others the command has already run.
    if (!done) show_failure(app, done.error());
    return done.has_value();
  }
  if (!app.host.save_via_host) {
    app.widgets.message_box = MessageBox{kProgramTitle, std::string(tr(kNoPicker))};
    return false;
  }
  // Without a path a PDF has a command of its own, which runs through the same tracking call as
  // the other copies. CSV and web pages are encoded to bytes and handed over by
  // save_bytes_via_host.
  if (format == "pdf") {
    SentCommand exported = sent::export_pdf_bytes();
    auto done = app.run_command_tracking_copy(exported.id, std::move(exported.params));
    if (!done) show_failure(app, done.error());
    return done.has_value();
  }
  return save_bytes_via_host(app, format, stem);
}

void save_as_page(App& app, FileViewFrame& frame) {
  backstage_note(tr("Save the workbook under another name or in another folder."));
  ImGui::Dummy(ImVec2(0.0f, 14.0f));
  const std::string_view type_name = tr("Save as type");
  ImGui::AlignTextToFramePadding();
  ImGui::TextUnformatted(type_name.data(), type_name.data() + type_name.size());
  ImGui::SameLine(0.0f, 12.0f);
  if (backstage_combo("backstage_save_type", "Save as type", std::string(tr(save_type_label(frame.view.save_type))),
                      280.0f)) {
    for (const SaveType& type : kSaveTypes)
      if (backstage_pick(std::string(tr(type.label)), type.id == frame.view.save_type)) frame.view.save_type = type.id;
    ImGui::EndCombo();
  }
  ImGui::Dummy(ImVec2(0.0f, 14.0f));
  // True only when the host can take bytes but cannot ask for a path. With neither, the tile still
  // says Browse, and a click on a copy format brings up the message about the picker.
  const bool download = !app.host.pick_save_path && app.host.save_via_host;
  const std::string download_label =
      std::string(tr("Download")) + " (." + std::string(frame.view.save_type) + ")";
  ImGui::PushID("save_as_tile");
  const bool clicked =
      backstage_action_tile(IconKind::Open, download ? std::string_view(download_label) : "Browse\u2026").clicked;
  ImGui::PopID();
  // Acted on after PopID, so nothing the click opens gets its ids under the tile's. A refused cell
  // edit stops the click here.
  if (clicked && app.commit_editor()) {
    if (frame.view.save_type == "xlsx") {
      // The dialog's outcome is judged by comparing the document before and after, as the call's
      // own result is not used.
      const DocumentMark before = mark(app);
      app.open_dialog("saveAs", JsonValue::object());
      const DocumentMark after = mark(app);
      // With a picker, an unchanged mark is taken as a cancelled dialog and the page stays.
      // Without one the mark cannot be relied on to change, so the page closes in either case.
      if (after != before || !app.host.pick_save_path) frame.close = true;
    } else if (backstage_export_as(app, frame.view.save_type)) {
      frame.close = true;
    }
  }
  ImGui::Dummy(ImVec2(0.0f, 18.0f));
  backstage_note(tr("A CSV file, web page or PDF is a copy: the workbook keeps its own file."));
}

// Every entry goes through export_entry, so PDF, CSV and web page share the same rule: the view
// closes only when backstage_export_as returns true.
void export_page(App& app, FileViewFrame& frame) {
  export_entry(app, frame, kCreatePdf);
  ImGui::Dummy(ImVec2(0.0f, 14.0f));
  backstage_section_heading("Change File Type");
  for (const ExportEntry& entry : kChangeFileType) export_entry(app, frame, entry);
}

}  // namespace tabulon::ui
