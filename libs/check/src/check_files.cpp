/*
 * Parses the two numeric options, turns file and folder arguments into the list of paths to check,
 * and reads and checks a single path. A folder argument goes through collect_check_files into the
 * recursive collect, which appends to the caller's list, so the kMaxCheckFiles cap covers all
 * arguments together. Unusable numbers come back as an empty optional, and an input that can't be
 * read or decrypted as a FileCheck with its error set.
 */
#include "tabulon/check/check_files.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <system_error>
#include <utility>

#include "tabulon/core/ascii.hpp"
#include "tabulon/core/utf8.hpp"
#include "tabulon/engine/headless.hpp"

namespace tabulon::check {

namespace {

namespace fs = std::filesystem;

bool is_digit(char c) { return c >= '0' && c <= '9'; }

std::string utf8_text(const fs::path& path) { return core::repair_utf8(path.native()); }

// Compares the text after the last dot, ignoring ASCII case: "a.b.XLSX" gives "XLSX" and matches,
// while ".xlsx" is a hidden name without an extension and "book." has an empty one, so neither
// matches.
bool has_extension_of(std::string_view name, std::span<const std::string_view> extensions) {
  const std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return false;
  const std::string_view extension = name.substr(dot + 1);
  return std::ranges::any_of(extensions, [&](std::string_view e) { return core::eq_ignore_ascii_case(extension, e); });
}

// The workbook formats the program opens, which keep the results their producer computed.
constexpr std::string_view kWorkbookExtensions[] = {"xlsx", "xlsm", "xltx", "xltm", "xls", "xlt", "xlsb", "ods"};
// Text the program also opens, but a folder's .csv, .txt or .json is as likely data of some
// other kind as a workbook: such files are named as not checked, and checked when named.
constexpr std::string_view kTextExtensions[] = {"csv", "tsv", "tab", "txt", "json", "html", "htm"};

bool is_workbook_name(std::string_view name) { return has_extension_of(name, kWorkbookExtensions); }
bool is_text_book_name(std::string_view name) { return has_extension_of(name, kTextExtensions); }

/// A folder's identity with links followed, so a link back up the search is recognised.
std::optional<std::pair<dev_t, ino_t>> folder_identity(const fs::path& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return std::nullopt;
  return std::pair{info.st_dev, info.st_ino};
}

// Walks depth first in sorted order, so the list doesn't depend on the order the file system
// returns. ancestors holds the folders open between the start and this one; an unreadable folder
// adds nothing.
void collect(const fs::path& folder, std::uint32_t depth, std::vector<std::string>& files,
             std::vector<std::pair<dev_t, ino_t>>& ancestors, std::vector<std::string>* not_checked) {
  if (depth > kMaxCheckDepth || files.size() >= kMaxCheckFiles) return;
  const auto self = folder_identity(folder);
  // A link back to an open folder ends here. A folder reached twice by separate branches is still
  // walked twice, because its identity is popped on the way out. Without an identity, the depth
  // limit is what bounds the walk.
  if (self && std::ranges::find(ancestors, *self) != ancestors.end()) return;
  std::error_code ec;
  fs::directory_iterator it(folder, ec);
  if (ec) return;
  std::vector<fs::path> entries;
  for (const fs::directory_iterator end; it != end; it.increment(ec)) {
    if (ec) break;
    entries.push_back(it->path());
  }
  // Entries of one folder share its path, so ordering by name bytes is ordering by code points.
  std::ranges::sort(entries, {}, [](const fs::path& p) -> const std::string& { return p.native(); });
  if (self) ancestors.push_back(*self);
  for (const fs::path& entry : entries) {
    const std::string name = utf8_text(entry.filename());
    if (name.starts_with('.') || name.starts_with("~$")) continue;
    // The error code keeps a failed lookup from throwing. A broken link counts as no folder and is
    // then judged by its name, so "x.xlsx" is still listed.
    std::error_code status_error;
    if (fs::is_directory(entry, status_error)) {
      collect(entry, depth + 1, files, ancestors, not_checked);
    } else if (is_workbook_name(name)) {
      files.push_back(entry.native());
      if (files.size() >= kMaxCheckFiles) break;
    } else if (not_checked != nullptr && is_text_book_name(name) && not_checked->size() < kMaxCheckFiles) {
      not_checked->push_back(utf8_text(entry));
    }
    if (files.size() >= kMaxCheckFiles) break;
  }
  // The loop above leaves by break, not return, so this pop matches the push.
  if (self) ancestors.pop_back();
}

}  // namespace

// Checks the spelling by hand before converting, which keeps out "inf" and "nan" that from_chars
// would take. ".5", "5." and "+1e-3" pass; ".", "1e" and "1 " don't.
std::optional<double> parse_tolerance(std::string_view text) {
  std::size_t pos = 0;
  if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) ++pos;
  const std::size_t mantissa = pos;
  std::size_t digits = 0;
  while (pos < text.size() && is_digit(text[pos])) ++pos, ++digits;
  if (pos < text.size() && text[pos] == '.') {
    ++pos;
    while (pos < text.size() && is_digit(text[pos])) ++pos, ++digits;
  }
  if (digits == 0) return std::nullopt;
  if (pos < text.size() && (text[pos] == 'e' || text[pos] == 'E')) {
    ++pos;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) ++pos;
    const std::size_t exponent = pos;
    while (pos < text.size() && is_digit(text[pos])) ++pos;
    if (pos == exponent) return std::nullopt;
  }
  if (pos != text.size()) return std::nullopt;
  // from_chars takes no leading "+"; the sign was checked above.
  std::string_view number = text.substr(mantissa);
  double value = 0;
  auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), value);
  if (ec == std::errc::result_out_of_range) {
    // Underflow reads as 0; overflow is not finite.
    bool zero_mantissa = true;
    for (char c : number.substr(0, number.find_first_of("eE")))
      if (is_digit(c) && c != '0') zero_mantissa = false;
    const std::size_t e = number.find_first_of("eE");
    const bool negative_exponent = e != std::string_view::npos && e + 1 < number.size() && number[e + 1] == '-';
    // from_chars leaves value untouched when out of range, so the text decides: "1e400" has a
    // nonzero mantissa and no minus in its exponent and is refused, "1e-400" becomes 0.
    if (!zero_mantissa && !negative_exponent) return std::nullopt;
    value = 0;
  } else if (ec != std::errc{} || end != number.data() + number.size()) {
    return std::nullopt;
  }
  if (text.starts_with('-')) value = -value;
  if (!std::isfinite(value) || value < 0) return std::nullopt;
  // "-0" passes the sign test because -0.0 < 0 is false; this returns it as plain 0.0.
  return value == 0 ? 0.0 : value;
}

std::optional<std::uint64_t> parse_max_report(std::string_view text) {
  if (text.starts_with('+')) text.remove_prefix(1);
  // One "+" was removed, so "++5", "-1" and a lone "+" fail here. 18446744073709551616 is all
  // digits but overflows, and fails at the conversion below.
  if (text.empty() || !std::ranges::all_of(text, is_digit)) return std::nullopt;
  std::uint64_t value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  return value;
}

void collect_check_files(const std::filesystem::path& folder, std::uint32_t depth, std::vector<std::string>& files,
                         std::vector<std::string>* not_checked) {
  std::vector<std::pair<dev_t, ino_t>> ancestors;
  collect(folder, depth, files, ancestors, not_checked);
}

// A path that isn't a folder is taken as given, whatever its extension and even if it doesn't
// exist, so its failure shows up when it is opened. Once the cap is reached the remaining
// arguments are dropped.
std::vector<std::string> collect_check_paths(std::span<const std::string> arguments,
                                             std::vector<std::string>* not_checked,
                                             std::vector<std::string>* empty_folders) {
  std::vector<std::string> files;
  for (const std::string& argument : arguments) {
    std::error_code ec;
    if (fs::is_directory(fs::path(argument), ec)) {
      const std::size_t before = files.size();
      collect_check_files(argument, 0, files, not_checked);
      // A folder with nothing but text files also counts as empty, since those go to not_checked
      // and leave files unchanged.
      if (files.size() == before && empty_folders != nullptr) empty_folders->push_back(argument);
    } else {
      files.push_back(argument);
    }
    if (files.size() >= kMaxCheckFiles) break;
  }
  return files;
}

FileCheck check_path(std::string_view path, const CheckOptions& options) {
  const std::string text = utf8_text(fs::path(std::string(path)));
  auto bytes = engine::read_input_file(text);
  // Skipped after a failed read, so the read's own error survives; a decryption failure replaces
  // bytes and takes the same error exit below.
  if (bytes && options.password) bytes = engine::decrypted_input_bytes(text, *std::move(bytes), *options.password);
  if (!bytes) {
    FileCheck result;
    result.path = text;
    result.error = bytes.error().text();
    return result;
  }
  return check_file_guarded(text, *bytes, options.tolerance, options.max_report);
}

}  // namespace tabulon::check
