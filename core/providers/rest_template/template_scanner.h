#pragma once
// The scanner of the clouds that share one template (Civo, Gcore, UpCloud, Leaseweb, Contabo,
// Equinix Metal, OpenStack, Rackspace): it tries candidate paths in order, reads whatever list a
// reply holds, probes several member names per field, and runs four checks (stopped instances,
// unattached volumes, unassigned public addresses, old snapshots) from its member's row; a check
// whose resources the cloud's API does not list fails as not offered.
//
// Requests are GETs of the base address plus a path, one after another on the caller's thread,
// with the member's credentials in headers only (a value holding a line break sends nothing),
// no redirects, and the time limits of ApiOptions. A listing follows the member's paging on the
// same address. Failures throw: net::Error with the HTTP client's text for transport failures,
// std::runtime_error with the member's texts for missing credentials, error answers and bodies
// that are not JSON or, for a listing, hold no list. No text ever holds a token, a password or a login body.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/model/check_result.h"
#include "core/model/wasted_resource.h"
#include "core/net/bearer_api.h"
#include "core/providers/contabo/contabo_login.h"
#include "core/providers/equinix/equinix_projects.h"
#include "core/providers/openstack/scoped_paths.h"
#include "core/providers/rest_template/template_credentials.h"
#include "core/providers/rest_template/template_member.h"

namespace veydrin::rest_template {

struct TemplateOptions {
  net::ApiOptions api;           // api.base_url, when set, stands in for the member's own address
  std::string login_url;         // where a member that logs in asks for its token; empty: its own
  std::function<Instant()> now;  // the clock of the 30-day boundary; empty: the system clock
};

inline constexpr std::int64_t kOldAfterSeconds = 2'592'000;  // 30 days

class TemplateScanner {
 public:
  TemplateScanner(const Member& member, TemplateCredentials credentials, TemplateOptions options = {});

  const Member& member() const { return *member_; }
  const std::string& base_url() const { return base_url_; }
  const TemplateCredentials& credentials() const { return credentials_; }
  const net::ApiOptions& api_options() const { return api_; }
  const net::HttpClient& client() const { return client_; }
  const std::string& login_url() const { return login_url_; }

  // One GET of base address + path: the parsed reply, whatever JSON it is.
  json::Value request_json(std::string_view path) const;
  // The first of the paths that answers with JSON; else the last path's error.
  json::Value request_any_json(const std::vector<std::string>& paths) const;
  // Every page of the listing whose first page is the first candidate that answers with a list;
  // a page without one fails the listing. `paging` stands in for the member's own.
  std::vector<json::Value> read_pages(const std::vector<std::string>& paths, const Names& wrappers,
                                      const Names& list_keys, const std::optional<Paging>& paging = std::nullopt) const;

  // Proves the credentials with one cheap listing; throws the error.
  void check_auth() const;

  // A resource that gives no state a check needs is unjudged; one in use or on its way is left
  // alone. A check whose listing the cloud does not offer fails.
  CheckResult judge_instances() const;
  CheckResult judge_volumes() const;
  CheckResult judge_ips() const;
  CheckResult judge_snapshots() const;
  // The four checks in that order; a failing check adds nothing and never fails the whole.
  std::vector<WastedResource> scan() const;

  // The member's probes in its variant (plain names or dotted paths).
  std::string text(const json::Value& item, const Names& names) const;
  std::optional<double> number(const json::Value& item, const Names& names) const;
  std::vector<const json::Value*> item_refs(const json::Value& reply, const Names& wrappers,
                                            const Names& list_keys) const;

 private:
  struct Answer {
    json::Value value;
    std::string path;
  };
  // Throws for a 2xx reply the caller cannot read, naming the path asked.
  using Accept = std::function<void(const std::string& path, const json::Value& reply)>;
  // The first path's answer; the next path is tried only after a 404 or 405, or after a 400 or
  // 422 to a query when the next path is the same without it. Any other refusal, and a reply
  // that is no JSON or not accepted, fails.
  Answer first_answer(const std::vector<std::string>& paths, const Accept& accept = {}) const;
  // One GET of `path` (made the request's target, with its leading slash) and its answer read.
  net::Response send(std::string_view path, std::string& target) const;
  json::Value read_answer(const std::string& target, const net::Response& response) const;
  // Throws "{Name} API {path} answered no list: {start of the reply}" when the reply holds no
  // list where the listing looks for one.
  void require_list(const std::string& path, const json::Value& reply, const Names& wrappers,
                    const Names& list_keys) const;
  net::Headers auth_headers() const;
  // Calls `visit` for every item of a check's listing: every page, and for per-project members
  // every project. Throws "{name} {what}: not offered by this API" for a listing without paths.
  void for_each_item(const Listing& listing, std::string_view what,
                     const std::function<void(const json::Value&)>& visit) const;
  // Whether the item is in a state the rule judges; a missing required state is noted unjudged.
  bool settled(const Settled& rule, const json::Value& item, const std::string& id,
               std::vector<Unjudged>& unjudged) const;
  // Whether the storage `origin` a backup was taken of, or a server that storage is attached
  // to, has a schedule that may have made the backup and keeps it for its retention; none when
  // their details leave out what tells.
  std::optional<bool> kept_by_schedule(const SnapshotCheck::OriginSchedules& schedules,
                                       const std::string& origin) const;
  // Whether one of the member's `busy` members shows a task under way on the item.
  bool busy(const json::Value& item) const;
  bool older_than_30_days(const Instant& created) const;
  // Scoping::project_region: the paths for the account's project and region; throws the
  // member's scope text when either is missing.
  std::vector<std::string> project_region_paths(const Names& templates) const;

  const Member* member_;
  TemplateCredentials credentials_;
  std::string base_url_;
  net::ApiOptions api_;
  std::string login_url_;
  std::function<Instant()> now_;
  net::HttpClient client_;
};

// The lenient reader's probes under the names each member type gives them.
struct PlainProbes {
  static constexpr auto extract_items = &rest_template::extract_items;
  static constexpr auto str_field = &rest_template::str_field;
  static constexpr auto parse_f64 = &rest_template::parse_f64;
  static constexpr auto parse_time = &net::parse_time_with_offset;
};
struct FirstListProbes {
  static constexpr auto extract_items = &rest_template::first_list_items;
  static constexpr auto str_field = &rest_template::str_field;
  static constexpr auto parse_f64 = &rest_template::parse_f64;
  static constexpr auto parse_bool = &rest_template::parse_bool;
  static constexpr auto parse_time = &net::parse_time_with_offset;
};
struct PathProbes {
  static constexpr auto extract_items = &rest_template::extract_items;
  static constexpr auto str_field = &rest_template::str_field_path;
  static constexpr auto parse_f64 = &rest_template::parse_f64_path;
  static constexpr auto value_by_path = &rest_template::value_by_path;
  static constexpr auto parse_time = &net::parse_time_with_offset;
};

// The member types: one template each, built from the texts their accounts hold.
struct CivoScanner : TemplateScanner, PlainProbes {
  CivoScanner(std::string token, std::string endpoint, TemplateOptions options = {});
};
struct GcoreScanner : TemplateScanner, PlainProbes {
  GcoreScanner(std::string token, std::string endpoint, std::string project_id, std::string region_id,
               TemplateOptions options = {});
};
struct UpcloudScanner : TemplateScanner, PlainProbes {
  UpcloudScanner(std::string username, std::string password, std::string endpoint, TemplateOptions options = {});
};
struct LeasewebScanner : TemplateScanner, FirstListProbes {
  LeasewebScanner(std::string token, std::string endpoint, TemplateOptions options = {});
};
struct ContaboScanner : TemplateScanner, PlainProbes {
  ContaboScanner(std::string token, std::string client_id, std::string client_secret, std::string username,
                 std::string password, std::string endpoint, TemplateOptions options = {});
  static constexpr auto extract_token = &contabo::extract_token;
  std::string authenticate() const { return contabo::authenticate(*this); }
};
struct EquinixScanner : TemplateScanner, PathProbes {
  EquinixScanner(std::string token, std::string endpoint, std::string project_id, TemplateOptions options = {});
  static constexpr auto parse_project_ids = &equinix::parse_project_ids;
  std::vector<std::string> list_project_ids() const { return equinix::list_project_ids(*this); }
};
// The OpenStack compute API: each path is tried below the project first.
struct ProjectScopedScanner : TemplateScanner, PathProbes {
  using TemplateScanner::TemplateScanner;
  std::vector<std::string> scoped_paths(const Names& paths) const {
    return openstack::scoped_paths(credentials().project_id, paths);
  }
};
struct OpenstackScanner : ProjectScopedScanner {
  OpenstackScanner(std::string token, std::string endpoint, std::string project_id, TemplateOptions options = {});
};
struct RackspaceScanner : ProjectScopedScanner {
  RackspaceScanner(std::string token, std::string endpoint, std::string project_id, TemplateOptions options = {});
};

// The path templates with their first "{}" replaced by `scope`, which is sent as given.
std::vector<std::string> fill_scope(const Names& templates, const std::string& scope);

// The base address a member builds from an endpoint text ("" gives `default_base_url`).
std::string template_base_url(const Member& member, std::string_view endpoint, std::string_view default_base_url);

}  // namespace veydrin::rest_template
