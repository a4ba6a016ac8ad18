// Saving and closing: save (as) by the path's format, encoding for callers without files,
// closing with or without the question, and exporting a sheet as CSV or a web page.
#include "helpers/file_bytes.hpp"
#include "cmd/file/file_commands.hpp"
#include "cmd/file/file_format.hpp"
#include "tabulon/core/ascii.hpp"
#include "tabulon/engine/command_params.hpp"
#include "tabulon/engine/engine.hpp"

namespace tabulon::engine::file {
namespace {

// An absent path means the workbook's own file, which save_to looks up.
struct PathParams {
  std::optional<std::string> path;
  static const jsonbook::RecordSpec& record_spec() {
    static const jsonbook::RecordTable table("PathParams", {param<&PathParams::path>("path")});
    return table.spec();
  }
};

struct SaveAsParams {
  std::optional<std::string> path;
  bool copy = false;
  static const jsonbook::RecordSpec& record_spec() {
    static const jsonbook::RecordTable table(
        "SaveAsParams", {param<&SaveAsParams::path>("path"), param<&SaveAsParams::copy>("copy")});
    return table.spec();
  }
};

// The text is used as a file extension in run_save_bytes.
struct SaveBytesParams {
  std::string format = "xlsx";
  static const jsonbook::RecordSpec& record_spec() {
    static const jsonbook::RecordTable table("SaveBytesParams", {param<&SaveBytesParams::format>("format")});
    return table.spec();
  }
};

struct CloseParams {
  bool force = false;
  static const jsonbook::RecordSpec& record_spec() {
    static const jsonbook::RecordTable table("CloseParams", {param<&CloseParams::force>("force")});
    return table.spec();
  }
};

// `path` is optional only for reading; run_export answers a missing one with its own error.
// Without `sheet` the active sheet stays chosen.
struct ExportParams {
  std::optional<std::string> path;
  std::optional<SheetParam> sheet;
  static const jsonbook::RecordSpec& record_spec() {
    using P = ExportParams;
    static const jsonbook::RecordTable table("ExportParams", {param<&P::path>("path"), param<&P::sheet>("sheet")});
    return table.spec();
  }
};

// "report.PDF" counts, while ".pdf" alone is a name without an extension. Only the last part of
// the path is searched, so dots in folder names do not matter.
bool extension_is_pdf(std::string_view path) {
  const std::string_view file = file_name_part(path);
  const auto dot = file.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return false;
  const std::string_view ext = file.substr(dot + 1);
  return core::eq_ignore_ascii_case(ext, "pdf");
}

// `copy` writes the file and leaves the workbook where it was: its path, its saved state and
// the stamp of its own file stay.
EngineResult<JsonValue> save_to(Engine& engine, std::optional<std::string_view> given, bool copy = false) {
  // The given path wins, then the active document's own path. With neither, a dialog is requested
  // and the null answer says that nothing was written.
  std::optional<std::string> target;
  if (given) target = std::string(*given);
  else if (engine.has_active_document() && engine.documents[engine.active].path)
    target = *engine.documents[engine.active].path;
  if (!target) {
    engine.ui_requests.emplace_back(DialogRequest{"saveAs", JsonValue::object()});
    return JsonValue();
  }
  // A PDF is an export of the pages, not a save: the workbook keeps its own path and state.
  if (extension_is_pdf(*target)) return engine.execute("file.exportPdf", JsonValue{{"path", *target}});
  auto doc = engine.active_document();
  if (!doc) return std::unexpected(doc.error());
  // A reference to the engine's own document, so the path, saved state and stamp set below take
  // effect there.
  Document& document = **doc;
  // A copy over the workbook's own file is a save of it.
  if (copy && document.path == *target) copy = false;
  std::optional<FileFormat> format = file_format_from_path(*target);
  // The remembered format applies only when writing back to the document's own path. "budget.bak"
  // opened as xlsx is saved as xlsx again, while a different unknown name is left to
  // workbook_bytes_for_path.
  if (!format && document.save_format && document.path == *target)
    format = static_cast<FileFormat>(*document.save_format);
  auto saved = format ? workbook_bytes(*document.workbook, *target, *format)
                      : workbook_bytes_for_path(*document.workbook, *target);
  if (!saved) return std::unexpected(saved.error());
  // A format made as it is written goes to the file piece by piece, never held whole.
  const ByteSource whole = [&](const ByteSink& sink) { return sink(saved->bytes); };
  // `whole` reads `saved` by reference and serves only when there is no stream, so `saved` has to
  // live until the write is done.
  auto written = write_file_atomic(*target, saved->stream ? saved->stream : whole, document.decrypted_mode);
  if (!written) return std::unexpected(saved_write_error(*saved, written.error()));
  // Only xlsx and JSON make the workbook count as saved and move it to the new path. Writing CSV,
  // TSV or HTML leaves both as they were, so unsaved changes are still asked about on closing.
  // This runs after the write succeeded, so a failed save changes neither.
  if (!copy && (format == FileFormat::Xlsx || format == FileFormat::Json)) {
    document.saved = document.workbook;
    document.path = *target;
  }
  // Comes after the path may have moved. It also covers a CSV written back over its own path,
  // which the block above skips; without a fresh stamp, already_open would report the program's
  // own write as a change on disk.
  if (!copy && document.path == *target) document.disk_stamp = file_stamp(*target);
  return JsonValue{{"path", *target}, {"bytes", *written}, {"warnings", saved->warnings}};
}

// With no path given, save_to falls back on the document's own path and asks only if there is
// none.
EngineResult<JsonValue> run_save(Engine& engine, const JsonValue& params) {
  TB_TRY(PathParams p, read_params<PathParams>(params));
  keep_path_bytes(params, p.path);
  return save_to(engine, p.path);
}

EngineResult<JsonValue> run_save_as(Engine& engine, const JsonValue& params) {
  TB_TRY(SaveAsParams p, read_params<SaveAsParams>(params));
  keep_path_bytes(params, p.path);
  const std::optional<std::string_view> path = p.path;
  // Unlike run_save, this does not fall back on the workbook's own path: a missing one opens the
  // dialog.
  if (!path) {
    engine.ui_requests.emplace_back(DialogRequest{"saveAs", JsonValue::object()});
    return JsonValue();
  }
  return save_to(engine, path, p.copy);
}

// Encodes the active workbook for a caller without files. The document's path, saved state and
// stamp do not change, so a dirty workbook stays dirty.
EngineResult<JsonValue> run_save_bytes(Engine& engine, const JsonValue& params) {
  TB_TRY(const SaveBytesParams p, read_params<SaveBytesParams>(params));
  auto doc = engine.active_document();
  if (!doc) return std::unexpected(doc.error());
  const std::string& format = p.format;
  // The made-up name lets the format be chosen by extension as for a real file: "csv" becomes
  // "x.csv".
  auto saved = workbook_bytes_for_path(*(*doc)->workbook, "x." + format);
  if (!saved) return std::unexpected(saved.error());
  // Taken out first, because the next step moves `saved` away.
  std::vector<std::string> warnings = std::move(saved->warnings);
  TB_TRY(const std::string bytes, whole_bytes(*std::move(saved)));
  // `stem` is a view into this string, so the name must be kept in a variable of its own.
  const std::string display = (*doc)->display_name();
  const std::string_view stem = file_stem(display);
  // Replaces the extension of the title: "Sales.xlsx" encoded as csv is named "Sales.csv". An
  // empty stem becomes "Book".
  return JsonValue{{"name", (stem.empty() ? std::string("Book") : std::string(stem)) + "." + format},
                   {"base64", file_base64_encode(bytes)},
                   {"bytes", bytes.size()},
                   {"warnings", std::move(warnings)}};
}

EngineResult<JsonValue> run_close(Engine& engine, const JsonValue& params) {
  TB_TRY(const CloseParams p, read_params<CloseParams>(params));
  auto doc = engine.active_document();
  if (!doc) return std::unexpected(doc.error());
  // A workbook with unsaved changes stays open unless `force` is set. The request asks the user,
  // and the answer says the same to callers that show no dialogs.
  if ((*doc)->is_dirty() && !p.force) {
    engine.ui_requests.emplace_back(DialogRequest{"saveChanges", JsonValue{{"title", (*doc)->display_name()}}});
    return JsonValue{{"closed", false}, {"dirty", true}};
  }
  engine.close_document(engine.active);
  return JsonValue{{"closed", true}};
}

// Serves both export commands, which differ only in `extension`. It leaves the document's path,
// saved state and stamp alone, since an export is not a save.
EngineResult<JsonValue> run_export(Engine& engine, const JsonValue& params, std::string_view extension) {
  TB_TRY(ExportParams p, read_params<ExportParams>(params));
  keep_path_bytes(params, p.path);
  const std::optional<std::string>& path = p.path;
  if (!path) return std::unexpected(EngineError::invalid_params("file.export", "missing `path`"));
  auto doc = engine.active_document();
  if (!doc) return std::unexpected(doc.error());
  // The sheet to export is chosen by making it the active one. Doing that on a copy keeps the
  // user's own active sheet where it is.
  model::Workbook copy = *(*doc)->workbook;
  if (p.sheet) {
    auto sheet = resolve_sheet(engine, p.sheet, std::nullopt);
    if (!sheet) return std::unexpected(sheet.error());
    copy.active_sheet = *sheet;
  }
  std::string target(*path);
  const std::string suffix = "." + std::string(extension);
  // The format follows the name, so the suffix is added when it is missing: "out" becomes
  // "out.csv" and "out.txt" becomes "out.txt.csv".
  if (!target.ends_with(suffix)) target += suffix;
  auto saved = workbook_bytes_for_path(copy, target);
  if (!saved) return std::unexpected(saved.error());
  // A long sheet's text comes in pieces, with no bytes of its own.
  const ByteSource whole = [&](const ByteSink& sink) { return sink(saved->bytes); };
  auto written = write_file_atomic(target, saved->stream ? saved->stream : whole, (*doc)->decrypted_mode);
  if (!written) return std::unexpected(saved_write_error(*saved, written.error()));
  // Reports the path really written, which can be longer than the one given.
  return JsonValue{{"path", target}, {"bytes", *written}, {"warnings", saved->warnings}};
}

}  // namespace

// All rows need an open workbook, and none can be undone. "file.saveBytes" has no menu and is not
// recorded.
std::vector<CommandSpec> save_rows() {
  const std::vector<std::string_view> file_menu = {"File"};
  const std::vector<std::string_view> export_menu = {"File", "Export"};
  return {
      {.id = "file.save", .label = "Save", .menu = file_menu,
       .params = "{path?} (xlsx by default; .csv/.tsv/.json/.html/.pdf by extension)",
       .enabled = enabled_when_workbook_open, .run = run_save, .undoable = false,
       .params_spec = &PathParams::record_spec},
      {.id = "file.saveAs", .label = "Save As…", .menu = file_menu,
       .params = "{path, copy?: bool} (.xlsx, .csv, .tsv, .json, .html, or .pdf: a PDF of the active sheet; "
                 "copy writes the file and keeps the workbook's own path)",
       .enabled = enabled_when_workbook_open, .run = run_save_as, .undoable = false,
       .params_spec = &SaveAsParams::record_spec},
      {.id = "file.saveBytes", .label = "Encode Workbook", .params = "{format?: xlsx|csv|tsv|json|html} → {base64}",
       .enabled = enabled_when_workbook_open, .run = run_save_bytes, .record = false, .undoable = false,
       .params_spec = &SaveBytesParams::record_spec},
      {.id = "file.close", .label = "Close", .menu = file_menu, .params = "{force?: bool}",
       .enabled = enabled_when_workbook_open, .run = run_close, .undoable = false,
       .params_spec = &CloseParams::record_spec},
      {.id = "file.exportCsv", .label = "Export as CSV", .menu = export_menu, .params = "{path, sheet?}",
       .enabled = enabled_when_workbook_open,
       .run = [](Engine& engine, const JsonValue& params) { return run_export(engine, params, "csv"); },
       .undoable = false, .params_spec = &ExportParams::record_spec},
      {.id = "file.exportHtml", .label = "Save as Web Page", .menu = export_menu, .params = "{path}",
       .enabled = enabled_when_workbook_open,
       .run = [](Engine& engine, const JsonValue& params) { return run_export(engine, params, "html"); },
       .undoable = false, .params_spec = &ExportParams::record_spec},
  };
}

}  // namespace tabulon::engine::file
