#include "tabulon/check/package_check.hpp"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "package_internal.hpp"
#include "tabulon/core/ascii.hpp"
#include "tabulon/core/unicode.hpp"
#include "tabulon/core/utf8.hpp"

namespace tabulon::check {

namespace {

constexpr std::string_view kContentTypesKey = "[content_types].xml";

std::string_view after_last_slash(std::string_view text) {
  const std::size_t slash = text.rfind('/');
  return slash == std::string_view::npos ? text : text.substr(slash + 1);
}

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

/// A relationships part seen from its key: the folder and name of the part it describes.
struct RelsSource {
  std::string folder;
  std::string name;
};

/// "xl/worksheets/_rels/sheet1.xml.rels" describes xl/worksheets/sheet1.xml; "_rels/.rels"
/// the package itself. Other keys ending in ".rels" are ordinary parts.
std::optional<RelsSource> rels_source(std::string_view key) {
  if (!key.ends_with(".rels")) return std::nullopt;
  const std::size_t slash = key.rfind('/');
  if (slash == std::string_view::npos || slash < 5 || key.substr(slash - 5, 5) != "_rels") return std::nullopt;
  std::string_view folder = key.substr(0, slash - 5);
  while (folder.ends_with('/')) folder.remove_suffix(1);
  std::string_view name = key.substr(slash + 1);
  name.remove_suffix(5);
  return RelsSource{std::string(folder), std::string(name)};
}

std::string source_part(const RelsSource& source) {
  return source.folder.empty() ? source.name : source.folder + "/" + source.name;
}

std::string short_type(const XmlTag& tag) {
  const auto type = tag.attr("Type");
  return type ? std::string(after_last_slash(*type)) : std::string("?");
}

}  // namespace

bool relationship_has_content(std::string_view type, std::string_view bytes) {
  std::size_t tags = 0;
  auto found = scan_xml_tags(bytes, [&](const XmlTag& tag) {
    if (core::eq_ignore_ascii_case(type, "vmlDrawing")) return tag.name == "shape";
    if (core::eq_ignore_ascii_case(type, "comments")) return tag.name == "comment";
    return ++tags >= 2;
  });
  return !found || *found;
}

std::optional<std::string> relationships_source_folder(std::string_view key) {
  const auto source = rels_source(key);
  if (!source) return std::nullopt;
  return source->folder;
}

CheckResult<xlsx::PackageReader> open_check_package(std::string_view bytes) {
  xlsx::PackageLimits limits;
  limits.max_entries = kMaxPackageEntries;
  limits.max_read = kMaxPartBytes;
  auto package = xlsx::open_package(bytes, limits);
  if (!package) return std::unexpected("not a zip package: " + package.error().message);
  return std::move(*package);
}

std::vector<std::string> package_part_names(const xlsx::PackageReader& package) {
  std::vector<std::string> names;
  for (std::string_view name : package.part_names()) {
    if (name.ends_with('/') || name.ends_with('\\')) continue;
    names.emplace_back(name);
  }
  return names;
}

std::string normalise_part_name(std::string_view name) {
  while (name.starts_with('/')) name.remove_prefix(1);
  return core::ascii_lower(name);
}

std::optional<std::string> find_part_name(std::span<const std::string> names, std::string_view wanted) {
  for (const std::string& name : names)
    if (normalise_part_name(name) == wanted) return name;
  return std::nullopt;
}

CheckResult<std::string> read_package_part(xlsx::PackageReader& package, std::string_view stored_name) {
  auto bytes = xlsx::read_part_bytes(package, stored_name, kMaxPartBytes);
  if (!bytes) {
    std::string reason = bytes.error().message;
    // The reader names the part itself; say it once.
    if (reason.starts_with(std::string(stored_name) + ": ")) reason.erase(0, stored_name.size() + 2);
    return std::unexpected(std::string(stored_name) + ": " + reason);
  }
  if (!*bytes) return std::unexpected(std::string(stored_name) + ": entry not found");
  return std::move(**bytes);
}

std::string resolve_relationship_target(std::string_view source_folder, std::string_view target) {
  target = target.substr(0, target.find('#'));
  std::string decoded;
  decoded.reserve(target.size());
  for (std::size_t i = 0; i < target.size(); ++i) {
    if (target[i] == '%' && i + 2 < target.size() && hex_digit(target[i + 1]) >= 0 &&
        hex_digit(target[i + 2]) >= 0) {
      decoded += static_cast<char>(hex_digit(target[i + 1]) * 16 + hex_digit(target[i + 2]));
      i += 2;
    } else {
      decoded += target[i];
    }
  }
  const std::string text = core::repair_utf8(decoded);
  std::string path;
  if (text.starts_with('/')) {
    path = text.substr(1);
  } else {
    path = source_folder.empty() ? text : std::string(source_folder) + "/" + text;
  }
  std::vector<std::string_view> kept;
  std::string_view rest = path;
  while (true) {
    const std::size_t slash = rest.find('/');
    const std::string_view segment = rest.substr(0, slash);
    if (segment == "..") {
      if (!kept.empty()) kept.pop_back();
    } else if (!segment.empty() && segment != ".") {
      kept.push_back(segment);
    }
    if (slash == std::string_view::npos) break;
    rest.remove_prefix(slash + 1);
  }
  std::string out;
  for (std::size_t i = 0; i < kept.size(); ++i) {
    if (i > 0) out += '/';
    out += kept[i];
  }
  return out;
}

CheckResult<std::vector<std::string>> check_package(std::string_view bytes) {
  auto package = open_check_package(bytes);
  if (!package) return std::unexpected(std::move(package).error());
  std::vector<std::string> names = package_part_names(*package);
  std::unordered_set<std::string> keys;
  for (const std::string& name : names) keys.insert(normalise_part_name(name));

  std::vector<std::string> problems;
  std::unordered_set<std::string> defaults;
  std::unordered_set<std::string> overrides;
  if (auto types_name = find_part_name(names, kContentTypesKey)) {
    auto types_bytes = read_package_part(*package, *types_name);
    if (!types_bytes) return std::unexpected(std::move(types_bytes).error());
    auto tags = parse_xml_tags(*types_bytes);
    if (!tags) return std::unexpected("[Content_Types].xml: " + tags.error());
    for (const XmlTag& tag : *tags) {
      if (tag.name == "Default") {
        if (auto extension = tag.attr("Extension")) defaults.insert(core::ascii_lower(*extension));
      } else if (tag.name == "Override") {
        if (auto part = tag.attr("PartName")) overrides.insert(normalise_part_name(*part));
      }
    }
  } else {
    problems.emplace_back("no [Content_Types].xml");
  }

  std::vector<std::string> sorted = names;
  std::ranges::sort(sorted);
  for (const std::string& name : sorted) {
    const std::string key = normalise_part_name(name);
    if (key == kContentTypesKey) continue;
    bool typed = overrides.contains(key);
    const std::string_view segment = after_last_slash(key);
    if (const std::size_t dot = segment.rfind('.'); !typed && dot != std::string_view::npos)
      typed = defaults.contains(std::string(segment.substr(dot + 1)));
    if (!typed) problems.push_back("part " + name + " has no content type");
  }

  std::vector<std::string> orphans;
  for (const std::string& key : overrides)
    if (!keys.contains(key)) orphans.push_back(key);
  std::ranges::sort(orphans);
  for (const std::string& key : orphans) problems.push_back("content type override for missing part /" + key);

  for (const std::string& name : sorted) {
    const std::string key = normalise_part_name(name);
    const auto source = rels_source(key);
    if (!source) continue;
    const std::string described = source_part(*source);
    if (!described.empty() && !keys.contains(described))
      problems.push_back(name + " describes missing part " + described);
    auto rels_bytes = read_package_part(*package, name);
    if (!rels_bytes) return std::unexpected(std::move(rels_bytes).error());
    auto tags = parse_xml_tags(*rels_bytes);
    if (!tags) return std::unexpected(name + ": " + tags.error());
    std::unordered_set<std::string> ids;
    for (const XmlTag& tag : *tags) {
      if (tag.name != "Relationship") continue;
      const std::string id(tag.attr("Id").value_or(""));
      if (!ids.insert(id).second) problems.push_back(name + ": duplicate relationship id " + id);
      if (auto mode = tag.attr("TargetMode"); mode && core::eq_ignore_ascii_case(*mode, "External")) continue;
      // A target that is only a fragment names a place inside the document (a hyperlink to a
      // cell), not a part.
      if (core::trim_white_space(tag.attr("Target").value_or("")).starts_with('#')) continue;
      const std::string resolved = resolve_relationship_target(source->folder, tag.attr("Target").value_or(""));
      if (!keys.contains(core::ascii_lower(resolved)))
        problems.push_back(name + ": " + id + " (" + short_type(tag) + ") targets missing part " + resolved);
    }
  }
  return problems;
}

CheckResult<RelationshipTypes> package_relationship_types(std::string_view bytes, bool require_content) {
  auto package = open_check_package(bytes);
  if (!package) return std::unexpected(std::move(package).error());
  const std::vector<std::string> names = package_part_names(*package);
  std::unordered_map<std::string, std::string> stored_by_key;
  for (const std::string& name : names) stored_by_key.try_emplace(normalise_part_name(name), name);

  RelationshipTypes types;
  for (const std::string& name : names) {
    const auto source = rels_source(normalise_part_name(name));
    if (!source) continue;
    auto rels_bytes = read_package_part(*package, name);
    if (!rels_bytes) continue;
    auto tags = parse_xml_tags(*rels_bytes);
    if (!tags) continue;
    for (const XmlTag& tag : *tags) {
      if (tag.name != "Relationship" || !tag.attr("Type")) continue;
      const std::string type = short_type(tag);
      const auto target = tag.attr("Target");
      if (core::eq_ignore_ascii_case(type, "hyperlink") && target && target->starts_with('#')) continue;
      bool counted = false;
      if (auto mode = tag.attr("TargetMode"); mode && core::eq_ignore_ascii_case(*mode, "External")) {
        counted = true;
      } else {
        const std::string key = core::ascii_lower(resolve_relationship_target(source->folder, target.value_or("")));
        const auto stored = stored_by_key.find(key);
        if (stored == stored_by_key.end()) {
          counted = true;
        } else {
          if (require_content) {
            auto part = read_package_part(*package, stored->second);
            counted = !part || relationship_has_content(type, *part);
          } else {
            counted = true;
          }
        }
      }
      if (counted) types.try_emplace(core::ascii_lower(type), type);
    }
  }
  return types;
}

}  // namespace tabulon::check
