// The folders a server may open and save in: every path a tool hands on is made absolute (a
// relative one against the first folder), its links resolved, and refused unless it lies inside
// one of them.
#include <system_error>

#include "tabulon/mcp/backend.hpp"
#include "text.hpp"
#include "tool_rows.hpp"

namespace tabulon::mcp {

namespace {

std::filesystem::path resolved(const std::filesystem::path& path) {
  std::error_code error;
  std::filesystem::path absolute = std::filesystem::absolute(path, error);
  if (error) return path.lexically_normal();
  std::filesystem::path canonical = std::filesystem::weakly_canonical(absolute, error);
  return error ? absolute.lexically_normal() : canonical;
}

bool inside(const std::filesystem::path& path, const std::filesystem::path& root) {
  auto at = path.begin();
  for (auto part = root.begin(); part != root.end(); ++part, ++at) {
    if (part->empty() && std::next(part) == root.end()) return true;  // a root ending in "/"
    if (at == path.end() || *at != *part) return false;
  }
  return true;
}

}  // namespace

void Backend::set_roots(const std::vector<std::filesystem::path>& roots) {
  roots_.clear();
  for (const std::filesystem::path& root : roots) roots_.push_back(resolved(root));
}

std::expected<std::string, std::string> path_within_roots(const Backend& backend,
                                                          std::string_view path) {
  if (backend.roots().empty()) return std::string(path);
  if (path.empty() || path.find('\0') != std::string_view::npos)
    return std::unexpected(std::string("`path` must name a file"));
  // A host starts the server in a folder of its own: a relative name means a file in the first
  // root, not in that folder. Resolving it there still leaves ".." and links to be judged.
  std::filesystem::path asked(std::string{path});
  if (asked.is_relative()) asked = backend.roots().front() / asked;
  const std::filesystem::path full = resolved(asked);
  for (const std::filesystem::path& root : backend.roots()) {
    if (inside(full, root)) return full.string();
  }
  std::string folders;
  for (const std::filesystem::path& root : backend.roots())
    folders += (folders.empty() ? "" : ", ") + root.string();
  return std::unexpected(
      format_text("`{}` is outside the folders this server may open and save in ({}); start it "
                  "with --root DIR to allow "
                  "another folder",
                  path, folders));
}

}  // namespace tabulon::mcp
