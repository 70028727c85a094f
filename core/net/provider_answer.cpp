#include "core/net/provider_answer.h"

#include "core/net/bearer_api.h"
#include "core/net/error_answer.h"

namespace veydrin::net {

void check_status(const AnswerRules& rules, std::string_view path, const Response& response) {
  if (response.ok()) return;
  if (rules.refusal == RefusalText::error_shape)
    throw service_error(rules.provider, path, response.status, response.body);
  throw std::runtime_error(api_failure_text(rules.provider, path, response.status, response.body));
}

json::Value read_json(const AnswerRules& rules, std::string_view path, const Response& response) {
  check_status(rules, path, response);
  return decode_answer(rules, [&] { return json::parse(response.body); });
}

}  // namespace veydrin::net
