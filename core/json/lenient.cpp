#include "core/json/lenient.h"

#include <algorithm>
#include <cmath>

#include "core/text/number_text.h"
#include "core/text/utf8.h"

namespace veydrin::json::lenient {
namespace {

std::optional<double> number_of(const Value* v) {
  if (!v) return std::nullopt;
  if (v->is_number()) return v->get<double>();
  if (v->is_string()) return text::parse_double(v->get_ref<const std::string&>());
  return std::nullopt;
}

std::string path_text(const Value* v, bool integers) {
  if (!v) return {};
  if (v->is_string()) {
    const auto& s = v->get_ref<const std::string&>();
    return text::is_blank(s) ? std::string() : s;
  }
  if (integers && v->is_number_unsigned()) return std::to_string(v->get<std::uint64_t>());
  if (integers && v->is_number_integer()) return std::to_string(v->get<std::int64_t>());
  return {};
}

std::string path_field(const Value& value, const Names& paths, bool integers) {
  for (auto path : paths) {
    std::string found = path_text(value_by_path(value, path), integers);
    if (!found.empty()) return found;
  }
  return {};
}

// Adds the elements of an array not reached before.
void take_array(const Value& array, std::vector<const Value*>& seen, std::vector<const Value*>& out) {
  if (std::find(seen.begin(), seen.end(), &array) != seen.end()) return;
  seen.push_back(&array);
  for (const auto& element : array) out.push_back(&element);
}

std::vector<Value> copies(const std::vector<const Value*>& refs) {
  std::vector<Value> out;
  out.reserve(refs.size());
  for (const auto* v : refs) out.push_back(*v);
  return out;
}

}  // namespace

std::optional<double> parse_f64(const Value& value, const Names& names) {
  for (auto name : names)
    if (auto n = number_of(member(value, name))) return n;
  return std::nullopt;
}

std::string str_field(const Value& value, const Names& names) {
  for (auto name : names) {
    const Value* v = member(value, name);
    if (v && v->is_string() && !v->get_ref<const std::string&>().empty()) return v->get<std::string>();
  }
  return {};
}

const Value* value_by_path(const Value& value, std::string_view path) {
  const Value* current = &value;
  for (;;) {
    auto dot = path.find('.');
    current = member(*current, path.substr(0, dot));
    if (!current || dot == std::string_view::npos) return current;
    path.remove_prefix(dot + 1);
  }
}

std::optional<double> parse_f64_path(const Value& value, const Names& paths) {
  for (auto path : paths)
    if (auto n = number_of(value_by_path(value, path))) return n;
  return std::nullopt;
}

std::string str_field_path(const Value& value, const Names& paths) { return path_field(value, paths, true); }
std::string text_field_path(const Value& value, const Names& paths) { return path_field(value, paths, false); }

std::optional<bool> parse_bool(const Value& value, std::string_view name) {
  const Value* v = member(value, name);
  if (!v) return std::nullopt;
  if (v->is_boolean()) return v->get<bool>();
  if (!v->is_string()) return std::nullopt;
  std::string word = text::to_lower_unicode(text::trim(v->get_ref<const std::string&>()));
  return word == "1" || word == "yes" || word == "true";
}

const Value& at(const Value& value, Path path) {
  static const Value null;
  const Value* current = &value;
  for (std::string_view name : path) {
    current = member(*current, name);
    if (!current) return null;
  }
  return *current;
}

const Value& list_at(const Value& value, Path path) {
  static const Value empty = Value::array();
  const Value& found = at(value, path);
  return found.is_array() ? found : empty;
}

std::string text_at(const Value& value, Path path, std::string_view fallback) {
  const Value& found = at(value, path);
  return found.is_string() ? found.get<std::string>() : std::string(fallback);
}

std::optional<double> number_at(const Value& value, Path path) {
  const Value& found = at(value, path);
  if (!found.is_number()) return std::nullopt;
  return found.get<double>();
}

std::optional<std::int64_t> integer_at(const Value& value, Path path) {
  const Value& found = at(value, path);
  // nlohmann counts unsigned values as integers too: one above the signed range is no such value.
  if (found.is_number_unsigned())
    return found.get<std::uint64_t>() <= static_cast<std::uint64_t>(INT64_MAX)
               ? std::optional(static_cast<std::int64_t>(found.get<std::uint64_t>()))
               : std::nullopt;
  if (found.is_number_integer()) return found.get<std::int64_t>();
  return std::nullopt;
}

namespace {

// The collecting form's roots: the reply, then each wrapper member it has.
std::vector<const Value*> collecting_roots(const Value& reply, const Names& wrappers) {
  std::vector<const Value*> roots{&reply};
  for (auto name : wrappers)
    if (const Value* v = member(reply, name)) roots.push_back(v);
  return roots;
}

// The first-list form's list, or null when the reply holds none.
const Value* first_list(const Value& reply, const Names& list_keys) {
  auto first_array = [&](const Value& holder) -> const Value* {
    for (auto key : list_keys)
      if (const Value* v = member(holder, key); v && v->is_array()) return v;
    return nullptr;
  };
  const Value* list = reply.is_array() ? &reply : first_array(reply);
  if (!list) {
    if (const Value* data = member(reply, "data")) list = data->is_array() ? data : first_array(*data);
  }
  if (!list) {
    if (const Value* v = member(reply, "items"); v && v->is_array()) list = v;
  }
  return list;
}

}  // namespace

std::vector<const Value*> collect_item_refs(const Value& reply, const Names& wrappers, const Names& list_keys) {
  std::vector<const Value*> seen, out;
  for (const Value* root : collecting_roots(reply, wrappers)) {
    if (root->is_array()) take_array(*root, seen, out);
    for (auto key : list_keys) {
      const Value* v = member(*root, key);
      if (!v) continue;
      if (v->is_array()) take_array(*v, seen, out);
      if (v->is_object()) out.push_back(v);
    }
  }
  return out;
}

bool holds_collected_list(const Value& reply, const Names& wrappers, const Names& list_keys) {
  for (const Value* root : collecting_roots(reply, wrappers)) {
    if (root->is_array()) return true;
    for (auto key : list_keys)
      if (const Value* v = member(*root, key); v && (v->is_array() || v->is_object())) return true;
  }
  return false;
}

std::vector<Value> extract_items(const Value& reply, const Names& wrappers, const Names& list_keys) {
  return copies(collect_item_refs(reply, wrappers, list_keys));
}

std::vector<const Value*> first_list_item_refs(const Value& reply, const Names& list_keys) {
  std::vector<const Value*> out;
  if (const Value* list = first_list(reply, list_keys))
    for (const auto& element : *list) out.push_back(&element);
  return out;
}

bool holds_first_list(const Value& reply, const Names& list_keys) { return first_list(reply, list_keys) != nullptr; }

std::vector<Value> first_list_items(const Value& reply, const Names& list_keys) {
  return copies(first_list_item_refs(reply, list_keys));
}

std::vector<Value> as_items(Value reply) {
  Value list;
  if (reply.is_array()) {
    list = std::move(reply);
  } else if (auto it = reply.find("items"); reply.is_object() && it != reply.end() && it->is_array()) {
    list = std::move(*it);
  } else {
    return {};
  }
  std::vector<Value> out;
  out.reserve(list.size());
  for (auto& element : list) out.push_back(std::move(element));
  return out;
}

std::vector<Value> items(const Value& reply) {
  const Value* list = member(reply, "items");
  if (!list || !list->is_array()) return {};
  return std::vector<Value>(list->begin(), list->end());
}

}  // namespace veydrin::json::lenient
