/*
 * Builds the text shown for an error by putting a lead-in chosen from its kind before the stored
 * message, so `message` needs only the specific detail.
 */
#include "tabulon/xlsx/error.hpp"

namespace tabulon::xlsx {

std::string XlsxError::display() const {
  const char* prefix = "the file is not a valid spreadsheet: ";
  switch (kind) {
    case XlsxErrorKind::Zip:
      prefix = "the file is not a valid zip package: ";
      break;
    case XlsxErrorKind::Xml:
      prefix = "the file contains invalid XML: ";
      break;
    case XlsxErrorKind::Spreadsheet:
      break;
    case XlsxErrorKind::TooLarge:
      prefix = "the file is too large: ";
      break;
  }
  return prefix + message;
}

}  // namespace tabulon::xlsx
