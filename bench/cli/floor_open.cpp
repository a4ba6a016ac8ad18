// What no open of a book goes below, as a fresh process: the file mapped, its largest part
// inflated as a stream into one buffer used again, on one thread, nothing kept. The same
// inflate as the in-process floor of engine_memory_bench, with the process's start, the
// file's bytes and the exit that a user waits for beside it. The part's check sum is left
// out, as there: an open sums it on other threads while the inflating one goes on.
//   floor_open BOOK.xlsx      exit status 0 once the part is inflated whole
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "tabulon/xlsx/package.hpp"

int main(int argc, char** argv) {
  using namespace tabulon;
  if (argc != 2) {
    std::fprintf(stderr, "usage: floor_open BOOK.xlsx\n");
    return 2;
  }
  const int fd = ::open(argv[1], O_RDONLY | O_CLOEXEC);
  struct stat info {};
  if (fd < 0 || ::fstat(fd, &info) != 0 || info.st_size <= 0) {
    std::perror(argv[1]);
    return 1;
  }
  // Mapped from the page cache: the least a reader pays to have the bytes.
  const auto size = static_cast<std::size_t>(info.st_size);
  void* const mapped = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
  if (mapped == MAP_FAILED) {
    std::perror("mmap");
    return 1;
  }
  auto package = xlsx::open_package(std::string_view(static_cast<const char*>(mapped), size));
  if (!package) {
    std::fprintf(stderr, "%s: not a package\n", argv[1]);
    return 1;
  }
  std::string_view largest;
  std::uint64_t most = 0;
  for (const std::string_view name : package->part_names()) {
    const std::uint64_t declared = xlsx::part_declared_size(*package, name).value_or(0);
    if (declared > most) most = declared, largest = name;
  }
  std::vector<char> room(std::size_t{1} << 20);
  std::optional<std::uint32_t> sum_left;
  auto read = xlsx::read_part_stream(
      *package, largest, std::uint64_t{1} << 40, [](std::string_view) { return true; }, 0, 0,
      [&] { return std::span<char>(room); }, &sum_left);
  if (!read || !*read || **read != most) {
    std::fprintf(stderr, "%s: its largest part did not inflate whole\n", argv[1]);
    return 1;
  }
  return 0;
}
