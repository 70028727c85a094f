#pragma once
// Decoding of one IPC argument by key: absent, null, wrong type and out-of-range values fail
// with the texts the user interface shows ("invalid args `{key}` for command `{command}`: ...").
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "core/json/value.h"

namespace veydrin::shell::ipc {

class ArgError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The payload of one call: a JSON value (normally an object of named arguments) or raw bytes.
struct Payload {
  bool bytes = false;
  json::Value value;
  std::string reader_error;  // why a body could not be read as JSON; empty when it could
};

// The argument `key` of kind T. T is the kind: std::string, std::int64_t, bool, a record, a
// std::vector, json::Value (any value; null accepted), or std::optional of one of these
// (absent or null gives none).
template <class T>
struct Arg {
  std::string_view key;
};

std::string arg_failure(std::string_view command, std::string_view key, std::string_view detail);
// A call's payload: raw bytes, or JSON text read by the strict reader (the empty text is null).
Payload read_payload(bool bytes, std::string_view text);

template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};

template <class T>
T decode_arg(std::string_view command, const Payload& payload, std::string_view key) {
  if (payload.bytes) {
    throw ArgError(arg_failure(command, key,
                               "command " + std::string(command) + " expected a value for key " + std::string(key) +
                                   " but the IPC call used a bytes payload"));
  }
  if (!payload.reader_error.empty()) throw ArgError(arg_failure(command, key, payload.reader_error));
  const json::Value* member = nullptr;
  if (payload.value.is_object()) {
    auto it = payload.value.find(std::string(key));
    if (it != payload.value.end()) member = &*it;
  }
  if (!member) {
    if constexpr (IsOptional<T>::value) {
      return std::nullopt;
    } else {
      throw ArgError(
          arg_failure(command, key, "command " + std::string(command) + " missing required key " + std::string(key)));
    }
  }
  if constexpr (std::is_same_v<T, json::Value>) {
    return *member;
  } else {
    try {
      return json::from_value<T>(*member);
    } catch (const json::Error& e) {
      throw ArgError(arg_failure(command, key, e.what()));
    }
  }
}

}  // namespace veydrin::shell::ipc
