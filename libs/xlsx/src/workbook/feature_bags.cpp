#include "workbook/feature_bags.hpp"

#include "tabulon/core/ascii.hpp"
#include "xml/text_numbers.hpp"

#include <charconv>
#include <cstdint>
#include <optional>
#include <string_view>

namespace tabulon::xlsx {

namespace {

constexpr std::size_t kMaxMappedBags = 100'000;

std::optional<std::uint32_t> bag_number(std::string_view text) {
  return read_plain_unsigned<std::uint32_t>(text);
}

}  // namespace

std::vector<bool> read_feature_property_bags(const XmlElement& root) {
  std::vector<const XmlElement*> bags = root.children_named("bag");
  // The bag at `index` when it has the type; then the bag its `k` child points at.
  auto bag_of_type = [&](std::optional<std::uint32_t> index, std::string_view type) -> const XmlElement* {
    if (!index || *index >= bags.size() || bags[*index]->attr_raw("type") != std::optional(type)) return nullptr;
    return bags[*index];
  };
  auto follow = [&](const XmlElement* bag, std::string_view key, std::string_view type) -> const XmlElement* {
    if (bag == nullptr) return nullptr;
    for (const XmlElement& c : bag->children)
      if (c.name == "bagId" && c.attr_raw("k") == std::optional(key)) return bag_of_type(bag_number(c.text), type);
    return nullptr;
  };

  const XmlElement* mapped = nullptr;
  for (const XmlElement* bag : bags) {
    if (bag->attr_raw("type") != std::optional<std::string_view>("XFComplements")) continue;
    for (const XmlElement& a : bag->children)
      if (a.name == "a" && a.attr_raw("k") == std::optional<std::string_view>("MappedFeaturePropertyBags")) {
        mapped = &a;
        break;
      }
    break;
  }
  std::vector<bool> flags;
  if (mapped == nullptr) return flags;
  for (const XmlElement& id : mapped->children) {
    if (id.name != "bagId") continue;
    if (flags.size() == kMaxMappedBags) break;
    const XmlElement* complement = bag_of_type(bag_number(id.text), "XFComplement");
    const XmlElement* controls = follow(complement, "XFControls", "XFControls");
    flags.push_back(follow(controls, "CellControl", "Checkbox") != nullptr);
  }
  return flags;
}

bool xf_is_checkbox(const XmlElement& xf, const std::vector<bool>& flags) {
  const XmlElement* ext_list = xf.child("extLst");
  if (ext_list == nullptr) return false;
  for (const XmlElement& ext : ext_list->children) {
    if (ext.name != "ext") continue;
    auto uri = ext.attr_raw("uri");
    if (!uri || !core::eq_ignore_ascii_case(*uri, "{C7286773-470A-42A8-94C5-96B5CB345126}")) continue;
    const XmlElement* complement = ext.child("xfComplement");
    if (complement == nullptr) continue;
    if (auto i = complement->attr_u32("i"); i && *i < flags.size() && flags[*i]) return true;
  }
  return false;
}

}  // namespace tabulon::xlsx
