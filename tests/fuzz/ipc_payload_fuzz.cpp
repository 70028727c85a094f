// Feeds arbitrary bytes to the IPC payload reader as a call's body and decodes every kind of
// argument the command table uses from it. Every input must end in a value or an ArgError, never
// a crash, a hang or another exception.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/shell/ipc_args.h"
#include "core/model/policy.h"
#include "core/model/wasted_resource.h"

namespace {

using namespace veydrin;

template <class T>
void decode_each_key(const shell::ipc::Payload& payload) {
  for (std::string_view key : {"key", "id", "policy", "resources"}) {
    try {
      (void)shell::ipc::decode_arg<T>("fuzz_command", payload, key);
    } catch (const shell::ipc::ArgError&) {
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const shell::ipc::Payload payload = shell::ipc::read_payload(false, text);
  decode_each_key<std::string>(payload);
  decode_each_key<std::optional<std::string>>(payload);
  decode_each_key<std::int64_t>(payload);
  decode_each_key<std::optional<std::int64_t>>(payload);
  decode_each_key<bool>(payload);
  decode_each_key<std::optional<std::vector<std::string>>>(payload);
  decode_each_key<json::Value>(payload);
  decode_each_key<Policy>(payload);
  decode_each_key<std::vector<WastedResource>>(payload);
  return 0;
}
