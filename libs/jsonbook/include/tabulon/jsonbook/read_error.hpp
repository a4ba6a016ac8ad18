// The one error every JSON reader returns: a message and, once it has left the text reader,
// the line and column where reading stopped.
//
//   ReadError e{"missing field `sheets`", 1, 2};
//   e.text();   // "missing field `sheets` at line 1 column 2"
//   ReadError{"invalid type: null, expected struct Fill"}.text();   // no position
#pragma once

#include <cstdint>
#include <expected>
#include <string>

namespace tabulon::jsonbook {

/// A read failure. Line 0 means "no position": messages over parsed values carry none.
struct ReadError {
  std::string message;
  std::uint32_t line = 0;
  std::uint32_t column = 0;

  /// The message, followed by " at line {line} column {column}" when it has a position.
  [[nodiscard]] std::string text() const;

  friend bool operator==(const ReadError&, const ReadError&) = default;
};

template <class T>
using ReadResult = std::expected<T, ReadError>;
using ReadStatus = std::expected<void, ReadError>;

}  // namespace tabulon::jsonbook
