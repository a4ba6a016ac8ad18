// The failure of reading or writing a workbook package, with the sentence the user sees.
//
//   XlsxError error = XlsxError::too_large("3 zip entries");
//   error.display();   // "the file is too large: 3 zip entries"
//   XlsxResult<int> r = std::unexpected(error);
#pragma once

#include <expected>
#include <string>

namespace tabulon::xlsx {

/// What kind of fault ended a read or write.
enum class XlsxErrorKind : unsigned char { Zip, Xml, Spreadsheet, TooLarge };

/// A package fault: its kind and the message placed after the kind's fixed prefix.
struct XlsxError {
  XlsxErrorKind kind = XlsxErrorKind::Spreadsheet;
  std::string message;

  static XlsxError zip(std::string message) { return {XlsxErrorKind::Zip, std::move(message)}; }
  static XlsxError xml(std::string message) { return {XlsxErrorKind::Xml, std::move(message)}; }
  static XlsxError spreadsheet(std::string message) {
    return {XlsxErrorKind::Spreadsheet, std::move(message)};
  }
  static XlsxError too_large(std::string message) {
    return {XlsxErrorKind::TooLarge, std::move(message)};
  }

  /// The full sentence: "the file is too large: " + message, and so on per kind.
  [[nodiscard]] std::string display() const;

  friend bool operator==(const XlsxError&, const XlsxError&) = default;
};

template <class T>
using XlsxResult = std::expected<T, XlsxError>;
using XlsxStatus = std::expected<void, XlsxError>;

}  // namespace tabulon::xlsx
