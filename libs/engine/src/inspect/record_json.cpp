#include "inspect/record_json.hpp"

namespace tabulon::engine::inspect {

JsonValue comment_json(const model::Comment& comment) {
  JsonValue replies = JsonValue::array();
  for (const auto& [author, text] : comment.replies) replies.push_back({{"author", author}, {"text", text}});
  return {{"author", comment.author},     {"text", comment.text},         {"replies", std::move(replies)},
          {"threaded", comment.threaded}, {"resolved", comment.resolved}, {"visible", comment.visible},
          {"dates", comment.dates}};
}

JsonValue hyperlink_json(const model::Hyperlink& link) {
  return {{"target", link.target},
          {"tooltip", link.tooltip ? JsonValue(*link.tooltip) : JsonValue(nullptr)},
          {"external", link.external}};
}

JsonValue cell_picture_json(const model::CellPicture& picture) {
  return {{"mime", picture.mime}, {"alt", picture.alt}, {"bytes", picture.data.size()}};
}

}  // namespace tabulon::engine::inspect
