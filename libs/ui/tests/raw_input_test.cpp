#include <gtest/gtest.h>
#include <imgui.h>

#include <vector>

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

TEST_F(InputApplierTest, ADoubleClickHandedOnOverSlowFramesStaysADoubleClick) {
  io().IniFilename = nullptr;  // the frames save no window settings beside the test
  io().DisplaySize = ImVec2(800, 600);
  unsigned char* pixels = nullptr;
  int width = 0, height = 0;
  io().Fonts->GetTexDataAsRGBA32(&pixels, &width, &height);
  // As the window does: the frame's events first, then the toolkit's frame. Frames of a fifth
  // of a second, as on a machine loaded past its processors, and frames of a sixtieth.
  for (const float frame_s : {0.2f, 1.0f / 60.0f}) {
    std::vector<RawEvent> events = {PointerMoved{10, 20}, PointerButton{0, true}, PointerButton{0, false},
                                    PointerButton{0, true}, PointerButton{0, false}};
    int doubles = 0, clicks = 0;
    for (int frame = 0; frame < 8; ++frame) {
      applier_.apply(io(), frame == 0 ? std::move(events) : std::vector<RawEvent>{});
      io().DeltaTime = frame_s;
      ImGui::NewFrame();
      doubles += ImGui::IsMouseDoubleClicked(0) ? 1 : 0;
      clicks += ImGui::IsMouseClicked(0) ? 1 : 0;
      ImGui::EndFrame();
    }
    EXPECT_EQ(clicks, 2) << frame_s;
    EXPECT_EQ(doubles, 1) << frame_s;
  }
  // Two clicks a second apart are two clicks, on slow frames too.
  for (const std::vector<RawEvent>& click : {std::vector<RawEvent>{PointerButton{0, true}, PointerButton{0, false}},
                                             std::vector<RawEvent>{PointerButton{0, true}, PointerButton{0, false}}}) {
    int doubles = 0;
    for (int frame = 0; frame < 5; ++frame) {
      applier_.apply(io(), frame == 0 ? click : std::vector<RawEvent>{});
      io().DeltaTime = 0.2f;
      ImGui::NewFrame();
      doubles += ImGui::IsMouseDoubleClicked(0) ? 1 : 0;
      ImGui::EndFrame();
    }
    EXPECT_EQ(doubles, 0);
  }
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
