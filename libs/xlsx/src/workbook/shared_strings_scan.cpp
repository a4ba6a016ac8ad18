// The shared strings scanned directly. Almost every string item is `<si><t>…</t></si>`: read
// as it stands, it costs a few comparisons and the text's own bytes, where the element tree
// builds and tears down two elements. Other items the scan can vouch for (well matched,
// nothing but elements, attributes and UTF-8 text: runs, phonetic parts) are read by the tree
// one item at a time, which reads such an item the same alone as inside the part. Anything
// else (comments, CDATA, unmatched or cut-off markup, bad UTF-8) stops the scan, and the tree
// reads the whole part again, passing over the strings already given: the tree's reading is
// the reference, and a damaged part gets its own warnings.
//
// The part is cut into pieces at item starts while it is inflated and the pieces are scanned
// on the reading threads; the reader hands their strings to the table in order, so the
// sheets read beside wait only for the strings they name, and a sheet's thread that would wait
// scans a piece nobody has taken yet.
#include "workbook/shared_strings_scan.hpp"

#include <array>
#include <cstring>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>

#include "tabulon/core/utf8.hpp"
#include "tabulon/xlsx/package.hpp"
#include "workbook/read_context.hpp"
#include "workbook/read_pool.hpp"
#include "workbook/rich_runs.hpp"
#include "xml/xml_input.hpp"
#include "xml/xml_bytes.hpp"

namespace tabulon::xlsx {

namespace {

constexpr std::size_t npos = std::string_view::npos;
// Pieces of about this size: enough of them for every thread on a large part, few enough that
// handing them over costs nothing beside their reading.
constexpr std::size_t kPieceBytes = std::size_t{512} << 10;
// The most elements open inside one item; deeper ones are left to the tree.
constexpr std::size_t kMostItemDepth = 64;

using xml::skip_space;

std::size_t name_end(std::string_view in, std::size_t p) { return xml::plain_name_end(in, p); }

bool is_utf8_text(std::string_view chunk) { return core::utf8_invalid_at(chunk) == npos; }

// The text of a `t` element as the tree gives it, then as a shared string's text; nothing
// when it is not UTF-8 (the tree refuses the part there).
std::optional<SharedString> plain_string(std::string_view chunk, WorkbookReadContext& ctx,
                                         std::vector<std::string>& warnings) {
  if (!is_utf8_text(chunk)) return std::nullopt;
  const bool as_written = std::memchr(chunk.data(), '&', chunk.size()) == nullptr &&
                          std::memchr(chunk.data(), '\r', chunk.size()) == nullptr;
  std::string text = as_written ? std::string(chunk) : std::string();
  if (!as_written) detail::append_character_data(text, chunk);
  if (text.find("_x") != std::string::npos) text = decode_xstring_escapes(text);
  return SharedString{ctx.cell_text(std::move(text), warnings), nullptr};
}

// Past the end of the start tag at `at` (its "<"): the name's end in `name`, whether the tag
// closes itself in `empty`. Nothing unless the tag is a plain name and quoted attributes.
std::optional<std::size_t> start_tag_end(std::string_view in, std::size_t at, std::size_t& name, bool& empty) {
  std::size_t p = name_end(in, at + 1);
  if (p == at + 1) return std::nullopt;
  name = p;
  for (;;) {
    const std::size_t before = p;
    p = skip_space(in, p);
    if (p >= in.size()) return std::nullopt;
    if (in[p] == '>') {
      empty = false;
      return p + 1;
    }
    if (in[p] == '/') {
      if (p + 1 >= in.size() || in[p + 1] != '>') return std::nullopt;
      empty = true;
      return p + 2;
    }
    if (p == before) return std::nullopt;  // an attribute must follow white space
    const std::size_t key_end = name_end(in, p);
    if (key_end == p) return std::nullopt;
    p = skip_space(in, key_end);
    if (p >= in.size() || in[p] != '=') return std::nullopt;
    p = skip_space(in, p + 1);
    if (p >= in.size() || (in[p] != '"' && in[p] != '\'')) return std::nullopt;
    const std::size_t close = in.find(in[p], p + 1);
    if (close == npos || in.substr(p + 1, close - p - 1).find('<') != npos) return std::nullopt;
    p = close + 1;
  }
}

// The end of the element whose start tag is at `at`, when it and everything inside it are
// well-matched plain elements and UTF-8 text; nothing otherwise.
std::optional<std::size_t> element_end(std::string_view in, std::size_t at) {
  std::array<std::string_view, kMostItemDepth> open;
  std::size_t depth = 0;
  std::size_t p = at;
  while (p < in.size()) {
    if (in[p] != '<') {
      const std::size_t lt = in.find('<', p);
      if (lt == npos || !is_utf8_text(in.substr(p, lt - p))) return std::nullopt;
      p = lt;
      continue;
    }
    if (p + 1 < in.size() && in[p + 1] == '/') {
      const std::size_t gt = in.find('>', p + 2);
      if (gt == npos || in.substr(p + 2, gt - p - 2) != open[depth - 1]) return std::nullopt;
      p = gt + 1;
      if (--depth == 0) return p;
      continue;
    }
    std::size_t name = 0;
    bool empty = false;
    const std::optional<std::size_t> end = start_tag_end(in, p, name, empty);
    if (!end) return std::nullopt;
    if (empty) {
      if (depth == 0) return end;
    } else {
      if (depth == kMostItemDepth) return std::nullopt;
      open[depth++] = in.substr(p + 1, name - p - 1);
    }
    p = *end;
  }
  return std::nullopt;
}

// An item of another shape, read by the tree: the same strings (an item inside an item is one
// of its own, as in the part) as in the part.
bool read_by_tree(std::string_view item, WorkbookReadContext& ctx, std::vector<SharedString>& out,
                  std::vector<std::string>& warnings) {
  static constexpr std::string_view kIntercepted[] = {"si"};
  bool cut_short = false;
  const auto take = [&](XmlElement&& si) -> XlsxStatus {
    out.push_back({ctx.cell_text(string_item_text(si), warnings), string_item_runs(si)});
    return {};
  };
  const auto root = parse_xml_fragment(item, kIntercepted, take, {}, &cut_short);
  return root && !cut_short;
}

bool starts_at(std::string_view in, std::size_t at, std::string_view what) {
  return in.size() - at >= what.size() && std::memcmp(in.data() + at, what.data(), what.size()) == 0;
}

// A piece of the part, scanned on whichever thread takes it first.
struct Piece {
  static constexpr int kWaiting = 0, kTaken = 1, kDone = 2;
  std::string bytes;
  std::vector<SharedString> strings;
  std::vector<std::string> warnings;
  bool read = false;
  std::exception_ptr failure;
  std::atomic<int> state = kWaiting;

  bool take() {
    int waiting = kWaiting;
    return state.compare_exchange_strong(waiting, kTaken, std::memory_order_acq_rel);
  }
  void scan(WorkbookReadContext& ctx) {
    // An exception must not leave a worker, which would end the program.
    try {
      read = scan_string_items(bytes, ctx, strings, warnings);
    } catch (...) {
      failure = std::current_exception();
    }
    std::string().swap(bytes);
    end();
  }
  void end() {
    state.store(kDone, std::memory_order_release);
    state.notify_all();
  }
  void wait_done() const {
    for (int seen = state.load(std::memory_order_acquire); seen != kDone; seen = state.load(std::memory_order_acquire))
      state.wait(seen, std::memory_order_acquire);
  }
};

// The pieces not yet taken, oldest first, for the threads whose sheets wait for strings: they
// scan one instead of sleeping (a sheet's pool work waits there, so the pool's own jobs for
// the pieces may wait behind it while the reader alone scans).
class Helpers {
 public:
  explicit Helpers(WorkbookReadContext& ctx) : ctx_(ctx) {}
  void add(std::shared_ptr<Piece> piece) {
    std::lock_guard lock(mutex_);
    waiting_.push_back(std::move(piece));
  }
  // Scans the oldest piece nobody has taken; false when there is none.
  bool help() {
    std::shared_ptr<Piece> piece;
    {
      std::lock_guard lock(mutex_);
      while (piece == nullptr && !waiting_.empty()) {
        if (waiting_.front()->take()) piece = waiting_.front();
        waiting_.pop_front();
      }
    }
    if (piece == nullptr) return false;
    piece->scan(ctx_);
    return true;
  }

 private:
  WorkbookReadContext& ctx_;
  std::mutex mutex_;
  std::deque<std::shared_ptr<Piece>> waiting_;  // under mutex_
};

// The pieces given and not yet handed to the table, in order. A thread scanning a piece waits
// for nothing, so waiting for a piece taken always ends; a piece nobody has taken the reader
// scans itself (it never runs other pool work, which may be a sheet waiting for its strings).
class Pieces {
 public:
  Pieces(WorkbookReadContext& ctx, std::vector<std::string>& warnings)
      : ctx_(ctx), warnings_(warnings), pool_(ctx.pool != nullptr && ctx.pool->threads() > 1 ? ctx.pool : nullptr),
        most_waiting_(pool_ != nullptr ? pool_->threads() + 2 : 0),
        helpers_(pool_ != nullptr ? std::make_shared<Helpers>(ctx) : nullptr) {
    if (helpers_ != nullptr)
      ctx_.shared_strings.set_help(std::make_shared<const SharedStringTable::Help>([helpers = helpers_] {
        return helpers->help();
      }));
  }
  Pieces(const Pieces&) = delete;
  Pieces& operator=(const Pieces&) = delete;
  // Pieces not handed over are passed over; the ones being scanned are waited for.
  ~Pieces() {
    if (helpers_ != nullptr) ctx_.shared_strings.set_help(nullptr);
    for (const auto& piece : pieces_) {
      if (piece->take()) {
        piece->end();
      } else {
        piece->wait_done();
      }
    }
  }

  void give(std::string bytes) {
    auto piece = std::make_shared<Piece>();
    piece->bytes = std::move(bytes);
    pieces_.push_back(piece);
    if (pool_ != nullptr) {
      helpers_->add(piece);
      pool_->add_job([piece, &ctx = ctx_] {
        if (piece->take()) piece->scan(ctx);
      });
      ctx_.shared_strings.offer_help();
    }
  }

  // Hands the pieces scanned to the table in order; with `all`, every piece (scanning those
  // nobody took). Waiting pieces beyond a few are scanned here too, so the bytes held stay
  // bounded when the workers are busy. False once a piece held what the scan does not read.
  bool hand_over(bool all) {
    while (!pieces_.empty()) {
      Piece& piece = *pieces_.front();
      if (piece.state.load(std::memory_order_acquire) != Piece::kDone) {
        if (!all && pieces_.size() <= most_waiting_) return true;
        if (piece.take()) {
          piece.scan(ctx_);
        } else {
          piece.wait_done();
        }
      }
      if (piece.failure) std::rethrow_exception(piece.failure);
      if (!piece.read) return false;
      for (std::string& warning : piece.warnings) add_warning(warnings_, std::move(warning));
      for (SharedString& text : piece.strings) ctx_.shared_strings.push(std::move(text));
      given_ += piece.strings.size();
      pieces_.pop_front();
    }
    return true;
  }

  std::size_t given() const { return given_; }

 private:
  WorkbookReadContext& ctx_;
  std::vector<std::string>& warnings_;
  ReadPool* const pool_;
  const std::size_t most_waiting_;
  const std::shared_ptr<Helpers> helpers_;
  std::deque<std::shared_ptr<Piece>> pieces_;
  std::size_t given_ = 0;
};

}  // namespace

bool scan_string_items(std::string_view items, WorkbookReadContext& ctx, std::vector<SharedString>& out,
                       std::vector<std::string>& warnings) {
  static constexpr std::string_view kPlain = "<si><t>";
  static constexpr std::string_view kKept = "<si><t xml:space=\"preserve\">";
  static constexpr std::string_view kClose = "</t></si>";
  out.reserve(out.size() + items.size() / 32);  // about the shortest items' size
  std::size_t p = 0;
  for (;;) {
    p = skip_space(items, p);
    if (p == items.size()) return true;
    std::size_t body = npos;
    if (starts_at(items, p, kPlain)) {
      body = p + kPlain.size();
    } else if (starts_at(items, p, kKept)) {
      body = p + kKept.size();
    }
    if (body != npos) {
      const void* lt = std::memchr(items.data() + body, '<', items.size() - body);
      const std::size_t end = lt != nullptr ? static_cast<std::size_t>(static_cast<const char*>(lt) - items.data()) : npos;
      if (end != npos && starts_at(items, end, kClose)) {
        std::optional<SharedString> text = plain_string(items.substr(body, end - body), ctx, warnings);
        if (!text) return false;
        out.push_back(std::move(*text));
        p = end + kClose.size();
        continue;
      }
    }
    if (!starts_at(items, p, "<si") || name_end(items, p + 1) != p + 3) return false;
    const std::optional<std::size_t> end = element_end(items, p);
    if (!end || !read_by_tree(items.substr(p, *end - p), ctx, out, warnings)) return false;
    p = *end;
  }
}

std::optional<std::size_t> string_items_start(std::string_view text) {
  std::size_t p = skip_space(text, 0);
  if (starts_at(text, p, "<?xml")) {
    const std::size_t close = text.find("?>", p);
    if (close == npos) return std::nullopt;
    p = skip_space(text, close + 2);
  }
  if (!starts_at(text, p, "<sst") || name_end(text, p + 1) != p + 4) return std::nullopt;
  std::size_t name = 0;
  bool empty = false;
  const std::optional<std::size_t> end = start_tag_end(text, p, name, empty);
  if (!end || empty) return std::nullopt;
  return end;
}

std::optional<std::size_t> string_items_end(std::string_view text) {
  const std::size_t close = text.rfind("</sst>");
  if (close == npos || skip_space(text, close + 6) != text.size()) return std::nullopt;
  return close;
}

StringsScanEnd scan_shared_strings(WorkbookReadContext& ctx, const std::string& target,
                                   std::vector<std::string>& warnings, const std::atomic<bool>* stop,
                                   std::uint64_t limit, std::uint64_t whole_below) {
  StringsScanEnd out;
  Pieces pieces(ctx, warnings);
  std::string pending;  // bytes not yet given as a piece
  bool started = false, unread = false, stopped = false;
  // The first bytes show the encoding and hold the part's start tag.
  const auto start = [&] {
    started = true;
    const std::optional<std::size_t> at = detail::utf8_text_start(pending);
    const std::optional<std::size_t> items = at ? string_items_start(std::string_view(pending).substr(*at)) : std::nullopt;
    if (!items) return false;
    pending.erase(0, *at + *items);
    return true;
  };
  const auto read = read_part_stream(
      ctx.package, target, limit,
      [&](std::string_view slice) {
        if (stop != nullptr && stop->load(std::memory_order_relaxed)) {
          stopped = true;
          return false;
        }
        pending.append(slice);
        if (!started) {
          if (pending.size() < 1024) return true;
          if (!start()) return !(unread = true);
        }
        if (pending.size() >= kPieceBytes) {
          // Cut before the last item begun: the piece holds whole items only.
          if (const std::size_t cut = pending.rfind("<si>"); cut != npos && cut != 0) {
            std::string rest(pending, cut);
            rest.reserve(kPieceBytes + slice.size());
            pending.resize(cut);
            pieces.give(std::move(pending));
            pending = std::move(rest);
          }
        }
        if (!pieces.hand_over(false)) return !(unread = true);
        return true;
      },
      0, whole_below);
  if (stopped) {
    out.how = StringsScan::Stopped;
    return out;
  }
  if (!read && !unread) {
    out.how = StringsScan::Failed;
    out.failure = read.error();
    return out;
  }
  if (!unread && read && *read) {
    out.counted = **read;
    if (started || start()) {
      if (const std::optional<std::size_t> end = string_items_end(pending)) {
        pending.resize(*end);
        pieces.give(std::move(pending));
        if (pieces.hand_over(true)) out.how = StringsScan::Read;
      }
    }
  }
  out.given = pieces.given();
  return out;
}

}  // namespace tabulon::xlsx
