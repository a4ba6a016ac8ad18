// Independent checks of written files: qpdf and the poppler tools, run on a temporary file.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

namespace tabulon::pdf::testing {

struct ToolRun {
  int status = -1;
  std::string output;
};

/// Writes `bytes` to a temporary file and runs `command` with the file's path and `tail` after
/// it. With `output_file`, the tool is given that file's path in the same folder instead of
/// `tail`, and the output is the PPM image the tool wrote there.
inline ToolRun run_on_pdf(const std::string& bytes, const std::string& command, const std::string& tail = "",
                          const std::string& output_file = "") {
  const auto dir = std::filesystem::temp_directory_path() /
                   ("tabulon-pdf-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                    std::to_string(reinterpret_cast<std::uintptr_t>(&bytes)));
  std::filesystem::create_directories(dir);
  const auto path = dir / "out.pdf";
  std::ofstream(path, std::ios::binary) << bytes;
  ToolRun run;
  const std::string last = output_file.empty() ? tail : "'" + (dir / output_file).string() + "'";
  const std::string line = command + " '" + path.string() + "' " + last + " 2>&1";
  if (FILE* pipe = popen(line.c_str(), "r")) {
    std::array<char, 4096> buf;
    for (std::size_t n; (n = fread(buf.data(), 1, buf.size(), pipe)) > 0;) run.output.append(buf.data(), n);
    run.status = pclose(pipe);
  }
  if (!output_file.empty()) {
    std::ifstream in(dir / (output_file + ".ppm"), std::ios::binary);
    std::ostringstream read;
    read << in.rdbuf();
    run.output = std::move(read).str();
  }
  std::filesystem::remove_all(dir);
  return run;
}

/// Fails the test unless qpdf finds the file sound.
inline void expect_qpdf_clean(const std::string& bytes) {
  const ToolRun run = run_on_pdf(bytes, "qpdf --check");
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(run.output.find("WARNING"), std::string::npos) << run.output;
}

}  // namespace tabulon::pdf::testing
