#include <gtest/gtest.h>
#include <imgui.h>

#include "tabulon/ui/raw_input.hpp"

namespace tabulon::ui {
namespace {

class InputApplierTest : public ::testing::Test {
 protected:
  InputApplierTest() : context_(ImGui::CreateContext()) {}
  ~InputApplierTest() override { ImGui::DestroyContext(context_); }
  ImGuiIO& io() { return ImGui::GetIO(); }
  bool key_down(Key key) { return io().KeysDown[static_cast<int>(key)]; }

  ImGuiContext* context_;
  InputApplier applier_;
};

TEST_F(InputApplierTest, PressAndReleaseOfOneKeySpanTwoFrames) {
  const bool held = applier_.apply(io(), {KeyEvent{Key::A, 38, true}, TextEvent{"a"},
                                          KeyEvent{Key::A, 38, false}, KeyEvent{Key::B, 56, true}});
  EXPECT_TRUE(held);
  EXPECT_TRUE(key_down(Key::A));
  EXPECT_FALSE(key_down(Key::B));
  EXPECT_EQ(io().InputQueueCharacters.Size, 1);

  EXPECT_FALSE(applier_.apply(io(), {}));
  EXPECT_FALSE(key_down(Key::A));
  EXPECT_TRUE(key_down(Key::B));
}

TEST_F(InputApplierTest, AClickStaysWhereItWasPressed) {
  applier_.apply(io(), {PointerMoved{10, 20}, PointerButton{0, true}, PointerMoved{30, 40},
                        PointerButton{0, false}});
  EXPECT_TRUE(io().MouseDown[0]);
  EXPECT_EQ(io().MousePos.x, 10.0f);

  // The release goes where the pointer went, in the next frame.
  EXPECT_FALSE(applier_.apply(io(), {}));
  EXPECT_EQ(io().MousePos.x, 30.0f);
  EXPECT_FALSE(io().MouseDown[0]);
}

TEST_F(InputApplierTest, DifferentKeysAndModifiersGoTogether) {
  Modifiers ctrl;
  ctrl.ctrl = true;
  EXPECT_FALSE(applier_.apply(io(), {KeyEvent{Key::LeftCtrl, 37, true, ctrl}, KeyEvent{Key::C, 54, true, ctrl},
                                     Scroll{0, -1}}));
  EXPECT_TRUE(io().KeyCtrl);
  EXPECT_TRUE(key_down(Key::C));
  EXPECT_TRUE(key_down(Key::LeftCtrl));
  EXPECT_EQ(io().MouseWheel, -1.0f);
}

}  // namespace
}  // namespace tabulon::ui
