// "ui.printSettings": the print settings read, checked and applied in one step, and reported.
#include <algorithm>
#include <array>

#include "tabulon/ui/printing.hpp"

namespace tabulon::ui {
namespace {

using engine::JsonValue;
using print::Duplex;

// The members a request may carry; one name outside this list refuses the whole request, so a
// misspelt setting is not silently ignored.
constexpr std::array<std::string_view, 5> kMembers = {"printer", "copies", "duplex", "grayscale", "refresh"};

// One row serves both directions: duplex_name turns a value into its name, print_settings_apply a
// name into its value. An empty optional stands for the printer's own default.
struct DuplexName {
  std::string_view name;
  std::optional<Duplex> duplex;
};
constexpr std::array<DuplexName, 4> kDuplexNames = {{
    {"printerDefault", std::nullopt},
    {"off", Duplex::Off},
    {"longEdge", Duplex::LongEdge},
    {"shortEdge", Duplex::ShortEdge},
}};

std::unexpected<std::string> fail(std::string_view text) { return std::unexpected(std::string(text)); }

// Builds the answer from the dialog as it stands, so it also shows the state of a job or discovery
// in progress.
JsonValue report(const print::PrintDialog& dialog) {
  JsonValue printers = JsonValue::array();
  for (const print::PrinterInfo& printer : dialog.printers)
    printers.push_back(JsonValue{{"name", printer.name}, {"default", printer.is_default}});
  // The status text is passed on as detail for these two kinds; for the others, and with no
  // status, detail is an empty string.
  const bool has_text = dialog.status && (dialog.status->kind == print::PrintStatusKind::Submitted ||
                                          dialog.status->kind == print::PrintStatusKind::Failed);
  return JsonValue{{"printer", dialog.selected},
                   {"copies", dialog.copies},
                   {"duplex", std::string(duplex_name(dialog.duplex))},
                   {"grayscale", dialog.grayscale},
                   {"printers", std::move(printers)},
                   {"busy", dialog.job_pending()},
                   {"discovering", dialog.discovery_pending()},
                   {"ready", dialog.has_selected_printer()},
                   {"status", std::string(print::print_status_name(dialog.status))},
                   {"detail", has_text ? dialog.status->text : std::string()}};
}

}  // namespace

std::string_view duplex_name(std::optional<Duplex> duplex) noexcept {
  for (const DuplexName& entry : kDuplexNames)
    if (entry.duplex == duplex) return entry.name;
  return "printerDefault";
}

// Works on copies of the four settings and writes them back after the last check, so a refused
// request changes none of them. A member left out keeps its current value: {"copies": 3} leaves
// printer, duplex and grayscale alone.
std::expected<JsonValue, std::string> print_settings_apply(print::PrintDialog& dialog, const JsonValue& params,
                                                           const print::DiscoverPrinters* discover) {
  if (!params.is_object()) return fail("print settings must be an object");
  for (const auto& [name, value] : params.items())
    if (std::find(kMembers.begin(), kMembers.end(), name) == kMembers.end())
      return fail("unknown print setting; use printer, copies, duplex, grayscale or refresh");
  // An empty object changes nothing, so it still gets a report while a job is pending.
  if (dialog.job_pending() && !params.empty())
    return fail("wait for the active print submission before changing settings");

  std::string printer = dialog.selected;
  std::uint32_t copies = dialog.copies;
  std::optional<Duplex> duplex = dialog.duplex;
  bool grayscale = dialog.grayscale;
  if (const auto given = params.find("printer"); given != params.end()) {
    // The type is tested first because get_ref throws on a value that is not a string. With an
    // empty printer list no name matches, so any given printer is refused.
    const auto listed = [&](const print::PrinterInfo& p) { return given->is_string() && p.name == given->get_ref<const std::string&>(); };
    if (std::none_of(dialog.printers.begin(), dialog.printers.end(), listed))
      return fail("printer must be a name from the discovered list");
    printer = given->get<std::string>();
  }
  if (const auto given = params.find("copies"); given != params.end()) {
    // Integers only: 2.0 and 1e2 are read as floating-point numbers and refused.
    const bool in_range = given->is_number_integer() && given->get<std::int64_t>() >= 1 &&
                          given->get<std::int64_t>() <= print::kMaxCopies;
    // 0 and -1 fail the lower bound. An unsigned value too large for int64, such as
    // 18446744073709551615, turns into -1 in the conversion and is refused as well.
    if (!in_range) return fail("copies must be an integer from 1 to 999");
    copies = static_cast<std::uint32_t>(given->get<std::int64_t>());
  }
  if (const auto given = params.find("duplex"); given != params.end()) {
    const auto named = std::find_if(kDuplexNames.begin(), kDuplexNames.end(), [&](const DuplexName& entry) {
      return given->is_string() && given->get_ref<const std::string&>() == entry.name;
    });
    // A JSON null is accepted and means the same as "printerDefault". Past this check, a value
    // that is not null has a matching row, so reading through the iterator below is valid.
    if (!given->is_null() && named == kDuplexNames.end())
      return fail("duplex must be printerDefault, off, longEdge or shortEdge");
    duplex = given->is_null() ? std::nullopt : named->duplex;
  }
  if (const auto given = params.find("grayscale"); given != params.end()) {
    if (!given->is_boolean()) return fail("grayscale must be a boolean");
    grayscale = given->get<bool>();
  }
  // Handled after the other members because starting a discovery can't be taken back: a bad value
  // elsewhere has already returned by now. If the start is refused, the new settings are not
  // stored either.
  if (const auto given = params.find("refresh"); given != params.end()) {
    if (!given->is_boolean()) return fail("refresh must be a boolean");
    if (given->get<bool>()) {
      if (discover == nullptr || !*discover) return fail("native printer discovery is unavailable here");
      if (!dialog.start_discovery(*discover)) return fail("printer discovery or submission is already active");
    }
  }
  dialog.selected = std::move(printer);
  dialog.copies = copies;
  dialog.duplex = duplex;
  dialog.grayscale = grayscale;
  return report(dialog);
}

}  // namespace tabulon::ui
