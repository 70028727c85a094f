#pragma once
// The one way a scanner reads a provider's answer: the status first (an answer outside 200 to
// 299 fails with the provider's refusal text), then the body decoded, into a typed record
// through core/json's field lists or, for answers still walked by path, into a JSON value.
#include <stdexcept>
#include <string>
#include <string_view>

#include "core/json/codec.h"
#include "core/json/value.h"
#include "core/net/http_client.h"

namespace veydrin::net {

// How a provider's refusals read.
enum class RefusalText {
  body_start,   // std::runtime_error "{Provider} API {path} failed ({status}): {start of the body}"
  error_shape,  // service_error(): the code and message of a known error shape, else the body's start
};

struct AnswerRules {
  std::string provider;  // names the API in refusal texts ("Hetzner", "GCP")
  RefusalText refusal = RefusalText::body_start;
  // A 2xx body that does not decode fails with std::runtime_error "{invalid_json}{decoder's
  // message}"; when empty the decoder's json::Error passes unchanged.
  std::string invalid_json;
};

// Throws the provider's refusal for an answer outside 200 to 299; `path` names the request.
void check_status(const AnswerRules& rules, std::string_view path, const Response& response);

// Runs `decode`, giving its json::Error the rules' invalid-JSON form.
template <class Decode>
auto decode_answer(const AnswerRules& rules, Decode&& decode) {
  if (rules.invalid_json.empty()) return decode();
  try {
    return decode();
  } catch (const json::Error& e) {
    throw std::runtime_error(rules.invalid_json + e.what());
  }
}

// The checked answer decoded into `Record`.
template <class Record>
Record read_answer(const AnswerRules& rules, std::string_view path, const Response& response) {
  check_status(rules, path, response);
  return decode_answer(rules, [&] { return json::from_text<Record>(response.body); });
}

// The checked answer as a JSON value, for answers read by member paths.
json::Value read_json(const AnswerRules& rules, std::string_view path, const Response& response);

}  // namespace veydrin::net
