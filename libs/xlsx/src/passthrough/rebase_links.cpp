// Relative targets of kept external links, re-expressed for the folder a save writes to.
//
// A relative target names the linked file from the folder the workbook was opened from. Saved
// into another folder it is rewritten so that it still names the same file, but only while
// that file lies in the new folder or below it: any other form would have to climb out of the
// new folder or name a drive, which writes the user's own folder names into the file. Such a
// target keeps its text as read, and the save says so.

#include "tabulon/xlsx/external_links.hpp"

#include "passthrough/passthrough.hpp"
#include "tabulon/core/ascii.hpp"
#include "tabulon/core/utf8.hpp"

namespace tabulon::xlsx {

namespace {

struct SplitPath {
  std::string root;
  std::vector<std::string> names;
};

struct Step {
  std::string name;     ///< decoded, for comparison
  std::string written;  ///< as a target writes it
};

bool is_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

std::optional<SplitPath> split_absolute_path(std::string_view path) {
  SplitPath out;
  std::string_view rest;
  bool backslash = false;
  if (path.size() >= 3 && is_letter(path[0]) && path[1] == ':' && (path[2] == '\\' || path[2] == '/')) {
    out.root = std::string(path.substr(0, 2)) + "\\";
    rest = path.substr(3);
    backslash = true;
  } else if (path.starts_with("\\\\")) {
    // A share: server and share name belong to the root.
    std::size_t at = 2;
    for (int piece = 0; piece < 2; ++piece) {
      const std::size_t sep = path.find_first_of("\\/", at);
      if (sep == std::string_view::npos) {
        at = path.size();
        break;
      }
      at = sep + (piece == 0 ? 1 : 0);
    }
    if (at < 3) return std::nullopt;
    out.root = std::string(path.substr(0, at)) + "\\";
    rest = at < path.size() ? path.substr(at + 1) : std::string_view();
    backslash = true;
  } else if (path.starts_with('/')) {
    out.root = "/";
    rest = path.substr(1);
  } else {
    return std::nullopt;
  }
  std::size_t start = 0;
  while (start <= rest.size()) {
    std::size_t sep = backslash ? rest.find_first_of("\\/", start) : rest.find('/', start);
    if (sep == std::string_view::npos) sep = rest.size();
    const std::string_view name = rest.substr(start, sep - start);
    if (name == "..") {
      if (!out.names.empty()) out.names.pop_back();
    } else if (!name.empty() && name != ".") {
      out.names.emplace_back(name);
    }
    start = sep + 1;
  }
  return out;
}

int hex_digit_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string percent_decoded(std::string_view piece) {
  std::string out;
  for (std::size_t i = 0; i < piece.size(); ++i) {
    if (piece[i] == '%' && i + 2 < piece.size() && hex_digit_value(piece[i + 1]) >= 0 &&
        hex_digit_value(piece[i + 2]) >= 0) {
      out += static_cast<char>(hex_digit_value(piece[i + 1]) * 16 + hex_digit_value(piece[i + 2]));
      i += 2;
    } else {
      out += piece[i];
    }
  }
  return core::is_valid_utf8(out) ? out : std::string(piece);
}

// A target that is not relative: empty, with a scheme (which covers drive letters), or rooted.
bool is_relative_target(std::string_view target) {
  if (target.empty() || target.front() == '/' || target.front() == '\\') return false;
  const std::size_t colon = target.find(':');
  if (colon != std::string_view::npos && colon > 0 && is_letter(target.front())) {
    bool scheme = true;
    for (char c : target.substr(0, colon))
      scheme &= is_letter(c) || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
    if (scheme) return false;
  }
  return true;
}

enum class Outcome { Unchanged, Rebased, KeptAsRead };

Outcome rebase_target(std::string& target, const SplitPath& source, const SplitPath& destination) {
  if (!is_relative_target(target)) return Outcome::Unchanged;
  std::vector<Step> steps;
  for (const std::string& name : source.names) steps.push_back({name, encode_link_segment(name)});
  std::size_t start = 0;
  while (start <= target.size()) {
    std::size_t sep = target.find_first_of("/\\", start);
    if (sep == std::string::npos) sep = target.size();
    const std::string_view piece = std::string_view(target).substr(start, sep - start);
    if (piece == "..") {
      if (steps.empty()) return Outcome::Unchanged;
      steps.pop_back();
    } else if (!piece.empty() && piece != ".") {
      steps.push_back({percent_decoded(piece), std::string(piece)});
    }
    start = sep + 1;
  }
  if (steps.empty()) return Outcome::Unchanged;
  if (source.root.size() != destination.root.size() || !core::eq_ignore_ascii_case(source.root, destination.root))
    return Outcome::KeptAsRead;
  const std::size_t n = destination.names.size();
  std::size_t common = 0;
  while (common < n && common + 1 < steps.size() && steps[common].name == destination.names[common]) ++common;
  if (common < n) return Outcome::KeptAsRead;  // outside the destination's folder tree
  std::string result;
  for (std::size_t i = common; i < steps.size(); ++i) {
    if (!result.empty()) result += '/';
    result += steps[i].written;
  }
  if (result == target) return Outcome::Unchanged;
  target = std::move(result);
  return Outcome::Rebased;
}

}  // namespace

std::string encode_link_segment(std::string_view name) {
  static constexpr std::string_view kKept = "!$&'()+,-.;=_~@";
  std::string out;
  for (char ch : name) {
    const auto c = static_cast<unsigned char>(ch);
    if (c >= 0x80 || is_letter(ch) || (ch >= '0' && ch <= '9') || kKept.find(ch) != std::string_view::npos) {
      out += ch;
    } else {
      static constexpr char kHex[] = "0123456789ABCDEF";
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

RebasedLinks rebase_external_links(const model::Workbook& workbook, const std::filesystem::path& destination) {
  RebasedLinks out;
  const KeptContent* kept = kept_content(workbook.passthrough);
  if (kept == nullptr || !workbook.source_path) return out;
  auto source = split_absolute_path(workbook.source_path->string());
  auto target = split_absolute_path(destination.string());
  if (!source || !target || source->names.empty()) return out;
  source->names.pop_back();
  if (!target->names.empty()) target->names.pop_back();
  if (source->root == target->root && source->names == target->names) return out;

  std::vector<KeptPart> parts = kept->parts;
  bool changed = false, kept_as_read = false;
  for (KeptPart& part : parts)
    for (Relationship& rel : part.relationships) {
      if (!rel.external || !core::eq_ignore_ascii_case(relationship_kind(rel.type), "externalLinkPath")) continue;
      switch (rebase_target(rel.target, *source, *target)) {
        case Outcome::Rebased: changed = true; break;
        case Outcome::KeptAsRead: kept_as_read = true; break;
        case Outcome::Unchanged: break;
      }
    }
  if (kept_as_read)
    out.warnings.emplace_back(
        "links to workbooks outside the folder saved to keep their paths as read; from the new folder they may not "
        "find their files");
  if (!changed) return out;
  auto record = std::make_shared<KeptContent>(*kept);
  record->parts = std::move(parts);
  out.workbook = workbook;
  out.workbook->passthrough = std::move(record);
  return out;
}

}  // namespace tabulon::xlsx
