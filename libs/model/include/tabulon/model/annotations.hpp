// Notes and threaded comments, hyperlinks, and pictures placed in cells.
//
//   sheet.comments[{0, 0}] = Comment{"Ann", "Check this"};
//   sheet.hyperlinks[{0, 1}] = Hyperlink{"https://example.com", std::nullopt, true};
//   sheet.place_picture_in_cell(2, 2, std::make_shared<const CellPicture>(png));
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tabulon::model {

/// A picture shown inside a cell; the cell itself holds #VALUE!.
struct CellPicture {
  std::vector<std::uint8_t> data;  ///< the encoded picture file
  std::string mime;                ///< its media type
  std::string alt;                 ///< alternative text
  friend bool operator==(const CellPicture&, const CellPicture&) = default;
};

/// A note (`threaded` false) or a threaded comment with its replies.
struct Comment {
  std::string author;
  std::string text;
  std::vector<std::pair<std::string, std::string>> replies;  ///< (author, text), thread order
  bool threaded = false;
  bool resolved = false;
  bool visible = false;            ///< the note stays shown instead of appearing on hover
  std::vector<std::string> dates;  ///< time stamps of the comment and its replies
  friend bool operator==(const Comment&, const Comment&) = default;
};

/// A link: stored as data only; nothing in the model opens or follows it.
struct Hyperlink {
  std::string target;  ///< web or file address, or a place in the workbook
  std::optional<std::string> tooltip;
  bool external = false;
  friend bool operator==(const Hyperlink&, const Hyperlink&) = default;
};

}  // namespace tabulon::model
