/*
 * Pins the exact wording of engine errors and the way long quoted values inside them are
 * shortened. A value in backticks or double quotes keeps at most 200 characters, followed by an
 * ellipsis and a note of its full length in bytes. A second limit, kMaxErrorTextBytes, bounds the
 * text as a whole.
 */
#include <gtest/gtest.h>

#include "tabulon/engine/engine_error.hpp"

namespace tabulon::engine {
namespace {

TEST(EngineError, DisplayTexts) {
  struct Case {
    EngineError error;
    std::string_view text;
  };
  const Case kCases[] = {
      {EngineError::unknown_command("file.saveX"), "unknown command `file.saveX`"},
      {EngineError::unavailable("file.save", "no workbook open"),
       "command `file.save` is not available right now: no workbook open"},
      {EngineError::invalid_params("range", "not a range: `x`"), "invalid parameters for `range`: not a range: `x`"},
      {EngineError::invalid_params_msg("cell.set", std::string("value is required")),
       "invalid parameters for `cell.set`: value is required"},
      {EngineError::no_workbook(), "no workbook open"},
      {failed_error_from_str("Sheet names must be unique."), "Sheet names must be unique."},
      {protected_sheet_error(), "The cell or chart you're trying to change is on a protected sheet."},
      {EngineError::internal("edit.paste", "boom"),
       "internal error in `edit.paste` (the workbook was kept as it was): boom"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(c.error.text(), c.text);
  }
}

TEST(EngineError, LongQuotedValuesAreCut) {
  const std::string x300(300, 'x');
  const std::string x200(200, 'x');
  const std::string e300 = "\u00e9" + std::string(299, 'y');  // two bytes first: cut by characters
  struct Case {
    std::string text;
    std::string cut;
  };
  // The limit counts characters and the note counts bytes: with the two-byte letter first, 200
  // characters are 201 bytes of the 301. In the escape row, 199 + 2 + 300 makes 501 bytes; the
  // two-byte escape would end past 200, so the cut falls before it. A value of exactly 200 stays
  // whole.
  const Case kCases[] = {
      {"unknown command `" + x300 + "`", "unknown command `" + x200 + "\u2026` (cut from 300 bytes)"},
      {"no sheet named `" + x200 + "` here", "no sheet named `" + x200 + "` here"},
      {"unknown File page \"" + x300 + "\" (use home)",
       "unknown File page \"" + x200 + "\u2026\" (cut from 300 bytes) (use home)"},
      // A JSON escape is never split, and an escaped quote does not end the string.
      {"bad \"" + std::string(199, 'x') + "\\\"" + x300 + "\" end",
       "bad \"" + std::string(199, 'x') + "\u2026\" (cut from 501 bytes) end"},
      {"a `" + e300 + "` and `b`", "a `" + e300.substr(0, 201) + "\u2026` (cut from 301 bytes) and `b`"},
      {"unclosed `" + x300, "unclosed `" + x200 + "\u2026 (cut from 300 bytes)"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.cut);
    EXPECT_EQ(cut_long_quotes(c.text), c.cut);
  }
  // Many short quotes still make a bounded text.
  std::string many;
  for (int i = 0; i < 10'000; ++i) many += "`ab` ";
  // No quote here is long, so cutting them one by one would change nothing; 10,000 times 5 bytes
  // is the 50000 in the note.
  const std::string bounded = cut_long_quotes(many);
  EXPECT_LE(bounded.size(), kMaxErrorTextBytes);
  EXPECT_TRUE(bounded.ends_with("\u2026 (cut from 50000 bytes)")) << bounded.substr(bounded.size() - 40);
  // The error shortens its own text, so a caller need not pass it through cut_long_quotes.
  EXPECT_EQ(EngineError::unknown_command(x300).text(), "unknown command `" + x200 + "\u2026` (cut from 300 bytes)");
}

}  // namespace
}  // namespace tabulon::engine
