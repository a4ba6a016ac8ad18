// Protected workbooks: the Agile SHA-512 password check (the iterated hash dominates it),
// package decryption throughput once the key is known, and reading one large stream from a
// compound file.
#include <benchmark/benchmark.h>

#include <cstring>
#include <fstream>
#include <random>
#include <string>

#include "../support/check.hpp"
#include "../support/paths.hpp"
#include "cfb/compound_file.hpp"
#include "crypto/cipher.hpp"
#include "crypto/package_split.hpp"
#include "tabulon/xlsx/encryption.hpp"

namespace {

using namespace tabulon;
using namespace tabulon::xlsx;

// Prepares each input before the timed loop, by loading a fixture or building bytes in memory, so
// that the loop holds the measured call and, where there is something to verify, a check of its
// result. The synthetic inputs share two helpers: random_bytes supplies repeatable content and
// put32 writes the little-endian header fields into it. The compound file is laid out by hand, its
// offsets all following from the sector size and the number of FAT sectors.
std::string read_fixture(const char* name) {
  std::ifstream in(bench::beside_program(TABULON_SOURCE_DIR) + "/libs/xlsx/tests/data/encrypted/" + name,
                   std::ios::binary | std::ios::ate);
  bench::abort_if(!in, name);
  // The stream was opened at its end, so tellg() gives the file's length. On a failed stream it
  // returns -1, which would turn into a huge size here, so the check has to come first.
  std::string bytes(static_cast<std::size_t>(in.tellg()), '\0');
  in.seekg(0);
  in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return bytes;
}

std::string random_bytes(std::size_t n) {
  // The fixed seed makes the bytes the same on each run, so timings compare like with like.
  std::mt19937_64 rng(42);
  std::string out(n, '\0');
  // Only whole 8-byte words are filled: with n = 20, bytes 0 to 15 are random and 16 to 19 stay
  // zero. The sizes used in these benchmarks are multiples of 8.
  for (std::size_t i = 0; i + 8 <= n; i += 8) {
    const std::uint64_t v = rng();
    std::memcpy(out.data() + i, &v, 8);
  }
  return out;
}

void put32(std::string& bytes, std::size_t at, std::uint32_t v) {
  // Shifting, rather than copying the integer, gives little-endian order on any host: 0x01020304
  // is stored as 04 03 02 01. The caller must make sure that at + 4 lies within the string, since
  // operator[] does not check.
  for (int i = 0; i < 4; ++i) bytes[at + static_cast<std::size_t>(i)] = static_cast<char>(v >> (8 * i));
}

// A whole password attempt on the Agile SHA-512/AES-256 fixture (spin count 100,000): the
// wrong password is found after the full derivation and verifier check.
void BM_AgilePasswordCheck_Sha512(benchmark::State& state) {
  const std::string file = read_fixture("agile_sha512_aes256.xlsx");
  for (auto _ : state) {
    auto plain = decrypt_package(file, "not the password");
    // Another kind of error would mean the attempt ended for a different reason than the verifier
    // check, and the time would then measure something else.
    bench::abort_if(plain || plain.error().kind != DecryptError::Kind::WrongPassword, "wrong password");
  }
}
BENCHMARK(BM_AgilePasswordCheck_Sha512)->Unit(benchmark::kMillisecond);

// The iterated SHA-512 hash alone, at the common spin count and at the ceiling.
void BM_PasswordHash_Sha512(benchmark::State& state) {
  const std::uint8_t salt[16] = {1, 2, 3};
  // The escapes are the UTF-8 bytes of two accented letters. A hex escape runs on as long as hex
  // digits follow; here s and r end them.
  const auto password = crypto::password_utf16le("P\xC3\xA4ssw\xC3\xB6rd1");
  const auto spin = static_cast<std::uint32_t>(state.range(0));
  // One digest object serves all iterations, so setting it up is not part of the time.
  crypto::Digest digest(crypto::HashAlgorithm::Sha512);
  for (auto _ : state) {
    auto h = crypto::hash_password(digest, salt, password, spin);
    benchmark::DoNotOptimize(h.data());
  }
  // An item is one spin, which makes the rates of the two spin counts directly comparable.
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * spin);
}
BENCHMARK(BM_PasswordHash_Sha512)->Arg(100'000)->Arg(10'000'000)->Unit(benchmark::kMillisecond);

// Decryption of a 64 MiB package once the key is known (random ciphertext decrypts as well
// as any): Agile in 4096-byte CBC segments, Standard in one ECB run.
void BM_DecryptPackage(benchmark::State& state) {
  const std::size_t size = 64u << 20;
  std::string stream(8, '\0');
  // The first eight bytes hold the plaintext length. 64 MiB is 67,108,864, which fits the low
  // half, so the high half keeps its zeros.
  put32(stream, 0, static_cast<std::uint32_t>(size));
  stream += random_bytes(size);
  const std::uint8_t key[32] = {7};
  crypto::AgileKeyParams key_data;
  key_data.salt.assign(16, 9);
  key_data.key_bytes = 32;
  key_data.hash = crypto::HashAlgorithm::Sha512;
  const bool agile = state.range(0) == 1;
  for (auto _ : state) {
    auto plain = agile ? crypto::decrypt_agile_package(key, key_data, stream)
                       : crypto::decrypt_standard_package(key, stream);
    // The ciphertext is random, so there is no plaintext to compare with; the length promised by
    // the prefix is what can be checked.
    bench::abort_if(!plain || plain->size() != size, "decrypted size");
    benchmark::DoNotOptimize(plain->data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
  state.SetLabel(agile ? "Agile AES-256-CBC" : "Standard AES-256-ECB");
}
BENCHMARK(BM_DecryptPackage)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

// A version 4 compound file (4096-byte sectors) holding one 100 MB stream after its FAT and
// directory sectors.
std::string compound_file_with_stream(std::size_t stream_size) {
  constexpr std::size_t kSector = 4096;
  // Rounds up, so a partly filled last sector counts: 100,000,000 bytes need 24,415 sectors.
  const std::size_t data_sectors = (stream_size + kSector - 1) / kSector;
  // The FAT needs an entry for each of its own sectors, the directory sector and the data sectors,
  // so growing it also raises what it must cover. A sector holds 1,024 entries: for 24,415 data
  // sectors, 23 give 23,552 entries for 24,439 sectors, too few, while 24 give 24,576 for 24,440.
  std::size_t fat_sectors = 1;
  while (fat_sectors * (kSector / 4) < fat_sectors + 1 + data_sectors) ++fat_sectors;
  bench::abort_if(fat_sectors > 109, "no DIFAT sectors in this layout");
  const std::size_t total = fat_sectors + 1 + data_sectors;
  // The header takes a whole 4096-byte block ahead of sector 0, so sector n starts at (n + 1) *
  // kSector.
  std::string file((total + 1) * kSector, '\0');
  std::memcpy(file.data(), "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
  file[26] = 4;
  // Sector sizes are stored as powers of two: 12 gives 4096 and must agree with kSector.
  file[30] = 12;
  file[32] = 6;
  put32(file, 48, static_cast<std::uint32_t>(fat_sectors));  // the directory
  // Streams shorter than this cutoff belong in the mini stream, which this layout does not build,
  // so stream_size has to be at least 4096.
  put32(file, 56, 4096);
  put32(file, 60, kCfbEndOfChain);
  put32(file, 68, kCfbEndOfChain);
  for (std::size_t i = 0; i < 109; ++i) put32(file, 76 + 4 * i, i < fat_sectors ? static_cast<std::uint32_t>(i) : kCfbNoStream);
  // The FAT sectors are numbers 0 upwards without a gap, right after the header, so entry n can be
  // addressed as one flat array across their boundaries.
  auto fat = [&](std::size_t n, std::uint32_t next) { put32(file, kSector + 4 * n, next); };
  // Marks all entries first; the loops below overwrite those in use, and entries past the last
  // sector keep this mark.
  for (std::size_t n = 0; n < fat_sectors * (kSector / 4); ++n) fat(n, kCfbNoStream);
  for (std::size_t n = 0; n < fat_sectors; ++n) fat(n, 0xFFFFFFFD);
  fat(fat_sectors, kCfbEndOfChain);
  const std::size_t first = fat_sectors + 1;
  // The data sectors lie in order, so each entry names its neighbour and the last one closes the
  // chain. For 100,000,000 bytes the chain runs from sector 25 to 24,439.
  for (std::size_t n = first; n < total; ++n) fat(n, n + 1 < total ? static_cast<std::uint32_t>(n + 1) : kCfbEndOfChain);
  const std::size_t dir = (fat_sectors + 1) * kSector;
  auto entry = [&](std::size_t index, std::string_view name, std::uint8_t type, std::uint32_t child,
                   std::uint32_t start, std::uint64_t size) {
    const std::size_t at = dir + 128 * index;
    // Writes every second byte over zeros, which gives UTF-16LE for ASCII names. The field is 64
    // bytes, leaving room for 31 characters and the terminator.
    for (std::size_t i = 0; i < name.size(); ++i) file[at + 2 * i] = name[i];
    // The length is in bytes and counts the terminator: "Workbook" has 8 characters, so 18 is
    // stored.
    file[at + 64] = static_cast<char>(2 * name.size() + 2);
    file[at + 66] = static_cast<char>(type);
    put32(file, at + 68, kCfbNoStream);
    put32(file, at + 72, kCfbNoStream);
    put32(file, at + 76, child);
    put32(file, at + 116, start);
    put32(file, at + 120, static_cast<std::uint32_t>(size));
    put32(file, at + 124, static_cast<std::uint32_t>(size >> 32));
  };
  // The root's child is entry 1, which has no siblings, so the directory tree is a single node
  // below the root.
  entry(0, "Root Entry", 5, 1, kCfbEndOfChain, 0);
  entry(1, "Workbook", 2, kCfbNoStream, static_cast<std::uint32_t>(first), stream_size);
  const std::string data = random_bytes(stream_size);
  std::memcpy(file.data() + (first + 1) * kSector, data.data(), stream_size);
  return file;
}

void BM_CfbReadStream(benchmark::State& state) {
  const auto size = static_cast<std::size_t>(state.range(0));
  const std::string file = compound_file_with_stream(size);
  for (auto _ : state) {
    auto opened = cfb_open(file);
    bench::abort_if(!opened, "open");
    auto stream = cfb_read_stream(*opened, "Workbook");
    // The order matters: each dereference depends on the test before it having passed.
    bench::abort_if(!stream || !*stream || (*stream)->size() != size, "stream size");
    benchmark::DoNotOptimize((*stream)->data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
}
BENCHMARK(BM_CfbReadStream)->Arg(100'000'000)->Unit(benchmark::kMillisecond);

}  // namespace
