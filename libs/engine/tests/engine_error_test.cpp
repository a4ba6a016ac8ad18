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

}  // namespace
}  // namespace tabulon::engine
