// A font root with no faces under it for the length of a test: the standard fonts then
// measure and show every text, whatever the machine has installed.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <string>

#include "tabulon/pdf/pdf.hpp"

namespace tabulon::pdf {

class NoInstalledFaces {
 public:
  NoInstalledFaces()
      : folder_(std::filesystem::temp_directory_path() / ("tabulon-pdf-no-fonts-" + std::to_string(::getpid()))) {
    std::filesystem::create_directories(folder_);
    set_font_root(folder_);
  }
  ~NoInstalledFaces() {
    set_font_root("/");
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }
  NoInstalledFaces(const NoInstalledFaces&) = delete;
  NoInstalledFaces& operator=(const NoInstalledFaces&) = delete;

 private:
  std::filesystem::path folder_;
};

}  // namespace tabulon::pdf
