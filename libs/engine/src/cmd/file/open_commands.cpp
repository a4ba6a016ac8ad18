// Opening: a new workbook, and a file (or bytes) read into a document of its own.
#include <cstdio>

#include "helpers/file_bytes.hpp"
#include "cmd/file/file_commands.hpp"
#include "cmd/file/file_format.hpp"
#include "core/recalc_bridge.hpp"
#include "sample/sample.hpp"
#include "tabulon/core/discard.hpp"
#include "tabulon/core/kept_pages.hpp"
#include "tabulon/core/utf8.hpp"
#include "tabulon/engine/command_params.hpp"
#include "tabulon/engine/engine.hpp"
#include "tabulon/xlsx/file_kind.hpp"

namespace tabulon::engine {
namespace file {
namespace {

JsonValue sheet_names(const model::Workbook& workbook) {
  JsonValue names = JsonValue::array();
  for (const auto& sheet : workbook.sheets) names.push_back(sheet->name);
  return names;
}

// The name ends up in titles and JSON answers, which hold UTF-8 text, so an empty name or one with
// invalid bytes becomes "Book".
std::string text_or_book(std::string_view text) {
  return text.empty() || !core::is_valid_utf8(text) ? std::string("Book") : std::string(text);
}

std::string grouped_count(std::size_t n) {
  std::string digits = std::to_string(n);
  // Works from the right so that the positions still to come do not shift: 1234567 becomes
  // 1234,567 and then 1,234,567. Stopping at 3 keeps "123" free of a leading comma.
  for (std::size_t at = digits.size(); at > 3; at -= 3) digits.insert(at - 3, 1, ',');
  return digits;
}

// What a first recalculation cut short by its time limit says.
std::optional<std::string> out_of_time_warning(const Document& doc, const calc::EvalBudget& budget) {
  // The count comes from the document's last calculation, so the document must have been built
  // before this is asked.
  const std::size_t cut = doc.calc->graph.last_out_of_time_count;
  if (cut == 0) return std::nullopt;
  const auto millis = budget.max_recalc_time.count();
  char seconds[32];
  // 2000 ms prints as "2" and 1500 ms as "1.5". The singular "second" is used for exactly 1000 ms.
  std::snprintf(seconds, sizeof seconds, millis % 1000 == 0 ? "%.0f" : "%.1f", static_cast<double>(millis) / 1000.0);
  const bool one = cut == 1;
  return "Calculation stopped after " + std::string(seconds) + (millis == 1000 ? " second: " : " seconds: ") +
         grouped_count(cut) + (one ? " formula was" : " formulas were") + " not calculated and " +
         (one ? "shows" : "show") + " #CALC!.";
}

// The untouched blank workbook a first open replaces.
bool only_untouched_blank(const Engine& engine) {
  if (engine.documents.size() != 1 || engine.active != 0) return false;
  const Document& doc = engine.documents[0];
  // An undo entry counts as touched even when the workbook is no longer dirty, since replacing it
  // would lose that history.
  if (doc.path || doc.is_dirty() || !doc.undo.empty()) return false;
  for (const auto& sheet : doc.workbook->sheets)
    if (sheet->cells.size() != 0) return false;
  return true;
}

// The table is a static inside the function, built on first use, so a command row can hold the
// function's address without depending on start-up order. The other parameter records do the same.
struct NewParams {
  std::optional<std::string> sample;
  static const jsonbook::RecordSpec& record_spec() {
    static const jsonbook::RecordTable table("NewParams", {param<&NewParams::sample>("sample")});
    return table.spec();
  }
};

// `base64` wins when `path` is given too. With neither, run_open asks for a file through a dialog.
struct OpenParams {
  std::optional<std::string> path;
  std::optional<std::string> base64;
  std::optional<std::string> name;  ///< the file name of `base64` bytes
  std::optional<std::string> password;
  static const jsonbook::RecordSpec& record_spec() {
    using P = OpenParams;
    static const jsonbook::RecordTable table("OpenParams", {param<&P::path>("path"), param<&P::base64>("base64"),
                                                            param<&P::name>("name"), param<&P::password>("password")});
    return table.spec();
  }
};

EngineResult<JsonValue> run_new(Engine& engine, const JsonValue& params) {
  // A "sample" that is not text counts as absent: the blank workbook.
  JsonValue checked = params;
  if (checked.is_object() && checked.contains("sample") && !checked["sample"].is_string()) checked.erase("sample");
  TB_TRY(const NewParams p, read_params<NewParams>(checked));
  if (p.sample) {
    // A script that broke also ends here: no half-built sample is handed out.
    std::optional<model::Workbook> built = sample::build(*p.sample);
    if (!built) {
      std::string list;
      for (const std::string_view name : sample::names()) list += (list.empty() ? "" : ", ") + std::string(name);
      return std::unexpected(
          EngineError::invalid_params_here("unknown sample \"" + *p.sample + "\" (the samples: " + list + ")"));
    }
    // A sample has no path, so a first save without one asks where to put it.
    engine.add_document(Document(std::move(*built), std::nullopt, sample::title(*p.sample), engine.recalc_budget));
  } else {
    engine.new_workbook();
  }
  // Reads engine.active, so both branches above must leave the new document active.
  return JsonValue{{"index", engine.active}, {"title", engine.documents[engine.active].display_name()}};
}

// A path already open is switched to, never read again: edits in the open copy are not lost
// to a reread. When the file changed on disk since this copy read or wrote it, the answer
// (and a message) says the open copy was kept.
JsonValue already_open(Engine& engine, std::size_t index, const std::string& path) {
  JsonValue answer{{"index", index}, {"alreadyOpen", true}};
  const std::optional<FileStamp>& known = engine.documents[index].disk_stamp;
  const std::optional<FileStamp> now = file_stamp(path);
  // Without both stamps a change cannot be told, so the plain answer is given.
  if (!known || !now || *known == *now) return answer;
  // A path may hold bytes that are not UTF-8; they are repaired because the note goes into JSON
  // and a message.
  std::string note = core::repair_utf8(path) + " has changed on disk since it was opened; the open copy was kept. "
                            "Close it and open the file again to read the changes.";
  answer["changedOnDisk"] = true;
  answer["warnings"] = JsonValue::array({note});
  engine.ui_requests.emplace_back(NoticeRequest{std::move(note)});
  return answer;
}

// Reads the bytes, turns them into a workbook, lets the bytes go, then builds and adds the
// document. Each failure returns before the document list is touched, so a file that cannot be
// opened leaves the open workbooks as they were.
EngineResult<JsonValue> run_open(Engine& engine, const JsonValue& params) {
  TB_TRY(OpenParams p, read_params<OpenParams>(params));
  keep_path_bytes(params, p.path);
  const std::optional<std::string>& base64 = p.base64;
  const std::optional<std::string>& path = p.path;
  const std::optional<std::string_view> password = p.password;
  std::string decoded_bytes, name;
  FilePages file_bytes;
  std::optional<FileStamp> stamp;
  if (base64) {
    // Unnamed bytes are treated as "Book.xlsx", which supplies both the extension and the title.
    name = p.name.value_or("Book.xlsx");
    auto decoded = file_base64_decode(*base64);
    if (!decoded) return std::unexpected(EngineError::invalid_params_here("invalid base64"));
    decoded_bytes = std::move(*decoded);
  } else if (path) {
    for (std::size_t i = 0; i < engine.documents.size(); ++i) {
      // Paths are compared as text, so another spelling of the same file counts as another file.
      // Imported and decrypted workbooks have no path until they are saved, so opening their
      // source again reads it again.
      if (engine.documents[i].path == *path) {
        engine.active = i;
        return already_open(engine, i, *path);
      }
    }
    auto read = read_file_pages(*path);
    if (!read) return std::unexpected(read.error());
    stamp = file_stamp(*path);
    file_bytes = std::move(*read);
    name = std::string(*path);
  } else {
    // The null answer means that nothing was opened and that the request now waits for the dialog.
    engine.ui_requests.emplace_back(DialogRequest{"open", JsonValue::object(), "`path` or `base64`"});
    return JsonValue();
  }
  const std::string_view bytes = base64 ? std::string_view(decoded_bytes) : file_bytes.view();
  // Found while the bytes still exist. Later steps use this kind and not the view, which is no
  // longer valid once the buffers are given away below.
  const xlsx::FileKind kind = detect_kind(bytes);
  auto opened = open_workbook_bytes(name, bytes, password, kind);
  // Nothing read keeps a view of the bytes: a large file's pages are kept for the
  // recalculation's large arrays, which would otherwise wait for fresh pages, and what they
  // leave goes once the document is made; other bytes are freed beside the recalculation.
  struct KeptUntilMade {
    // Runs on each way out, so a failed open does not hold on to the pages either. On success they
    // are already discarded further down.
    ~KeptUntilMade() { core::discard_kept_pages(); }
  } kept_until_made;
  // Smaller buffers are simply freed when the function ends.
  if (bytes.size() >= core::kDiscardAsideBytes) {
    if (base64) {
      core::discard_aside(std::move(decoded_bytes));
    } else if (!file_bytes.give_pages_for_reuse()) {
      core::discard_aside(std::move(file_bytes));
    }
  }
  // Checked after the release above, so a failed open lets go of a large buffer too.
  if (!opened) return std::unexpected(opened.error());
  model::Workbook& workbook = opened->workbook;
  // Only a workbook opened by path gets a source path, and it is made absolute so that it does not
  // depend on the working folder. Bytes from base64 have none.
  workbook.source_path.reset();
  if (path) {
    if (const auto folder = absolute_folder(*path))
      workbook.source_path = std::filesystem::path(*folder) / std::string(file_name_part(*path));
  }

  const auto format = file_format_from_path(name);
  // Either the extension or the content is enough: bytes of kind Xlsb count as imported even under
  // an .xlsx name.
  const bool imported = format == FileFormat::Xls || format == FileFormat::Xlsb || format == FileFormat::Ods ||
                        kind == xlsx::FileKind::Xlsb || kind == xlsx::FileKind::Ods || kind == xlsx::FileKind::Xls;
  std::string doc_name;
  std::optional<std::string> doc_path;
  if (imported) {
    // "sales.xls" becomes "sales (imported).xlsx" and gets no path, so a plain save asks for a
    // place and does not write over the source.
    doc_name = text_or_book(file_stem(file_name_part(name))) + " (imported).xlsx";
  } else {
    doc_name = text_or_book(file_name_part(name));
    // A decrypted workbook gets no path either, so a plain save does not replace the protected
    // file.
    if (path && kind != xlsx::FileKind::EncryptedOoxml) doc_path = std::string(*path);
  }
  // Done only after the open succeeded, and before the new document is added, so that the index
  // returned below is still right: a first file gets index 0.
  if (only_untouched_blank(engine)) engine.close_document(0);
  Document doc(std::move(workbook), doc_path, doc_name, engine.recalc_budget, engine.recalculate_on_open);
  // Must come before the message and the answer, which are both made from this list.
  if (auto warning = out_of_time_warning(doc, engine.recalc_budget)) opened->warnings.push_back(std::move(*warning));
  // A file such as "budget.bak" that holds xlsx content has no format by name. Recording it lets
  // save_to write the same path again as xlsx.
  if (!format && kind == xlsx::FileKind::Xlsx) doc.save_format = static_cast<std::uint8_t>(FileFormat::Xlsx);
  // Saving later passes this mode of the protected file to the write.
  if (path && kind == xlsx::FileKind::EncryptedOoxml) doc.decrypted_mode = file_mode(*path);
  // The stamp describes the file at the document's own path, so a document without a path gets
  // none. already_open compares it with the file on disk.
  if (doc_path) doc.disk_stamp = stamp;
  const std::size_t index = engine.add_document(std::move(doc));
  core::discard_kept_pages();
  // After the recalculation, which took what it could of that memory again.
  if (opened->trim_heaps) core::trim_heaps_aside();

  // The message is shortened and leaves out the password note; the answer below carries the full
  // list.
  if (auto message = import_warning_message(opened->warnings)) engine.ui_requests.emplace_back(NoticeRequest{*message});
  // `doc` was moved into the engine, so the title and sheets are read from the stored document.
  const Document& added = engine.documents[index];
  return JsonValue{{"index", index},
                   {"title", added.display_name()},
                   {"sheets", sheet_names(*added.workbook)},
                   {"warnings", opened->warnings}};
}

}  // namespace

// Both commands work with no workbook open, hence always_enabled.
std::vector<CommandSpec> open_rows() {
  return {
      {.id = "file.new", .label = "New Workbook", .menu = {"File"},
       .params = R"({sample?: "budget"|"sales"|"grades"})", .enabled = always_enabled, .run = run_new,
       .undoable = false, .params_spec = &NewParams::record_spec},
      {.id = "file.open", .label = "Open…", .menu = {"File"},
       .params = "{path} | {name, base64}, plus {password} for a password-protected workbook (xlsx, xlsm, xls "
                 "import, xlsb and ods data import, csv, tsv, txt, json)",
       .enabled = always_enabled, .run = run_open, .undoable = false, .params_spec = &OpenParams::record_spec},
  };
}

}  // namespace file

// Shows at most five warnings and counts the rest: seven give five texts and "2 additional import
// warnings." A list with nothing but the password note gives no message.
std::optional<std::string> import_warning_message(const std::vector<std::string>& warnings) {
  constexpr std::size_t kShown = 5;
  // These are views into `warnings`, which must stay unchanged until the text is built.
  std::vector<std::string_view> shown;
  for (const auto& warning : warnings)
    if (warning != kPasswordNote) shown.push_back(warning);
  if (shown.empty()) return std::nullopt;
  std::string text;
  for (std::size_t i = 0; i < shown.size() && i < kShown; ++i) {
    if (i) text += "\n\n";
    text += shown[i];
  }
  if (shown.size() > kShown) text += "\n\n" + std::to_string(shown.size() - kShown) + " additional import warnings.";
  return text;
}

}  // namespace tabulon::engine
