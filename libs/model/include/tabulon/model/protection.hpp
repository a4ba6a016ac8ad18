// Sheet protection and the ranges users may still edit on a protected sheet.
//
//   SheetProtection p;                       // select both locked and unlocked cells
//   p.password = PasswordHash::new_iterated("pw", salt);
//   sheet.protection = p;
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tabulon/core/cell_ref.hpp"
#include "tabulon/model/password_hash.hpp"

namespace tabulon::model {

/// Present on a sheet while it is protected; the flags are what users may still do.
struct SheetProtection {
  std::optional<PasswordHash> password;
  /// A 64-bit verifier the protection commands compute; either verifier means "has a password".
  std::optional<std::uint64_t> password_hash;
  bool select_locked = true;
  bool select_unlocked = true;
  bool format_cells = false;
  bool format_columns = false;
  bool format_rows = false;
  bool insert_columns = false;
  bool insert_rows = false;
  bool delete_columns = false;
  bool delete_rows = false;
  bool sort = false;
  bool autofilter = false;

  [[nodiscard]] bool has_password() const noexcept { return password || password_hash; }
  friend bool operator==(const SheetProtection&, const SheetProtection&) = default;
};

/// Cells that stay editable on a protected sheet (after their password, when set).
struct EditRange {
  std::string title;
  std::vector<core::RangeRef> ranges;
  std::optional<PasswordHash> password;
  std::optional<std::string> security_descriptor;  ///< kept from files
  friend bool operator==(const EditRange&, const EditRange&) = default;
};

}  // namespace tabulon::model
