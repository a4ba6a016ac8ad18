#include "tabulon/engine/engine_error.hpp"

#include <utility>

namespace tabulon::engine {

EngineError EngineError::unknown_command(std::string_view id) {
  return {EngineErrorKind::UnknownCommand, std::string(id), {}};
}

EngineError EngineError::unavailable(std::string_view id, std::string_view reason) {
  return {EngineErrorKind::Unavailable, std::string(id), std::string(reason)};
}

EngineError EngineError::invalid_params(std::string_view subject, std::string_view message) {
  return {EngineErrorKind::InvalidParams, std::string(subject), std::string(message)};
}

EngineError EngineError::invalid_params_msg(std::string_view subject, std::string message) {
  return {EngineErrorKind::InvalidParams, std::string(subject), std::move(message)};
}

EngineError EngineError::invalid_params_here(std::string message) {
  return {EngineErrorKind::InvalidParams, {}, std::move(message)};
}

EngineError EngineError::unknown_param(std::string_view id, std::string message) {
  return {EngineErrorKind::UnknownParam, std::string(id), std::move(message)};
}

EngineError EngineError::no_workbook() { return {EngineErrorKind::NoWorkbook, {}, {}}; }

EngineError EngineError::internal(std::string_view id, std::string_view message) {
  return {EngineErrorKind::Internal, std::string(id), std::string(message)};
}

namespace {

std::string whole_text(const EngineError& error) {
  const std::string& first = error.first;
  const std::string& second = error.second;
  switch (error.kind) {
    case EngineErrorKind::UnknownCommand:
      return "unknown command `" + first + "`";
    case EngineErrorKind::Unavailable:
      return "command `" + first + "` is not available right now: " + second;
    case EngineErrorKind::InvalidParams:
      return "invalid parameters for `" + first + "`: " + second;
    case EngineErrorKind::UnknownParam:
      return second;
    case EngineErrorKind::NoWorkbook:
      return "no workbook open";
    case EngineErrorKind::Failed:
      return first;
    case EngineErrorKind::Internal:
      return "internal error in `" + first + "` (the workbook was kept as it was): " + second;
  }
  return first;
}

}  // namespace

std::string EngineError::text() const { return cut_long_quotes(whole_text(*this)); }

EngineError failed_error_from_str(std::string_view message) {
  return {EngineErrorKind::Failed, std::string(message), {}};
}

namespace {

// The end of the first `chars` characters of `text` (continuation bytes never split).
std::size_t char_prefix_end(std::string_view text, std::size_t chars) {
  std::size_t end = 0;
  for (std::size_t taken = 0; end < text.size() && taken < chars; ++taken) {
    ++end;
    while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) ++end;
  }
  return end;
}

// Where the quoted part opened at `open` closes (the closing delimiter), or npos. Inside
// double quotes a backslash escapes the byte after it, as JSON writes them.
std::size_t quote_close(std::string_view text, std::size_t open) {
  const char delimiter = text[open];
  for (std::size_t at = open + 1; at < text.size(); ++at) {
    if (delimiter == '"' && text[at] == '\\') {
      ++at;
      continue;
    }
    if (text[at] == delimiter) return at;
  }
  return std::string_view::npos;
}

}  // namespace

std::string cut_long_quotes(std::string_view text) {
  std::string out;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t open = text.find_first_of("`\"", pos);
    if (open == text.npos) {
      out.append(text.substr(pos));
      break;
    }
    out.append(text.substr(pos, open + 1 - pos));
    const std::size_t close = quote_close(text, open);
    const std::string_view quoted = text.substr(open + 1, close == text.npos ? text.npos : close - open - 1);
    std::size_t end = char_prefix_end(quoted, kMaxQuotedChars);
    if (end < quoted.size()) {
      // An escape is never split: an odd run of backslashes at the cut loses its last one.
      std::size_t slashes = 0;
      while (text[open] == '"' && slashes < end && quoted[end - 1 - slashes] == '\\') ++slashes;
      if (slashes % 2 == 1) --end;
      out.append(quoted.substr(0, end));
      out += "\u2026";
      if (close != text.npos) out += text[open];
      out += " (cut from " + std::to_string(quoted.size()) + " bytes)";
    } else {
      out.append(quoted);
      if (close != text.npos) out += text[open];
    }
    if (close == text.npos) break;
    pos = close + 1;
  }
  if (out.size() <= kMaxErrorTextBytes) return out;
  const std::string note = "\u2026 (cut from " + std::to_string(out.size()) + " bytes)";
  std::size_t end = kMaxErrorTextBytes - note.size();
  while (end > 0 && (static_cast<unsigned char>(out[end]) & 0xC0) == 0x80) --end;
  out.resize(end);
  return out + note;
}

EngineError protected_sheet_error() { return failed_error_from_str(kProtectedSheetMessage); }

}  // namespace tabulon::engine
