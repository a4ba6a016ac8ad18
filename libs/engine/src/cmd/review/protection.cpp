// Sheet and workbook protection: the commands store protection state; the edit transaction's
// checks enforce it.
#include <openssl/rand.h>

#include <array>

#include "cmd/review/password_param.hpp"
#include "cmd/review/review_commands.hpp"
#include "tabulon/engine/command_params.hpp"
#include "tabulon/engine/engine.hpp"

namespace tabulon::engine::review {
namespace {

constexpr std::string_view kWrongPassword = "The password you supplied is not correct.";
constexpr std::string_view kSheetHasPassword =
    "The sheet is protected with a password. Unprotect it first (Review \xE2\x80\xBA Unprotect Sheet).";

// Start value of the legacy 64-bit sheet verifier; a fixed constant of the stored form, not
// the usual FNV offset basis.
constexpr std::uint64_t kLegacySheetHashStart = 0x6c62272e07bb0142ULL;
constexpr std::uint64_t kFnvPrime = 1099511628211ULL;

struct ProtectSheetParams : CellTarget {
  SecretParam password;
  bool format_cells = false;
  bool format_columns = false;
  bool format_rows = false;
  bool insert_columns = false;
  bool insert_rows = false;
  bool delete_columns = false;
  bool delete_rows = false;
  bool sort = false;
  bool autofilter = false;
  static const jsonbook::RecordSpec& record_spec() {
    using P = ProtectSheetParams;
    return describe_params<P>("ProtectSheetParams", sheet_target_params<P>(),
                              {param<&P::password>("password"), param<&P::format_cells>("formatCells"),
                               param<&P::format_columns>("formatColumns"), param<&P::format_rows>("formatRows"),
                               param<&P::insert_columns>("insertColumns"), param<&P::insert_rows>("insertRows"),
                               param<&P::delete_columns>("deleteColumns"), param<&P::delete_rows>("deleteRows"),
                               param<&P::sort>("sort"), param<&P::autofilter>("autofilter")});
  }
};

struct UnprotectSheetParams : CellTarget {
  SecretParam password;
  static const jsonbook::RecordSpec& record_spec() {
    using P = UnprotectSheetParams;
    return describe_params<P>("UnprotectSheetParams", sheet_target_params<P>(), {param<&P::password>("password")});
  }
};

struct ProtectWorkbookParams {
  std::optional<bool> on;
  SecretParam password;
  static const jsonbook::RecordSpec& record_spec() {
    using P = ProtectWorkbookParams;
    static const jsonbook::RecordTable table("ProtectWorkbookParams",
                                             {param<&P::on>("on"), param<&P::password>("password")});
    return table.spec();
  }
};

EngineResult<model::Sheet*> txn_sheet_at(Txn& txn, std::size_t index) {
  if (index >= txn.workbook.sheets.size()) return std::unexpected(failed_error_from_str("no such sheet"));
  return &model::sheet_make_mut(txn.workbook.sheets[index]);
}

}  // namespace

EngineResult<model::PasswordHash> make_protection_hash(std::string_view password) {
  std::array<unsigned char, model::kSaltLength> salt{};
  if (RAND_bytes(salt.data(), static_cast<int>(salt.size())) != 1) {
    return std::unexpected(failed_error_from_str("no random bytes are available to protect the password"));
  }
  return model::PasswordHash::new_iterated(password, salt);
}

EngineStatus check_password(const model::PasswordHash& hash, std::string_view password) {
  auto ok = model::verify_protection_password(hash, password);
  if (!ok) return std::unexpected(failed_error_from_str(ok.error().message));
  if (!*ok) return std::unexpected(failed_error_from_str(kWrongPassword));
  return {};
}

std::uint64_t legacy_sheet_hash(std::string_view password) noexcept {
  std::uint64_t h = kLegacySheetHashStart;
  for (const char c : password) h = (h ^ static_cast<unsigned char>(c)) * kFnvPrime;
  return h;
}

namespace {

EngineResult<JsonValue> protect_sheet(Engine& engine, const JsonValue& params) {
  TB_TRY(const ProtectSheetParams p, read_params<ProtectSheetParams>(params));
  TB_TRY(const std::size_t index, resolve_sheet(engine, p.sheet, reference_text(p.range, p.cell)));
  TB_TRY(const Document* doc, engine.active_document());
  if (const model::Sheet* sheet = doc->workbook->sheet(index);
      sheet != nullptr && sheet->protection && sheet->protection->has_password()) {
    return std::unexpected(failed_error_from_str(kSheetHasPassword));
  }
  model::SheetProtection protection;
  protection.format_cells = p.format_cells;
  protection.format_columns = p.format_columns;
  protection.format_rows = p.format_rows;
  protection.insert_columns = p.insert_columns;
  protection.insert_rows = p.insert_rows;
  protection.delete_columns = p.delete_columns;
  protection.delete_rows = p.delete_rows;
  protection.sort = p.sort;
  protection.autofilter = p.autofilter;
  if (p.password.text && !p.password.text->empty()) {
    TB_TRY(protection.password, make_protection_hash(*p.password.text));
  }
  TB_TRY_STATUS(engine.commit_edit([&](Txn& txn) -> EngineResult<JsonValue> {
    TB_TRY(model::Sheet * sheet, txn_sheet_at(txn, index));
    sheet->protection = protection;
    return JsonValue();
  }));
  return JsonValue();
}

EngineResult<JsonValue> unprotect_sheet(Engine& engine, const JsonValue& params) {
  TB_TRY(const UnprotectSheetParams p, read_params<UnprotectSheetParams>(params));
  TB_TRY(const std::size_t index, resolve_sheet(engine, p.sheet, reference_text(p.range, p.cell)));
  TB_TRY(const Document* doc, engine.active_document());
  const std::string password = p.password.text.value_or("");
  if (const model::Sheet* sheet = doc->workbook->sheet(index); sheet != nullptr && sheet->protection) {
    if (sheet->protection->password) {
      TB_TRY_STATUS(check_password(*sheet->protection->password, password));
    } else if (sheet->protection->password_hash && legacy_sheet_hash(password) != *sheet->protection->password_hash) {
      return std::unexpected(failed_error_from_str(kWrongPassword));
    }
  }
  TB_TRY_STATUS(engine.commit_edit([&](Txn& txn) -> EngineResult<JsonValue> {
    TB_TRY(model::Sheet * sheet, txn_sheet_at(txn, index));
    sheet->protection.reset();
    return JsonValue();
  }));
  return JsonValue();
}

EngineResult<JsonValue> protect_workbook(Engine& engine, const JsonValue& params) {
  TB_TRY(const ProtectWorkbookParams p, read_params<ProtectWorkbookParams>(params));
  TB_TRY(const Document* doc, engine.active_document());
  const bool current = doc->workbook->protected_structure;
  if (p.on && *p.on == current) return JsonValue{{"on", current}};
  const bool target = !current;
  std::optional<model::PasswordHash> hash;
  if (target && p.password.text && !p.password.text->empty()) {
    TB_TRY(hash, make_protection_hash(*p.password.text));
  }
  if (!target && doc->workbook->structure_password) {
    TB_TRY_STATUS(check_password(*doc->workbook->structure_password, p.password.text.value_or("")));
  }
  TB_TRY_STATUS(engine.commit_edit([&](Txn& txn) -> EngineResult<JsonValue> {
    txn.workbook.protected_structure = target;
    txn.workbook.structure_password = hash;
    return JsonValue();
  }));
  return JsonValue{{"on", target}};
}

}  // namespace

std::vector<CommandSpec> protection_rows() {
  const std::vector<std::string_view> protect = {"Review", "Protect"};
  return {
      {.id = "review.protectSheet", .label = "Protect Sheet…", .menu = protect,
       .params = "{password?, formatCells?, formatColumns?, formatRows?, insertRows?, insertColumns?, deleteRows?, "
                 "deleteColumns?, sort?, autofilter?}",
       .enabled = enabled_when_workbook_open, .run = protect_sheet, .params_spec = &ProtectSheetParams::record_spec},
      {.id = "review.unprotectSheet", .label = "Unprotect Sheet", .menu = protect, .params = "{password?}",
       .enabled = enabled_when_workbook_open, .run = unprotect_sheet,
       .params_spec = &UnprotectSheetParams::record_spec},
      {.id = "review.protectWorkbook", .label = "Protect Workbook", .menu = protect,
       .params = "{on?: bool (default: toggle), password?} (structure protection; unprotecting needs the password "
                 "when one was set)",
       .enabled = enabled_when_workbook_open, .run = protect_workbook,
       .params_spec = &ProtectWorkbookParams::record_spec},
  };
}

}  // namespace tabulon::engine::review
