#include "cmd/file/file_format.hpp"

#include <algorithm>
#include <memory>
#include <set>

#include "helpers/file_bytes.hpp"
#include "core/row_fit.hpp"
#include "helpers/defined_names.hpp"
#include "helpers/html_export.hpp"
#include "tabulon/core/ascii.hpp"
#include "tabulon/core/text_build.hpp"
#include "tabulon/core/utf8.hpp"
#include "tabulon/jsonbook/workbook_json.hpp"
#include "tabulon/xlsx/encryption.hpp"
#include "tabulon/xlsx/external_links.hpp"
#include "tabulon/xlsx/file_kind.hpp"
#include "tabulon/xlsx/kept_content.hpp"
#include "tabulon/xlsx/ods_reader.hpp"
#include "tabulon/xlsx/package.hpp"
#include "tabulon/xlsx/workbook_reader.hpp"
#include "tabulon/xlsx/xls_reader.hpp"
#include "tabulon/xlsx/xlsb_reader.hpp"
#include "tabulon/xlsx/xlsx_writer.hpp"

namespace tabulon::engine {
namespace {

DecryptFailure failure_of(const xlsx::DecryptError& error) {
  switch (error.kind) {
    case xlsx::DecryptError::Kind::WrongPassword: return WrongPassword{};
    case xlsx::DecryptError::Kind::Unsupported: return UnsupportedEncryption{error.text};
    case xlsx::DecryptError::Kind::Damaged: break;
  }
  return DamagedEncryption{error.text};
}

// Standard and Agile encryption, read and decrypted by the package library.
class PackageDecryptor final : public Decryptor {
 public:
  std::optional<DecryptFailure> check(std::string_view bytes) const override {
    auto checked = xlsx::check_encrypted_package(bytes);
    if (!checked) return failure_of(checked.error());
    return std::nullopt;
  }
  std::variant<std::string, DecryptFailure> decrypt(std::string_view bytes, std::string_view password) const override {
    auto plain = xlsx::decrypt_package(bytes, password);
    if (!plain) return failure_of(plain.error());
    return std::move(*plain);
  }
};

const PackageDecryptor kPackageDecryptor;
const Decryptor* g_decryptor = &kPackageDecryptor;

EngineError fail(std::string message) { return failed_error_from_str(message); }

std::string quoted_name_error(std::string_view verb, std::string_view name, const xlsx::XlsxError& error) {
  return "We can't " + std::string(verb) + " '" + std::string(name) + "': " + error.display();
}

// A format this version reads but never writes.
std::string not_writable(std::string_view what) {
  return std::string(what) + " files can't be written. Save as .xlsx or another supported export format.";
}


EngineResult<OpenedWorkbook> read_package(std::string_view name, std::string_view bytes) {
  auto read = xlsx::read_xlsx(bytes);
  if (!read) return std::unexpected(fail(quoted_name_error("open", name, read.error())));
  OpenedWorkbook opened{std::move(read->workbook), std::move(read->warnings), read->trim_heaps};
  // The JSON stores live in hidden names: one that can't be read is kept as it is, and said so.
  for (std::string& warning : jsonbook::damaged_store_warnings(opened.workbook)) opened.warnings.push_back(std::move(warning));
  return opened;
}

// The importers of formats only read (legacy, binary and OpenDocument workbooks).
EngineResult<OpenedWorkbook> read_imported(std::string_view name, xlsx::XlsxResult<xlsx::ImportedWorkbook> read) {
  if (!read) return std::unexpected(fail(quoted_name_error("import", name, read.error())));
  return OpenedWorkbook{std::move(read->workbook), std::move(read->warnings)};
}

EngineResult<OpenedWorkbook> read_legacy_xls(std::string_view name, std::string_view bytes) {
  auto read = xlsx::read_xls(bytes);
  if (!read) return std::unexpected(fail(quoted_name_error("open", name, read.error())));
  return OpenedWorkbook{std::move(read->workbook), std::move(read->warnings)};
}

EngineResult<OpenedWorkbook> read_delimited(std::string_view name, std::string_view bytes, std::uint8_t delimiter) {
  auto imported = import_csv(bytes, CsvImportOptions{0, 1, delimiter, 0});
  if (!imported) return std::unexpected(fail(imported.error().display()));
  OpenedWorkbook opened{std::move(imported->workbook), {}};
  if (imported->rows_dropped) opened.warnings.emplace_back(kRowsDroppedWarning);
  if (imported->fields_dropped) opened.warnings.emplace_back(kFieldsDroppedWarning);
  if (imported->texts_cut) opened.warnings.emplace_back(kTextsCutWarning);
  name_sheet_after_file(opened.workbook, name);
  return opened;
}

bool holds_text_runs(const model::Workbook& workbook) {
  for (const auto& sheet : workbook.sheets) {
    for (const model::BandSlot& slot : sheet->cells.bands()) {
      for (const model::BandColumn& column : slot.band->columns()) {
        if (column.inputs->rich != 0) return true;
      }
    }
  }
  return false;
}

// A JSON workbook holds the model's cells and records only: what the package it was read from
// kept beside the model, and the fonts of runs inside a cell's text, are left out, and said.
std::vector<std::string> json_save_warnings(const model::Workbook& workbook) {
  std::vector<std::string> kinds = xlsx::kept_content_kinds(workbook);
  if (holds_text_runs(workbook)) kinds.emplace_back("text runs in fonts of their own (saved as plain text)");
  if (kinds.empty()) return {};
  std::string text = "what a JSON workbook cannot hold was left out: ";
  for (std::size_t i = 0; i < kinds.size(); ++i) text += (i == 0 ? "" : ", ") + kinds[i];
  return {std::move(text)};
}

}  // namespace

xlsx::FileKind detect_kind(std::string_view bytes) {
  static const xlsx::FileKindProbes probes = [] {
    xlsx::FileKindProbes p = xlsx::default_file_kind_probes();
    p.cfb_has_workbook_stream = &xlsx::cfb_has_workbook_stream;
    return p;
  }();
  return xlsx::detect_file_kind(bytes, probes);
}

std::string_view file_name_part(std::string_view path) {
  const auto slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

std::string_view file_stem(std::string_view file_name) {
  const auto dot = file_name.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return file_name;
  return file_name.substr(0, dot);
}

std::optional<FileFormat> file_format_from_path(std::string_view path) {
  const std::string_view file = file_name_part(path);
  const auto dot = file.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return std::nullopt;
  const std::string ext = core::ascii_lower(file.substr(dot + 1));
  static const std::pair<std::string_view, FileFormat> kTable[] = {
      {"xlsx", FileFormat::Xlsx}, {"xlsm", FileFormat::Xlsx}, {"xltx", FileFormat::Xlsx},
      {"xltm", FileFormat::Xlsx}, {"xls", FileFormat::Xls},   {"xlt", FileFormat::Xls},
      {"xlsb", FileFormat::Xlsb}, {"ods", FileFormat::Ods},   {"csv", FileFormat::Csv},
      {"tsv", FileFormat::Tsv},   {"tab", FileFormat::Tsv},   {"txt", FileFormat::Tsv},
      {"json", FileFormat::Json}, {"qxjson", FileFormat::Json}, {"html", FileFormat::Html},
      {"htm", FileFormat::Html},
  };
  for (const auto& [name, format] : kTable)
    if (name == ext) return format;
  return std::nullopt;
}

const Decryptor& current_decryptor() { return *g_decryptor; }

const Decryptor* set_decryptor(const Decryptor* decryptor) {
  const Decryptor* previous = g_decryptor;
  g_decryptor = decryptor ? decryptor : &kPackageDecryptor;
  return previous;
}

EngineError decryption_error_text(std::string_view name, const DecryptFailure& failure) {
  const std::string n(name);
  if (std::holds_alternative<WrongPassword>(failure))
    return fail(std::string(kWrongPassword));
  if (const auto* unsupported = std::get_if<UnsupportedEncryption>(&failure))
    return fail("'" + n + "' uses " + unsupported->description +
                " encryption, which Merrow Tessel can't open yet. Remove the password in the program that made it "
                "and try again.");
  return fail("We can't open '" + n + "': the encrypted file is damaged (" +
              std::get<DamagedEncryption>(failure).detail + ").");
}

EngineResult<SavedBytes> workbook_bytes(const model::Workbook& workbook, std::string_view path, FileFormat format) {
  auto active_text = [&](std::uint8_t delimiter) -> EngineResult<SavedBytes> {
    if (workbook.active_sheet >= workbook.sheets.size()) return SavedBytes{};
    const model::Sheet& sheet = *workbook.sheets[workbook.active_sheet];
    const std::optional<core::RangeRef> used = sheet.used_range();
    // A short sheet's text is made here, its errors reported before any file is written.
    if (!used || used->end.row - used->start.row < kDelimitedStreamRows) {
      auto text = sheet_delimited_text(workbook, sheet, delimiter);
      if (!text) return std::unexpected(std::move(text).error());
      return SavedBytes{std::move(*text), {}};
    }
    // A long sheet's text goes to the file piece by piece as the pieces are written, never joined.
    auto failure = std::make_shared<std::optional<EngineError>>();
    return SavedBytes{{}, {}, [&workbook, &sheet, delimiter, failure](const ByteSink& sink) {
                        auto written = write_delimited_in_order(sheet, delimiter, kDelimitedTextLimit, workbook, sink);
                        if (written) return *written;
                        *failure = failed_error_from_str(written.error().display());
                        return false;
                      },
                      failure};
  };
  switch (format) {
    case FileFormat::Xlsx: {
      // Kept links to other workbooks are made to suit the folder written to.
      xlsx::RebasedLinks links;
      if (workbook.source_path)
        if (const auto folder = absolute_folder(path))
          links = xlsx::rebase_external_links(workbook, std::filesystem::path(*folder) / std::string(file_name_part(path)));
      auto saved = xlsx::write_xlsx_pieces(links.workbook ? *links.workbook : workbook, xlsx::xlsx_variant_from_path(path));
      if (!saved) return std::unexpected(fail(saved.error().display()));
      for (std::string& warning : links.warnings) saved->warnings.push_back(std::move(warning));
      if (saved->pieces.size() == 1) return SavedBytes{std::move(saved->pieces.front()), std::move(saved->warnings)};
      // A large package's pieces are written one after another, never joined.
      auto held = std::make_shared<const std::vector<std::string>>(std::move(saved->pieces));
      return SavedBytes{{}, std::move(saved->warnings), [held](const ByteSink& sink) {
                          for (const std::string& piece : *held)
                            if (!sink(piece)) return false;
                          return true;
                        }};
    }
    case FileFormat::Xls:
      return std::unexpected(
          fail("Legacy 97-2003 (.xls) files can't be written. Save as .xlsx or another supported export format."));
    case FileFormat::Xlsb: return std::unexpected(fail(not_writable("XLSB")));
    case FileFormat::Ods: return std::unexpected(fail(not_writable("ODS")));
    case FileFormat::Csv:
      return active_text(workbook.csv_delimiter.value_or(','));
    case FileFormat::Tsv:
      return active_text('\t');
    case FileFormat::Json:
      return SavedBytes{{}, json_save_warnings(workbook), [&workbook](const ByteSink& sink) {
                          return jsonbook::write_workbook_json(workbook, sink);
                        }};
    case FileFormat::Html: {
      TB_TRY(std::string text, html::export_document(workbook, workbook.active_sheet));
      return SavedBytes{std::move(text), {}};
    }
  }
  return std::unexpected(fail("unknown file format"));
}

EngineResult<std::string> whole_bytes(SavedBytes&& saved) {
  if (!saved.stream) return std::move(saved.bytes);
  std::string bytes;
  const bool made = saved.stream([&](std::string_view piece) {
    bytes += piece;
    return true;
  });
  if (!made) return std::unexpected(saved_write_error(saved, fail("the file's contents could not be made")));
  return bytes;
}

EngineError saved_write_error(const SavedBytes& saved, EngineError write_error) {
  if (saved.stream_failure && *saved.stream_failure) return **saved.stream_failure;
  return write_error;
}

EngineResult<SavedBytes> workbook_bytes_for_path(const model::Workbook& workbook, std::string_view path) {
  const auto format = file_format_from_path(path);
  if (!format) {
    std::string_view shown = file_name_part(path);
    if (shown.empty()) shown = path;
    return std::unexpected(
        fail(std::string(shown) + ": unknown file format. Save as .xlsx, .csv, .tsv, .json or .html."));
  }
  return workbook_bytes(workbook, path, *format);
}

namespace {

// Drops the defined names no formula could use or a workbook file could hold: those that are
// not valid names, and of the names one scope gives twice (letter case aside) the later.
std::vector<std::string> keep_usable_names(model::Workbook& workbook) {
  std::set<std::pair<std::optional<std::size_t>, std::string>> seen;
  bool invalid = false, repeated = false;
  std::erase_if(workbook.names, [&](const model::DefinedName& defined) {
    if (!formulas::is_valid_defined_name(defined.name)) {
      invalid = true;
      return true;
    }
    if (!seen.emplace(defined.scope, core::ascii_lower(defined.name)).second) {
      repeated = true;
      return true;
    }
    return false;
  });
  std::vector<std::string> warnings;
  if (invalid) warnings.emplace_back("some defined names were not valid names and were dropped");
  if (repeated) warnings.emplace_back("some defined names were given twice in one scope; the later ones were dropped");
  return warnings;
}

// The JSON workbook form: read, checked against what the model relies on, and only then
// handed over; a damaged store in a hidden name is kept and reported.
EngineResult<OpenedWorkbook> read_json_workbook(std::string_view bytes) {
  constexpr std::string_view kNotJson = "not a Merrow Tessel JSON workbook: ";
  auto read = jsonbook::parse_workbook_json(bytes);
  if (!read) return std::unexpected(fail(std::string(kNotJson) + read.error().text()));
  OpenedWorkbook opened;
  // A workbook without sheets opens as a new one.
  if (read->sheets.empty()) return opened;
  opened.workbook = std::move(*read);
  opened.workbook.styles.rebuild_index();
  if (auto refused = jsonbook::check_workbook(opened.workbook)) {
    return std::unexpected(fail(std::string(kNotJson) + *refused));
  }
  opened.warnings = jsonbook::fit_workbook_limits(opened.workbook);
  for (std::string& warning : keep_usable_names(opened.workbook)) opened.warnings.push_back(std::move(warning));
  for (std::string& warning : jsonbook::damaged_store_warnings(opened.workbook))
    opened.warnings.push_back(std::move(warning));
  return opened;
}

}  // namespace

EngineResult<OpenedWorkbook> import_workbook_bytes(std::string_view name, std::string_view bytes) {
  return import_workbook_bytes(name, bytes, detect_kind(bytes));
}

EngineResult<OpenedWorkbook> import_workbook_bytes(std::string_view name, std::string_view bytes,
                                                   xlsx::FileKind kind) {
  using xlsx::FileKind;
  switch (kind) {
    case FileKind::Xlsx:
      // A package named as OpenDocument that is no workbook package fails as OpenDocument: its
      // mimetype is missing or wrong, which the OpenDocument reader says.
      if (file_format_from_path(name) == FileFormat::Ods) {
        auto opened = read_package(name, bytes);
        if (opened) return opened;
        return read_imported(name, xlsx::read_ods(bytes));
      }
      return read_package(name, bytes);
    case FileKind::Xlsb: return read_imported(name, xlsx::read_xlsb(bytes));
    case FileKind::Ods: return read_imported(name, xlsx::read_ods(bytes));
    case FileKind::Xls: return read_legacy_xls(name, bytes);
    case FileKind::CompoundFile:
      return std::unexpected(fail("'" + std::string(name) +
                                  "' is a legacy binary file but not a BIFF8 workbook (no workbook stream). "
                                  "Merrow Tessel can't open it."));
    case FileKind::Text:
    case FileKind::Unknown:
      // Read as text, a picture or a program would fill a sheet with its bytes.
      if (const auto foreign = xlsx::foreign_file_kind(bytes)) {
        return std::unexpected(fail("'" + std::string(file_name_part(name)) + "' is " + std::string(*foreign) +
                                    ", not a workbook. Merrow Tessel can't open it."));
      }
      break;
    case FileKind::EncryptedOoxml: break;
  }
  const auto format = file_format_from_path(name);
  // A name that asks for a binary or OpenDocument workbook gets that reader's own refusal.
  if (format == FileFormat::Xlsb && kind != FileKind::EncryptedOoxml) return read_imported(name, xlsx::read_xlsb(bytes));
  if (format == FileFormat::Ods) return read_imported(name, xlsx::read_ods(bytes));
  if (format == FileFormat::Xlsx && kind != FileKind::Text) return read_package(name, bytes);
  if (format == FileFormat::Json) return read_json_workbook(bytes);
  auto opened = read_delimited(name, bytes, format == FileFormat::Tsv ? '\t' : 0);
  // A workbook's name on plain text: say so rather than show the text as if it were the book.
  if (opened && (format == FileFormat::Xlsx || format == FileFormat::Xls)) {
    opened->warnings.insert(opened->warnings.begin(),
                            "'" + std::string(file_name_part(name)) + "' is not a workbook package; it was read as text.");
  }
  return opened;
}

EngineResult<OpenedWorkbook> open_workbook_bytes(std::string_view name, std::string_view bytes,
                                                 std::optional<std::string_view> password,
                                                 std::optional<xlsx::FileKind> kind) {
  if (!kind) kind = detect_kind(bytes);
  if (*kind != xlsx::FileKind::EncryptedOoxml) {
    auto opened = import_workbook_bytes(name, bytes, *kind);
    if (opened) fit_rows_after_open(opened->workbook);
    return opened;
  }
  const Decryptor& decryptor = current_decryptor();
  if (!password) {
    if (auto refused = decryptor.check(bytes)) return std::unexpected(decryption_error_text(name, *refused));
    return std::unexpected(fail("'" + std::string(name) + "' is password-protected. Enter its password to open it."));
  }
  auto decrypted = decryptor.decrypt(bytes, *password);
  if (auto* failure = std::get_if<DecryptFailure>(&decrypted))
    return std::unexpected(decryption_error_text(name, *failure));
  const std::string& plain = std::get<std::string>(decrypted);
  if (detect_kind(plain) == xlsx::FileKind::EncryptedOoxml)
    return std::unexpected(fail("We can't open '" + std::string(name) +
                                "': the encrypted file is damaged (it holds another encrypted file)."));
  auto opened = import_workbook_bytes(name, plain);
  if (!opened) return opened;
  fit_rows_after_open(opened->workbook);
  std::vector<std::string> warnings;
  warnings.reserve(opened->warnings.size() + 1);
  warnings.emplace_back(kPasswordNote);
  for (std::string& warning : opened->warnings) warnings.push_back(std::move(warning));
  opened->warnings = std::move(warnings);
  return opened;
}

void fit_rows_after_open(model::Workbook& workbook) {
  // A row none of whose cells can need a height keeps what the file gave it, and so does a row
  // the file gave a height: its producer measured it with the fonts it was written for, and a
  // refit by our measure would redraw one line two lines tall.
  for (std::size_t s = 0; s < workbook.sheets.size(); ++s) {
    for (const std::uint32_t row : rows_needing_fit(workbook, *workbook.sheets[s])) {
      const auto& rows = workbook.sheets[s]->rows;
      if (const auto it = rows.find(row); it != rows.end() && it->second.size) continue;
      autofit_row_after_edit(workbook, s, row);
    }
  }
}

void name_sheet_after_file(model::Workbook& workbook, std::string_view name) {
  if (workbook.sheets.empty()) return;
  const std::string_view stem = file_stem(file_name_part(name));
  // A name that is not UTF-8 would carry its stray bytes into every file the book is saved as.
  if (!core::is_valid_utf8(stem)) return;
  std::string kept = core::strip_invalid_sheet_name_chars(stem, model::kMaxSheetNameLength);
  const auto first = kept.find_first_not_of('\'');
  if (first == std::string::npos) return;
  kept = kept.substr(first, kept.find_last_not_of('\'') - first + 1);
  if (core::eq_ignore_ascii_case(kept, "history")) return;
  workbook.sheet_mut(0)->name = kept;
}

}  // namespace tabulon::engine
