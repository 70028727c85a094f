#include "core/net/bearer_api.h"

#include <chrono>
#include <stdexcept>

#include "core/net/timestamp.h"
#include "core/text/utf8.h"

namespace veydrin::net {
namespace {

// The first `count` characters of outside text, each byte that is not UTF-8 shown as U+FFFD.
std::string lossy_prefix(std::string_view text, std::size_t count) {
  if (text::is_valid_utf8(text)) return std::string(text::take_chars(text, count));
  std::string out;
  std::size_t taken = 0;
  for (std::size_t i = 0; i < text.size() && taken < count; ++taken) {
    std::size_t length = 1;
    while (length <= 4 && i + length <= text.size() && !text::is_valid_utf8(text.substr(i, length))) ++length;
    if (length <= 4 && i + length <= text.size()) {
      out.append(text.substr(i, length));
      i += length;
    } else {
      text::append_utf8(out, U'\uFFFD');
      ++i;
    }
  }
  return out;
}

}  // namespace

BearerApi::BearerApi(std::string provider, std::string default_base_url, std::string token, const ApiOptions& options,
                     Headers extra_headers)
    : provider_(std::move(provider)),
      base_url_(options.base_url.empty() ? std::move(default_base_url) : options.base_url),
      token_(std::move(token)),
      extra_headers_(std::move(extra_headers)),
      route_(options.route),
      limits_(options.limits),
      client_(ClientOptions{options.extra_ca_file}) {}

Response BearerApi::send(std::string_view target) const {
  Request request = bearer_request("GET", base_url_ + std::string(target), token_, route_, limits_);
  request.headers.insert(request.headers.end(), extra_headers_.begin(), extra_headers_.end());
  return client_.send(request);
}

Request bearer_request(std::string method, std::string url, std::string_view token, const Route& route,
                       const Limits& limits) {
  Request request;
  request.method = std::move(method);
  request.url = std::move(url);
  request.headers = {{"Authorization", "Bearer " + std::string(token)}};
  request.route = route;
  request.limits = limits;
  return request;
}

std::string api_failure_text(std::string_view provider, std::string_view path, long status, std::string_view body) {
  std::string text = std::string(provider) + " API ";
  if (!path.empty()) text += std::string(path) + " ";
  return text + "failed (" + std::to_string(status) + "): " + lossy_prefix(body, 300);
}

PageBound api_page_bound(std::string_view provider, std::string_view path) {
  return {kMaxApiPages, [text = std::string(provider) + " API " + std::string(path) + " lists more than " +
                                std::to_string(kMaxApiPages) + " pages"] { throw std::runtime_error(text); }};
}

std::string with_query(std::string_view target, std::string_view parameter) {
  std::string out(target);
  out += target.find('?') == std::string_view::npos ? '?' : '&';
  out += parameter;
  return out;
}

std::string endpoint_base_url(std::string_view endpoint, std::string_view default_url, std::string_view marker,
                              std::string_view suffix) {
  std::string url(text::trim(endpoint));
  if (url.empty()) return std::string(default_url);
  if (!url.starts_with("http://") && !url.starts_with("https://")) url = "https://" + url;
  bool holds_marker = url.find(marker) != std::string::npos;
  while (url.ends_with('/')) url.pop_back();
  return holds_marker ? url : url + std::string(suffix);
}

std::int64_t unix_now_seconds() {
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

std::optional<bool> older_than_30_days(std::string_view created, std::int64_t now) {
  auto instant = parse_rfc3339(created);
  if (!instant) return std::nullopt;
  return *instant < now - 2'592'000;
}

std::optional<bool> older_than_30_days(std::string_view created) {
  return older_than_30_days(created, unix_now_seconds());
}

}  // namespace veydrin::net
