#pragma once
// The lenient reader: for provider answers whose shape varies between APIs, versions and
// installations, read as one generic value (json::Value) rather than declared as a record (the
// strict reader, codec.h). Items are gathered from wherever a list stands, and a field is the
// first of several candidate member names, member paths or dotted paths that holds a usable
// value. Every function here is pure and never fails: what is absent or of another type is an
// empty result, and the caller decides whether that leaves a fact unknown.
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json/value.h"

namespace veydrin::json::lenient {

// Candidate member names, or dotted paths ("metro.code"), tried in order.
using Names = std::vector<std::string_view>;
// One member path, one name per object level: {"Result", "Items"}.
using Path = std::initializer_list<std::string_view>;

// --- One field from candidates -------------------------------------------------------------

// Plain form: each name is one direct member. The first member that is a number, or a string
// whose whole text reads as a number (no blanks around it), gives its value.
std::optional<double> parse_f64(const Value& value, const Names& names);
// Plain form: the first direct member that is a string of at least one byte, unchanged; "" when
// none is. Numbers never count.
std::string str_field(const Value& value, const Names& names);

// The value at a dotted path ("metro.code"), walking objects only; null is a value. Each
// segment is one member name, the empty name included.
const Value* value_by_path(const Value& value, std::string_view path);
// Path forms: each candidate is a dotted path. Texts count when not blank (returned untrimmed),
// whole numbers as their decimal text; doubles never do.
std::optional<double> parse_f64_path(const Value& value, const Names& paths);
std::string str_field_path(const Value& value, const Names& paths);
// As str_field_path, with whole numbers not counting.
std::string text_field_path(const Value& value, const Names& paths);

// A boolean member gives its value; a string, trimmed and lower-cased, is true for "1", "yes"
// and "true" and false otherwise; anything else gives none.
std::optional<bool> parse_bool(const Value& value, std::string_view name);

// --- One field at a member path ------------------------------------------------------------

// The value at the member path, or null.
const Value& at(const Value& value, Path path);
// The array at the path, or an empty one.
const Value& list_at(const Value& value, Path path);
// The string at the path, or `fallback`.
std::string text_at(const Value& value, Path path, std::string_view fallback = {});
// A JSON number of any kind, as a double.
std::optional<double> number_at(const Value& value, Path path);
// A JSON integer that fits a signed 64-bit value (no fraction, no exponent).
std::optional<std::int64_t> integer_at(const Value& value, Path path);

// --- The items of a listing ----------------------------------------------------------------

// Collecting form: the reply and then each wrapper member it has are roots; a root that is an
// array gives its elements; under each root, a list key holding an array gives its elements and
// one holding an object gives that object. An array reached twice gives its elements once.
std::vector<const Value*> collect_item_refs(const Value& reply, const Names& wrappers, const Names& list_keys);
std::vector<Value> extract_items(const Value& reply, const Names& wrappers, const Names& list_keys);
// Whether the reply holds a list (an empty one included) where the collecting form looks.
bool holds_collected_list(const Value& reply, const Names& wrappers, const Names& list_keys);
// First-list form: the first array among the reply itself, its list keys, its "data", the list
// keys inside a "data" that is no array, and its "items". Objects are never items.
std::vector<const Value*> first_list_item_refs(const Value& reply, const Names& list_keys);
std::vector<Value> first_list_items(const Value& reply, const Names& list_keys);
// Whether the reply holds a list (an empty one included) where the first-list form looks.
bool holds_first_list(const Value& reply, const Names& list_keys);
// The reply when it is an array, else its "items" array; moved out, not copied.
std::vector<Value> as_items(Value reply);
// The reply's "items" array only; a bare array gives nothing.
std::vector<Value> items(const Value& reply);

}  // namespace veydrin::json::lenient
