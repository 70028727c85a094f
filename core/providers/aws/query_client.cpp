#include "core/providers/aws/query_client.h"

#include <cstring>

namespace veydrin::aws {

QueryClient::QueryClient(const AwsConfig& config, QueryService service) : service_(std::move(service)) {
  std::string endpoint = config.endpoint(service_.endpoint_prefix);
  while (!endpoint.empty() && endpoint.back() == '/') endpoint.pop_back();
  target_ = {config.http,  endpoint,      config.credentials, {config.region, service_.signing_name, false, false},
             config.route, config.limits, config.clock};
}

net::XmlDoc QueryClient::call(const std::string& action, const net::QueryParams& params) const {
  net::QueryParams form{{"Action", action}, {"Version", service_.api_version}};
  form.insert(form.end(), params.begin(), params.end());
  net::Response response = target_.send(
      "POST", "/", {{"Content-Type", "application/x-www-form-urlencoded; charset=utf-8"}}, net::encode_query(form));
  const std::string what = service_.display_name + " " + action;
  net::XmlDoc doc = net::read_xml_answer(response, what);
  // Every Query answer is one "{Action}Response" element: an empty body or another element is
  // not an answer to this request, and read as one it would be an empty listing.
  if (std::string_view(doc->document_element().name()) != action + "Response")
    throw net::Error(net::ErrorKind::response, what + ": the answer is not a " + action + "Response");
  return doc;
}

void QueryClient::call_paged(const std::string& action, const net::QueryParams& params, const PageToken& token,
                             const std::function<void(const pugi::xml_node& answer)>& on_page) const {
  net::for_each_token_page(
      net::list_page_bound(service_.display_name + " " + action),
      [&](const std::string& next) {
        net::QueryParams page_params = params;
        if (!next.empty()) page_params.emplace_back(token.request_param, next);
        net::XmlDoc doc = call(action, page_params);
        auto answer = doc->document_element();
        on_page(answer);
        return std::string(result_child(answer, token.answer_element.c_str()).text().as_string());
      },
      net::RepeatedToken::ends_listing);
}

void QueryClient::list_all(const std::string& action, const net::QueryParams& params, const PageToken& token,
                           const char* list, const char* item,
                           const std::function<void(const pugi::xml_node& item)>& on_item) const {
  call_paged(action, params, token, [&](const pugi::xml_node& answer) {
    for (auto entry : result_child(answer, list).children(item)) on_item(entry);
  });
}

void add_ec2_filter(net::QueryParams& params, int index, const std::string& name,
                    const std::vector<std::string>& values) {
  std::string prefix = "Filter." + std::to_string(index);
  params.emplace_back(prefix + ".Name", name);
  for (size_t i = 0; i < values.size(); ++i) params.emplace_back(prefix + ".Value." + std::to_string(i + 1), values[i]);
}

void add_member_list(net::QueryParams& params, const std::string& prefix, const std::vector<std::string>& values) {
  for (size_t i = 0; i < values.size(); ++i)
    params.emplace_back(prefix + ".member." + std::to_string(i + 1), values[i]);
}

pugi::xml_node result_child(const pugi::xml_node& answer, const char* name) {
  if (auto direct = answer.child(name)) return direct;
  for (auto child : answer.children()) {
    std::string_view n = child.name();
    if (n.ends_with("Result"))
      if (auto inner = child.child(name)) return inner;
  }
  return {};
}

}  // namespace veydrin::aws
