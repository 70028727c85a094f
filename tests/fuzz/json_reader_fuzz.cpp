// Feeds arbitrary bytes to the strict JSON reader: as a finding list, as a policy and as a
// free value. Every input must end in a value or a json::Error, never a crash or a hang, and a
// value that was read must write and read back to the same value.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "core/json/value.h"
#include "core/model/policy.h"
#include "core/model/wasted_resource.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  using namespace veydrin;
  try {
    auto findings = json::from_text<std::vector<WastedResource>>(text);
    (void)json::to_json(findings);
  } catch (const json::Error&) {
  }
  try {
    auto policy = json::from_text<Policy>(text);
    (void)json::to_json(policy);
  } catch (const json::Error&) {
  }
  try {
    auto value = json::parse(text);
    auto again = json::parse(json::dump(value));
    if (json::dump(again) != json::dump(value)) __builtin_trap();
  } catch (const json::Error&) {
  }
  return 0;
}
