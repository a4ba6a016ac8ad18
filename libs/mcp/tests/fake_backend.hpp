// A backend that records each call and answers from a queue (else null).
#pragma once

#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "tabulon/mcp/backend.hpp"

namespace tabulon::mcp::testing {

class FakeBackend final : public Backend {
 public:
  struct Call {
    std::string method;
    JsonValue params;
  };

  CallResult call(std::string_view method, JsonValue params) override {
    // Recorded before the answer is chosen, so calls that are answered with an error are listed
    // too, in the order they came.
    calls.push_back({std::string(method), std::move(params)});
    if (answers.empty()) return JsonValue(nullptr);
    // Moved out before pop_front destroys it. Each queued answer serves one call.
    CallResult answer = std::move(answers.front());
    answers.pop_front();
    return answer;
  }
  bool has_ui() const override { return ui; }
  std::string describe() const override { return "fake"; }

  std::vector<Call> calls;
  std::deque<CallResult> answers;
  // Set by a test to choose what has_ui reports.
  bool ui = false;
};

}  // namespace tabulon::mcp::testing
