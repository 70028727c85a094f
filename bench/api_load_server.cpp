// The local API server for the load script: plain HTTP, or HTTPS with its self-signed
// certificate (made in the data folder), on 127.0.0.1 at a free port, with one finished job in
// its table. Prints "{port} {job id}" and serves until its input closes.
#include <charconv>
#include <cstdio>
#include <iostream>
#include <string>
#include <string_view>

#include "app/api/server.h"
#include "app/base/app_handle.h"

int main(int argc, char** argv) {
  using namespace veydrin;
  const bool tls = argc == 5 && std::string_view(argv[4]) == "tls";
  if (argc != 4 && !(argc == 5 && (tls || std::string_view(argv[4]) == "plain"))) {
    std::cerr << "usage: api_load_server <data folder> <token> <worker threads> [tls|plain]\n";
    return 2;
  }
  const std::filesystem::path data_dir = argv[1];
  const std::string token = argv[2];
  std::size_t workers = 0;
  std::from_chars(argv[3], argv[3] + std::char_traits<char>::length(argv[3]), workers);
  base::Runtime runtime(workers, 2);
  base::AppHandle app(runtime);
  app.manage(base::AppState{data_dir / "vdn_pro.db"});

  api::ApiServerHooks hooks;
  hooks.print = [](std::string_view) {};
  hooks.on_listening = [](const api::LocalApiState& state, std::uint16_t port) {
    jobs::ApiScanJob job;
    job.id = "3f0c9a52-6d1e-4b7a-9c2e-8a1b5d4e7f60";
    job.status = "completed";
    job.trigger_source = "api:manual";
    job.created_at = 1'765'000'000;
    job.started_at = 1'765'000'001;
    job.finished_at = 1'765'000'042;
    job.resources_found = 17;
    job.estimated_monthly_savings = 412.85;
    job.selected_accounts = std::vector<std::string>{"aws_local:default", "b9a4c1e0-prod"};
    state.scan_jobs->write([&](jobs::ScanJobMap& table) { table.emplace(job.id, job); });
    std::cout << port << " " << job.id << std::endl;
  };
  if (!api::start_api_server(
          app,
          api::ApiServerSettings{
              .bind_host = "127.0.0.1", .access_token = token, .data_dir = data_dir, .port = 0, .tls = tls},
          std::move(hooks))) {
    return 1;
  }
  std::string line;
  while (std::getline(std::cin, line)) {
  }
  return 0;
}
