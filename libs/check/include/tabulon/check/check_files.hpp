// What the check command works on: its two numeric options, the list of workbook files made
// from files and folders (folders searched in code-point order, bounded in depth and count),
// and the check of one listed path.
//
//   auto tolerance = parse_tolerance("1e-6");         // 1e-6; nothing for "abc" or "-1"
//   std::vector<std::string> files = collect_check_paths({"books", "one.xlsx"});
//   FileCheck result = check_path(files[0], CheckOptions{});
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tabulon/check/file_check.hpp"

namespace tabulon::check {

/// Most paths one check examines.
inline constexpr std::size_t kMaxCheckFiles = 100'000;
/// Most folder levels searched below a folder named on the command line.
inline constexpr std::uint32_t kMaxCheckDepth = 32;

struct CheckOptions {
  double tolerance = 1e-9;
  std::uint64_t max_report = 20;
  /// Opens every encrypted package checked; other files ignore it.
  std::optional<std::string> password;
};

/// A decimal number (sign, digits with an optional point, optional exponent), finite and not
/// below 0; -0 is 0.
[[nodiscard]] std::optional<double> parse_tolerance(std::string_view text);
/// An optional "+" and decimal digits that fit in 64 bits.
[[nodiscard]] std::optional<std::uint64_t> parse_max_report(std::string_view text);

/// Appends the workbooks of a folder (.xlsx, .xlsm, .xltx, .xltm, .xls, .xlt, .xlsb, .ods; and
/// of its subfolders, depth first, in code-point order of the names; names starting with "." or
/// "~$" skipped) until the list holds kMaxCheckFiles. A folder already being searched higher
/// up is not entered again. The text files the program opens (.csv, .tsv, .txt, .json, .html),
/// which are checked only when named, go to `not_checked`.
void collect_check_files(const std::filesystem::path& folder, std::uint32_t depth, std::vector<std::string>& files,
                         std::vector<std::string>* not_checked = nullptr);
/// The file list of the command's path arguments: folders searched, anything else taken as
/// it is; at most kMaxCheckFiles paths. Text files in folders go to `not_checked`, folder
/// arguments in which no workbook was found to `empty_folders`.
[[nodiscard]] std::vector<std::string> collect_check_paths(std::span<const std::string> arguments,
                                                           std::vector<std::string>* not_checked = nullptr,
                                                           std::vector<std::string>* empty_folders = nullptr);

/// Reads the file (at most 2 GiB), decrypts it with the options' password when it is an
/// encrypted package, and checks it; a read or decryption failure is the result's error.
[[nodiscard]] FileCheck check_path(std::string_view path, const CheckOptions& options);

}  // namespace tabulon::check
