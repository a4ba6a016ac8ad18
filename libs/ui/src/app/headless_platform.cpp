#include "tabulon/ui/headless_platform.hpp"

#include <imgui.h>

#include "tabulon/ui/app.hpp"

namespace tabulon::ui {

HeadlessPlatform::HeadlessPlatform() {
  IMGUI_CHECKVERSION();
  context_ = ImGui::CreateContext();
  ImGui::SetCurrentContext(context_);  // another platform's context may be current
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;
  io.LogFilename = nullptr;
  InputApplier::configure(io);
}

HeadlessPlatform::~HeadlessPlatform() { ImGui::DestroyContext(context_); }

bool HeadlessPlatform::run_frame(App& app) {
  ImGui::SetCurrentContext(context_);
  std::vector<RawEvent> events;
  events.swap(events_);
  if (!presents) screenshot_tags_.clear();
  for (std::uint64_t tag : screenshot_tags_) {
    // No pixels without a renderer: the picture has the window's size, opaque white.
    Image image;
    image.width = static_cast<int>(size.width);
    image.height = static_cast<int>(size.height);
    image.rgba.assign(static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 4, 0xFF);
    events.emplace_back(ScreenshotEvent{tag, std::move(image)});
  }
  screenshot_tags_.clear();

  app.raw_input(*this, std::move(events));
  app.logic(*this);
  ImGuiIO& io = ImGui::GetIO();
  if (!io.Fonts->IsBuilt()) {
    unsigned char* pixels = nullptr;
    int width = 0, height = 0;
    io.Fonts->GetTexDataAsRGBA32(&pixels, &width, &height);
    io.Fonts->SetTexID(reinterpret_cast<ImTextureID>(static_cast<std::intptr_t>(1)));
  }
  // Nothing is rendered, so any number of vertices fits, as with the window's own renderer.
  io.BackendFlags |= ImGuiBackendFlags_RendererHasVtxOffset;
  io.DisplaySize = ImVec2(size.width / zoom_, size.height / zoom_);
  io.DeltaTime = static_cast<float>(frame_step_ms / 1000.0);
  ImGui::NewFrame();
  app.update(*this);
  ImGui::Render();
  clock_ms += frame_step_ms;
  // Each frame lasts one step of this clock; there is no CPU time to speak of.
  app.timing.history.record(frame_step_ms, 0.0);
  const bool closing = close_pending_;
  close_pending_ = false;
  return closing;
}

}  // namespace tabulon::ui
