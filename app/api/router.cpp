#include "app/api/router.h"

#include <algorithm>
#include <boost/container/small_vector.hpp>

#include "app/api/error_answers.h"
#include "app/api/query_reader.h"
#include "app/base/app_handle.h"
#include "app/base/runtime.h"
#include "app/base/store_access.h"

namespace veydrin::api {

const std::string& PathParams::operator[](std::string_view name) const {
  static const std::string none;
  for (const auto& [key, value] : values_) {
    if (key == name) return value;
  }
  return none;
}

struct Router::Node {
  std::map<std::string, std::unique_ptr<Node>, std::less<>> statics;
  std::unique_ptr<Node> param;
  std::string_view param_name;
  std::vector<const RouteRow*> rows;  // the path's method set, in registration order
};

// What the layers decided before any handler runs.
struct Router::Decision {
  std::optional<ApiResponse> answer;  // set: answered without a handler
  const RouteRow* row = nullptr;
  PathParams params;
  bool head = false;
};

namespace {

// A route's path has a few segments: they are kept without allocating.
using Segments = boost::container::small_vector<std::string_view, 8>;

Segments split_segments(std::string_view path) {
  Segments segments;
  path.remove_prefix(1);
  for (;;) {
    const std::size_t slash = path.find('/');
    segments.push_back(path.substr(0, slash));
    if (slash == std::string_view::npos) return segments;
    path.remove_prefix(slash + 1);
  }
}

void add_cors_headers(ApiResponse& response) {
  response.headers.reserve(response.headers.size() + 2);
  response.headers.emplace_back("access-control-allow-origin", "*");
  response.headers.emplace_back("access-control-expose-headers", "*");
}

ApiResponse preflight_answer() {
  ApiResponse response;
  response.headers.emplace_back("access-control-allow-origin", "*");
  response.headers.emplace_back("access-control-allow-methods", "*");
  response.headers.emplace_back("access-control-allow-headers", "*");
  return response;
}

ApiResponse empty_answer(int status) { return ApiResponse{.status = status}; }

// 405 with the path's method set in `Allow`; a GET route also answers HEAD.
ApiResponse method_not_allowed(std::span<const RouteRow* const> rows) {
  std::string allow;
  for (const RouteRow* row : rows) {
    if (!allow.empty()) allow += ",";
    allow += row->method;
    if (row->method == "GET") allow += ",HEAD";
  }
  ApiResponse response = empty_answer(405);
  response.headers.emplace_back("allow", std::move(allow));
  return response;
}

// An answer of the layers before any handler: cross-origin headers, and never a body to HEAD.
ApiResponse layer_answer(const ApiRequest& request, ApiResponse response) {
  add_cors_headers(response);
  response.omit_body = request.method == "HEAD";
  return response;
}

}  // namespace

Router::Router(std::span<const RouteRow> rows, LocalApiState state, RunBlocking run_blocking)
    : root_(std::make_unique<Node>()), state_(std::move(state)), run_blocking_(std::move(run_blocking)) {
  for (const RouteRow& row : rows) {
    Node* node = root_.get();
    for (std::string_view segment : split_segments(row.pattern)) {
      if (segment.starts_with(':')) {
        if (!node->param) node->param = std::make_unique<Node>();
        node->param->param_name = segment.substr(1);
        node = node->param.get();
      } else {
        auto& child = node->statics[std::string(segment)];
        if (!child) child = std::make_unique<Node>();
        node = child.get();
      }
    }
    node->rows.push_back(&row);
  }
}

Router::~Router() = default;

namespace {

// The node of the path. A static segment wins over the parameter at its place outright: a path
// that leads nowhere behind it is no route, never a parameter's.
template <class Node>
const Node* match(const Node& node, std::span<const std::string_view> segments,
                  std::vector<std::pair<std::string_view, std::string_view>>& params) {
  if (segments.empty()) return node.rows.empty() ? nullptr : &node;
  const std::string_view segment = segments.front();
  if (auto it = node.statics.find(segment); it != node.statics.end()) {
    return match(*it->second, segments.subspan(1), params);
  }
  if (node.param && !segment.empty()) {
    params.emplace_back(node.param->param_name, segment);
    if (const Node* found = match(*node.param, segments.subspan(1), params)) return found;
    params.pop_back();
  }
  return nullptr;
}

}  // namespace

std::optional<ApiResponse> Router::refuse_head(const ApiRequest& head) const {
  if (head.method == "OPTIONS") return std::nullopt;
  auto refusal = enforce_api_access(head, state_.access_token, *state_.auth_failures);
  if (!refusal) return std::nullopt;
  return layer_answer(head, std::move(*refusal));
}

bool Router::carries_access_token(const ApiRequest& head) const {
  return has_valid_bearer_token(head, state_.access_token);
}

Router::Decision Router::decide(const ApiRequest& request, bool carries_token) const {
  if (request.method == "OPTIONS") return Decision{.answer = preflight_answer()};
  if (auto refusal = enforce_api_access_tested(request, carries_token, *state_.auth_failures)) {
    return Decision{.answer = layer_answer(request, std::move(*refusal))};
  }
  if (!request.path.starts_with('/')) return Decision{.answer = layer_answer(request, empty_answer(404))};

  std::vector<std::pair<std::string_view, std::string_view>> raw_params;
  const Segments segments = split_segments(request.path);
  const Node* node = match(*root_, std::span(segments.data(), segments.size()), raw_params);
  if (!node) return Decision{.answer = layer_answer(request, empty_answer(404))};

  const bool head = request.method == "HEAD";
  const auto row = std::ranges::find_if(node->rows, [&](const RouteRow* candidate) {
    return candidate->method == request.method || (head && candidate->method == "GET");
  });
  if (row == node->rows.end()) return Decision{.answer = layer_answer(request, method_not_allowed(node->rows))};
  if (!(*row)->handler) {
    return Decision{.answer = layer_answer(
                        request, api_error(501, std::string(request.method) + " " + std::string((*row)->pattern) +
                                                    " is not available in this build yet"))};
  }

  Decision decision{.row = *row, .head = head && (*row)->method == "GET"};
  for (const auto& [name, raw] : raw_params) {
    auto decoded = percent_decode(raw, false);
    if (!decoded) {
      return Decision{.answer =
                          layer_answer(request, path_refusal("path parameter `" + std::string(name) +
                                                             "` has a malformed percent escape or is not UTF-8"))};
    }
    decision.params.add(name, std::move(*decoded));
  }
  return decision;
}

store::StorePool open_request_store(const RouteContext& context) {
  return base::open_store(context.state.app_handle->state()->db_path);
}

ApiResponse Router::run(const Decision& decision, const ApiRequest& request) const {
  ApiResponse response;
  try {
    response = decision.row->handler(RouteContext{state_, request, decision.params});
  } catch (const QueryFault& fault) {
    response = query_refusal(fault.what());
  } catch (...) {
    response = api_error(500, base::current_exception_text());
  }
  response.omit_body = decision.head;
  add_cors_headers(response);
  return response;
}

ApiResponse Router::answer(const ApiRequest& request) const {
  Decision decision = decide(request, carries_access_token(request));
  if (decision.answer) return std::move(*decision.answer);
  return run(decision, request);
}

std::optional<ApiResponse> Router::serve(ApiRequest request, std::function<void(ApiResponse)> later,
                                         bool* carried_token) const {
  const bool carries_token = carries_access_token(request);
  if (carried_token) *carried_token = carries_token;
  Decision decision = decide(request, carries_token);
  if (decision.answer) return std::move(decision.answer);
  if (decision.row->work == Work::Memory || !run_blocking_) return run(decision, request);
  run_blocking_([this, decision = std::move(decision), request = std::move(request), later = std::move(later)] {
    later(run(decision, request));
  });
  return std::nullopt;
}

}  // namespace veydrin::api
