#pragma once
// Where notifications go and how long each call may take. The messaging services' hosts and the
// time limits are the program's constants; only a test hook (ScopedNotifyTransport) points them
// at fakes on 127.0.0.1 or shortens them. The report e-mail routes are configuration: the
// VDN_REPORT_API_ROUTES variable (https base addresses separated by commas or blanks).
#include <chrono>
#include <string>
#include <string_view>
#include <vector>

namespace veydrin::notify {

struct CallLimits {
  std::chrono::milliseconds connect;
  std::chrono::milliseconds total;
};

struct NotifyTransport {
  std::string telegram_origin = "https://api.telegram.org";
  std::string whatsapp_origin = "https://graph.facebook.com";
  // Base addresses of the report e-mail service, tried in order; empty: read from the variable.
  std::vector<std::string> report_routes;
  std::string extra_ca_file;  // trusted besides the system bundle (tests inject their CA)

  CallLimits send_limits{std::chrono::seconds(10), std::chrono::seconds(20)};
  CallLimits probe_limits{std::chrono::seconds(4), std::chrono::seconds(8)};
  CallLimits report_limits{std::chrono::seconds(3), std::chrono::seconds(10)};
  std::chrono::milliseconds webhook_limit{8'000};
  std::chrono::milliseconds socks_connect_limit{4'000};
  // Once the proxy's TCP connection stands, the whole SOCKS handshake must end within this.
  std::chrono::milliseconds socks_handshake_limit{8'000};
};

// The transport in force: the constants, or the test hook's.
NotifyTransport notify_transport();

// A report route as every text the program writes names it (failure texts, the start-up log):
// its origin only, since its path or query may carry the relay's key.
std::string report_route_name(std::string_view route);

// The entries of VDN_REPORT_API_ROUTES: the https ones, in order, and the others, which are
// never used and are shown by their name (report_route_name).
struct ReportRoutes {
  std::vector<std::string> usable;
  std::vector<std::string> refused;
};
ReportRoutes read_report_routes(std::string_view listed);
// The hook's routes, else the variable's.
ReportRoutes report_routes_in_force();
// The report e-mail routes in force: the hook's, else the variable's https entries.
std::vector<std::string> configured_report_routes();

// Test hook: while one lives, notify_transport() answers its value (process-wide).
class ScopedNotifyTransport {
 public:
  explicit ScopedNotifyTransport(NotifyTransport transport);
  ~ScopedNotifyTransport();
  ScopedNotifyTransport(const ScopedNotifyTransport&) = delete;
  ScopedNotifyTransport& operator=(const ScopedNotifyTransport&) = delete;

 private:
  NotifyTransport previous_;
};

}  // namespace veydrin::notify
