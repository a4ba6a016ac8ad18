// The parts a written package lost beside the one it was written from, the kept parts whose
// bytes changed, and what each worksheet part states that the model may not hold: its
// fit-to-page settings and how many of its cells link to rich values.
//
// Parts the writer makes again may come back under other names, so a part counts as lost only
// when no part of the written package has its name or its bytes and the written package holds
// fewer parts of its content type. Kept parts must come back byte for byte, under their own
// name or a kept one.

#include <algorithm>
#include <map>
#include <unordered_map>
#include <unordered_set>

#include "package_internal.hpp"
#include "tabulon/check/package_check.hpp"
#include "tabulon/core/ascii.hpp"

namespace tabulon::check {

namespace {

constexpr std::string_view kContentTypesPart = "[content_types].xml";
constexpr std::string_view kArrow = " \u2192 ";

/// One opened package: its parts by key and the kind of each, the kind of the first
/// relationship (in key order of the relationship parts) that reaches it ("" for none).
/// Kinds, not content types or names, tell what a part is: producers name parts as they like
/// and may type them all by one default.
struct PartIndex {
  xlsx::PackageReader package;
  std::map<std::string, std::string> stored;  ///< key -> name as stored, sorted by key
  std::unordered_map<std::string, std::string> kinds;

  [[nodiscard]] std::string kind(const std::string& key) const {
    auto it = kinds.find(key);
    return it == kinds.end() ? std::string() : it->second;
  }
};

std::string lower_kind(std::string_view type) {
  const std::size_t slash = type.rfind('/');
  return core::ascii_lower(slash == std::string_view::npos ? type : type.substr(slash + 1));
}

CheckResult<PartIndex> index_parts(std::string_view bytes) {
  auto package = open_check_package(bytes);
  if (!package) return std::unexpected(std::move(package).error());
  PartIndex index{std::move(*package), {}, {}};
  for (const std::string& name : package_part_names(index.package))
    index.stored.try_emplace(normalise_part_name(name), name);
  for (const auto& [key, name] : index.stored) {
    const auto source = relationships_source_folder(key);
    if (!source) continue;
    auto text = read_package_part(index.package, name);
    if (!text) continue;
    auto tags = parse_xml_tags(*text);
    if (!tags) continue;
    for (const XmlTag& tag : *tags) {
      if (tag.name != "Relationship") continue;
      if (auto mode = tag.attr("TargetMode"); mode && core::eq_ignore_ascii_case(*mode, "External")) continue;
      index.kinds.try_emplace(core::ascii_lower(resolve_relationship_target(*source, tag.attr("Target").value_or(""))),
                              lower_kind(tag.attr("Type").value_or("")));
    }
  }
  return index;
}

// Relationship parts are compared as relationship kinds; the calculation chain is written
// again by whoever calculates next.
bool compared_part(std::string_view key) {
  return key != kContentTypesPart && !key.ends_with(".rels") && !key.ends_with("/calcchain.xml") &&
         !key.ends_with('/');
}

/// The bytes of every part of the written package, read once when first asked.
class WrittenBytes {
 public:
  explicit WrittenBytes(PartIndex& index) : index_(index) {}

  [[nodiscard]] bool holds(const std::string& bytes) {
    if (!read_) {
      read_ = true;
      for (const auto& [key, name] : index_.stored)
        if (compared_part(key))
          if (auto part = read_package_part(index_.package, name)) bytes_.insert(std::move(*part));
    }
    return bytes_.contains(bytes);
  }

 private:
  PartIndex& index_;
  bool read_ = false;
  std::unordered_set<std::string> bytes_;
};

/// A worksheet's fit-to-page settings by attribute, as written (defaults filled in).
using FitSettings = std::map<std::string, std::string>;

// The settings that decide how a sheet is fitted to pages, with the value an absent one has.
constexpr std::pair<std::string_view, std::string_view> kFitAttributes[] = {
    {"fitToPage", "0"}, {"fitToWidth", "1"}, {"fitToHeight", "1"}, {"scale", "100"}};

std::string boolean_text(std::string_view value) {
  if (value == "true") return "1";
  if (value == "false") return "0";
  return std::string(value);
}

std::string part_folder(std::string_view key) {
  const std::size_t slash = key.rfind('/');
  return slash == std::string_view::npos ? std::string() : std::string(key.substr(0, slash));
}

std::string rels_key_of(std::string_view key) {
  const std::size_t slash = key.rfind('/');
  if (slash == std::string_view::npos) return "_rels/" + std::string(key) + ".rels";
  return std::string(key.substr(0, slash)) + "/_rels/" + std::string(key.substr(slash + 1)) + ".rels";
}

/// Relationship id -> (kind, target key) of one part.
std::map<std::string, std::pair<std::string, std::string>> part_relationships(PartIndex& index,
                                                                               const std::string& key) {
  std::map<std::string, std::pair<std::string, std::string>> out;
  auto stored = index.stored.find(rels_key_of(key));
  if (stored == index.stored.end()) return out;
  auto text = read_package_part(index.package, stored->second);
  if (!text) return out;
  auto tags = parse_xml_tags(*text);
  if (!tags) return out;
  for (const XmlTag& tag : *tags) {
    if (tag.name != "Relationship") continue;
    const std::string kind = lower_kind(tag.attr("Type").value_or(""));
    out.emplace(std::string(tag.attr("Id").value_or("")),
                std::pair{kind, core::ascii_lower(resolve_relationship_target(part_folder(key),
                                                                              tag.attr("Target").value_or("")))});
  }
  return out;
}

/// What the comparisons read from one worksheet part.
struct SheetFacts {
  FitSettings fit;
  std::uint64_t rich_value_cells = 0;  ///< cells with a value-metadata link (`vm`)
};

/// Each worksheet's facts by sheet name, in workbook order.
std::vector<std::pair<std::string, SheetFacts>> sheet_facts(PartIndex& index) {
  std::vector<std::pair<std::string, SheetFacts>> out;
  std::string book;
  for (const auto& [id, rel] : part_relationships(index, std::string()))
    if (rel.first == "officedocument") book = rel.second;
  auto stored = index.stored.find(book);
  if (book.empty() || stored == index.stored.end()) return out;
  auto text = read_package_part(index.package, stored->second);
  if (!text) return out;
  auto tags = parse_xml_tags(*text);
  if (!tags) return out;
  const auto rels = part_relationships(index, book);
  for (const XmlTag& tag : *tags) {
    if (tag.name != "sheet") continue;
    std::string id;
    for (const auto& [name, value] : tag.attributes)
      if (name.ends_with(":id")) id = value;
    auto rel = rels.find(id);
    if (rel == rels.end() || rel->second.first != "worksheet") continue;
    auto sheet = index.stored.find(rel->second.second);
    if (sheet == index.stored.end()) continue;
    auto sheet_text = read_package_part(index.package, sheet->second);
    if (!sheet_text) continue;
    SheetFacts facts;
    FitSettings& settings = facts.fit;
    for (const auto& [name, value] : kFitAttributes) settings[std::string(name)] = std::string(value);
    // The settings sit near the end of the sheet, after its cells: every tag is looked at.
    auto scanned = scan_xml_tags(*sheet_text, [&](const XmlTag& t) {
      if (t.name == "c") {
        if (auto vm = t.attr("vm"); vm && *vm != "0") ++facts.rich_value_cells;
      } else if (t.name == "pageSetUpPr") {
        if (auto fit = t.attr("fitToPage")) settings["fitToPage"] = boolean_text(*fit);
      } else if (t.name == "pageSetup") {
        for (const auto& [name, value] : kFitAttributes)
          if (name != "fitToPage")
            if (auto v = t.attr(name)) settings[std::string(name)] = std::string(*v);
      }
      return false;
    });
    if (scanned) out.emplace_back(std::string(tag.attr("name").value_or("")), std::move(facts));
  }
  return out;
}

}  // namespace

CheckResult<std::vector<std::string>> compare_package_parts(std::string_view original, std::string_view written,
                                                            std::span<const xlsx::KeptPartBytes> kept) {
  auto before = index_parts(original);
  if (!before) return std::unexpected(std::move(before).error());
  auto after = index_parts(written);
  if (!after) return std::unexpected(std::move(after).error());

  std::unordered_map<std::string, const xlsx::KeptPartBytes*> kept_by_key;
  for (const xlsx::KeptPartBytes& part : kept)
    if (part.bytes) kept_by_key.try_emplace(normalise_part_name(part.name), &part);

  std::map<std::string, std::size_t> written_by_kind;
  for (const auto& [key, name] : after->stored)
    if (compared_part(key)) ++written_by_kind[after->kind(key)];
  std::map<std::string, std::size_t> original_by_kind;
  for (const auto& [key, name] : before->stored)
    if (compared_part(key)) ++original_by_kind[before->kind(key)];

  WrittenBytes written_bytes(*after);
  std::vector<std::string> problems;
  std::map<std::string, std::size_t> reported_by_kind;
  for (const auto& [key, name] : before->stored) {
    if (!compared_part(key)) continue;
    const auto same_name = after->stored.find(key);
    if (auto it = kept_by_key.find(key); it != kept_by_key.end()) {
      const std::string& bytes = *it->second->bytes;
      if (same_name != after->stored.end()) {
        auto part = read_package_part(after->package, same_name->second);
        if (part && *part == bytes) continue;
      }
      if (written_bytes.holds(bytes)) continue;
      problems.push_back((same_name != after->stored.end() ? "changed part " : "lost part ") + name);
      continue;
    }
    if (same_name != after->stored.end()) continue;
    const std::string kind = before->kind(key);
    const std::size_t deficit = original_by_kind[kind] - std::min(original_by_kind[kind], written_by_kind[kind]);
    if (reported_by_kind[kind] >= deficit) continue;  // renamed by the writer: as many of its kind are there
    auto part = read_package_part(before->package, name);
    // A part holding nothing (an empty comments part) is not written again.
    if (part && (written_bytes.holds(*part) || !relationship_has_content(kind, *part))) continue;
    ++reported_by_kind[kind];
    problems.push_back("lost part " + name);
  }
  return problems;
}

namespace {

// Each sheet's facts in both packages, for the sheets both hold (a lost sheet is the sheets
// category's): `compare` adds what differs.
template <class Compare>
CheckResult<std::vector<std::string>> compare_sheet_facts(std::string_view original, std::string_view written,
                                                          const Compare& compare) {
  auto before = index_parts(original);
  if (!before) return std::unexpected(std::move(before).error());
  auto after = index_parts(written);
  if (!after) return std::unexpected(std::move(after).error());
  const auto facts_after = sheet_facts(*after);
  std::vector<std::string> differences;
  for (const auto& [sheet, facts] : sheet_facts(*before)) {
    auto other = std::find_if(facts_after.begin(), facts_after.end(),
                              [&](const auto& entry) { return entry.first == sheet; });
    if (other != facts_after.end()) compare(sheet, facts, other->second, differences);
  }
  return differences;
}

}  // namespace

CheckResult<std::vector<std::string>> compare_fit_to_page(std::string_view original, std::string_view written) {
  return compare_sheet_facts(original, written,
                             [](const std::string& sheet, const SheetFacts& was, const SheetFacts& now,
                                std::vector<std::string>& differences) {
                               for (const auto& [name, value] : was.fit) {
                                 const std::string& then = now.fit.at(name);
                                 if (then != value)
                                   differences.push_back(sheet + ": " + name + " " + value + std::string(kArrow) + then);
                               }
                             });
}

CheckResult<std::vector<std::string>> compare_rich_value_cells(std::string_view original, std::string_view written) {
  return compare_sheet_facts(original, written,
                             [](const std::string& sheet, const SheetFacts& was, const SheetFacts& now,
                                std::vector<std::string>& differences) {
                               if (now.rich_value_cells == was.rich_value_cells) return;
                               differences.push_back(sheet + ": cells with rich values " +
                                                     std::to_string(was.rich_value_cells) + std::string(kArrow) +
                                                     std::to_string(now.rich_value_cells));
                             });
}

}  // namespace tabulon::check
