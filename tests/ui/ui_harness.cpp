// Test harness of the web UI: serves the embedded asset table and the program's IPC commands over
// HTTP on 127.0.0.1, so that a real browser can drive the UI without the desktop window.
//
//   ui-harness [--port N] [--aws-endpoint URL] [--endpoint PROVIDER/SERVICE=URL]... [--extra-ca-file PEM]
//              [--proxy-probe-target URL]
//                                prints "listening on http://127.0.0.1:{port}" as its first line
//
// Test-only endpoint flags: scans, cleanups, connection tests and metric collection send their
// cloud calls to these addresses instead of the public ones. --aws-endpoint points every AWS
// service at one address (moto_server); --endpoint sets one provider key and service, as the
// providers' endpoint maps name them ("digitalocean/api=http://127.0.0.1:PORT"); --extra-ca-file
// trusts a test CA for fakes that speak TLS; --proxy-probe-target is the address that proxy tests
// reach through the proxy under test. Without them every call goes to the public address,
// so tests must give them.
//
//   GET  /...                    the asset table, with the web view's fallbacks and content types
//   GET  /version                the application version as a JSON string
//   POST /ipc/{command}          JSON arguments, through the program's dispatcher; 200 with the
//                                JSON result, 400 with the error text as a JSON string
//   GET  /events                 the program's events as server-sent events
//   POST /test/emit/{event}      sends an event (JSON payload) to every /events stream
//
// Data folders are the program's own (HOME and the XDG variables), so tests point them at a
// temporary folder.
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <future>
#include <iostream>
#include <list>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <thread>

#include "app/base/app_handle.h"
#include "app/base/outside_endpoints.h"
#include "app/base/runtime.h"
#include "app/cleanup/confirm_cleanup.h"
#include "app/jobs/scan_entry.h"
#include "app/monitor/monitor_commands.h"
#include "app/scan/run_scan.h"
#include "app/shell/app_context.h"
#include "app/shell/dispatcher.h"
#include "app/shell/startup.h"
#include "app/store_commands/findings_view_commands.h"
#include "core/json/value.h"
#include "platform/asset_set.h"
#include "platform/web_window.h"

namespace {

namespace asio = boost::asio;
namespace platform = veydrin::platform;
namespace shell = veydrin::shell;
namespace base = veydrin::base;
namespace http = boost::beast::http;
using tcp = asio::ip::tcp;
using Request = http::request<http::string_body>;
using Response = http::response<http::string_body>;

constexpr std::size_t kBodyLimit = 256u << 20;  // exports travel as Base64 arguments
constexpr auto kHeartbeat = std::chrono::seconds(10);

std::string json_string(std::string_view text) {
  return nlohmann::json(std::string(text)).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// Fans events out to every open /events stream.
class EventHub {
 public:
  struct Subscriber {
    std::mutex mutex;
    std::condition_variable ready;
    std::deque<std::string> queue;
  };

  std::shared_ptr<Subscriber> subscribe() {
    auto subscriber = std::make_shared<Subscriber>();
    std::lock_guard lock(mutex_);
    subscribers_.push_back(subscriber);
    return subscriber;
  }

  void unsubscribe(const std::shared_ptr<Subscriber>& subscriber) {
    std::lock_guard lock(mutex_);
    subscribers_.remove(subscriber);
  }

  // `payload_json` must be one line of JSON.
  void emit(std::string_view event, std::string_view payload_json) {
    std::string frame = "event: " + std::string(event) + "\ndata: " + std::string(payload_json) + "\n\n";
    std::lock_guard lock(mutex_);
    for (auto& subscriber : subscribers_) {
      std::lock_guard inner(subscriber->mutex);
      subscriber->queue.push_back(frame);
      subscriber->ready.notify_one();
    }
  }

 private:
  std::mutex mutex_;
  std::list<std::shared_ptr<Subscriber>> subscribers_;
};

// A reply that the HTTP session waits for; the first answer wins.
class WaitingReply final : public platform::IpcReply {
 public:
  void resolve(std::string json) override { settle(true, std::move(json)); }
  void reject(std::string json) override { settle(false, std::move(json)); }
  std::future<std::pair<bool, std::string>> result() { return promise_.get_future(); }

 private:
  void settle(bool ok, std::string json) {
    std::call_once(once_, [&] { promise_.set_value({ok, std::move(json)}); });
  }
  std::once_flag once_;
  std::promise<std::pair<bool, std::string>> promise_;
};

struct Harness {
  const platform::AssetSet& assets;
  std::string version;
  std::string origin;            // "http://127.0.0.1:{port}"
  std::string localhost_origin;  // "http://localhost:{port}"
  platform::CommandHandler commands;
  EventHub events;
};

Response answer(const Request& request, http::status status, std::string content_type, std::string body) {
  Response response{status, request.version()};
  response.set(http::field::content_type, content_type);
  response.set(http::field::cache_control, "no-store");
  response.keep_alive(request.keep_alive());
  response.body() = std::move(body);
  response.prepare_payload();
  return response;
}

Response run_command(Harness& harness, const Request& request, std::string command) {
  auto json_answer = [&](http::status status, std::string body) {
    return answer(request, status, "application/json", std::move(body));
  };
  auto reply = std::make_shared<WaitingReply>();
  auto result = reply->result();
  platform::IpcCall call;
  call.window_label = "main";
  call.command = command;
  call.payload = request.body().empty() ? "{}" : request.body();
  call.reply = reply;
  if (!harness.commands(std::move(call))) {
    return json_answer(http::status::bad_request, json_string("Command " + command + " not found"));
  }
  auto [ok, json] = result.get();
  return json_answer(ok ? http::status::ok : http::status::bad_request, std::move(json));
}

// Holds the connection open and writes events as they come, with comment lines as heartbeats so
// that a closed browser tab ends the stream.
void stream_events(Harness& harness, tcp::socket& socket) {
  auto subscriber = harness.events.subscribe();
  std::string frame =
      "HTTP/1.1 200 OK\r\nContent-Type: text/event-stream\r\nCache-Control: no-store\r\n"
      "Connection: close\r\n\r\n: connected\n\n";
  boost::system::error_code error;
  while (!error) {
    asio::write(socket, asio::buffer(frame), error);
    std::unique_lock lock(subscriber->mutex);
    if (!subscriber->ready.wait_for(lock, kHeartbeat, [&] { return !subscriber->queue.empty(); })) {
      frame = ": ping\n\n";
      continue;
    }
    frame.clear();
    while (!subscriber->queue.empty()) {
      frame += subscriber->queue.front();
      subscriber->queue.pop_front();
    }
  }
  harness.events.unsubscribe(subscriber);
}

// Only pages of this harness may call it: a foreign Origin (another site in a browser) or Host
// (DNS rebinding) is refused, and so is a request that names either twice. A POST must say where
// it comes from: its own Origin, or a browser's "same-origin" fetch mark.
bool from_own_page(const Harness& harness, const Request& request) {
  if (request.count(http::field::host) > 1 || request.count(http::field::origin) > 1) return false;
  auto own = [&](std::string_view origin) { return origin == harness.origin || origin == harness.localhost_origin; };
  const std::string_view origin(request[http::field::origin].data(), request[http::field::origin].size());
  const std::string_view host(request[http::field::host].data(), request[http::field::host].size());
  if (!origin.empty() && !own(origin)) return false;
  if (!host.empty() && !own("http://" + std::string(host))) return false;
  if (request.method() == http::verb::post && origin.empty() && request["Sec-Fetch-Site"] != "same-origin")
    return false;
  return true;
}

void serve_connection(Harness& harness, tcp::socket socket) {
  boost::beast::flat_buffer buffer;
  boost::system::error_code error;
  for (;;) {
    http::request_parser<http::string_body> parser;
    parser.body_limit(kBodyLimit);
    http::read(socket, buffer, parser, error);
    if (error) return;
    const Request& request = parser.get();
    const auto raw_target = request.target();
    std::string_view target(raw_target.data(), raw_target.size());
    target = target.substr(0, target.find('?'));

    Response response;
    if (!from_own_page(harness, request)) {
      response = answer(request, http::status::forbidden, "text/plain", "forbidden");
    } else if (request.method() == http::verb::get && target == "/events") {
      return stream_events(harness, socket);
    } else if (request.method() == http::verb::post && target.starts_with("/ipc/")) {
      response = run_command(harness, request, std::string(target.substr(5)));
    } else if (request.method() == http::verb::post && target.starts_with("/test/emit/")) {
      try {
        // The program's strict reader, with its depth limit: a deep body is an error, not a crash.
        const auto payload = request.body().empty() ? veydrin::json::Value() : veydrin::json::parse(request.body());
        harness.events.emit(target.substr(11), veydrin::json::dump(payload));
        response = answer(request, http::status::ok, "application/json", "null");
      } catch (const veydrin::json::Error& e) {
        response = answer(request, http::status::bad_request, "application/json", json_string(e.what()));
      }
    } else if (request.method() == http::verb::get && target == "/version") {
      response = answer(request, http::status::ok, "application/json", json_string(harness.version));
    } else if (request.method() == http::verb::get || request.method() == http::verb::head) {
      auto asset = platform::serve_asset(harness.assets, target);
      response = answer(request, static_cast<http::status>(asset.status), asset.content_type, std::move(asset.body));
    } else {
      response = answer(request, http::status::method_not_allowed, "text/plain", "method not allowed");
    }
    http::write(socket, response, error);
    if (error || !response.keep_alive()) return;
  }
}

// Every AWS service prefix the program calls, for --aws-endpoint.
constexpr const char* kAwsServicePrefixes[] = {"ec2",  "monitoring", "rds", "elasticloadbalancing", "s3",
                                               "logs", "eks",        "sts", "autoscaling"};

// Routes the cloud calls of scans, cleanups, connection tests and metric collection.
void install_endpoints(const base::OutsideEndpoints& outside) {
  base::install_outside_endpoints(outside);
  veydrin::cleanup::install_cleanup_endpoints({nullptr, outside.extra_ca_file, outside.endpoints});
  veydrin::jobs::install_scan_routine([outside](const base::AppHandle& app, const veydrin::jobs::ScanOptions& request) {
    veydrin::scan::ScanEndpoints endpoints;
    endpoints.extra_ca_file = outside.extra_ca_file;
    endpoints.endpoints = outside.endpoints;
    endpoints.metric_refresh = [outside](const base::AppHandle& handle) {
      veydrin::monitor::MonitorEndpoints monitor;
      monitor.extra_ca_file = outside.extra_ca_file;
      monitor.endpoints = outside.endpoints;
      veydrin::monitor::start_post_scan_refresh(handle, std::move(monitor));
    };
    veydrin::store_commands::SavedFindingsView saved;
    endpoints.findings_save = &saved;
    veydrin::jobs::ScanOutcome outcome = veydrin::scan::run_scan(app, request, endpoints);
    // As the program does: the results' view of the new findings is built before it is asked.
    saved.prepare(app, outcome.findings);
    return outcome;
  });
}

}  // namespace

int main(int argc, char** argv) {
  constexpr const char* usage =
      "usage: ui-harness [--port N] [--aws-endpoint URL] [--endpoint PROVIDER/SERVICE=URL]... "
      "[--extra-ca-file PEM] [--proxy-probe-target URL]\n";
  unsigned short port = 0;
  base::OutsideEndpoints outside;
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    if (i + 1 >= argc) {
      std::cerr << usage;
      return 2;
    }
    std::string value = argv[++i];
    if (arg == "--port") {
      port = static_cast<unsigned short>(std::strtoul(value.c_str(), nullptr, 10));
    } else if (arg == "--aws-endpoint") {
      for (const char* prefix : kAwsServicePrefixes) outside.endpoints.set("aws", prefix, value);
    } else if (arg == "--endpoint" && value.find('/') < value.find('=') && value.find('=') != std::string::npos) {
      const auto slash = value.find('/');
      const auto equals = value.find('=');
      outside.endpoints.set(value.substr(0, slash), value.substr(slash + 1, equals - slash - 1),
                            value.substr(equals + 1));
    } else if (arg == "--extra-ca-file") {
      outside.extra_ca_file = value;
    } else if (arg == "--proxy-probe-target") {
      outside.proxy_probe_target = value;
    } else {
      std::cerr << usage;
      return 2;
    }
  }
  install_endpoints(outside);

  const platform::AppContext context = shell::make_app_context();
  asio::io_context io;
  tcp::acceptor acceptor(io, {asio::ip::address_v4::loopback(), port});
  const std::string bound = std::to_string(acceptor.local_endpoint().port());
  Harness harness{*context.assets, context.version, "http://127.0.0.1:" + bound, "http://localhost:" + bound, {}, {}};
  std::printf("listening on %s\n", harness.origin.c_str());
  std::fflush(stdout);

  // The program's own start-up and dispatcher, with events going to the /events streams. The
  // local API server stays closed: tests run side by side and must not fight over its port.
  base::AppHandle app(base::runtime(),
                      [&harness](std::string event, std::string payload) { harness.events.emit(event, payload); });
  shell::ipc::Dispatcher dispatcher(app);
  auto hooks = shell::default_startup_hooks();
  hooks.start_api_server = {};
  hooks.print = [](std::string_view line) { std::fwrite(line.data(), 1, line.size(), stderr); };
  shell::setup_step(nullptr, app, shell::resolve_db_path, std::move(hooks));
  harness.commands = [&dispatcher](platform::IpcCall call) { return dispatcher.dispatch(std::move(call)); };

  for (;;) {
    tcp::socket socket(io);
    boost::system::error_code error;
    acceptor.accept(socket, error);
    if (error) continue;
    std::thread([&harness, socket = std::move(socket)]() mutable {
      try {
        serve_connection(harness, std::move(socket));
      } catch (const std::exception& e) {
        std::cerr << "ui-harness: " << e.what() << "\n";
      }
    }).detach();
  }
}
