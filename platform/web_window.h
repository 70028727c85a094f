#pragma once
// The application window: one GTK window with a WebKitGTK web view that shows the embedded asset
// set through the secure custom scheme "veydrin://localhost/". The page talks to the program
// through the bridge injected at document start:
//
//   window.__veydrin.invoke(command, args) -> Promise   (args: object, or bytes as a raw body)
//   window.__veydrin.listen(event, handler) -> Promise<unlisten function>; handler({event, payload})
//   window.__veydrin.emit(event, payload)   -> Promise
//   window.__veydrin.version()              -> Promise<"3.1.1">
//
// Calls whose name begins "shell:" are the window layer's own operations, checked against the
// window's permission set on every call; every other name goes to the command handler.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/asset_set.h"
#include "platform/permissions.h"

namespace veydrin::platform {

// A one-shot answer to one page call. Safe from any thread; the first answer wins.
class IpcReply {
 public:
  virtual ~IpcReply() = default;
  virtual void resolve(std::string json) = 0;  // JSON text of the result
  virtual void reject(std::string json) = 0;   // JSON text of the error (a JSON string as a rule)
};

struct IpcCall {
  std::string window_label;
  std::string command;
  bool bytes_payload = false;
  std::string payload;  // JSON text of the arguments, or the raw bytes of a byte payload
  std::shared_ptr<IpcReply> reply;
};

// Returns false when the command is unknown; the page's call is then rejected with
// "Command {} not found".
using CommandHandler = std::function<bool(IpcCall)>;

struct WindowConfig {
  std::string label = "main";
  std::string title = "Veydrin";
  int width = 1200;
  int height = 800;
  int min_width = 1280;
  int min_height = 800;
  bool maximized = true;
  bool dark_frame = true;
  std::string start_page = "index.html";
};

// A test hook: once the page has loaded, the window invokes `command` with `args_json` through
// the page's own bridge, writes {"ok":..,"value":..,"title":..,"text":..} to result.json and a
// screenshot to screenshot.png in `output_dir`, and quits.
struct SelfTest {
  std::filesystem::path output_dir;
  std::string command;
  std::string args_json;
};

struct AppContext {
  std::string product_name = "Veydrin";
  std::string version = "3.1.1";
  std::string identifier = "com.vey-drin.app";
  WindowConfig window;
  const PermissionSet* permissions = &main_window_permissions();
  const AssetSet* assets = nullptr;
  std::filesystem::path web_data_dir;  // persistent page storage
  // Custom properties of the page's style sheet that hold font stacks ("--font-sans"): the page
  // is given them with only the families the machine has (platform/font_families.h).
  std::vector<std::string> font_stack_properties;
  std::function<void(std::string_view)> log;
  std::optional<SelfTest> self_test;
};

class WebApp {
 public:
  explicit WebApp(AppContext context);
  ~WebApp();
  WebApp(const WebApp&) = delete;
  WebApp& operator=(const WebApp&) = delete;

  void set_command_handler(CommandHandler handler);
  // Called once on the main thread after the window is created, before the event loop runs: the
  // page has been asked for, but none of its requests is served and none of its calls answered.
  void set_setup(std::function<void(WebApp&)> setup);
  // Creates the window and runs the event loop until it closes; an error text on failure.
  std::optional<std::string> run();

  // Main thread only.
  bool has_window(std::string_view label) const;
  bool set_min_size(std::string_view label, int width, int height);
  // 8-bit RGBA rows, straight alpha; an error text on failure.
  std::optional<std::string> set_icon(std::string_view label, std::span<const std::uint8_t> rgba, int width,
                                      int height);

  // Any thread: sends an event with a JSON payload to the page.
  void emit(std::string event, std::string payload_json);
  // Any thread: ends the event loop.
  void quit();

  struct Core;

 private:
  std::shared_ptr<Core> core_;
};

// The desktop's locale for text, the "C" locale for numbers (ASCII digits and "."), so that no
// number the program reads or writes depends on the desktop. Call it first in main, before any
// thread starts: setlocale is not thread-safe, and the window keeps GTK from setting it again.
void use_desktop_locale();

// A JavaScript string literal holding `text` (safe to put inside a script).
std::string js_string_literal(std::string_view text);

}  // namespace veydrin::platform
