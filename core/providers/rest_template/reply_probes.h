#pragma once
// Reading provider replies whose shape varies between APIs, versions and installations: the
// reply is one generic JSON value, its items are gathered from wherever a list stands, and each
// field is the first of several candidate member names (or dotted member paths) that holds a
// usable value. Every probe is a pure function that never fails: absence is an empty result.
// The REST scanners of every provider read their replies with these.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json/value.h"
#include "core/net/timestamp.h"

namespace veydrin::rest_template {

using Names = std::vector<std::string_view>;

// A point in time, UTC, to the nanosecond; years 1 to 9999.
using Instant = net::PreciseInstant;

// A date-time that carries its own UTC offset: "2024-03-01T10:00:00+02:00", "...+0200", with a
// fraction of any length before the offset, or RFC 3339 ("...Z"). Texts without an offset, blank
// texts and anything else give none.
std::optional<Instant> parse_time(std::string_view text);

// Plain form: each name is one direct member. The first member that is a number, or a string
// whose whole text reads as a number (no blanks around it), gives its value.
std::optional<double> parse_f64(const json::Value& value, const Names& names);
inline std::optional<double> get_f64_field(const json::Value& value, const Names& names) {
  return parse_f64(value, names);
}
// Plain form: the first direct member that is a string of at least one byte, unchanged; "" when
// none is. Numbers never count.
std::string str_field(const json::Value& value, const Names& names);
inline std::string get_string_field(const json::Value& value, const Names& names) { return str_field(value, names); }

// The value at a dotted path ("metro.code"), walking objects only; null is a value. Each
// segment is one member name, the empty name included.
const json::Value* value_by_path(const json::Value& value, std::string_view path);
// Path forms: each candidate is a dotted path. Texts count when not blank (returned untrimmed),
// whole numbers as their decimal text; doubles never do.
std::optional<double> parse_f64_path(const json::Value& value, const Names& paths);
std::string str_field_path(const json::Value& value, const Names& paths);
// As str_field_path, with whole numbers not counting.
std::string text_field_path(const json::Value& value, const Names& paths);

// A boolean member gives its value; a string, trimmed and lower-cased, is true for "1", "yes"
// and "true" and false otherwise; anything else gives none.
std::optional<bool> parse_bool(const json::Value& value, std::string_view name);

// Collecting form: the reply and then each wrapper member it has are roots; a root that is an
// array gives its elements; under each root, a list key holding an array gives its elements and
// one holding an object gives that object. An array reached twice gives its elements once.
std::vector<const json::Value*> collect_item_refs(const json::Value& reply, const Names& wrappers,
                                                  const Names& list_keys);
std::vector<json::Value> extract_items(const json::Value& reply, const Names& wrappers, const Names& list_keys);
// Whether the reply holds a list (an empty one included) where the collecting form looks.
bool holds_collected_list(const json::Value& reply, const Names& wrappers, const Names& list_keys);
// First-list form: the first array among the reply itself, its list keys, its "data", the list
// keys inside a "data" that is no array, and its "items". Objects are never items.
std::vector<const json::Value*> first_list_item_refs(const json::Value& reply, const Names& list_keys);
std::vector<json::Value> first_list_items(const json::Value& reply, const Names& list_keys);
// Whether the reply holds a list (an empty one included) where the first-list form looks.
bool holds_first_list(const json::Value& reply, const Names& list_keys);
// The reply when it is an array, else its "items" array; moved out, not copied.
std::vector<json::Value> as_items(json::Value reply);
// The reply's "items" array only; a bare array gives nothing.
std::vector<json::Value> items(const json::Value& reply);

}  // namespace veydrin::rest_template
