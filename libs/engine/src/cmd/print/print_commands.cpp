// "file.exportPdf", "file.print" and "file.printPreview": read the print options, paginate
// the active workbook's snapshot, then draw and write the pages (or only describe them).
#include "cmd/print/print_commands.hpp"

#include <cmath>

#include "cmd/print/page_render.hpp"
#include "helpers/file_bytes.hpp"
#include "tabulon/engine/command_params.hpp"
#include "tabulon/engine/engine.hpp"
#include "tabulon/engine/pdf_export.hpp"
#include "tabulon/jsonbook/records.hpp"
#include "tabulon/page/pagination.hpp"

namespace tabulon::engine::print {
namespace {

struct PrintParams {
  std::optional<std::string> path;
  std::optional<std::string> sheets;
  std::optional<std::string> range;
  std::optional<bool> fit_to_page;
  static const jsonbook::RecordSpec& record_spec() {
    using P = PrintParams;
    static const jsonbook::RecordTable table(
        "PrintParams", {param<&P::path>("path"), param<&P::sheets>("sheets"), param<&P::range>("range"),
                        param<&P::fit_to_page>("fitToPage")});
    return table.spec();
  }
};

struct PreviewParams {
  std::optional<JsonValue> page;
  std::optional<std::string> sheets;
  std::optional<std::string> range;
  std::optional<bool> fit_to_page;
  static const jsonbook::RecordSpec& record_spec() {
    using P = PreviewParams;
    static const jsonbook::RecordTable table(
        "PreviewParams", {param<&P::page>("page"), param<&P::sheets>("sheets"), param<&P::range>("range"),
                          param<&P::fit_to_page>("fitToPage")});
    return table.spec();
  }
};

struct Paginated {
  WorkbookPtr book;
  page::PrintJob job;
  const Document* document = nullptr;
};

// A print or an export writes every page; the preview lists them, as the Page Layout view does.
EngineResult<Paginated> paginate(Engine& engine, std::string_view id, const std::optional<std::string>& sheets,
                                 const std::optional<std::string>& range, std::optional<bool> fit,
                                 std::size_t page_limit) {
  auto options = page::parse_print_options(sheets, range, fit);
  if (!options) return std::unexpected(EngineError::invalid_params(id, options.error()));
  options->page_limit = page_limit;
  if (!engine.has_active_document()) return std::unexpected(EngineError::no_workbook());
  auto doc = engine.active_document();
  if (!doc) return std::unexpected(doc.error());
  Paginated out{(*doc)->workbook, {}, *doc};
  out.job = page::paginate_workbook(*out.book, *options);
  return out;
}

struct PrintedPdf {
  RenderedPdf pdf;
  std::vector<std::string> warnings;
  std::optional<std::uint32_t> mode;  ///< a decrypted document's pages are as private as its file
};

std::string thousands(std::size_t n) {
  std::string digits = std::to_string(n);
  for (auto at = static_cast<std::ptrdiff_t>(digits.size()) - 3; at > 0; at -= 3) digits.insert(static_cast<std::size_t>(at), ",");
  return digits;
}

// What the job could not print is said in the result, never dropped silently.
std::vector<std::string> job_warnings(const model::Workbook& book, const page::PrintJob& job,
                                      std::uint64_t missing, const PicturesLeftOut& pictures = {}) {
  std::vector<std::string> warnings;
  const std::string limit = thousands(job.page_limit);
  if (job.cut_short && *job.cut_short < book.sheets.size()) {
    warnings.push_back("The last pages of sheet `" + book.sheets[*job.cut_short]->name +
                       "` were left out: a print job holds at most " + limit + " pages.");
  }
  for (std::size_t sheet : job.left_out) {
    if (sheet >= book.sheets.size()) continue;
    warnings.push_back("Sheet `" + book.sheets[sheet]->name + "` was left out: a print job holds at most " + limit +
                       " pages.");
  }
  for (auto at = pictures.begin(); at != pictures.end();) {
    const std::size_t sheet = at->first;
    std::size_t count = 0;
    for (; at != pictures.end() && at->first == sheet; ++at) ++count;
    if (sheet >= book.sheets.size()) continue;
    warnings.push_back(count == 1 ? "1 picture on sheet `" + book.sheets[sheet]->name +
                                        "` was left out: it cannot be decoded."
                                  : std::to_string(count) + " pictures on sheet `" + book.sheets[sheet]->name +
                                        "` were left out: they cannot be decoded.");
  }
  if (missing > 0) {
    warnings.push_back(std::to_string(missing) + (missing == 1 ? " character" : " characters") +
                       " that no installed font can show printed as \"?\".");
  }
  return warnings;
}

// The pages drawn and written into `sink` as they are drawn, or into the result's bytes.
EngineResult<PrintedPdf> print_to_pdf(Engine& engine, const PrintParams& p, std::string_view id,
                                      const pdf::PdfStreamWriter::Sink* sink = nullptr) {
  TB_TRY(Paginated paginated, paginate(engine, id, p.sheets, p.range, p.fit_to_page, page::kWrittenPageLimit));
  const Document& document = *paginated.document;
  PrintedPdf out;
  if (sink != nullptr) {
    out.pdf = render_pages_pdf_to(*paginated.book, paginated.job.layouts, document.display_name(),
                                  document.path.value_or(""), *sink);
  } else {
    out.pdf = render_pages_pdf(*paginated.book, paginated.job.layouts, document.display_name(),
                               document.path.value_or(""));
    out.pdf.size = out.pdf.bytes.size();
  }
  out.warnings = job_warnings(*paginated.book, paginated.job, out.pdf.missing_characters, out.pdf.pictures_left_out);
  out.mode = document.decrypted_mode;
  return out;
}

JsonValue pdf_result(const PrintedPdf& printed) {
  return JsonValue{{"pages", printed.pdf.pages},
                   {"bytes", printed.pdf.bytes.size()},
                   {"base64", file_base64_encode(printed.pdf.bytes)},
                   {"warnings", printed.warnings}};
}

}  // namespace
}  // namespace tabulon::engine::print

namespace tabulon::engine {

EngineResult<PdfExportJob> take_pdf_export(Engine& engine, const JsonValue& params) {
  TB_TRY(print::PrintParams p, read_params<print::PrintParams>(params));
  keep_path_bytes(params, p.path);
  if (!p.path || p.path->empty()) return std::unexpected(EngineError::invalid_params("file.exportPdf", "missing `path`"));
  if (auto options = page::parse_print_options(p.sheets, p.range, p.fit_to_page); !options)
    return std::unexpected(EngineError::invalid_params("file.exportPdf", options.error()));
  if (!engine.has_active_document()) return std::unexpected(EngineError::no_workbook());
  auto doc = engine.active_document();
  if (!doc) return std::unexpected(doc.error());
  return PdfExportJob{(*doc)->workbook, *p.path, p.sheets, p.range, p.fit_to_page, (*doc)->display_name(),
                      (*doc)->path.value_or(""), (*doc)->decrypted_mode};
}

namespace {

// Into a file, the pages go to it as they are drawn, a mebibyte at a time: however many
// pages, the export holds one page and the piece being written. A piece the file refused (a
// full disk) ends the drawing: what would follow has nowhere to go, and kept it would grow to
// the whole rest of the file.
EngineResult<JsonValue> export_pdf_into_file(const PdfExportJob& job, const std::atomic<bool>* stop) {
  using namespace print;  // NOLINT(google-build-using-namespace): this file's own helpers
  auto options = page::parse_print_options(job.sheets, job.range, job.fit_to_page);
  if (!options) return std::unexpected(EngineError::invalid_params("file.exportPdf", options.error()));
  options->page_limit = page::kWrittenPageLimit;
  const auto stopped = [stop] { return stop != nullptr && stop->load(std::memory_order_relaxed); };
  const page::PrintJob paged = page::paginate_workbook(*job.book, *options);
  RenderedPdf pdf;
  const ByteSource source = [&](const ByteSink& write) {
    std::string piece;
    bool ok = true;
    const pdf::PdfStreamWriter::Sink sink = [&](std::string_view bytes) {
      if (!ok) return;
      piece += bytes;
      if (piece.size() >= (std::size_t{1} << 20)) {
        ok = write(piece);
        piece.clear();
      }
    };
    if (stopped()) return false;
    pdf = render_pages_pdf_to(*job.book, paged.layouts, job.title, job.source, sink,
                              [&] { return !ok || stopped(); });
    if (stopped()) return false;
    return ok && (piece.empty() || write(piece));
  };
  // A stop that comes once the file is in place is too late: the export says it finished.
  auto written = write_file_atomic(job.path, source, job.mode);
  if (!written && stopped())
    return std::unexpected(failed_error_from_str("The PDF export was cancelled; nothing was written."));
  if (!written) return std::unexpected(written.error());
  return JsonValue{{"pages", pdf.pages},
                   {"bytes", pdf.size},
                   {"path", job.path},
                   {"warnings", job_warnings(*job.book, paged, pdf.missing_characters, pdf.pictures_left_out)}};
}

}  // namespace

// Run on a thread of its own, nothing may escape it: a failure is an answer, and the
// temporary file has gone with it.
EngineResult<JsonValue> run_pdf_export(const PdfExportJob& job, const std::atomic<bool>* stop) {
  try {
    return export_pdf_into_file(job, stop);
  } catch (const std::bad_alloc&) {
    return std::unexpected(failed_error_from_str("There isn't enough memory to export the PDF; nothing was written."));
  } catch (const std::exception& e) {
    return std::unexpected(EngineError::internal("file.exportPdf", e.what()));
  } catch (...) {
    return std::unexpected(EngineError::internal("file.exportPdf", "panic"));
  }
}

}  // namespace tabulon::engine

namespace tabulon::engine::print {
namespace {

EngineResult<JsonValue> run_file_export_pdf(Engine& engine, const JsonValue& params) {
  TB_TRY(PrintParams p, read_params<PrintParams>(params));
  if (p.path && !p.path->empty()) {
    TB_TRY(const PdfExportJob job, take_pdf_export(engine, params));
    // The caller's cancel stops the export itself; one that comes once the file is in place
    // is too late, and the reply says it was written.
    auto done = run_pdf_export(job, engine.recalc_budget.cancel);
    if (done) engine.finished_past_cancel();
    return done;
  }
  TB_TRY(const PrintedPdf printed, print_to_pdf(engine, p, "file.exportPdf"));
  return pdf_result(printed);
}

EngineResult<JsonValue> run_file_print(Engine& engine, const JsonValue& params) {
  TB_TRY(const PrintParams p, read_params<PrintParams>(params));
  TB_TRY(const PrintedPdf printed, print_to_pdf(engine, p, "file.print"));
  JsonValue result = pdf_result(printed);
  if (p.path && !p.path->empty()) {
    if (auto written = write_file_atomic(*p.path, printed.pdf.bytes, printed.mode); !written)
      return std::unexpected(written.error());
    result["path"] = *p.path;
  }
  return result;
}

JsonValue single_number(double v) {
  const auto f = static_cast<float>(v);
  if (!std::isfinite(f)) return JsonValue();
  return static_cast<double>(f);
}

JsonValue describe_page(const model::Workbook& book, const page::PrintLayout& layout, std::size_t index,
                        std::uint64_t number) {
  const auto [row_band, col_band] = layout.pages[index];
  const page::Band rows = layout.row_bands[row_band];
  const page::Band cols = layout.col_bands[col_band];
  const core::RangeRef range{{rows.first, cols.first}, {rows.second, cols.second}};
  const double scale = std::isfinite(layout.scale)
                           ? static_cast<double>(static_cast<float>(std::round(static_cast<double>(layout.scale) * 1000) / 10))
                           : std::nan("");
  return JsonValue{
      {"page", number},
      {"sheet", book.sheets[layout.sheet]->name},
      {"range", range.to_a1()},
      {"rows", std::to_string(std::uint64_t{rows.first} + 1) + ":" + std::to_string(std::uint64_t{rows.second} + 1)},
      {"columns", core::column_letters(cols.first) + ":" + core::column_letters(cols.second)},
      {"scale", single_number(scale)},
      {"paper", layout.settings.paper},
      {"orientation", layout.settings.orientation == model::Orientation::Landscape ? "landscape" : "portrait"},
      {"width", single_number(layout.page_width)},
      {"height", single_number(layout.page_height)},
  };
}

EngineResult<JsonValue> print_preview(Engine& engine, const JsonValue& params) {
  TB_TRY(const PreviewParams p, read_params<PreviewParams>(params));
  TB_TRY(const Paginated paginated,
         paginate(engine, "file.printPreview", p.sheets, p.range, p.fit_to_page, page::kPageLimit));
  const model::Workbook& book = *paginated.book;
  std::vector<JsonValue> pages;
  std::uint64_t number = 0;
  for (const page::PrintLayout& layout : paginated.job.layouts) {
    if (layout.sheet >= book.sheets.size()) continue;
    for (std::size_t i = 0; i < layout.pages.size(); ++i) {
      ++number;
      const auto [r, c] = layout.pages[i];
      if (r < layout.row_bands.size() && c < layout.col_bands.size()) pages.push_back(describe_page(book, layout, i, number));
    }
  }
  const std::uint64_t total = paginated.job.page_count();
  const std::vector<std::string> warnings = job_warnings(book, paginated.job, 0);
  if (p.page && (p.page->is_number_unsigned() || (p.page->is_number_integer() && p.page->get<std::int64_t>() >= 0))) {
    const std::uint64_t wanted = std::max<std::uint64_t>(p.page->get<std::uint64_t>(), 1);
    for (const JsonValue& each : pages) {
      if (each["page"].get<std::uint64_t>() == wanted) {
        return JsonValue{{"pages", total}, {"page", each}, {"warnings", warnings}};
      }
    }
    return std::unexpected(
        EngineError::invalid_params_msg("file.printPreview", "there are only " + std::to_string(total) + " pages"));
  }
  return JsonValue{{"pages", total}, {"pageList", std::move(pages)}, {"warnings", warnings}};
}

}  // namespace

std::vector<CommandSpec> print_command_table() {
  const std::vector<std::string_view> file = {"File"};
  return {
      {.id = "file.exportPdf", .label = "Export as PDF", .menu = {"File", "Export"},
       .params = "{path?, sheets?: active|all, range?: \"A1:F40\" (active sheet), fitToPage?: bool} → {pages, bytes, "
                 "path} or {pages, bytes, base64} when no path. Honours each sheet's Page Setup.",
       .enabled = enabled_when_workbook_open, .run = run_file_export_pdf, .undoable = false,
       .params_spec = &PrintParams::record_spec},
      {.id = "file.print", .label = "Print…", .menu = file,
       .params = "{path?, sheets?: active|all, range?, fitToPage?: bool} → {pages, bytes, base64} — the PDF the UI "
                 "hands to the system print dialog",
       .enabled = enabled_when_workbook_open, .run = run_file_print, .undoable = false,
       .params_spec = &PrintParams::record_spec},
      {.id = "file.printPreview", .label = "Print Preview", .menu = file,
       .params = "{page? (1-based), sheets?: active|all, range?, fitToPage?} → {pages, pageList: [{page, sheet, range, "
                 "rows, columns, scale, paper, orientation, width, height}]}",
       .enabled = enabled_when_workbook_open, .run = print_preview, .record = false, .undoable = false,
       .params_spec = &PreviewParams::record_spec},
  };
}

}  // namespace tabulon::engine::print
