// The review module: sheet and workbook protection, allow-edit ranges, notes and threaded
// comments with their navigation and conversion, workbook statistics, the accessibility
// check, and the proofing tools.
// Each handler file holds its commands' rows; the module table gathers them.
#pragma once

#include <string_view>
#include <vector>

#include "tabulon/engine/command.hpp"
#include "tabulon/engine/document.hpp"
#include "tabulon/model/password_hash.hpp"

namespace tabulon::engine::review {

/// The review module's rows, in the order the Review tab lists them.
[[nodiscard]] std::vector<CommandSpec> review_command_table();

// Each file's rows, in listing order: protection.cpp, statistics.cpp, edit_ranges.cpp,
// accessibility.cpp, comments.cpp, notes.cpp, spelling.cpp.
CommandRows protection_rows, statistics_rows, edit_range_rows, accessibility_rows, comment_rows, note_rows,
    spelling_rows;

/// A new SHA-512 hash of the password over 16 random bytes, so that two protections with one
/// password never share a hash; the salt is stored with the hash.
[[nodiscard]] EngineResult<model::PasswordHash> make_protection_hash(std::string_view password);
/// Continues when the password matches the stored hash; fails with the wrong-password text,
/// or with the verifier's own text for a hash that cannot be checked.
[[nodiscard]] EngineStatus check_password(const model::PasswordHash& hash, std::string_view password);
/// The 64-bit verifier older sheets carry: FNV-1a over the UTF-8 bytes from this program's
/// own start value. Only compared, never written.
[[nodiscard]] std::uint64_t legacy_sheet_hash(std::string_view password) noexcept;

}  // namespace tabulon::engine::review
