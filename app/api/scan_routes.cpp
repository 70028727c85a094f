#include "app/api/scan_routes.h"

#include <algorithm>

#include "app/api/agent_tool_routes.h"
#include "app/api/error_answers.h"
#include "app/api/json_body.h"
#include "app/api/list_paging.h"
#include "app/api/query_reader.h"
#include "app/base/startup_log.h"
#include "app/jobs/scan_jobs.h"
#include "core/json/key_order.h"
#include "core/json/value.h"
#include "core/text/utf8.h"

namespace veydrin::api {

namespace {

using jobs::ApiScanJob;
using jobs::ApiScanRequest;
namespace status = jobs::job_status;

// The body of the Kubernetes scan: which kubeconfig and context to inspect.
struct ApiKubeconfigQuery {
  std::optional<std::string> path;
  std::optional<std::string> context;
};

struct ApiScanProgressSnapshot {
  std::string scan_id;
  std::string status;
  std::string phase;
  double progress_percent = 0;
  bool indeterminate = false;
  std::string message;
  std::optional<std::int64_t> started_at;
  std::optional<std::int64_t> finished_at;
};

constexpr auto json_record(json::Type<ApiKubeconfigQuery>) {
  using T = ApiKubeconfigQuery;
  return json::record("ApiKubeconfigQuery",
                      std::tuple{json::optional("path", &T::path), json::optional("context", &T::context)});
}

constexpr auto json_record(json::Type<ApiScanProgressSnapshot>) {
  using T = ApiScanProgressSnapshot;
  return json::record("ApiScanProgressSnapshot", std::tuple{
                                                     json::required("scan_id", &T::scan_id),
                                                     json::required("status", &T::status),
                                                     json::required("phase", &T::phase),
                                                     json::required("progress_percent", &T::progress_percent),
                                                     json::required("indeterminate", &T::indeterminate),
                                                     json::required("message", &T::message),
                                                     json::optional("started_at", &T::started_at),
                                                     json::optional("finished_at", &T::finished_at),
                                                 });
}

constexpr std::string_view scan_not_found = "scan_id not found";
constexpr std::uint64_t max_scan_page = 250;

jobs::ScanJobTable& job_table(const RouteContext& context) { return *context.state.scan_jobs; }

ApiResponse submit(const RouteContext& context, const ApiScanRequest& request, std::string trigger) {
  try {
    const auto accepted =
        jobs::enqueue_scan_job(*context.state.app_handle, context.state.scan_jobs, request, std::move(trigger));
    return json_answer(json::to_json(accepted));
  } catch (const jobs::EnqueueError& refusal) {
    return scan_queue_error_response(refusal.what());
  }
}

ApiScanProgressSnapshot progress_of(const ApiScanJob& job) {
  ApiScanProgressSnapshot s{job.id,         job.status,     "unknown", 0.0, true, "Unknown scan status.",
                            job.started_at, job.finished_at};
  auto set = [&](std::string_view phase, double percent, bool indeterminate, std::string message) {
    s.phase = std::string(phase);
    s.progress_percent = percent;
    s.indeterminate = indeterminate;
    s.message = std::move(message);
  };
  if (job.status == status::queued) {
    set(status::queued, 0.0, false, "Scan is queued and waiting for execution.");
  } else if (job.status == status::running) {
    set(status::running, 10.0, true, "Scan is running. Track final outcome via GET /v1/scans/:scan_id.");
  } else if (job.status == status::completed) {
    set(status::completed, 100.0, false, "Scan completed.");
  } else if (job.status == status::failed) {
    set(status::failed, 100.0, false, job.error.value_or("Scan failed."));
  } else if (job.status == status::canceled) {
    set(status::canceled, 100.0, false, job.error.value_or("Scan canceled."));
  }
  return s;
}

// {"message", "scan_id", "status"}: a confirmation put together here, members in key order.
ApiResponse cancel_answer(std::string_view message, std::string_view scan_id, std::string_view job_status) {
  json::Value answer = json::Value::object();
  answer["message"] = std::string(message);
  answer["scan_id"] = std::string(scan_id);
  answer["status"] = std::string(job_status);
  return json_answer(json::dump(answer));
}

}  // namespace

ApiResponse handle_api_scan(const RouteContext& context) {
  // The body is optional: one that cannot be taken counts as the empty request.
  const ApiScanRequest request = read_optional_json_body<ApiScanRequest>(context.request).value_or(ApiScanRequest{});
  return submit(context, request, "api:manual");
}

ApiResponse handle_api_mcp_run_scan(const RouteContext& context) {
  auto body = read_json_body<ApiScanRequest>(context.request);
  if (auto* refusal = std::get_if<ApiResponse>(&body)) return std::move(*refusal);
  return tool_answer("run_scan", submit(context, std::get<ApiScanRequest>(body), "api:mcp"));
}

ApiResponse handle_api_ai_scan(const RouteContext& context) {
  ApiScanRequest request;
  request.selected_accounts = std::vector<std::string>{};
  request.include_ai_runtime = true;
  return submit(context, request, "api:ai-runtime");
}

ApiResponse handle_api_k8s_scan(const RouteContext& context) {
  const auto body = read_optional_json_body<ApiKubeconfigQuery>(context.request).value_or(ApiKubeconfigQuery{});
  ApiScanRequest request;
  request.selected_accounts = std::vector<std::string>{};
  request.include_kubernetes = true;
  request.kubeconfig_path = body.path;
  request.kube_context = body.context;
  return submit(context, request, "api:kubernetes");
}

ApiResponse handle_api_list_scans(const RouteContext& context) {
  const QueryReader query(context.request.query);
  const std::optional<std::string> status_text = query.text("status");
  const PageRequest page{query.text("cursor"), query.unsigned_number("limit"), query.flag("envelope")};
  std::optional<std::string> filter;
  if (status_text && !text::trim(*status_text).empty()) filter = text::to_lower_ascii(text::trim(*status_text));

  // Callers poll the list: each thread keeps the last page it wrote, for as long as the table
  // stays as it was and the same query comes. A page is written while the table is read, with
  // no copy of the jobs.
  struct LastPage {
    std::uint64_t generation = 0;
    std::string query;
    std::string body;
  };
  thread_local LastPage last;
  return job_table(context).read([&](const jobs::ScanJobMap& table, std::uint64_t generation) {
    if (last.generation == generation && last.query == context.request.query) return json_answer(last.body);
    std::vector<const ApiScanJob*> listed;
    listed.reserve(table.size());
    for (const auto& [id, job] : table) {
      if (!filter || job.status == *filter) listed.push_back(&job);
    }
    std::stable_sort(listed.begin(), listed.end(),
                     [](const ApiScanJob* a, const ApiScanJob* b) { return a->created_at > b->created_at; });
    // Jobs in a list are generic objects: members in key order.
    const ItemWriter write_job = [&](std::string& out, std::size_t i) { json::append_json_by_key(out, *listed[i]); };
    last = {generation, context.request.query, page_answer(listed.size(), write_job, page, max_scan_page)};
    return json_answer(last.body);
  });
}

ApiResponse handle_api_get_scan(const RouteContext& context) {
  const auto job = job_table(context).find(context.params["scan_id"]);
  if (!job) return api_error(404, scan_not_found);
  return json_answer(json::to_json(*job));
}

ApiResponse handle_api_mcp_get_scan(const RouteContext& context) {
  return tool_answer("get_scan", handle_api_get_scan(context));
}

ApiResponse handle_api_scan_progress(const RouteContext& context) {
  const auto job = job_table(context).find(context.params["scan_id"]);
  if (!job) return api_error(404, scan_not_found);
  return json_answer(json::to_json(progress_of(*job)));
}

ApiResponse handle_api_cancel_scan(const RouteContext& context) {
  const std::string& id = context.params["scan_id"];
  // Test and change under one write lock: the job's task cannot start in between.
  return job_table(context).write([&](jobs::ScanJobMap& table) -> ApiResponse {
    auto it = table.find(id);
    if (it == table.end()) return api_error(404, scan_not_found);
    ApiScanJob& job = it->second;
    if (job.status == status::queued) {
      job.status = status::canceled;
      job.finished_at = base::now_unix_ts();
      job.error = "Canceled via API.";
      return cancel_answer("Queued scan was canceled.", id, status::canceled);
    }
    if (job.status == status::running) return api_error(409, "Running scans cannot be canceled in current runtime.");
    return cancel_answer("Scan is already in terminal state.", id, job.status);
  });
}

}  // namespace veydrin::api
