#pragma once
// The router of the local API and its layers, outermost first: the cross-origin layer (answers
// every OPTIONS itself; every other answer allows any origin and exposes its headers), the
// access gate, then the route of the path and method. A path matching no route gets 404, a
// method outside the path's set 405 with `Allow`; GET routes also answer HEAD.
//
// Patterns are case-sensitive; ":name" matches one non-empty segment and hands it over
// percent-decoded. A static segment beats a parameter at the same place, even where the path
// leads nowhere behind it (404), and a method missing from the winning path is never sent on to
// the parameter route.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/api/api_message.h"
#include "app/api/local_api_state.h"
#include "app/store/store_pool.h"

namespace veydrin::api {

class PathParams {
 public:
  void add(std::string_view name, std::string value) { values_.emplace_back(name, std::move(value)); }
  // The decoded segment of that name; empty when the route has none.
  const std::string& operator[](std::string_view name) const;

 private:
  std::vector<std::pair<std::string_view, std::string>> values_;
};

struct RouteContext {
  const LocalApiState& state;
  const ApiRequest& request;
  const PathParams& params;
};

using Handler = ApiResponse (*)(const RouteContext&);

// The store for one request, at the path of the registered application state; let go when the
// request ends. Throws the store's error, which the router answers as 500.
store::StorePool open_request_store(const RouteContext& context);

// Where a handler runs: in-memory work on the event loop, store and file work on the pool for
// blocking work, so a slow disk never stalls other connections.
enum class Work { Memory, Store };

// The feature areas that the capability document lists, in its order; `none` for routes it
// leaves out.
enum class CapabilityGroup : std::uint8_t {
  none,
  meta,
  scan,
  findings,
  handoff,
  reports,
  events,
  webhooks,
  mcp,
  accounts,
  kubernetes,
  ai_runtime,
  cloud_accounts,
  proxies,
  notifications,
  settings,
  schedules,
};

struct RouteRow {
  std::string_view method;
  std::string_view pattern;
  Handler handler;  // nullptr: not available in this build yet (501)
  Work work = Work::Memory;
  // How the API describes itself: the operation's summary in the OpenAPI document (empty for a
  // route the document leaves out) and the capability group that lists the route.
  std::string_view summary;
  CapabilityGroup group = CapabilityGroup::none;
};

class Router {
 public:
  using RunBlocking = std::function<void(std::function<void()>)>;

  Router(std::span<const RouteRow> rows, LocalApiState state, RunBlocking run_blocking = {});
  ~Router();
  Router(const Router&) = delete;
  Router& operator=(const Router&) = delete;

  // The answer at once when nothing must wait: the layers answer, or the route works in memory
  // (it runs on the calling thread). Otherwise the handler runs on the blocking pool and hands
  // its answer to `later` there, and nothing is returned. `carried_token`, when given, is told
  // whether the request carries the access token (see carries_access_token; tested once).
  std::optional<ApiResponse> serve(ApiRequest request, std::function<void(ApiResponse)> later,
                                   bool* carried_token = nullptr) const;
  // Answers on the calling thread.
  ApiResponse answer(const ApiRequest& request) const;
  // The layers that read only the request's head (cross-origin preflight passes, then the
  // access gate): the refusal when the request goes no further. Transports ask before they
  // read a body or invite one with `100 Continue`.
  std::optional<ApiResponse> refuse_head(const ApiRequest& head) const;
  // Whether the request carries the access token (the gate's test): its connection has proved
  // it belongs to a caller, not only reached the port.
  bool carries_access_token(const ApiRequest& head) const;

  const LocalApiState& state() const { return state_; }

 private:
  struct Node;
  struct Decision;
  Decision decide(const ApiRequest& request, bool carries_token) const;
  ApiResponse run(const Decision& decision, const ApiRequest& request) const;

  std::unique_ptr<Node> root_;
  LocalApiState state_;
  RunBlocking run_blocking_;
};

}  // namespace veydrin::api
