#include "app/shell/ipc_args.h"

namespace veydrin::shell::ipc {

std::string arg_failure(std::string_view command, std::string_view key, std::string_view detail) {
  return "invalid args `" + std::string(key) + "` for command `" + std::string(command) + "`: " + std::string(detail);
}

Payload read_payload(bool bytes, std::string_view text) {
  Payload payload;
  payload.bytes = bytes;
  if (!bytes && !text.empty()) {
    try {
      payload.value = json::parse(text);
    } catch (const json::Error& e) {
      // Every argument reports the reader's error: "missing key" would send the caller looking
      // for the wrong fault.
      payload.reader_error = e.what();
    }
  }
  return payload;
}

}  // namespace veydrin::shell::ipc
