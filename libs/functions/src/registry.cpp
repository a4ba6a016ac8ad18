#include "tabulon/functions/registry.hpp"

#include <array>
#include <algorithm>

#include "families.hpp"
#include "tabulon/core/result.hpp"
#include "tabulon/core/unicode.hpp"

namespace tabulon::functions {
namespace {

constexpr std::string_view kPrefixes[] = {"_XLFN.", "_XLWS."};
// Registered names are far shorter; lookup keys are built on the stack up to this length.
constexpr std::size_t kMaxNameLength = 64;

char ascii_upper(char c) noexcept { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }

bool starts_with_ignore_ascii_case(std::string_view text, std::string_view upper_prefix) noexcept {
  if (text.size() < upper_prefix.size()) return false;
  for (std::size_t i = 0; i < upper_prefix.size(); ++i) {
    if (ascii_upper(text[i]) != upper_prefix[i]) return false;
  }
  return true;
}

// Removes leading prefixes, in any letter case and any order, as often as they repeat.
std::string_view strip_prefixes(std::string_view name) noexcept {
  for (bool stripped = true; stripped;) {
    stripped = false;
    for (std::string_view prefix : kPrefixes) {
      if (starts_with_ignore_ascii_case(name, prefix)) {
        name.remove_prefix(prefix.size());
        stripped = true;
      }
    }
  }
  return name;
}

}  // namespace

std::string normalize_function_name(std::string_view name) {
  std::string key(strip_prefixes(core::trim_white_space(name)));
  for (char& c : key) c = ascii_upper(c);
  return key;
}

FunctionRegistry FunctionRegistry::build(std::vector<FunctionSpec> entries) {
  FunctionRegistry registry;
  registry.entries_ = std::move(entries);
  registry.by_name_.reserve(registry.entries_.size());
  for (std::size_t idx = 0; idx < registry.entries_.size(); ++idx) {
    const std::string_view name = registry.entries_[idx].name;
    TB_DCHECK(name.size() <= kMaxNameLength, "function name too long for lookup");
    registry.by_name_.try_emplace(name, idx);  // the first registration of a name wins
    registry.longest_name_ = std::max(registry.longest_name_, name.size());
  }
  return registry;
}

const FunctionSpec* FunctionRegistry::find(std::string_view name) const {
  // Upper-casing then stripping equals stripping case-insensitively then upper-casing, and
  // the latter lets the key live on the stack: nothing longer than the longest name matches.
  const std::string_view rest = strip_prefixes(core::trim_white_space(name));
  std::array<char, kMaxNameLength> small{};
  if (rest.size() > longest_name_ || rest.size() > small.size()) return nullptr;
  for (std::size_t i = 0; i < rest.size(); ++i) small[i] = ascii_upper(rest[i]);
  auto it = by_name_.find(std::string_view(small.data(), rest.size()));
  return it == by_name_.end() ? nullptr : &entries_[it->second];
}

const FunctionRegistry& functions_registry() {
  // A function-local static: the first caller builds, concurrent callers wait, later reads
  // take no lock.
  static const FunctionRegistry registry = FunctionRegistry::build(build_family_entries());
  return registry;
}

std::span<const FunctionSpec> all() { return functions_registry().entries(); }

const FunctionSpec* FunctionSpec::lookup(std::string_view name) {
  return functions_registry().find(name);
}

std::string_view category_name(FunctionCategory category) noexcept {
  static constexpr std::string_view kNames[kCategoryCount] = {
      "Financial",   "Logical",     "Text",     "DateTime",      "Lookup",
      "MathTrig",    "Statistical", "Engineering", "Information", "Database",
      "Compatibility", "Web",       "Cube",     "AddIn"};
  const auto idx = static_cast<std::size_t>(category);
  return idx < std::size(kNames) ? kNames[idx] : std::string_view{};
}

}  // namespace tabulon::functions
