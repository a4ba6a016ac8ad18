#include "tabulon/engine/engine.hpp"

#include <algorithm>
#include <string>

namespace tabulon::engine {
namespace {

std::string untitled_name(std::size_t n) { return "Book" + std::to_string(n); }

// The first n such that no untitled document is named "Book{n}". Documents with a path
// never block a number, whatever their name.
std::size_t next_untitled_number(const std::vector<Document>& documents) {
  std::size_t n = 1;
  for (;;) {
    const std::string candidate = untitled_name(n);
    const bool taken = std::ranges::any_of(
        documents, [&](const Document& doc) { return !doc.path && doc.name == candidate; });
    if (!taken) return n;
    ++n;
  }
}

}  // namespace

void Engine::new_workbook() {
  const std::size_t n = next_untitled_number(documents);
  model::Workbook workbook;
  const std::uint64_t sheets = std::min(prefs.sheets_in_new_workbook, kMaxSheetsInNewWorkbook);
  for (std::uint64_t i = 1; i < sheets; ++i) {
    workbook.sheets.emplace_back(model::Sheet(workbook.unused_sheet_name()));
  }
  add_document(Document(std::move(workbook), std::nullopt, untitled_name(n)));
}

std::size_t Engine::add_document(Document document) {
  documents.push_back(std::move(document));
  active = documents.size() - 1;
  return active;
}

void Engine::close_document(std::size_t index) {
  if (index >= documents.size()) return;
  documents.erase(documents.begin() + static_cast<std::ptrdiff_t>(index));
  // Keep the same workbook active when it is still open: indexes after the closed one
  // move down by one.
  if (index < active && active > 0) --active;
  if (active >= documents.size()) active = documents.empty() ? 0 : documents.size() - 1;
  // Hidden marks follow their documents: the closed one's go, later ones move down.
  std::erase(windows.hidden, index);
  for (std::size_t& position : windows.hidden) {
    if (position > index) --position;
  }
}

EngineResult<Document*> Engine::active_document() {
  if (!has_active_document()) return std::unexpected(EngineError::no_workbook());
  return &documents[active];
}

EngineResult<const Document*> Engine::active_document() const {
  if (!has_active_document()) return std::unexpected(EngineError::no_workbook());
  return &documents[active];
}

Document* Engine::document_by_id(std::uint64_t id) noexcept {
  auto it = std::ranges::find(documents, id, &Document::id);
  return it == documents.end() ? nullptr : &*it;
}

}  // namespace tabulon::engine
