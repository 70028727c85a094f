#pragma once
// Cloudflare answers as the checks read them: the envelope and the items of each list. Listed
// keys are required unless optional; other keys are ignored; a repeated key or a value of the
// wrong type fails the whole answer.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/json/record_macro.h"
#include "core/json/value.h"

namespace veydrin::cloudflare {

struct CfResultInfo {
  std::optional<std::uint32_t> total_pages;  // page-numbered lists
  std::optional<std::string> cursor;         // cursor-paged lists (R2): the next page's, absent on the last
};

template <class Result>
struct CfResponse {
  std::optional<bool> success;
  std::optional<Result> result;
  std::optional<CfResultInfo> result_info;
};

struct Zone {
  std::string id, name;
};
struct DnsRecord {
  std::string id;
  std::optional<std::string> name, content, type;
  std::optional<bool> proxied;
};
struct R2Bucket {
  std::string name;
  std::optional<std::string> creation_date;
};
struct R2Buckets {
  std::vector<R2Bucket> buckets;
};
struct Tunnel {
  std::string id;
  std::optional<std::string> name, status;
  std::optional<std::string> created_at;
  std::optional<std::string> conns_inactive_at;  // since when it has had no connection; null while connected
  std::optional<std::string> conns_active_at;    // since when it has had one; null while it has none
  std::optional<std::string> tun_type;           // cfd_tunnel, warp_connector, warp, magic, ip_sec, gre, cni
  std::optional<json::Value> connections;        // the live connections to the edge
  std::optional<std::string> deleted_at;         // set (not null) once the tunnel is deleted
};
// A Worker that another Worker names: as a tail consumer, or through a binding in its settings.
struct ConsumerScript {
  std::string service;
};
struct ScriptRoute {
  std::string pattern;
};
struct WorkerScript {
  std::string id;
  std::optional<std::string> modified_on;
  std::optional<std::vector<ScriptRoute>> routes;  // the script's own routes
  std::optional<std::vector<std::string>> handlers;
  std::optional<std::string> migration_tag;  // set once Durable Object classes (and their storage) exist
  std::optional<std::vector<ConsumerScript>> tail_consumers;
};
// A Custom Domain: a hostname that serves a Worker.
struct WorkerDomain {
  std::string hostname;
  std::string service;
};
struct WorkerBinding {
  std::string type;
  std::optional<std::string> service;      // type "service": the Worker it calls
  std::optional<std::string> script_name;  // type "durable_object_namespace": the Worker holding the class
};
struct WorkerSettings {
  std::optional<std::vector<WorkerBinding>> bindings;
  std::optional<std::vector<ConsumerScript>> tail_consumers;
};
// Whether the Worker is served on its workers.dev subdomain.
struct WorkerSubdomain {
  bool enabled = false;
};
struct WorkerRoute {
  std::optional<std::string> script;
};
// A Workflow: its instances run in the Worker that holds its class, started through the API.
struct Workflow {
  std::string name;
  std::optional<std::string> script_name;
};
struct PageProject {
  std::string name;
  std::optional<std::string> created_on;
  std::optional<std::vector<std::string>> domains;
  // Per environment (production, preview): its bindings, among them `services`, the Workers
  // its Functions call, each as {"service", "environment", "entrypoint"} under its binding name.
  std::optional<json::Value> deployment_configs;
};

template <class Result>
constexpr auto json_record(json::Type<CfResponse<Result>>) {
  using T = CfResponse<Result>;
  return json::record("CfResponse",
                      std::tuple{json::optional("success", &T::success), json::optional("result", &T::result),
                                 json::optional("result_info", &T::result_info)});
}

VEYDRIN_JSON_RECORD(CfResultInfo, optional("total_pages", &T::total_pages), optional("cursor", &T::cursor))
VEYDRIN_JSON_RECORD(Zone, required("id", &T::id), required("name", &T::name))
VEYDRIN_JSON_RECORD(DnsRecord, required("id", &T::id), optional("name", &T::name), optional("content", &T::content),
                    optional("type", &T::type), optional("proxied", &T::proxied))
VEYDRIN_JSON_RECORD(R2Bucket, required("name", &T::name), optional("creation_date", &T::creation_date))
VEYDRIN_JSON_RECORD(R2Buckets, required("buckets", &T::buckets))
VEYDRIN_JSON_RECORD(Tunnel, required("id", &T::id), optional("name", &T::name), optional("status", &T::status),
                    optional("created_at", &T::created_at), optional("conns_inactive_at", &T::conns_inactive_at),
                    optional("connections", &T::connections), optional("deleted_at", &T::deleted_at),
                    optional("conns_active_at", &T::conns_active_at), optional("tun_type", &T::tun_type))
VEYDRIN_JSON_RECORD(ConsumerScript, required("service", &T::service))
VEYDRIN_JSON_RECORD(ScriptRoute, required("pattern", &T::pattern))
VEYDRIN_JSON_RECORD(WorkerScript, required("id", &T::id), optional("modified_on", &T::modified_on),
                    optional("routes", &T::routes), optional("handlers", &T::handlers),
                    optional("migration_tag", &T::migration_tag), optional("tail_consumers", &T::tail_consumers))
VEYDRIN_JSON_RECORD(WorkerDomain, required("hostname", &T::hostname), required("service", &T::service))
VEYDRIN_JSON_RECORD(WorkerBinding, required("type", &T::type), optional("service", &T::service),
                    optional("script_name", &T::script_name))
VEYDRIN_JSON_RECORD(WorkerSettings, optional("bindings", &T::bindings), optional("tail_consumers", &T::tail_consumers))
VEYDRIN_JSON_RECORD(WorkerSubdomain, required("enabled", &T::enabled))
VEYDRIN_JSON_RECORD(WorkerRoute, optional("script", &T::script))
VEYDRIN_JSON_RECORD(Workflow, required("name", &T::name), optional("script_name", &T::script_name))
VEYDRIN_JSON_RECORD(PageProject, required("name", &T::name), optional("created_on", &T::created_on),
                    optional("domains", &T::domains), optional("deployment_configs", &T::deployment_configs))

}  // namespace veydrin::cloudflare
