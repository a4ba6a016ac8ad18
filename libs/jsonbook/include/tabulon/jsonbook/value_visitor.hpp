// What a described value shows of itself, part by part: a record its name and its fields in
// key order, an enumeration its variant name and any data. Texts made from descriptions (the
// check's one-line record notation) implement it; separators are the visitor's to place.
//
//   show_value(visitor, model::Color::rgb(255));
//   // begin_tuple("Rgb"), unsigned_integer(255), end_tuple()
#pragma once

#include <cstdint>
#include <string_view>

namespace tabulon::jsonbook {

class ValueVisitor {
 public:
  virtual ~ValueVisitor() = default;

  virtual void boolean(bool value) = 0;
  virtual void integer(std::int64_t value) = 0;
  virtual void unsigned_integer(std::uint64_t value) = 0;
  virtual void real(double value) = 0;
  virtual void real(float value) = 0;
  virtual void text(std::string_view value) = 0;
  /// A variant without data ("Auto", "Solid"); an absent optional value is "None".
  virtual void unit(std::string_view name) = 0;
  /// A variant with data, or a wrapper ("Rgb", "Some"), then its values; a bare tuple (a
  /// pair) has an empty name.
  virtual void begin_tuple(std::string_view name) = 0;
  virtual void end_tuple() = 0;
  /// A record, then per field its key and its value.
  virtual void begin_record(std::string_view name) = 0;
  virtual void key(std::string_view key) = 0;
  virtual void end_record() = 0;
  virtual void begin_list() = 0;
  virtual void end_list() = 0;
};

}  // namespace tabulon::jsonbook
