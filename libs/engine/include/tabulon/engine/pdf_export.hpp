// A PDF export into a file that may run on a thread of its own, so a window stays live while
// a long one runs: `take_pdf_export` reads the parameters and holds the active document's
// snapshot on the engine's thread; `run_pdf_export` paginates, draws and writes that snapshot
// from any thread, so edits made meanwhile do not reach the pages. `file.exportPdf` into a
// file is the two in turn.
//
//   auto job = take_pdf_export(engine, {{"path", "/tmp/out.pdf"}});
//   std::atomic<bool> stop{false};
//   std::thread worker([&] { auto done = run_pdf_export(*job, &stop); });
#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>

#include "tabulon/engine/document.hpp"
#include "tabulon/engine/engine_error.hpp"
#include "tabulon/engine/json.hpp"

namespace tabulon::engine {

class Engine;

/// What an export needs of its document, taken when it starts.
struct PdfExportJob {
  WorkbookPtr book;  ///< the snapshot the pages are drawn from
  std::string path;  ///< the file written, as the system's bytes
  std::optional<std::string> sheets;
  std::optional<std::string> range;
  std::optional<bool> fit_to_page;
  std::string title;   ///< the document's name, for the file's title and the page headers
  std::string source;  ///< the document's own path, for the page headers
  std::optional<std::uint32_t> mode;  ///< a decrypted document's pages are as private as its file
};

/// Reads `file.exportPdf`'s parameters (a `path` required) and holds the active document's
/// snapshot; fails as the command would on wrong parameters or without a workbook.
[[nodiscard]] EngineResult<PdfExportJob> take_pdf_export(Engine& engine, const JsonValue& params);

/// Writes the job's pages into its file, through a temporary beside it, and answers as
/// `file.exportPdf` does ({pages, bytes, path, warnings}). With `stop` raised it ends at the
/// next page, writes nothing and fails with "The PDF export was cancelled; nothing was written."
/// A file that refuses a write (a full disk) ends the drawing too. Never throws: running out
/// of memory is an error like the others, and no temporary file is left after a failure.
[[nodiscard]] EngineResult<JsonValue> run_pdf_export(const PdfExportJob& job,
                                                     const std::atomic<bool>* stop = nullptr);

}  // namespace tabulon::engine
