// Every control method reads its parameters through its struct: a key the struct lacks and a
// value of the wrong type are refused, and nothing changes, in the interface or in the book.
#include <gtest/gtest.h>

#include "tabulon/jsonbook/workbook_json.hpp"
#include "tabulon/ui/app.hpp"
#include "tabulon/ui/control.hpp"
#include "tabulon/ui/headless_platform.hpp"

namespace tabulon::ui {
namespace {

using engine::JsonValue;
namespace json_kind = jsonbook::json_kind;

engine::Engine blank_book_engine() {
  engine::Engine engine;
  engine.new_workbook();
  return engine;
}

// An app where every method has something to act on: the grid drawn, a dialog, an entry
// being typed and a message box open.
class ControlParamsTest : public ::testing::Test {
 protected:
  ControlParamsTest() : app_(blank_book_engine(), HostCallbacks{}) {
    platform_.run_frame(app_);
    platform_.run_frame(app_);
    app_.open_dialog("zoom", JsonValue::object());
    EXPECT_TRUE(app_.begin_cell_edit("1"));
    app_.widgets.message_box = MessageBox{"Tabulon", "shown"};
  }

  // What a method could change: the interface as a control client sees it, the book, the
  // log, the input queued and the window.
  std::string state() const {
    const engine::Document& doc = **app_.engine.active_document();
    return control_state_snapshot(app_, platform_).dump() + "\n" +
           jsonbook::serialize_workbook_json(*doc.workbook) + "\n" + doc.selection.active.to_a1() +
           " log " + std::to_string(app_.engine.action_log.size()) + " input " +
           std::to_string(app_.control.synthetic_input.size()) + " close " +
           std::to_string(platform_.close_requested()) + " focus " +
           std::to_string(platform_.focus_count);
  }

  // The method's error text; a result or a deferred screenshot fails the test.
  std::string refusal(std::string_view method, const JsonValue& params) {
    ControlOutcome outcome = control_handle_request(app_, platform_, method, params);
    const auto* text = std::get_if<std::string>(&outcome);
    EXPECT_TRUE(text) << "answered as if it were right";
    return text ? *text : std::string();
  }

  HeadlessPlatform platform_;
  App app_;
};

// The parameters a method reads: its own struct, else (the engine queries) its command's.
const jsonbook::RecordSpec& spec_of(const ControlMethod& method) {
  if (method.params_spec != nullptr) return method.params_spec();
  const engine::CommandSpec* command = engine::command_spec_by_id(method.name);
  EXPECT_TRUE(command && command->params_spec) << method.name;
  return command->params_spec();
}

// A value the field does not take, near to what it takes: text for a flag or a number, a
// flag for a text. None for a field that takes any value: the method hands it on (the inner
// parameters of `engine.execute`, a dialog field's value), and its reader checks it there.
std::vector<JsonValue> wrong_values(const jsonbook::FieldShape& shape) {
  std::vector<JsonValue> wrong;
  for (const auto& [kind, value] : {std::pair{json_kind::kString, JsonValue("5")},
                                    std::pair{json_kind::kBoolean, JsonValue(true)},
                                    std::pair{json_kind::kArray, JsonValue::array()}}) {
    if ((shape.kinds & kind) == 0) {
      wrong.push_back(value);
      break;
    }
  }
  if (shape.non_negative) wrong.push_back(-2);
  return wrong;
}

TEST_F(ControlParamsTest, EveryMethodRefusesAWrongTypeAndAnUnknownKey) {
  ASSERT_FALSE(control_methods().empty());
  for (const ControlMethod& method : control_methods()) {
    SCOPED_TRACE(method.name);
    const jsonbook::RecordSpec& spec = spec_of(method);
    const std::string before = state();
    // `ui.dialog` hands the keys it does not read to the dialog it opens.
    if (!method.passes_rest) {
      const std::string refused = refusal(method.name, {{"zzUnknown", 1}});
      EXPECT_TRUE(refused.starts_with("unknown parameter `zzUnknown` for `" +
                                      std::string(method.name) + "`; it takes "))
          << refused;
      EXPECT_EQ(state(), before);
    }
    for (std::size_t i = 0; i < spec.fields.size(); ++i) {
      const std::string key(spec.keys->keys[i]);
      for (const JsonValue& value : wrong_values(spec.fields[i].shape)) {
        SCOPED_TRACE(key + " " + value.dump());
        const std::string refused = refusal(method.name, {{key, value}});
        EXPECT_TRUE(refused.starts_with("invalid parameters for `" + std::string(method.name) +
                                        "`: invalid "))
            << refused;
        EXPECT_EQ(state(), before);
      }
    }
  }
}

// "help" lists every method of the table it is dispatched from, with the keys its struct takes.
TEST_F(ControlParamsTest, HelpListsEveryMethodWithItsKeys) {
  ControlOutcome outcome = control_handle_request(app_, platform_, "help", JsonValue::object());
  const auto* result = std::get_if<JsonValue>(&outcome);
  ASSERT_TRUE(result);
  const JsonValue& listed = (*result)["methods"];
  ASSERT_EQ(listed.size(), control_methods().size());
  for (std::size_t i = 0; i < listed.size(); ++i) EXPECT_EQ(listed[i]["method"], control_methods()[i].name);
  const auto params_of = [&](std::string_view method) {
    for (const JsonValue& entry : listed)
      if (entry["method"] == method) return entry["params"].get<std::string>();
    return std::string("(not listed)");
  };
  EXPECT_EQ(params_of("ui.screenshot"), "{path?}");
  EXPECT_EQ(params_of("help"), "{}");
  EXPECT_EQ(params_of("cell.get"), "the engine command's own");
}

// Words a method knows are spelt exactly; another is refused, not read as the default.
TEST_F(ControlParamsTest, UnknownWordsAreRefused) {
  struct Case {
    std::string_view method;
    JsonValue params;
    std::string_view error;
  };
  const Case kCases[] = {
      {"ui.edit.commit",
       {{"move", "dwon"}},
       "unknown `move` \"dwon\" (use down, up, right, left or none)"},
      {"ui.click", {{"button", "Right"}}, "unknown `button` \"Right\" (use left or right)"},
      {"ui.cell.click",
       {{"cell", "B2"}, {"button", "middle"}},
       "unknown `button` \"middle\" (use left or right)"},
      {"ui.dialog.set",
       {{"field", "tab"}, {"value", 5}},
       "invalid parameters for `ui.dialog.set`: invalid type: integer `5`, expected a string"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.params.dump());
    const std::string before = state();
    EXPECT_EQ(refusal(c.method, c.params), c.error);
    EXPECT_EQ(state(), before);
  }
}

}  // namespace
}  // namespace tabulon::ui
