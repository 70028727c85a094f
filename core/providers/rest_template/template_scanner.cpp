#include "core/providers/rest_template/template_scanner.h"

#include <chrono>
#include <cmath>
#include <stdexcept>

#include "core/json/error.h"
#include "core/net/crypto.h"
#include "core/net/provider_answer.h"
#include "core/net/sign/signing_seams.h"
#include "core/net/url.h"
#include "core/providers/contabo/contabo_login.h"
#include "core/providers/equinix/equinix_projects.h"
#include "core/providers/openstack/scoped_paths.h"
#include "core/text/utf8.h"

namespace veydrin::rest_template {
namespace {

using json::Value;

std::string trimmed(const std::string& s) { return std::string(text::trim(s)); }

TemplateCredentials trim_all(TemplateCredentials c) {
  for (auto* s :
       {&c.token, &c.username, &c.password, &c.client_id, &c.client_secret, &c.endpoint, &c.project_id, &c.region_id})
    *s = trimmed(*s);
  return c;
}

std::string without_trailing_slashes(std::string s) {
  while (!s.empty() && s.back() == '/') s.pop_back();
  return s;
}

bool ends_with(std::string_view s, std::string_view end) { return s.size() >= end.size() && s.ends_with(end); }

// The path of an address that starts with a scheme: "" when it names only a host, so that a
// host such as "vps.example.net" never passes for a version path.
std::string_view path_of(std::string_view url) {
  auto host = url.find("://");
  auto slash = url.find('/', host == std::string_view::npos ? 0 : host + 3);
  return slash == std::string_view::npos ? std::string_view() : url.substr(slash);
}

Instant system_now() {
  auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now().time_since_epoch());
  return {ns.count() / 1'000'000'000, static_cast<std::int32_t>(ns.count() % 1'000'000'000)};
}

// The total that a reply names at `path`, when it names a whole number.
std::optional<double> reply_total(const Value& reply, std::string_view path) {
  if (path.empty()) return std::nullopt;
  auto total = parse_f64_path(reply, {path});
  if (!total || !std::isfinite(*total)) return std::nullopt;
  return total;
}

// Whether some "*_links" list of the reply names a "next" page, or (as the image service
// pages) a "next" member gives its address.
bool names_next_page(const Value& reply) {
  if (!reply.is_object()) return false;
  if (const Value* next = json::member(reply, "next"); next && next->is_string() && !next->empty()) return true;
  for (const auto& [key, links] : reply.items()) {
    if (!key.ends_with("_links") || !links.is_array()) continue;
    for (const auto& link : links)
      if (str_field(link, {"rel"}) == "next") return true;
  }
  return false;
}

}  // namespace

std::string template_base_url(const Member& member, std::string_view endpoint, std::string_view default_base_url) {
  if (endpoint.empty()) return std::string(default_base_url);
  std::string url(endpoint);
  if (!url.starts_with("http://") && !url.starts_with("https://")) url = "https://" + url;
  url = without_trailing_slashes(std::move(url));
  std::string_view path = path_of(url);
  if (member.endpoint_rule == EndpointRule::metal) {
    if (path.find("/metal/v1") != std::string::npos || ends_with(path, "/v1")) return url;
    return url + (ends_with(path, "/metal") ? "/v1" : "/metal/v1");
  }
  if (path.find(member.version_marker) != std::string::npos) return url;
  return url + std::string(member.version_path);
}

TemplateScanner::TemplateScanner(const Member& member, TemplateCredentials credentials, TemplateOptions options)
    : member_(&member),
      credentials_(trim_all(std::move(credentials))),
      base_url_(template_base_url(member, credentials_.endpoint,
                                  options.api.base_url.empty() ? member.default_base_url : options.api.base_url)),
      api_(std::move(options.api)),
      login_url_(options.login_url.empty() ? contabo::kLoginUrl : std::move(options.login_url)),
      now_(options.now ? std::move(options.now) : system_now),
      client_(net::ClientOptions{api_.extra_ca_file}) {}

net::Headers TemplateScanner::auth_headers() const {
  const auto& c = credentials_;
  auto missing = [&] { return std::runtime_error(std::string(member_->credential_error)); };
  switch (member_->auth) {
    case Auth::basic:
      if (c.username.empty() || c.password.empty()) throw missing();
      return {{"Authorization", "Basic " + net::base64(c.username + ":" + c.password)}};
    case Auth::login_or_bearer:
      return {{"Authorization", "Bearer " + contabo::authenticate(*this)}};
    default:
      break;
  }
  if (c.token.empty()) throw missing();
  switch (member_->auth) {
    case Auth::lsw_header:
      return {{"x-lsw-auth", c.token}};
    case Auth::x_auth_token:
      return {{"X-Auth-Token", c.token}};
    case Auth::api_key:
      return {{"Authorization", "APIKey " + c.token}};
    case Auth::token_and_bearer:
      return {{"X-Auth-Token", c.token}, {"Authorization", "Bearer " + c.token}};
    default:
      return {{"Authorization", "Bearer " + c.token}};
  }
}

net::Response TemplateScanner::send(std::string_view path, std::string& target) const {
  // A member with no address of its own sends nothing, the token included, until it is given one.
  if (base_url_.empty()) throw std::runtime_error(std::string(member_->endpoint_error));
  net::Request request;
  request.headers = auth_headers();
  target = path;
  if (member_->leading_slash && !target.starts_with('/')) target.insert(0, "/");
  request.url = base_url_ + target;
  request.headers.push_back({"Accept", "application/json"});
  for (const auto& header : member_->headers)
    request.headers.push_back({std::string(header.name), std::string(header.value)});
  if (member_->request_id) request.headers.push_back({"x-request-id", net::sign::random_uuid_v4()});
  request.route = api_.route;
  request.limits = api_.limits;
  return client_.send(request);
}

Value TemplateScanner::read_answer(const std::string& target, const net::Response& response) const {
  return net::read_json({std::string(member_->name), net::RefusalText::body_start,
                         "Invalid " + std::string(member_->json_name) + " JSON: "},
                        target, response);
}

Value TemplateScanner::request_json(std::string_view path) const {
  std::string target;
  net::Response response = send(path, target);
  return read_answer(target, response);
}

namespace {

// Whether a refusal of `path` lets the listing try `next`: a path the API does not have (404) or
// a method it does not allow there (405), or a query it refuses (400, 422) when `next` is the
// same path without it. Anything else (401, 403, 429, 5xx) says nothing of the other paths: the
// check fails, rather than take another path's empty list for the account's.
bool falls_through(long status, std::string_view path, std::string_view next) {
  if (status == 404 || status == 405) return true;
  auto query = path.find('?');
  return (status == 400 || status == 422) && query != std::string_view::npos && next == path.substr(0, query);
}

}  // namespace

TemplateScanner::Answer TemplateScanner::first_answer(const std::vector<std::string>& paths,
                                                      const Accept& accept) const {
  for (std::size_t i = 0; i < paths.size(); ++i) {
    std::string target;
    net::Response response = send(paths[i], target);
    if (i + 1 < paths.size() && falls_through(response.status, paths[i], paths[i + 1])) continue;
    Value reply = read_answer(target, response);
    if (accept) accept(paths[i], reply);
    return {std::move(reply), paths[i]};
  }
  throw std::runtime_error(std::string(member_->name) + " API request failed");
}

Value TemplateScanner::request_any_json(const std::vector<std::string>& paths) const {
  return first_answer(paths).value;
}

void TemplateScanner::require_list(const std::string& path, const Value& reply, const Names& wrappers,
                                   const Names& list_keys) const {
  bool holds = member_->item_form == ItemForm::first_list ? holds_first_list(reply, list_keys)
                                                          : holds_collected_list(reply, wrappers, list_keys);
  if (holds) return;
  std::string body = reply.dump(-1, ' ', false, Value::error_handler_t::replace);
  throw std::runtime_error(std::string(member_->name) + " API " + path +
                           " answered no list: " + std::string(text::take_chars(body, 300)));
}

std::vector<Value> TemplateScanner::read_pages(const std::vector<std::string>& paths, const Names& wrappers,
                                               const Names& list_keys, const std::optional<Paging>& own) const {
  std::vector<Value> pages;
  // A page without a list is an error the API answered with success, or a shape not known here;
  // read as empty it would pass the account as clean.
  auto accept = [&](const std::string& path, const Value& reply) { require_list(path, reply, wrappers, list_keys); };
  Answer first = first_answer(paths, accept);
  const Paging& paging = own ? *own : member_->paging;
  const std::string path = first.path;
  pages.push_back(std::move(first.value));
  if (paging.kind == PageKind::none) return pages;
  std::size_t items_read = 0;
  std::string next;  // the paging parameter's value for the page after the last one read
  const net::PageBound bound = net::api_page_bound(member_->name, path.substr(0, path.find('?')));
  net::for_each_numbered_page(bound, [&](std::int64_t page) {
    if (page > 1) {
      std::string target = net::with_query(path, std::string(paging.param) + "=" + next);
      pages.push_back(request_json(target));
      accept(target, pages.back());
    }
    const Value& reply = pages.back();
    auto refs = item_refs(reply, wrappers, list_keys);
    items_read += refs.size();
    if (refs.empty()) return false;
    switch (paging.kind) {
      case PageKind::page_number: {
        auto total = reply_total(reply, paging.total);
        if (!total || page >= *total) return false;
        next = std::to_string(page + 1);
        break;
      }
      case PageKind::offset: {
        // Without a total the listing reads on until a page brings nothing: a server may cap
        // the page below what was asked.
        if (!paging.total.empty()) {
          auto total = reply_total(reply, paging.total);
          if (!total || static_cast<double>(items_read) >= *total) return false;
        }
        next = std::to_string(items_read);
        break;
      }
      case PageKind::marker: {
        std::string last_id = str_field_path(*refs.back(), {"id"});
        if (!names_next_page(reply) || last_id.empty()) return false;
        next = net::percent_encode(last_id);
        break;
      }
      case PageKind::none:
        return false;
    }
    return true;
  });
  return pages;
}

std::string TemplateScanner::text(const Value& item, const Names& names) const {
  return member_->probing == Probing::path ? str_field_path(item, names) : str_field(item, names);
}

std::optional<double> TemplateScanner::number(const Value& item, const Names& names) const {
  return member_->probing == Probing::path ? parse_f64_path(item, names) : parse_f64(item, names);
}

std::vector<const Value*> TemplateScanner::item_refs(const Value& reply, const Names& wrappers,
                                                     const Names& list_keys) const {
  return member_->item_form == ItemForm::first_list ? first_list_item_refs(reply, list_keys)
                                                    : collect_item_refs(reply, wrappers, list_keys);
}

void TemplateScanner::for_each_item(const Listing& listing, std::string_view what,
                                    const std::function<void(const Value&)>& visit) const {
  if (listing.paths.empty())
    throw std::runtime_error(std::string(member_->name) + " " + std::string(what) + ": not offered by this API");
  auto visit_pages = [&](const std::vector<std::string>& paths) {
    for (const auto& page : read_pages(paths, listing.wrappers, listing.list_keys, listing.paging))
      for (const Value* item : item_refs(page, listing.wrappers, listing.list_keys)) visit(*item);
  };
  switch (member_->scoping) {
    case Scoping::none:
      visit_pages({listing.paths.begin(), listing.paths.end()});
      return;
    case Scoping::project_prefix:
      visit_pages(openstack::scoped_paths(credentials_.project_id, listing.paths));
      return;
    case Scoping::per_project:
      // A project whose listing fails fails the check: what it holds is unknown.
      for (const auto& project : equinix::list_project_ids(*this))
        visit_pages(equinix::project_paths(project, listing.paths));
      return;
    case Scoping::project_region:
      visit_pages(project_region_paths(listing.paths));
      return;
  }
}

std::vector<std::string> TemplateScanner::project_region_paths(const Names& templates) const {
  if (credentials_.project_id.empty() || credentials_.region_id.empty())
    throw std::runtime_error(std::string(member_->scope_error));
  return fill_scope(templates,
                    net::percent_encode(credentials_.project_id) + "/" + net::percent_encode(credentials_.region_id));
}

std::vector<std::string> fill_scope(const Names& templates, const std::string& scope) {
  std::vector<std::string> out;
  for (auto t : templates) {
    std::string path(t);
    if (auto at = path.find("{}"); at != std::string::npos) path.replace(at, 2, scope);
    out.push_back(std::move(path));
  }
  return out;
}

bool TemplateScanner::older_than_30_days(const Instant& created) const {
  Instant boundary = now_();
  boundary.seconds -= kOldAfterSeconds;
  return created < boundary;
}

CivoScanner::CivoScanner(std::string token, std::string endpoint, TemplateOptions options)
    : TemplateScanner(template_member("civo"), {.token = std::move(token), .endpoint = std::move(endpoint)},
                      std::move(options)) {}
GcoreScanner::GcoreScanner(std::string token, std::string endpoint, std::string project_id, std::string region_id,
                           TemplateOptions options)
    : TemplateScanner(template_member("gcore"),
                      {.token = std::move(token),
                       .endpoint = std::move(endpoint),
                       .project_id = std::move(project_id),
                       .region_id = std::move(region_id)},
                      std::move(options)) {}
UpcloudScanner::UpcloudScanner(std::string username, std::string password, std::string endpoint,
                               TemplateOptions options)
    : TemplateScanner(
          template_member("upcloud"),
          {.username = std::move(username), .password = std::move(password), .endpoint = std::move(endpoint)},
          std::move(options)) {}
LeasewebScanner::LeasewebScanner(std::string token, std::string endpoint, TemplateOptions options)
    : TemplateScanner(template_member("leaseweb"), {.token = std::move(token), .endpoint = std::move(endpoint)},
                      std::move(options)) {}
ContaboScanner::ContaboScanner(std::string token, std::string client_id, std::string client_secret,
                               std::string username, std::string password, std::string endpoint,
                               TemplateOptions options)
    : TemplateScanner(template_member("contabo"),
                      {.token = std::move(token),
                       .username = std::move(username),
                       .password = std::move(password),
                       .client_id = std::move(client_id),
                       .client_secret = std::move(client_secret),
                       .endpoint = std::move(endpoint)},
                      std::move(options)) {}
EquinixScanner::EquinixScanner(std::string token, std::string endpoint, std::string project_id, TemplateOptions options)
    : TemplateScanner(template_member("equinix"),
                      {.token = std::move(token), .endpoint = std::move(endpoint), .project_id = std::move(project_id)},
                      std::move(options)) {}
OpenstackScanner::OpenstackScanner(std::string token, std::string endpoint, std::string project_id,
                                   TemplateOptions options)
    : ProjectScopedScanner(
          template_member("openstack"),
          {.token = std::move(token), .endpoint = std::move(endpoint), .project_id = std::move(project_id)},
          std::move(options)) {}
RackspaceScanner::RackspaceScanner(std::string token, std::string endpoint, std::string project_id,
                                   TemplateOptions options)
    : ProjectScopedScanner(
          template_member("rackspace"),
          {.token = std::move(token), .endpoint = std::move(endpoint), .project_id = std::move(project_id)},
          std::move(options)) {}

}  // namespace veydrin::rest_template
