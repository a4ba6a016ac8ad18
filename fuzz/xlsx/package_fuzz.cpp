// Package opening on arbitrary bytes: no crash, reads stay within their limit and the budget,
// and the parts that read cleanly survive a write and a second read unchanged.
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "../core/fuzz_check.hpp"
#include "tabulon/xlsx/file_kind.hpp"
#include "tabulon/xlsx/package.hpp"
#include "tabulon/xlsx/zip_writer.hpp"

using namespace tabulon::xlsx;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > (4u << 20)) return 0;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  (void)detect_file_kind(bytes);
  PackageLimits limits;
  limits.budget = 8u << 20;
  auto package = open_package(bytes, limits);
  if (!package) return 0;
  constexpr std::uint64_t kLimit = 1u << 20;
  std::vector<std::pair<std::string, std::string>> good;
  std::uint64_t total = 0;
  auto names = package->part_names();
  for (std::size_t i = 0; i < names.size() && i < 64; ++i) {
    std::string name(names[i]);
    auto part = read_part_bytes(*package, name, kLimit);
    if (part && *part) {
      check((*part)->size() <= kLimit, "a read stays within its limit");
      total += (*part)->size();
      good.emplace_back(part_key(name), std::move(**part));
    }
    (void)read_part_relationships(*package, name);
    check(package->expanded_bytes() <= limits.budget, "reads stay within the budget");
  }
  check(total <= package->expanded_bytes(), "every byte read is counted");

  // Keys can repeat in the input (the first wins); write each key once.
  ZipWriter writer(1);
  std::vector<std::string> written;
  for (const auto& [key, content] : good) {
    if (std::find(written.begin(), written.end(), key) != written.end()) continue;
    check(writer.add(key, content).has_value(), "a part that was read can be written");
    written.push_back(key);
  }
  std::string archive = std::move(writer).finish();
  auto again = open_package(archive);
  check(again.has_value(), "a written package opens");
  for (const auto& [key, content] : good) {
    auto part = read_part_bytes(*again, key, kLimit);
    check(part && *part && **part == content, "a written part reads back unchanged");
  }
  return 0;
}
