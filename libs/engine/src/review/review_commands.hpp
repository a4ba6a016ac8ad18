// The review module: sheet and workbook protection, allow-edit ranges, comment navigation
// and conversion, workbook statistics, the accessibility check, and the proofing tools.
#pragma once

#include <string_view>
#include <vector>

#include "tabulon/engine/command.hpp"
#include "tabulon/engine/document.hpp"
#include "tabulon/model/password_hash.hpp"

namespace tabulon::engine {

[[nodiscard]] std::vector<CommandSpec> review_command_table();

namespace review {

/// A new SHA-512 hash of the password over 16 random bytes, so that two protections with one
/// password never share a hash; the salt is stored with the hash.
[[nodiscard]] EngineResult<model::PasswordHash> make_protection_hash(std::string_view password);
/// Continues when the password matches the stored hash; fails with the wrong-password text,
/// or with the verifier's own text for a hash that cannot be checked.
[[nodiscard]] EngineStatus check_password(const model::PasswordHash& hash, std::string_view password);
/// The 64-bit verifier older sheets carry: FNV-1a over the UTF-8 bytes from this program's
/// own start value. Only compared, never written.
[[nodiscard]] std::uint64_t legacy_sheet_hash(std::string_view password) noexcept;

EngineResult<JsonValue> protect_sheet(Engine& engine, const JsonValue& params);
EngineResult<JsonValue> unprotect_sheet(Engine& engine, const JsonValue& params);
EngineResult<JsonValue> protect_workbook(Engine& engine, const JsonValue& params);
EngineResult<JsonValue> allow_edit_ranges(Engine& engine, const JsonValue& params);
EngineResult<JsonValue> workbook_statistics(Engine& engine, const JsonValue& params);
EngineResult<JsonValue> check_accessibility(Engine& engine, const JsonValue& params);
EngineResult<JsonValue> previous_comment(Engine& engine, const JsonValue& params);
EngineResult<JsonValue> next_comment(Engine& engine, const JsonValue& params);
EngineResult<JsonValue> show_comments(Engine& engine, const JsonValue& params);
EngineResult<JsonValue> show_all_notes(Engine& engine, const JsonValue& params);
EngineResult<JsonValue> convert_to_comments(Engine& engine, const JsonValue& params);
Availability comments_available(const Engine& engine);
EngineResult<JsonValue> spelling(Engine& engine, const JsonValue& params);
EngineResult<JsonValue> add_to_dictionary(Engine& engine, const JsonValue& params);
EngineResult<JsonValue> change_spelling(Engine& engine, const JsonValue& params);
EngineResult<JsonValue> thesaurus(Engine& engine, const JsonValue& params);

const jsonbook::RecordSpec& protect_sheet_params();
const jsonbook::RecordSpec& unprotect_sheet_params();
const jsonbook::RecordSpec& protect_workbook_params();
const jsonbook::RecordSpec& allow_edit_ranges_params();
const jsonbook::RecordSpec& show_flag_params();
const jsonbook::RecordSpec& spelling_params();
const jsonbook::RecordSpec& word_params();
const jsonbook::RecordSpec& change_spelling_params();

}  // namespace review

}  // namespace tabulon::engine
