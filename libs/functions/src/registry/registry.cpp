#include "tabulon/functions/registry.hpp"

#include <algorithm>
#include <array>
#include <cstring>

#include "families.hpp"
#include "tabulon/core/ascii.hpp"
#include "tabulon/core/result.hpp"
#include "tabulon/core/unicode.hpp"

namespace tabulon::functions {
namespace {

constexpr std::string_view kPrefixes[] = {"_XLFN.", "_XLWS."};
// Registered names are far shorter; lookup keys are built on the stack up to this length.
constexpr std::size_t kMaxNameLength = 64;

// Removes leading prefixes, in any letter case and any order, as often as they repeat.
std::string_view strip_prefixes(std::string_view name) noexcept {
  for (bool stripped = true; stripped;) {
    stripped = false;
    for (std::string_view prefix : kPrefixes) {
      if (core::starts_with_ignore_ascii_case(name, prefix)) {
        name.remove_prefix(prefix.size());
        stripped = true;
      }
    }
  }
  return name;
}

// A name upper-cased into a zero-padded buffer, hashed eight bytes at a time. Names are
// short and the table is at most a quarter full, so a lookup is one or two probes.
struct NameKey {
  std::array<char, kMaxNameLength> bytes{};
  std::size_t size = 0;

  std::string_view view() const noexcept { return {bytes.data(), size}; }
  std::uint32_t hash() const noexcept {
    std::uint64_t h = size;
    for (std::size_t pos = 0; pos < size; pos += 8) {
      std::uint64_t word = 0;
      std::memcpy(&word, bytes.data() + pos, 8);
      h = (h ^ word) * 0x9E3779B97F4A7C15ull;
      h ^= h >> 29;
    }
    return static_cast<std::uint32_t>(h ^ (h >> 32));
  }
};
static_assert(kMaxNameLength % 8 == 0, "the hash reads whole words of the key buffer");

// Precondition: text.size() <= kMaxNameLength.
NameKey make_key(std::string_view text) noexcept {
  NameKey key;
  key.size = text.size();
  for (std::size_t i = 0; i < text.size(); ++i) key.bytes[i] = core::ascii_upper(text[i]);
  return key;
}

}  // namespace

std::string normalize_function_name(std::string_view name) {
  return core::ascii_upper(strip_prefixes(core::trim_white_space(name)));
}

FunctionRegistry FunctionRegistry::build(std::vector<FunctionSpec> entries) {
  FunctionRegistry registry;
  registry.entries_ = std::move(entries);
  std::size_t capacity = 16;
  while (capacity < registry.entries_.size() * 4) capacity *= 2;
  registry.by_name_.assign(capacity, NameSlot{});
  for (std::size_t idx = 0; idx < registry.entries_.size(); ++idx) registry.index_name(idx);
  return registry;
}

void FunctionRegistry::index_name(std::size_t idx) {
  const std::string_view name = entries_[idx].name;
  TB_DCHECK(name.size() <= kMaxNameLength, "function name too long for lookup");
  if (name.size() > kMaxNameLength) return;  // unreachable by lookup; the row tests flag it
  longest_name_ = std::max(longest_name_, name.size());
  const std::uint32_t hash = make_key(name).hash();
  const std::size_t mask = by_name_.size() - 1;
  for (std::size_t pos = hash & mask;; pos = (pos + 1) & mask) {
    NameSlot& slot = by_name_[pos];
    if (slot.entry == 0) {
      slot = {hash, static_cast<std::uint32_t>(idx + 1)};
      return;
    }
    // The first registration of a name wins.
    if (slot.hash == hash && entries_[slot.entry - 1].name == name) return;
  }
}

const FunctionSpec* FunctionRegistry::find(std::string_view name) const {
  // Upper-casing then stripping equals stripping case-insensitively then upper-casing, and
  // the latter lets the key live on the stack: nothing longer than the longest name matches.
  const std::string_view rest = strip_prefixes(core::trim_white_space(name));
  if (rest.size() > longest_name_) return nullptr;
  const NameKey lookup_key = make_key(rest);
  const std::string_view key = lookup_key.view();
  const std::uint32_t hash = lookup_key.hash();
  const std::size_t mask = by_name_.size() - 1;
  for (std::size_t pos = hash & mask;; pos = (pos + 1) & mask) {
    const NameSlot& slot = by_name_[pos];
    if (slot.entry == 0) return nullptr;
    const FunctionSpec& spec = entries_[slot.entry - 1];
    if (slot.hash == hash && spec.name == key) return &spec;
  }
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
