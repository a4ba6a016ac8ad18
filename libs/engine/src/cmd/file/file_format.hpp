// The format layer under the file commands: which format a file name names, a workbook as
// the bytes of a file, and file bytes as a workbook (content first, then the name).
//
//   auto saved = workbook_bytes_for_path(workbook, "out.tsv");      // tab-separated text
//   auto opened = open_workbook_bytes("data.csv", bytes, std::nullopt);
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "helpers/file_bytes.hpp"
#include "tabulon/engine/engine_error.hpp"
#include "tabulon/model/workbook.hpp"
#include "tabulon/xlsx/error.hpp"
#include "tabulon/xlsx/file_kind.hpp"

namespace tabulon::engine {

enum class FileFormat : std::uint8_t { Xlsx = 0, Xls, Xlsb, Ods, Csv, Tsv, Json, Html };

/// What the bytes are. An encrypted package is told by its compound-file directory; a legacy
/// workbook still by the UTF-16 name of its stream in the bytes.
[[nodiscard]] xlsx::FileKind detect_kind(std::string_view bytes);

/// The format the extension of the path's file name names, or none.
[[nodiscard]] std::optional<FileFormat> file_format_from_path(std::string_view path);
/// The file-name part of a path (after its last '/').
[[nodiscard]] std::string_view file_name_part(std::string_view path);
/// The file name up to its last dot (the whole name without one, or with only a leading one).
[[nodiscard]] std::string_view file_stem(std::string_view file_name);

/// A workbook read from a file, and the warnings shown to the user.
struct OpenedWorkbook {
  model::Workbook workbook;
  std::vector<std::string> warnings;
  bool trim_heaps = false;  ///< as `xlsx::ImportedWorkbook::trim_heaps`
};

inline constexpr std::string_view kPasswordNote =
    "This workbook was password-protected. Merrow Tessel saves it without the password.";
/// What a wrong password gets, typed in a dialog.
inline constexpr std::string_view kWrongPassword = "The password is incorrect. Check that Caps Lock is off and try again.";

/// Why a decryption failed.
struct WrongPassword {};
struct UnsupportedEncryption {
  std::string description;
};
struct DamagedEncryption {
  std::string detail;
};
using DecryptFailure = std::variant<WrongPassword, UnsupportedEncryption, DamagedEncryption>;

/// Decrypts encrypted packages; tests may hand in a fake.
class Decryptor {
 public:
  virtual ~Decryptor() = default;
  /// Whether the encryption header is one this decryptor can open.
  [[nodiscard]] virtual std::optional<DecryptFailure> check(std::string_view bytes) const = 0;
  [[nodiscard]] virtual std::variant<std::string, DecryptFailure> decrypt(std::string_view bytes,
                                                                         std::string_view password) const = 0;
};
/// The decryptor in use: by default Standard and Agile encryption with a password.
[[nodiscard]] const Decryptor& current_decryptor();
/// Replaces it (null restores the default); returns the previous one.
const Decryptor* set_decryptor(const Decryptor* decryptor);

[[nodiscard]] EngineError decryption_error_text(std::string_view name, const DecryptFailure& failure);

/// A workbook encoded for a file, and one sentence per thing the format could not carry.
/// A format written as it is made (JSON) leaves `bytes` empty and sets `stream`, which
/// borrows the workbook: use it while the workbook lives.
struct SavedBytes {
  std::string bytes;
  std::vector<std::string> warnings;
  ByteSource stream;
  /// Set when `stream` stopped for a reason of its own (the text passed its limit): the error
  /// to report rather than the failed write's.
  std::shared_ptr<std::optional<EngineError>> stream_failure;
};

/// The bytes whole: `bytes`, or what `stream` makes.
[[nodiscard]] EngineResult<std::string> whole_bytes(SavedBytes&& saved);
/// The error a failed write of `saved` reports: the stream's own, or `write_error`.
[[nodiscard]] EngineError saved_write_error(const SavedBytes& saved, EngineError write_error);

/// The file bytes of the workbook in the format (the path only chooses the package flavour).
[[nodiscard]] EngineResult<SavedBytes> workbook_bytes(const model::Workbook& workbook, std::string_view path,
                                                      FileFormat format);
/// As `workbook_bytes`, the format taken from the path's extension.
[[nodiscard]] EngineResult<SavedBytes> workbook_bytes_for_path(const model::Workbook& workbook,
                                                               std::string_view path);

/// Opens file bytes under a name (a file name or path), with a password for encrypted packages.
/// `kind`: the bytes' `detect_kind`, when the caller has it already.
[[nodiscard]] EngineResult<OpenedWorkbook> open_workbook_bytes(std::string_view name, std::string_view bytes,
                                                               std::optional<std::string_view> password,
                                                               std::optional<xlsx::FileKind> kind = std::nullopt);
/// The reader dispatch for bytes that are not an encrypted package.
[[nodiscard]] EngineResult<OpenedWorkbook> import_workbook_bytes(std::string_view name, std::string_view bytes);
/// As above, for bytes whose `detect_kind` is `kind`.
[[nodiscard]] EngineResult<OpenedWorkbook> import_workbook_bytes(std::string_view name, std::string_view bytes,
                                                                 xlsx::FileKind kind);

/// Fits the rows whose cells can need a height (`rows_needing_fit`) and that the file gave no
/// height; every other row keeps what the file gave it.
void fit_rows_after_open(model::Workbook& workbook);
/// Names the first sheet after the file's stem, when that makes a valid name.
void name_sheet_after_file(model::Workbook& workbook, std::string_view name);

// Delimited text.
/// Largest delimited text made for a file.
inline constexpr std::uint64_t kDelimitedTextLimit = 536'870'912;
/// Rows from which a sheet's delimited text goes to its file as it is made.
inline constexpr std::uint32_t kDelimitedStreamRows = 65'536;
/// The sheet's used range as delimited text; a delimiter 0 means ",", 0x80 and above its
/// Latin-1 character.
[[nodiscard]] xlsx::XlsxResult<std::string> write_delimited_text(const model::Sheet& sheet, std::uint8_t delimiter,
                                                                 std::uint64_t limit,
                                                                 const model::Workbook& workbook);
[[nodiscard]] EngineResult<std::string> sheet_delimited_text(const model::Workbook& workbook,
                                                             const model::Sheet& sheet, std::uint8_t delimiter);
/// As `write_delimited_text`, the text handed to `take` in pieces in order, a long sheet's
/// pieces as soon as each is written (they are written side by side, while `take` writes the
/// ones before). False when `take` refused a piece; a text past the limit is refused as
/// `write_delimited_text` refuses it, after `take` was given what came before the limit.
[[nodiscard]] xlsx::XlsxResult<bool> write_delimited_in_order(const model::Sheet& sheet, std::uint8_t delimiter,
                                                              std::uint64_t limit, const model::Workbook& workbook,
                                                              const std::function<bool(std::string_view)>& take);
/// As `write_delimited_text`, in pieces that joined in order are the text: a long sheet's are
/// written side by side and need not be joined to be saved.
[[nodiscard]] xlsx::XlsxResult<std::vector<std::string>> write_delimited_pieces(const model::Sheet& sheet,
                                                                                std::uint8_t delimiter,
                                                                                std::uint64_t limit,
                                                                                const model::Workbook& workbook);
[[nodiscard]] EngineResult<std::vector<std::string>> sheet_delimited_pieces(const model::Workbook& workbook,
                                                                            const model::Sheet& sheet,
                                                                            std::uint8_t delimiter);

/// How delimited text is read.
struct CsvImportOptions {
  std::uint8_t date1904 = 0;
  std::uint8_t infer_types = 1;
  std::uint8_t delimiter = 0;  ///< 0: detect
  std::uint8_t quote = 0;      ///< 0: the double quote
};
/// What a CSV import made, and the rows and fields it had to drop.
struct CsvImport {
  model::Workbook workbook;
  std::uint32_t delimiter = ',';
  bool rows_dropped = false;
  bool fields_dropped = false;
  bool texts_cut = false;  ///< a field longer than a cell's 32,767 characters was cut
};
[[nodiscard]] xlsx::XlsxResult<CsvImport> import_csv(std::string_view bytes, CsvImportOptions options);
/// What an import says of the rows, fields and texts it could not keep whole.
inline constexpr std::string_view kRowsDroppedWarning = "Rows past row 1,048,576 were not imported.";
inline constexpr std::string_view kFieldsDroppedWarning = "Fields past column 16,384 were not imported.";
inline constexpr std::string_view kTextsCutWarning = "Texts longer than 32,767 characters were cut to their first 32,767.";
/// What reading delimited text row by row found besides the rows.
struct CsvRowsRead {
  std::uint32_t delimiter = ',';
  bool fields_dropped = false;
  bool texts_cut = false;
};
/// Takes one row's fields (at most a sheet's columns, each cut to a cell's longest text; the
/// buffers are reused for the next row) and answers false to stop reading.
using CsvRowSink = std::function<bool(std::span<const std::string> fields)>;
/// Decodes the text as `import_csv` does and hands its rows, in order, to `store_row`: the
/// reader behind `import_csv`, for callers that place the fields themselves.
[[nodiscard]] xlsx::XlsxResult<CsvRowsRead> read_csv_rows(std::string_view bytes, CsvImportOptions options,
                                                          const CsvRowSink& store_row);
/// The delimiter of UTF-8 text: comma, semicolon or tab, by the most consistent count.
[[nodiscard]] char32_t detect_csv_delimiter(std::string_view text, char32_t quote);

}  // namespace tabulon::engine
