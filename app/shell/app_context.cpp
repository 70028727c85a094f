#include "app/shell/app_context.h"

#include "app/base/startup_log.h"
#include "platform/known_folders.h"

namespace veydrin::shell {

platform::AppContext make_app_context() {
  platform::AppContext context;
  context.assets = &embedded_assets();
  context.web_data_dir = platform::app_data_dir() / "webview";
  context.font_stack_properties = {"--font-sans", "--font-mono"};
  context.log = [](std::string_view line) { base::log_startup_event(line); };
  return context;
}

}  // namespace veydrin::shell
