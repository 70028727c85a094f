#pragma once
// The one strict reader and writer of records. A type becomes readable and writable by
// declaring its fields once, in its own namespace next to the type, as a function the codec
// finds by argument-dependent lookup:
//
//   constexpr auto json_record(json::Type<ScanPolicy>) {
//     return json::record("ScanPolicy", std::tuple{json::required("cpu_percent", &ScanPolicy::cpu_percent), ...});
//   }
//
// (core/json/record_macro.h writes the same function in one line.) The name is the one errors
// quote ("struct ScanPolicy").
//
// Reading takes an object's members in document order, matches keys exactly, skips unknown
// keys, refuses a repeated key, reports the first missing required field in declaration order,
// accepts an integer where a double is expected and also accepts the positional array form.
// Writing puts the fields in declaration order, absent values and non-finite numbers as null.
#include <array>
#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/json/source.h"
#include "core/json/text_source.h"
#include "core/json/writer.h"

namespace veydrin::json {

template <class T, class Enable = void>
struct Codec;

// ---- record descriptions -------------------------------------------------------------------

enum class Presence {
  Required,   // must be present in both forms
  Optional,   // std::optional: may be missing from an object; its array element must be there
  Defaulted,  // missing (or a trailing array element left off) takes the default
  // std::optional added to a record after its array form was fixed: written only when it holds
  // a value, read from the object form only, so older readers and the array form are unchanged.
  Omitted,
};

template <class T, class M>
struct Field {
  using Owner = T;
  using Member = M;
  std::string_view key;
  M T::*member;
  Presence presence;
  M (*make_default)() = nullptr;
};

template <class T, class M>
constexpr Field<T, M> required(std::string_view key, M T::*member) {
  return {key, member, Presence::Required};
}
template <class T, class M>
constexpr Field<T, std::optional<M>> optional(std::string_view key, std::optional<M> T::*member) {
  return {key, member, Presence::Optional};
}
template <class T, class M>
constexpr Field<T, std::optional<M>> omitted(std::string_view key, std::optional<M> T::*member) {
  return {key, member, Presence::Omitted};
}
template <class T, class M>
constexpr Field<T, M> defaulted(std::string_view key, M T::*member, M (*make_default)() = nullptr) {
  return {key, member, Presence::Defaulted, make_default};
}

// The argument by which the codec asks for a type's record. It names the type exactly, so a type
// derived from a record does not pass for it, and it lets the record be declared in the type's
// own namespace.
template <class T>
struct Type {};

template <class Fields>
struct RecordDescription {
  std::string_view name;
  Fields fields;
};

template <class... F>
constexpr RecordDescription<std::tuple<F...>> record(std::string_view name, std::tuple<F...> fields) {
  return {name, fields};
}

template <class T>
concept Described = requires {
  json_record(Type<T>{});
};

// Each record's description, evaluated once per type.
template <Described T>
inline constexpr auto record_of = json_record(Type<T>{});

// ---- reading helpers ----------------------------------------------------------------------

// Runs the reading of an object's or array's members, then closes it. As with the serde reader,
// the closing step runs even after a failure (it moves the position the error reports), and
// the member's error wins over the closing step's.
template <class Visit, class Close>
void read_members(Source& s, Visit&& visit, Close&& close) {
  std::optional<Error> failure;
  try {
    visit();
  } catch (Error& e) {
    failure = std::move(e);
  }
  try {
    close();
  } catch (Error& e) {
    if (!failure) failure = std::move(e);
  }
  if (failure) {
    s.fix_position(*failure);
    throw *failure;
  }
}

[[noreturn]] inline void fail_at(Source& s, Error e) {
  s.fix_position(e);
  throw e;
}

// ---- primitives ---------------------------------------------------------------------------

template <>
struct Codec<std::string> {
  static std::string read(Source& s) {
    if (s.peek() != Token::String) s.fail_invalid_type("a string");
    return s.read_string();
  }
  static void write(Writer& w, const std::string& v) { w.string(v); }
};

template <>
struct Codec<bool> {
  static bool read(Source& s) {
    if (s.peek() != Token::Bool) s.fail_invalid_type("a boolean");
    return s.read_bool();
  }
  static void write(Writer& w, bool v) { w.boolean(v); }
};

template <>
struct Codec<double> {
  static double read(Source& s) {
    if (s.peek() != Token::Number) s.fail_invalid_type("f64");
    Number n = s.read_number();
    switch (n.kind) {
      case Number::Kind::Unsigned:
        return static_cast<double>(n.u);
      case Number::Kind::Signed:
        return static_cast<double>(n.i);
      case Number::Kind::Float:
        return n.f;
    }
    return 0;
  }
  static void write(Writer& w, double v) { w.number(v); }
};

template <class I>
constexpr std::string_view integer_name() {
  if constexpr (std::is_same_v<I, std::int8_t>)
    return "i8";
  else if constexpr (std::is_same_v<I, std::int16_t>)
    return "i16";
  else if constexpr (std::is_same_v<I, std::int32_t>)
    return "i32";
  else if constexpr (std::is_same_v<I, std::int64_t>)
    return "i64";
  else if constexpr (std::is_same_v<I, std::uint8_t>)
    return "u8";
  else if constexpr (std::is_same_v<I, std::uint16_t>)
    return "u16";
  else if constexpr (std::is_same_v<I, std::uint32_t>)
    return "u32";
  else
    return "u64";
}

template <class I>
struct Codec<I, std::enable_if_t<std::is_integral_v<I> && !std::is_same_v<I, bool>>> {
  static I read(Source& s) {
    constexpr auto name = integer_name<I>();
    if (s.peek() != Token::Number) s.fail_invalid_type(name);
    Number n = s.read_number();
    using L = std::numeric_limits<I>;
    switch (n.kind) {
      case Number::Kind::Float:
        fail_at(s, Error::invalid_type(describe_float(n.f), name));
      case Number::Kind::Unsigned:
        if (n.u > static_cast<std::uint64_t>(L::max())) fail_at(s, Error::invalid_value(describe_unsigned(n.u), name));
        return static_cast<I>(n.u);
      case Number::Kind::Signed:
        if constexpr (std::is_signed_v<I>) {
          if (n.i >= static_cast<std::int64_t>(L::min())) return static_cast<I>(n.i);
        }
        fail_at(s, Error::invalid_value(describe_integer(n.i), name));
    }
    return 0;
  }
  static void write(Writer& w, I v) {
    if constexpr (std::is_signed_v<I>) {
      w.integer(v);
    } else {
      w.unsigned_integer(v);
    }
  }
};

template <class T>
struct Codec<std::optional<T>> {
  static std::optional<T> read(Source& s) {
    if (s.peek() == Token::Null) {
      s.read_null();
      return std::nullopt;
    }
    return Codec<T>::read(s);
  }
  static void write(Writer& w, const std::optional<T>& v) {
    if (v) {
      Codec<T>::write(w, *v);
    } else {
      w.null();
    }
  }
};

template <class T>
struct Codec<std::vector<T>> {
  static std::vector<T> read(Source& s) {
    if (s.peek() != Token::Array) s.fail_invalid_type("a sequence");
    std::vector<T> out;
    s.begin_array();
    read_members(
        s,
        [&] {
          while (s.next_element()) out.push_back(Codec<T>::read(s));
        },
        [&] { s.end_array(); });
    return out;
  }
  static void write(Writer& w, const std::vector<T>& v) {
    w.begin_array();
    for (const auto& item : v) Codec<T>::write(w, item);
    w.end_array();
  }
};

template <class T, class Compare>
struct Codec<std::map<std::string, T, Compare>> {
  using Map = std::map<std::string, T, Compare>;
  static Map read(Source& s) {
    if (s.peek() != Token::Object) s.fail_invalid_type("a map");
    Map out;
    std::string key;
    s.begin_object();
    read_members(
        s,
        [&] {
          while (s.next_key(key)) out.insert_or_assign(key, Codec<T>::read(s));  // a repeated key: the last wins
        },
        [&] { s.end_object(); });
    return out;
  }
  static void write(Writer& w, const Map& v) {
    w.begin_object();
    for (const auto& [key, item] : v) {
      w.key(key);
      Codec<T>::write(w, item);
    }
    w.end_object();
  }
};

// ---- records ------------------------------------------------------------------------------

template <Described T, class F>
constexpr void for_each_field(F&& f) {
  constexpr auto& fields = record_of<T>.fields;
  [&]<std::size_t... I>(std::index_sequence<I...>) {
    (f(std::integral_constant<std::size_t, I>{}, std::get<I>(fields)), ...);
  }
  (std::make_index_sequence<std::tuple_size_v<std::remove_cvref_t<decltype(fields)>>>{});
}

template <Described T>
inline constexpr std::size_t field_count = std::tuple_size_v<std::remove_cvref_t<decltype(record_of<T>.fields)>>;

// The fields of the array form: all but the omitted ones, which come last.
template <Described T>
inline constexpr std::size_t positional_count = [] {
  std::size_t n = 0;
  for_each_field<T>([&](auto, const auto& field) { n += field.presence != Presence::Omitted; });
  return n;
}();

// Whether the field is written: an omitted one only when it holds a value.
template <class F, class T>
bool is_written(const F& field, const T& v) {
  if constexpr (requires { (v.*field.member).has_value(); })
    return field.presence != Presence::Omitted || (v.*field.member).has_value();
  else
    return true;
}

template <class M>
M default_of(M (*make_default)()) {
  return make_default ? make_default() : M{};
}

template <Described T>
struct Codec<T> {
  static T read(Source& s) {
    T out{};
    switch (s.peek()) {
      case Token::Object:
        s.begin_object();
        read_members(
            s, [&] { read_object(s, out); }, [&] { s.end_object(); });
        break;
      case Token::Array:
        s.begin_array();
        read_members(
            s, [&] { read_array(s, out); }, [&] { s.end_array(); });
        break;
      default:
        s.fail_invalid_type("struct " + std::string(record_of<T>.name));
    }
    return out;
  }

  static void write(Writer& w, const T& v) {
    w.begin_object();
    for_each_field<T>([&](auto, const auto& field) {
      using M = typename std::remove_cvref_t<decltype(field)>::Member;
      if (!is_written(field, v)) return;
      w.key(field.key);
      Codec<M>::write(w, v.*field.member);
    });
    w.end_object();
  }

 private:
  static void read_object(Source& s, T& out) {
    std::array<bool, field_count<T>> seen{};
    std::string key;
    while (s.next_key(key)) {
      bool matched = false;
      for_each_field<T>([&](auto index, const auto& field) {
        using M = typename std::remove_cvref_t<decltype(field)>::Member;
        if (matched || field.key != key) return;
        matched = true;
        if (seen[index]) throw Error::duplicate_field(key);
        seen[index] = true;
        out.*field.member = Codec<M>::read(s);
      });
      if (!matched) s.skip_value();
    }
    for_each_field<T>([&](auto index, const auto& field) {
      if (seen[index] || field.presence == Presence::Omitted) return;
      if (field.presence == Presence::Required) throw Error::missing_field(field.key);
      out.*field.member = default_of(field.make_default);
    });
  }

  static void read_array(Source& s, T& out) {
    for_each_field<T>([&](auto index, const auto& field) {
      using M = typename std::remove_cvref_t<decltype(field)>::Member;
      if (field.presence == Presence::Omitted) return;
      if (s.next_element()) {
        out.*field.member = Codec<M>::read(s);
      } else if (field.presence == Presence::Defaulted) {
        out.*field.member = default_of(field.make_default);
      } else {
        throw Error::invalid_length(index, "struct " + std::string(record_of<T>.name) + " with " +
                                               std::to_string(positional_count<T>) + " elements");
      }
    });
  }
};

// ---- entry points -------------------------------------------------------------------------

// Reads a whole JSON text as T; throws json::Error with the position in its text.
template <class T>
T from_text(std::string_view text) {
  TextSource source(text);
  T value = Codec<T>::read(source);
  source.finish();
  return value;
}

template <class T>
void append_json(std::string& out, const T& value) {
  Writer writer(out);
  Codec<T>::write(writer, value);
}

template <class T>
std::string to_json(const T& value) {
  std::string out;
  append_json(out, value);
  return out;
}

}  // namespace veydrin::json
