// The review module: what command scripts cannot build or see (stored hashes and flags,
// comments, pictures and hidden sheets, passwords kept out of every text).
#include <gtest/gtest.h>

#include "review/review_commands.hpp"
#include "tabulon/model/base64.hpp"
#include "test_support.hpp"

namespace tabulon::engine {
namespace {

using testing::active_doc;
using testing::engine_with_workbook;

JsonValue run_ok(Engine& engine, std::string_view id, std::string_view params = "{}") {
  auto result = engine.execute(id, JsonValue::parse(params));
  EXPECT_TRUE(result.has_value()) << id << " " << params << ": " << (result ? "" : result.error().text());
  return result ? *result : JsonValue();
}

std::string run_error(Engine& engine, std::string_view id, std::string_view params) {
  auto result = engine.execute(id, JsonValue::parse(params));
  EXPECT_FALSE(result.has_value()) << id << " " << params;
  return result ? std::string() : result.error().text();
}

const model::Sheet& sheet_at(Engine& engine, std::size_t index) { return *active_doc(engine).workbook->sheets[index]; }

TEST(ProtectSheet, StoresFlagsAndAFreshSaltedHash) {
  Engine engine = engine_with_workbook(2);
  run_ok(engine, "review.protectSheet", R"({"sheet":0,"password":"pw","insertRows":true,"autofilter":true})");
  run_ok(engine, "review.protectSheet", R"({"sheet":1,"password":"pw"})");
  const model::SheetProtection& first = *sheet_at(engine, 0).protection;
  EXPECT_TRUE(first.insert_rows && first.autofilter && first.select_locked && first.select_unlocked);
  EXPECT_FALSE(first.format_cells || first.format_columns || first.format_rows || first.insert_columns ||
               first.delete_columns || first.delete_rows || first.sort);
  EXPECT_FALSE(first.password_hash);  // the legacy verifier is never written
  const auto& a = std::get<model::PasswordHash::Iterated>(first.password->kind);
  const auto& b = std::get<model::PasswordHash::Iterated>(sheet_at(engine, 1).protection->password->kind);
  EXPECT_EQ(a.algorithm, "SHA-512");
  EXPECT_EQ(a.spin_count, 100000u);
  EXPECT_EQ(model::base64_decode(a.salt)->size(), 16u);
  EXPECT_EQ(model::base64_decode(a.hash)->size(), 64u);
  // One password, two protections: the random salts make the hashes differ.
  EXPECT_NE(a.salt, b.salt);
  EXPECT_NE(a.hash, b.hash);
  EXPECT_EQ(model::verify_protection_password(*first.password, "pw"), true);
}

TEST(UnprotectSheet, ComparesTheLegacyVerifierOfStoredSheets) {
  Engine engine = engine_with_workbook();
  model::Workbook& book = workbook_make_mut(active_doc(engine).workbook);
  model::SheetProtection old;
  old.password_hash = review::legacy_sheet_hash("old one");
  model::sheet_make_mut(book.sheets[0]).protection = old;
  EXPECT_EQ(run_error(engine, "review.protectSheet", "{}"),
            "The sheet is protected with a password. Unprotect it first (Review \xE2\x80\xBA Unprotect Sheet).");
  EXPECT_EQ(run_error(engine, "review.unprotectSheet", R"({"password":"old One"})"),
            "The password you supplied is not correct.");
  run_ok(engine, "review.unprotectSheet", R"({"password":"old one"})");
  EXPECT_FALSE(sheet_at(engine, 0).protection);
  // The start value is this program's own, not the usual FNV basis.
  EXPECT_NE(review::legacy_sheet_hash(""), 0xcbf29ce484222325ULL);
}

TEST(Protection, PasswordsAppearInNoLogResultOrError) {
  const std::string kSecret = "Hunter2-secret";
  Engine engine = engine_with_workbook();
  std::vector<std::string> texts;
  auto run = [&](std::string_view id, const std::string& params) {
    auto result = engine.execute(id, JsonValue::parse(params));
    texts.push_back(result ? result->dump() : result.error().text());
  };
  const std::string pw = "\"" + kSecret + "\"";
  run("review.protectSheet", R"({"password":)" + pw + "}");
  run("review.protectSheet", R"({"password":)" + pw + "}");
  run("review.unprotectSheet", R"({"password":"Hunter2"})");
  run("review.unprotectSheet", R"({"password":)" + pw + "}");
  run("review.allowEditRanges", R"({"action":"add","title":"T","range":"A1","password":)" + pw + "}");
  run("review.allowEditRanges", R"({"action":"unlock","title":"T","password":"wrong"})");
  run("review.allowEditRanges", R"({"action":"unlock","title":"T","password":)" + pw + "}");
  run("review.protectWorkbook", R"({"on":true,"password":)" + pw + "}");
  run("review.protectWorkbook", R"({"on":false,"password":"wrong"})");
  run("review.protectWorkbook", R"({"password":)" + pw + "}");
  run("review.protectSheet", R"({"password":[)" + pw + "]}");
  run("review.unprotectSheet", R"({"password":{"p":)" + pw + "}}");
  run("review.unprotectSheet", R"({"password":987654321})");
  for (const RecordedAction& action : engine.action_log) texts.push_back(action.params.dump());
  EXPECT_EQ(engine.action_log.size(), 4u);  // the two protections and their undoing
  for (const std::string& text : texts) {
    SCOPED_TRACE(text);
    EXPECT_EQ(text.find("Hunter2"), std::string::npos);
    EXPECT_EQ(text.find("987654321"), std::string::npos);
  }
}


}  // namespace
}  // namespace tabulon::engine
