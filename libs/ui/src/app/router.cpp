// The command router: the one way a gesture reaches a command. Interface-level ids go to their
// rows, every other id to the engine, with what the router does around some of them.
#include <filesystem>

#include "app/interface_commands.hpp"
#include "app/interface_params.hpp"
#include "app/routed_ids.hpp"
#include "sent/frame_sends.hpp"
#include "tabulon/core/utf8.hpp"
#include "tabulon/engine/command_params.hpp"
#include "tabulon/model/base64.hpp"
#include "tabulon/ui/app.hpp"
#include "tabulon/ui/tr.hpp"

namespace tabulon::ui {
namespace {

using engine::JsonValue;
using Outcome = std::expected<JsonValue, std::string>;

// Ids that change what the user works on as a whole: an open text-box edit is stored first.
bool commits_text_box_first(std::string_view id) {
  return id.starts_with("file.") || is_routed(id, Routing::CommitTextBoxFirst);
}

// The one parameter of an export the router looks at; the engine reads the rest.
struct ExportPathParams {
  std::optional<std::string> path;
  static const jsonbook::RecordSpec& record_spec() {
    static const jsonbook::RecordTable table("ExportPathParams", {engine::param<&ExportPathParams::path>("path")});
    return table.spec();
  }
};

// An export without a path asks the host for one. A path of the wrong type is not replaced
// by the one picked: the export refuses it in the engine's words.
bool lacks_export_path(std::string_view id, const JsonValue& params) {
  const auto p = read_interface_params<ExportPathParams>(id, params);
  return p && p->path.value_or("").empty();
}

// The display name's stem, "Book1" when it has none.
std::string stem_or_book1(const std::string& name) {
  const std::string stem = std::filesystem::path(name).stem().string();
  return stem.empty() || !core::is_valid_utf8(stem) ? std::string("Book1") : stem;
}

// The cells found are ringed on the active sheet; finding none is said, or the command would
// seem to have done nothing.
void keep_validation_circles(App& app, const JsonValue& result) {
  app.grid_panel.validation_circles.reset();
  auto doc = app.engine.active_document();
  if (!doc || !result.is_object()) return;
  const model::Workbook& book = *(*doc)->workbook;
  if (book.active_sheet >= book.sheets.size()) return;
  ValidationCircles circles{(*doc)->id, (*doc)->version, book.sheets[book.active_sheet]->identity, {}};
  if (const auto invalid = result.find("invalid"); invalid != result.end() && invalid->is_array())
    for (const JsonValue& cell : *invalid)
      if (cell.is_string())
        if (const std::optional<core::CellRef> at = core::CellRef::parse_a1(cell.get_ref<const std::string&>()))
          circles.cells.push_back(*at);
  if (circles.cells.empty()) {
    app.widgets.toast = Toast{std::string(tr("No invalid data found.")), app.now_ms()};
    return;
  }
  app.grid_panel.validation_circles = std::move(circles);
}

}  // namespace

Outcome App::run_command(std::string_view id, JsonValue params) {
  if (command_observer) command_observer(id, params);
  if (is_routed(id, Routing::StoreScrollFirst)) store_scroll_positions();
  if (commits_text_box_first(id)) {
    if (auto refused = commit_text_box()) return std::unexpected(std::move(*refused));
  }
  if (auto handled = run_interface_command(id, params)) return std::move(*handled);
  Outcome result = engine.run(id, std::move(params));
  apply_ui_requests();
  if (result) after_engine_command(id, *result);
  return result;
}

void App::after_engine_command(std::string_view id, const JsonValue& result) {
  // A workbook saved into a file is one of the recent ones, as one opened is.
  if ((id == "file.save" || id == "file.saveAs") && result.is_object()) {
    const auto path = result.find("path");
    if (path != result.end() && path->is_string() && !path->get_ref<const std::string&>().empty())
      remember_recent_file(path->get<std::string>());
    return;
  }
  if (id == "data.circleInvalid") {
    keep_validation_circles(*this, result);
    return;
  }
  if (is_routed(id, Routing::SelectNewChart)) {
    if (const auto chart = result.find("chart");
        chart != result.end() && chart->is_number_unsigned() && chart->get<std::uint64_t>() <= 0xFFFFFFFFu)
      grid_panel.selected_chart = static_cast<std::uint32_t>(chart->get<std::uint64_t>());
    return;
  }
  if (!is_routed(id, Routing::PdfToHost) || !result.is_object() || result.contains("path") ||
      !host.save_via_host)
    return;
  const auto base64 = result.find("base64");
  if (base64 == result.end() || !base64->is_string()) return;
  auto bytes = model::base64_decode(base64->get_ref<const std::string&>());
  if (!bytes) return;
  host.save_via_host(
      std::filesystem::path(display_name_or_book1(engine)).replace_extension("pdf").string(),
      *bytes);
}

Outcome App::run_command_tracking_copy(std::string_view id, JsonValue params) {
  const bool copy = is_routed(id, Routing::RememberCopy);
  const bool cut = is_routed(id, Routing::RememberCut);
  Outcome result = run_command(id, std::move(params));
  if (result && (copy || cut)) {
    clipboard.last_copy = read_clipboard_text();
    clipboard.cut_text = cut ? clipboard.last_copy : std::nullopt;
  }
  return result;
}

void App::run_quietly(SentCommand command) {
  if (command_observer) command_observer(command.id, command.params);
  (void)engine.run(command.id, std::move(command.params));
}

namespace {

// A PDF written into a file, which runs beside the window: "file.exportPdf" with a path, and
// a save under a .pdf name, which the engine makes such an export.
std::optional<JsonValue> pdf_export_params(std::string_view id, const JsonValue& params) {
  if (!params.is_object()) return std::nullopt;
  const auto path = params.find("path");
  if (path == params.end() || !path->is_string() || path->get_ref<const std::string&>().empty()) return std::nullopt;
  if (id == "file.exportPdf") return params;
  if (id != "file.save" && id != "file.saveAs") return std::nullopt;
  const std::string& target = path->get_ref<const std::string&>();
  std::string extension = std::filesystem::path(target).extension().string();
  for (char& c : extension) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  if (extension != ".pdf") return std::nullopt;
  return JsonValue{{"path", target}};
}

}  // namespace

void App::dispatch(SentCommand command) { dispatch_passed_on(command.id, std::move(command.params)); }

void App::dispatch(const engine::FixedCommand& row) { dispatch_passed_on(row.id, row.make_params()); }

void App::dispatch(std::string_view id) { dispatch_passed_on(id, JsonValue::object()); }

void App::dispatch_passed_on(std::string_view id, JsonValue params) {
  if (is_routed(id, Routing::PrintView)) {
    if (host.submit_print) {
      if (command_observer) command_observer(id, params);
      if (commit_editor()) open_backstage(BackstagePage::Print);
    } else if (auto done = submit_print_job(std::move(params)); !done) {
      show_command_error(std::move(done).error());
    }
    return;
  }
  if (is_routed(id, Routing::PdfToHost) && host.pick_save_path && lacks_export_path(id, params)) {
    if (!commit_editor()) return;
    const std::optional<std::string> chosen =
        host.pick_save_path(stem_or_book1(display_name_or_book1(engine)) + ".pdf");
    if (!chosen) return;
    SentCommand exported =
        sent::export_pdf_to(std::move(params), std::filesystem::path(*chosen).replace_extension("pdf").string());
    if (auto started = start_pdf_export(exported.params); !started) show_command_error(std::move(started).error());
    return;
  }
  if (const std::optional<JsonValue> pdf = pdf_export_params(id, params)) {
    if (!commit_editor()) return;
    if (auto started = start_pdf_export(*pdf); !started) show_command_error(std::move(started).error());
    return;
  }
  if (auto done = run_command_tracking_copy(id, std::move(params)); !done)
    show_command_error(std::move(done).error());
}

void App::show_command_error(std::string error) {
  constexpr std::string_view kUnavailable = "is not available right now";
  if (const auto at = error.find(kUnavailable); at != std::string::npos) {
    // The reason alone: the command's id is no name a person knows.
    const std::string_view rest = std::string_view(error).substr(at + kUnavailable.size());
    const std::string reason = without_parameter_hint(rest.starts_with(": ") ? rest.substr(2) : rest);
    widgets.toast = Toast{reason.empty() ? std::move(error) : reason, now_ms()};
    return;
  }
  widgets.message_box = MessageBox{kProgramTitle, error_detail(error)};
}

}  // namespace tabulon::ui
