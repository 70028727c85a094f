#pragma once
// Records written with every object's members in ascending byte order of their keys, nested
// records too: the text json::dump(json::to_value(record)) gives, written straight from the
// record instead of through a parsed value. Values that are not records, containers of them or
// maps are written by their own codec (a json::Value already keeps its members in this order).
#include <algorithm>
#include <array>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/json/codec.h"

namespace veydrin::json {

namespace key_order {

template <class T>
struct Writing {
  static void write(Writer& w, const T& v) { Codec<T>::write(w, v); }
};

template <class T>
void write(Writer& w, const T& v) {
  Writing<T>::write(w, v);
}

template <class T>
struct Writing<std::optional<T>> {
  static void write(Writer& w, const std::optional<T>& v) {
    if (v) {
      key_order::write(w, *v);
    } else {
      w.null();
    }
  }
};

template <class T>
struct Writing<std::vector<T>> {
  static void write(Writer& w, const std::vector<T>& v) {
    w.begin_array();
    for (const auto& item : v) key_order::write(w, item);
    w.end_array();
  }
};

template <class T, class Compare>
struct Writing<std::map<std::string, T, Compare>> {
  static void write(Writer& w, const std::map<std::string, T, Compare>& v) {
    std::vector<std::pair<std::string_view, const T*>> entries;
    entries.reserve(v.size());
    for (const auto& [key, item] : v) entries.emplace_back(key, &item);
    if constexpr (!std::is_same_v<Compare, std::less<std::string>> && !std::is_same_v<Compare, std::less<>>) {
      std::ranges::sort(entries, {}, &std::pair<std::string_view, const T*>::first);
    }
    w.begin_object();
    for (const auto& [key, item] : entries) {
      w.key(key);
      key_order::write(w, *item);
    }
    w.end_object();
  }
};

// The indexes of a record's fields in ascending byte order of their keys.
template <Described T>
inline constexpr auto fields_by_key = [] {
  std::array<std::string_view, field_count<T>> keys{};
  for_each_field<T>([&](auto index, const auto& field) { keys[index] = field.key; });
  std::array<std::size_t, field_count<T>> order{};
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::ranges::sort(order, [&](std::size_t a, std::size_t b) { return keys[a] < keys[b]; });
  return order;
}();

template <Described T>
struct Writing<T> {
  static void write(Writer& w, const T& v) {
    w.begin_object();
    for (std::size_t index : fields_by_key<T>) field_writers[index](w, v);
    w.end_object();
  }

 private:
  template <std::size_t I>
  static void write_field(Writer& w, const T& v) {
    const auto& field = std::get<I>(record_of<T>.fields);
    if (!is_written(field, v)) return;
    w.key(field.key);
    key_order::write(w, v.*field.member);
  }
  static constexpr auto field_writers = []<std::size_t... I>(std::index_sequence<I...>) {
    return std::array<void (*)(Writer&, const T&), sizeof...(I)>{&write_field<I>...};
  }
  (std::make_index_sequence<field_count<T>>{});
};

}  // namespace key_order

template <class T>
void append_json_by_key(std::string& out, const T& value) {
  Writer writer(out);
  key_order::write(writer, value);
}

}  // namespace veydrin::json
