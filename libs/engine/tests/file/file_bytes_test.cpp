// Whole-file reads and writes: size limit, atomic replacement under injected failures,
// folders, base64.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "helpers/file_bytes.hpp"
#include "scratch_folder.hpp"
#include "slurp.hpp"

namespace tabulon::engine {
namespace {

namespace fs = std::filesystem;

class FileBytes : public testing::ScratchFolder {
 protected:
  std::vector<std::string> entries() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir_)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
};

using testing::slurp;

TEST_F(FileBytes, ReadsWholeFilesAndNamesThePathOnFailure) {
  ASSERT_TRUE(write_file_atomic(path("a.bin"), std::string("x\0y", 3)));
  EXPECT_EQ(*read_file_bytes(path("a.bin")), std::string("x\0y", 3));
  const auto missing = read_file_bytes(path("none"));
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().text(), path("none") + ": No such file or directory");
}

// A large file is read in spans at once, and held in pages of its own from a few megabytes
// on; every byte must come back in its place, whatever the size's remainder past the spans
// and the pages.
TEST_F(FileBytes, LargeFilesComeBackWholeAndInOrder) {
  for (const std::size_t size : {std::size_t{1000}, (std::size_t{4} << 20) - 1, std::size_t{4} << 20,
                                 (std::size_t{6} << 20) + 7, std::size_t{16} << 20, (std::size_t{33} << 20) + 12'345,
                                 (std::size_t{40} << 20) + 1}) {
    SCOPED_TRACE(size);
    std::string bytes(size, '\0');
    for (std::size_t at = 0; at < size; ++at) bytes[at] = static_cast<char>((at >> 12) * 31 + at);
    ASSERT_TRUE(write_file_atomic(path("large.bin"), bytes));
    const auto read = read_file_bytes(path("large.bin"));
    ASSERT_TRUE(read);
    EXPECT_TRUE(*read == bytes);
    const auto data = read_file_data(path("large.bin"));
    ASSERT_TRUE(data);
    EXPECT_TRUE(std::string_view(reinterpret_cast<const char*>(data->data()), data->size()) == bytes);
    auto pages = read_file_pages(path("large.bin"));
    ASSERT_TRUE(pages);
    EXPECT_TRUE(pages->view() == bytes);
    // Moved, the bytes stay where they are and the one moved from holds none.
    const char* const at = pages->view().data();
    FilePages moved = std::move(*pages);
    EXPECT_EQ(moved.view().data(), at);
    EXPECT_TRUE(pages->view().empty());
  }
}

// Only regular files are read: a pipe would wait for a writer and a device never ends.
TEST_F(FileBytes, ReadsOnlyRegularFilesAndRefusesOthersAtOnce) {
  ASSERT_EQ(::mkfifo(path("pipe").c_str(), 0600), 0);
  fs::create_directory(path("folder"));
  fs::create_symlink(path("pipe"), path("to-pipe"));
  ASSERT_TRUE(write_file_atomic(path("real"), "bytes"));
  fs::create_symlink(path("real"), path("to-real"));
  for (const std::string& name : {path("pipe"), path("to-pipe"), path("folder"), std::string("/dev/zero")}) {
    SCOPED_TRACE(name);
    const auto read = read_file_bytes(name);
    ASSERT_FALSE(read);
    EXPECT_EQ(read.error().text(), name + " is not a file");
  }
  EXPECT_EQ(read_file_bytes(path("to-real")).value_or(""), "bytes");
}

TEST_F(FileBytes, RefusesFilesOverTwoGigabytesUnread) {
  // A sparse file: no disk is used for the hole.
  const int fd = ::open(path("big").c_str(), O_CREAT | O_WRONLY, 0644);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::ftruncate(fd, static_cast<off_t>(kMaxFileBytes + 1)), 0);
  ::close(fd);
  const auto read = read_file_bytes(path("big"));
  ASSERT_FALSE(read);
  EXPECT_EQ(read.error().text(), "files larger than 2 GB aren't supported");
  // A smaller cap names itself.
  ASSERT_TRUE(write_file_atomic(path("small"), std::string(3 << 20, 'a')));
  EXPECT_EQ(read_file_bytes(path("small"), 2 << 20).error().text(), "files larger than 2 MiB aren't supported");
}

TEST_F(FileBytes, AtomicWriteReplacesWholeAndLeavesNoTemporaryFile) {
  ASSERT_TRUE(write_file_atomic(path("out"), "old"));
  ASSERT_TRUE(write_file_atomic(path("out"), "new contents"));
  EXPECT_EQ(slurp(path("out")), "new contents");
  EXPECT_EQ(entries(), std::vector<std::string>{"out"});
}

TEST_F(FileBytes, FailedWriteOrRenameLeavesTheOldFileByteIdentical) {
  const std::string old("old\0bytes\r\n", 11);
  ASSERT_TRUE(write_file_atomic(path("book.xlsx"), old));
  for (const WriteFault fault : {WriteFault::Write, WriteFault::Rename}) {
    const auto result = write_file_atomic(path("book.xlsx"), "replacement", fault);
    ASSERT_FALSE(result);
    EXPECT_TRUE(result.error().text().starts_with(path("book.xlsx") + ": ")) << result.error().text();
    EXPECT_EQ(slurp(path("book.xlsx")), old);
    EXPECT_EQ(entries(), std::vector<std::string>{"book.xlsx"});
  }
}

// Bytes made as they are written go to the file piece by piece; a maker that stops leaves
// the old file and no temporary one. A given mode is the written file's, new or replaced.
TEST_F(FileBytes, StreamedWriteIsAtomicAndTakesAGivenMode) {
  const ByteSource pieces = [](const ByteSink& sink) { return sink("one ") && sink("") && sink("two"); };
  auto written = write_file_atomic(path("book.json"), pieces, 0600);
  ASSERT_TRUE(written) << written.error().text();
  EXPECT_EQ(*written, 7u);
  EXPECT_EQ(slurp(path("book.json")), "one two");
  EXPECT_EQ(fs::status(path("book.json")).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
  fs::permissions(path("book.json"), fs::perms::owner_all | fs::perms::group_read | fs::perms::others_read);
  ASSERT_TRUE(write_file_atomic(path("book.json"), "again", 0640));
  EXPECT_EQ(fs::status(path("book.json")).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);

  const ByteSource stops = [](const ByteSink& sink) { return sink("partial") && false; };
  for (const WriteFault fault : {WriteFault::None, WriteFault::Write, WriteFault::Rename}) {
    const auto failed = write_file_atomic(path("book.json"), fault == WriteFault::None ? stops : pieces, std::nullopt, fault);
    ASSERT_FALSE(failed);
    EXPECT_TRUE(failed.error().text().starts_with(path("book.json") + ": ")) << failed.error().text();
    EXPECT_EQ(slurp(path("book.json")), "again");
    EXPECT_EQ(entries(), std::vector<std::string>{"book.json"});
  }
}

// A maker that throws part way (out of memory) takes its temporary file with it.
TEST_F(FileBytes, StreamedWriteWhoseMakerThrowsLeavesNoTemporaryFile) {
  ASSERT_TRUE(write_file_atomic(path("book.pdf"), "old"));
  const ByteSource throws = [](const ByteSink& sink) -> bool {
    (void)sink("partial");
    throw std::bad_alloc();
  };
  EXPECT_THROW((void)write_file_atomic(path("book.pdf"), throws, std::nullopt), std::bad_alloc);
  EXPECT_EQ(slurp(path("book.pdf")), "old");
  EXPECT_EQ(entries(), std::vector<std::string>{"book.pdf"});
}

TEST_F(FileBytes, WriteIntoAMissingOrReadOnlyFolderFails) {
  const auto missing = write_file_atomic(path("nope/out.csv"), "x");
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().text(), path("nope/out.csv") + ": No such file or directory");

  // A target that is not a regular file (a folder) is never replaced.
  fs::create_directory(path("taken"));
  const auto refused = write_file_atomic(path("taken"), "x");
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().text(), path("taken") + " is not a regular file; nothing was saved");
  EXPECT_EQ(entries(), std::vector<std::string>{"taken"});

  if (::geteuid() == 0) GTEST_SKIP() << "root writes into read-only folders";
  ASSERT_TRUE(write_file_atomic(path("kept"), "kept"));
  fs::permissions(dir_, fs::perms::owner_read | fs::perms::owner_exec);
  const auto denied = write_file_atomic(path("kept"), "lost");
  fs::permissions(dir_, fs::perms::owner_all);
  ASSERT_FALSE(denied);
  EXPECT_EQ(denied.error().text(), path("kept") + ": Permission denied");
  EXPECT_EQ(slurp(path("kept")), "kept");
}

TEST_F(FileBytes, ReplacedFileKeepsItsModeAndLinksAreWrittenThrough) {
  ASSERT_TRUE(write_file_atomic(path("private.xlsx"), "old"));
  fs::permissions(path("private.xlsx"), fs::perms::owner_read | fs::perms::owner_write);
  ASSERT_TRUE(write_file_atomic(path("private.xlsx"), "new"));
  EXPECT_EQ(fs::status(path("private.xlsx")).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(slurp(path("private.xlsx")), "new");

  // A link (relative, and a link to a link) keeps pointing at the file, which gets the bytes.
  fs::create_directory(path("real"));
  ASSERT_TRUE(write_file_atomic(path("real/book.xlsx"), "old"));
  fs::create_symlink("real/book.xlsx", path("link.xlsx"));
  fs::create_symlink(path("link.xlsx"), path("link2.xlsx"));
  ASSERT_TRUE(write_file_atomic(path("link2.xlsx"), "through"));
  EXPECT_TRUE(fs::is_symlink(path("link.xlsx")));
  EXPECT_TRUE(fs::is_symlink(path("link2.xlsx")));
  EXPECT_EQ(slurp(path("real/book.xlsx")), "through");
  EXPECT_EQ(entries(), (std::vector<std::string>{"link.xlsx", "link2.xlsx", "private.xlsx", "real"}));

  // A link to a file not there yet creates it.
  fs::create_symlink("real/new.csv", path("dangling.csv"));
  ASSERT_TRUE(write_file_atomic(path("dangling.csv"), "made"));
  EXPECT_EQ(slurp(path("real/new.csv")), "made");

  fs::create_symlink("loop", path("loop"));
  EXPECT_EQ(write_file_atomic(path("loop"), "x").error().text(),
            path("loop") + ": Too many levels of symbolic links");
}

// A link is written through only to a regular file: what else it names (a pipe, a folder, a
// device) stays what it was, and the link stays a link.
TEST_F(FileBytes, LinksToWhatIsNotARegularFileAreNotWrittenThrough) {
  ASSERT_EQ(::mkfifo(path("pipe").c_str(), 0600), 0);
  fs::create_directory(path("folder"));
  fs::create_symlink(path("pipe"), path("to-pipe.xlsx"));
  fs::create_symlink("folder", path("to-folder.xlsx"));
  fs::create_symlink(path("to-pipe.xlsx"), path("to-link.xlsx"));
  for (const char* name : {"pipe", "to-pipe.xlsx", "to-folder.xlsx", "to-link.xlsx"}) {
    SCOPED_TRACE(name);
    const auto saved = write_file_atomic(path(name), "book");
    ASSERT_FALSE(saved);
    EXPECT_EQ(saved.error().text(), path(name) + " is not a regular file; nothing was saved");
  }
  EXPECT_TRUE(fs::is_fifo(fs::symlink_status(path("pipe"))));
  EXPECT_TRUE(fs::is_directory(fs::symlink_status(path("folder"))));
  EXPECT_TRUE(fs::is_empty(path("folder")));
  for (const char* link : {"to-pipe.xlsx", "to-folder.xlsx", "to-link.xlsx"})
    EXPECT_TRUE(fs::is_symlink(path(link))) << link;
  EXPECT_EQ(entries(), (std::vector<std::string>{"folder", "pipe", "to-folder.xlsx", "to-link.xlsx", "to-pipe.xlsx"}));
}

TEST_F(FileBytes, TemporaryNameIsShortWhateverTheTargetsLength) {
  const std::string name = std::string(250, 'n') + ".xlsx";  // 255 bytes, the longest name
  ASSERT_TRUE(write_file_atomic(path(name), "long"));
  EXPECT_EQ(slurp(path(name)), "long");
  EXPECT_EQ(entries(), std::vector<std::string>{name});
}

// A process killed mid-save leaves its temporary file; the next save beside it removes it,
// and leaves alone those of running processes and files of other naming.
TEST_F(FileBytes, SaveClearsTemporariesOfProcessesNoLongerRunning) {
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) ::_exit(0);
  ASSERT_EQ(::waitpid(child, nullptr, 0), child);
  const std::string dead = std::to_string(child);
  const std::string running = std::to_string(::getppid());
  for (const std::string& name : std::vector<std::string>{"book.xlsx." + dead + ".0.qxtmp", "." + dead + ".7.qxtmp",
                                  "." + running + ".0.qxtmp", "notes.qxtmp", "x." + dead + ".qxtmp"}) {
    std::ofstream(path(name)) << "partial";
  }
  ASSERT_TRUE(write_file_atomic(path("book.xlsx"), "saved"));
  EXPECT_EQ(entries(), (std::vector<std::string>{"." + running + ".0.qxtmp", "book.xlsx", "notes.qxtmp",
                                                 "x." + dead + ".qxtmp"}));
}

TEST(AbsoluteFolder, ResolvesRelativeAndDotSegments) {
  const std::string cwd = fs::current_path().string();
  EXPECT_EQ(absolute_folder("book.xlsx"), cwd);
  EXPECT_EQ(absolute_folder("/a/b/../c/./d.csv"), "/a/c");
  EXPECT_EQ(absolute_folder("/"), std::nullopt);
  EXPECT_EQ(absolute_folder(""), std::nullopt);
}

TEST(FileBase64, DecodesLenientlyAndEncodesPadded) {
  const std::pair<const char*, std::optional<std::string>> cases[] = {
      {"TWFu", "Man"},
      {"TWE", "Ma"},
      {"T", ""},
      {"TW\nFu", "Man"},
      {"TW=Fu", "Man"},
      {"data:application/octet-stream;base64,TWFu", "Man"},
      {"data:,", ""},
      {"abc,TWFu", std::nullopt},
      {"TW-u", std::nullopt},
      {"TW_u", std::nullopt},
  };
  for (const auto& [text, bytes] : cases) EXPECT_EQ(file_base64_decode(text), bytes) << text;
  EXPECT_EQ(file_base64_encode("Ma"), "TWE=");
  EXPECT_EQ(file_base64_encode(""), "");
  const std::string all = [] {
    std::string s;
    for (int i = 0; i < 256; ++i) s.push_back(static_cast<char>(i));
    return s;
  }();
  EXPECT_EQ(file_base64_decode(file_base64_encode(all)), all);
}

}  // namespace
}  // namespace tabulon::engine
