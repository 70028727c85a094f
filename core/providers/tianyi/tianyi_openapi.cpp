// The OpenAPI side of the Tianyi Cloud scanner: the signed request, the answer's envelope and the
// page walk.
#include <algorithm>
#include <string>

#include "core/net/url.h"
#include "core/providers/signed_api/answer_reading.h"
#include "core/providers/tianyi/tianyi_scanner.h"
#include "core/providers/tianyi/tianyi_signers.h"

namespace veydrin::tianyi {
namespace {

constexpr std::string_view kProvider = "Tianyi";
constexpr std::int64_t kSuccess = 800;

// statusCode, errorCode and the like come as numbers or as texts.
std::string member_text(const json::Value& answer, std::initializer_list<std::string_view> names) {
  for (auto name : names) {
    const json::Value& found = signed_api::at(answer, {name});
    if (found.is_string() && !found.get_ref<const std::string&>().empty()) return found.get<std::string>();
    if (found.is_number_integer()) return std::to_string(found.get<std::int64_t>());
  }
  return {};
}

}  // namespace

std::string eop_query(OpenApiParams params) {
  std::stable_sort(params.begin(), params.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::string out;
  for (const auto& [name, value] : params) {
    if (!out.empty()) out += '&';
    out += net::percent_encode(name) + "=" + net::percent_encode(value);
  }
  return out;
}

TianyiSettings TianyiScanner::settings_with_endpoints(const net::EndpointOverrides& endpoints) {
  TianyiSettings settings;
  settings.client.connect_to = signed_api::connect_all_to(endpoints, "tianyi");
  return settings;
}

json::Value TianyiScanner::call(const std::string& host, std::string_view method, std::string_view path,
                                OpenApiParams query, const json::Value* body) const {
  const std::string sorted = eop_query(std::move(query));
  const std::string body_text = body ? json::dump(*body) : std::string();
  const std::string request_id = settings_.seams.new_nonce();
  const std::string date = eop_date(settings_.seams.now());
  net::Request request;
  request.method = std::string(method);
  request.url = "https://" + host + std::string(path) + (sorted.empty() ? "" : "?" + sorted);
  request.headers = {
      {"ctyun-eop-request-id", request_id},
      {"Eop-date", date},
      {"Eop-Authorization", eop_authorization(access_key_, secret_key_, request_id, date, sorted, body_text)}};
  if (body) {
    request.headers.push_back({"Content-Type", "application/json"});
    request.body = body_text;
  }
  request.route = settings_.route;
  request.limits = settings_.limits;
  net::Response response = client_.send(request);

  json::Value answer;
  try {
    answer = json::parse(response.body);
  } catch (const std::exception&) {
    if (!response.ok()) throw signed_api::refusal(kProvider, path, response.status, "", response.body);
    throw net::Error(net::ErrorKind::response, "Tianyi " + std::string(path) + ": the answer is not JSON");
  }
  const json::Value& status = signed_api::at(answer, {"statusCode"});
  const bool success = (status.is_number_integer() && status.get<std::int64_t>() == kSuccess) ||
                       (status.is_string() && status.get_ref<const std::string&>() == std::to_string(kSuccess));
  if (!response.ok() || (!status.is_null() && !success))
    throw signed_api::refusal(kProvider, path, response.ok() ? 0 : response.status,
                              member_text(answer, {"errorCode", "error", "statusCode"}),
                              member_text(answer, {"message", "description"}));
  // A 2xx answer that does not say it succeeded, or names no result, proves nothing.
  if (!success)
    throw net::Error(net::ErrorKind::response, "Tianyi " + std::string(path) + ": the answer names no statusCode 800");
  const json::Value& result = signed_api::at(answer, {"returnObj"});
  if (result.is_null())
    throw net::Error(net::ErrorKind::response, "Tianyi " + std::string(path) + ": the answer names no returnObj");
  return result;
}

std::vector<json::Value> TianyiScanner::list_pages(const std::string& host, std::string_view path,
                                                   std::string_view member, int page_size, bool in_body) const {
  std::vector<json::Value> items;
  net::for_each_numbered_page(signed_api::page_bound(kProvider, path), [&](std::int64_t page) {
    json::Value result;
    if (in_body) {
      const json::Value body = {{"regionID", region_}, {"pageNo", page}, {"pageSize", page_size}};
      result = call(host, "POST", path, {}, &body);
    } else {
      result = call(host, "GET", path,
                    {{"regionID", region_}, {"pageNo", std::to_string(page)}, {"pageSize", std::to_string(page_size)}});
    }
    const json::Value& listed = signed_api::at(result, {member});
    if (!listed.is_array())
      throw net::Error(net::ErrorKind::response,
                       "Tianyi " + std::string(path) + ": the answer names no " + std::string(member) + " list");
    items.insert(items.end(), listed.begin(), listed.end());
    // totalPage is optional: totalCount and the page size tell the same. A full page with neither
    // could be followed by more, so the listing cannot be known whole.
    if (auto pages = signed_api::integer_at(result, {"totalPage"})) return page < *pages;
    if (auto count = signed_api::integer_at(result, {"totalCount"})) return page * page_size < *count;
    if (listed.size() >= static_cast<std::size_t>(page_size))
      throw net::Error(net::ErrorKind::response,
                       "Tianyi " + std::string(path) + ": a full page names neither totalPage nor totalCount");
    return false;
  });
  return items;
}

json::Value TianyiScanner::list_of(std::string_view path, OpenApiParams query) const {
  query.emplace_back("regionID", region_);
  json::Value result = call(settings_.elb_host, "GET", path, std::move(query));
  if (!result.is_array())
    throw net::Error(net::ErrorKind::response, "Tianyi " + std::string(path) + ": the answer's returnObj is no list");
  return result;
}

}  // namespace veydrin::tianyi
