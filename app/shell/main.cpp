// Start-up of the program: the panic trace, the log's start mark, the web view's environment,
// the application context on an 8 MiB thread, then the window's event loop on the main thread.
#include <pthread.h>

#include <cstdio>
#include <cstring>
#include <optional>

#include "app/base/app_handle.h"
#include "app/base/runtime.h"
#include "app/base/startup_log.h"
#include "app/jobs/scan_entry.h"
#include "app/monitor/monitor_commands.h"
#include "app/notifications/notification_commands.h"
#include "app/scan/run_scan.h"
#include "app/shell/app_context.h"
#include "app/shell/dispatcher.h"
#include "app/shell/panic.h"
#include "app/shell/startup.h"
#include "app/store_commands/findings_view_commands.h"
#include "core/env/environment.h"
#include "platform/known_folders.h"
#include "platform/web_view_fonts.h"
#include "platform/web_window.h"
#include "platform/webview_loader.h"

namespace {

using namespace veydrin;

// Creates the application context on a thread with an 8 MiB stack and waits for it.
platform::AppContext create_context() {
  struct Job {
    std::optional<platform::AppContext> context;
    std::exception_ptr error;
  } job;
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setstacksize(&attr, 8 * 1024 * 1024);
  pthread_t thread;
  int rc = pthread_create(
      &thread, &attr,
      [](void* data) -> void* {
        auto* j = static_cast<Job*>(data);
        pthread_setname_np(pthread_self(), "app-context");
        try {
          j->context = shell::make_app_context();
        } catch (...) {
          j->error = std::current_exception();
        }
        return nullptr;
      },
      &job);
  pthread_attr_destroy(&attr);
  if (rc != 0) shell::panic(std::string("unable to create thread with 8MiB stack: ") + std::strerror(rc));
  pthread_join(thread, nullptr);
  if (job.error) {
    base::log_startup_event(shell::panic_line(job.error));
    std::fputs("the generated application context panicked during creation\n", stderr);
    std::_Exit(shell::panic_exit_code);
  }
  return std::move(*job.context);
}

int run() {
  auto log = [](std::string_view line) { base::log_startup_event(line); };
  platform::prepare_browser_arguments(log);
  platform::prepare_web_view_rendering();
  if (auto loader = platform::carried_webview_loader()) {
    platform::prepare_webview_loader(*loader, platform::executable_path(), log);
  }
  // From here on the real environment stays as it is; later changes go to the overlay.
  env::capture_process_environment();

  platform::AppContext context = create_context();
  // At start-up as the variables above, before the program starts its threads: the web engine's
  // processes read the real environment.
  if (!context.web_data_dir.empty() &&
      !platform::prepare_web_view_font_configuration(platform::web_view_font_folder(context.web_data_dir)))
    log("web view font configuration not written; the machine's is used as it is");
  if (auto dir = env::process_environment().get("VEYDRIN_SELF_TEST_DIR"); dir && !dir->empty()) {
    context.self_test = platform::SelfTest{*dir, "track_event", R"({"event":"self_test","meta":{"source":"smoke"}})"};
  }

  base::Runtime& runtime = base::runtime();
  base::AppHandle app(runtime);
  jobs::install_scan_routine([](const base::AppHandle& handle, const jobs::ScanOptions& request) {
    scan::ScanEndpoints endpoints;
    endpoints.metric_refresh = [](const base::AppHandle& app) { monitor::start_post_scan_refresh(app); };
    store_commands::SavedFindingsView saved;
    endpoints.findings_save = &saved;
    jobs::ScanOutcome outcome = scan::run_scan(handle, request, endpoints);
    // The results' view of the new findings is built in the background, ready when it is asked.
    saved.prepare(handle, outcome.findings);
    return outcome;
  });
  notifications::install_scan_job_notifications();
  shell::ipc::Dispatcher dispatcher(app);
  platform::WebApp window(std::move(context));
  app.set_emitter(
      [&window](std::string event, std::string payload) { window.emit(std::move(event), std::move(payload)); });
  window.set_command_handler([&dispatcher](platform::IpcCall call) { return dispatcher.dispatch(std::move(call)); });
  window.set_setup([&app](platform::WebApp& w) {
    shell::setup_step(&w, app, shell::resolve_db_path, shell::default_startup_hooks());
  });

  if (auto error = window.run()) {
    base::log_startup_event("webview runtime failed: " + *error);
    std::fprintf(stderr, "error while running the application: %s\n", error->c_str());
  } else {
    base::log_startup_event("webview runtime exited normally");
  }
  app.set_emitter({});
  runtime.stop();
  return 0;
}

}  // namespace

int main() {
  platform::use_desktop_locale();
  shell::install_panic_logger();
  base::mark_startup();
  base::log_startup_event("main entered");
  try {
    return run();
  } catch (...) {
    base::log_startup_event(shell::panic_line(std::current_exception()));
    return shell::panic_exit_code;
  }
}
