// Sheet protection, its stored password verifier and the ranges that stay editable.

#include "workbook/records/sheet_records.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "tabulon/core/ascii.hpp"
#include "xml/text_numbers.hpp"

namespace tabulon::xlsx {

namespace {

// Parses a 16-bit hex verifier. A larger value such as 1FFFF is refused rather than cut down to
// FFFF, which would be a different verifier.
std::optional<std::uint16_t> read_hex16(std::string_view text) {
  auto value = read_hex_u32(text);
  if (!value || *value > 0xFFFF) return std::nullopt;
  return static_cast<std::uint16_t>(*value);
}

}  // namespace

// Reads either form of stored password from `el`: the iterated hash or the older 16-bit verifier.
// Empty means that no password attribute was found.
std::optional<model::PasswordHash> read_password_hash(const XmlElement& el, std::string_view prefix) {
  // Builds the attribute name. With a prefix the base gets a capital: "workbook" and "hashValue"
  // give "workbookHashValue".
  auto name = [&](std::string_view base) {
    if (prefix.empty()) return std::string(base);
    return std::string(prefix) + core::ascii_upper(base.front()) + std::string(base.substr(1));
  };
  const auto algorithm = el.attr_raw(name("algorithmName"));
  const auto hash = el.attr_raw(name("hashValue"));
  // Either iterated attribute is enough to choose that form; the older one is consulted only when
  // both are absent.
  if (!algorithm && !hash) {
    auto legacy = el.attr_raw(name("password"));
    if (!legacy) return std::nullopt;
    if (auto value = read_hex16(*legacy)) return model::PasswordHash{model::PasswordHash::Legacy{*value}};
    // A verifier that cannot be parsed still gives a value, with empty fields, so the caller can
    // tell that a password was present.
    return model::PasswordHash{model::PasswordHash::Iterated{}};
  }
  model::PasswordHash::Iterated out;
  out.algorithm = std::string(algorithm.value_or(""));
  out.hash = std::string(hash.value_or(""));
  out.salt = text_attr(el, name("saltValue"));
  out.spin_count = el.attr_u32(name("spinCount")).value_or(0);
  return model::PasswordHash{out};
}

// Empty unless the `sheet` flag is on, whatever other attributes are there.
std::optional<model::SheetProtection> read_sheet_protection(const XmlElement& el) {
  if (!is_true(el, "sheet")) return std::nullopt;
  model::SheetProtection out;
  out.password = read_password_hash(el, "");
  // The two selection flags work the other way round from the table below: selecting is allowed
  // unless the file sets them.
  out.select_locked = !is_true(el, "selectLockedCells");
  out.select_unlocked = !is_true(el, "selectUnlockedCells");
  // The file says what stays locked (each flag true unless written as 0); the model says
  // what is allowed.
  using P = model::SheetProtection;
  // Pairs each attribute with a pointer to its member, so one loop can fill them all.
  static constexpr std::pair<std::string_view, bool P::*> kAllowed[] = {
      {"formatCells", &P::format_cells},     {"formatColumns", &P::format_columns},
      {"formatRows", &P::format_rows},       {"insertColumns", &P::insert_columns},
      {"insertRows", &P::insert_rows},       {"deleteColumns", &P::delete_columns},
      {"deleteRows", &P::delete_rows},       {"sort", &P::sort},
      {"autoFilter", &P::autofilter}};
  for (const auto& [key, member] : kAllowed) out.*member = is_false(el, key);
  return out;
}

void read_edit_ranges(const XmlElement& el, model::Sheet& sheet) {
  for (const XmlElement& r : el.children) {
    if (r.name != "protectedRange") continue;
    model::EditRange range;
    // A range without any usable reference is dropped, since there would be no cells for it to
    // apply to.
    range.ranges = collect_ranges(r.attr_raw("sqref").value_or(""));
    if (range.ranges.empty()) continue;
    range.password = read_password_hash(r, "");
    range.title = text_attr(r, "name");
    if (auto sd = r.attr_raw("securityDescriptor")) range.security_descriptor = std::string(*sd);
    // Appends to what the sheet already holds; the list is not cleared first.
    sheet.edit_ranges.push_back(std::move(range));
  }
}

}  // namespace tabulon::xlsx
