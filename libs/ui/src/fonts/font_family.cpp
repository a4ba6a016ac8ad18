// Which drawing family a workbook font uses, the families the last font build made usable,
// and the names the font pickers offer.
#include <algorithm>
#include <memory>
#include <mutex>
#include <set>
#include <shared_mutex>

#include "tabulon/core/ascii.hpp"
#include "tabulon/ui/fonts.hpp"

namespace tabulon::ui {
namespace {

// Family names the last build left usable; replaced whole, read while painting.
struct RegisteredFamilies {
  std::shared_mutex mutex;
  std::shared_ptr<const std::set<std::string, std::less<>>> names =
      std::make_shared<const std::set<std::string, std::less<>>>();
};

RegisteredFamilies& registered_families() {
  static RegisteredFamilies families;
  return families;
}

bool contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

constexpr std::string_view kPickerNames[] = {
    "Aptos",    "Aptos Narrow", "Arial",     "Calibri",  "Cambria",         "Candara",
    "Consolas", "Courier New",  "Garamond",  "Georgia",  "Helvetica",       "Helvetica Neue",
    "Segoe UI", "Tahoma",       "Times New Roman", "Trebuchet MS", "Verdana"};

}  // namespace

bool is_registered_family(std::string_view family) {
  RegisteredFamilies& families = registered_families();
  std::shared_lock lock(families.mutex);
  return families.names->contains(family);
}

void publish_registered_families(const std::vector<std::string>& families) {
  auto names = std::make_shared<const std::set<std::string, std::less<>>>(families.begin(), families.end());
  RegisteredFamilies& registered = registered_families();
  std::unique_lock lock(registered.mutex);
  registered.names = std::move(names);
}

std::string font_family_for(std::string_view name, bool bold, bool italic) {
  std::string own = "fnt:";
  own += name;
  own += ':';
  own += bold ? 'b' : 'n';
  own += italic ? 'i' : 'n';
  if (is_registered_family(own)) return own;
  const std::string lower = core::ascii_lower(name);
  // A bold face not installed is drawn with the bold member of the family standing in for it.
  if (contains(lower, "courier") || contains(lower, "mono") || contains(lower, "consolas"))
    return bold ? "mono-bold" : "mono";
  if (contains(lower, "times") || contains(lower, "georgia") || contains(lower, "cambria") ||
      (contains(lower, "serif") && !contains(lower, "sans")) || contains(lower, "garamond"))
    return bold ? "serif-bold" : "serif";
  // A narrow face keeps a narrow family's texts inside the widths its workbooks were made for.
  const std::string_view base = contains(lower, "narrow") || contains(lower, "condensed") ? "cell-narrow" : "cell";
  std::string family(base);
  if (bold) family += "-bold";
  if (italic) family += "-italic";
  return family;
}

std::vector<std::string> font_names_for_pickers() {
  // The catalogue of installed faces would add the machine's own families; it is never built.
  return {std::begin(kPickerNames), std::end(kPickerNames)};
}

}  // namespace tabulon::ui
