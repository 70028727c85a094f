/*
 * Runs the page in a GTK window and carries messages both ways between its script and the program.
 * A page call comes in as a script message, is split by its name into window-layer operations and
 * application commands, and is answered by a script that settles the page's promise. Answers and
 * events may start on other threads, so they are queued for the main loop, where the view is
 * touched. run() builds the context, scheme, message channels and injected scripts first, because
 * the view is constructed with them, and the shared Core keeps the window and view pointers that
 * the queued work checks.
 */
#include "platform/web_window.h"

#include <gtk/gtk.h>
#include <libsoup/soup.h>
#include <webkit2/webkit2.h>

#include <atomic>
#include <charconv>
#include <clocale>
#include <cstdio>
#include <fstream>
#include <future>
#include <mutex>

#include "core/text/utf8.h"
#include "platform/font_families.h"
#include "platform/real_time_priority.h"
#include "platform/web_view_fonts.h"

namespace veydrin::platform {

namespace {

constexpr const char* scheme = "veydrin";
// Has no trailing slash: it serves as the allowed-origin header as it stands, and own_origin()
// checks for itself what follows it.
constexpr std::string_view origin = "veydrin://localhost";

// The page's half of the protocol. Each message takes the next id, and `pending` keeps its promise
// until the program runs settle() with that id; the entry is removed first, so a second settle
// does nothing. Bytes travel as base64 under `bytes`, other arguments as JSON text under `args`,
// and on_message tells the two apart by whether `bytes` is there. listen() stores its handler only
// once the program has given a listener id, so an event delivered before that answer does not
// reach it. event() walks a copy of the handlers, so one may unlisten during the call.
const char* bridge_script = R"JS((() => {
  if (window.__veydrin || !window.webkit || !window.webkit.messageHandlers.veydrin) return;
  const channel = window.webkit.messageHandlers.veydrin;
  const pending = new Map();
  const handlers = new Map();
  let nextId = 1;
  const send = (message) => new Promise((resolve, reject) => {
    const id = nextId++;
    pending.set(id, { resolve, reject });
    channel.postMessage({ ...message, id });
  });
  const base64 = (bytes) => {
    let s = '';
    for (let i = 0; i < bytes.length; i++) s += String.fromCharCode(bytes[i]);
    return btoa(s);
  };
  const invoke = (cmd, args) => {
    if (args instanceof ArrayBuffer || ArrayBuffer.isView(args)) {
      const bytes = args instanceof ArrayBuffer ? new Uint8Array(args)
        : new Uint8Array(args.buffer, args.byteOffset, args.byteLength);
      return send({ cmd: String(cmd), bytes: base64(bytes) });
    }
    return send({ cmd: String(cmd), args: JSON.stringify(args === undefined ? {} : args) });
  };
  const listen = async (event, handler) => {
    const id = await send({ cmd: 'shell:event.listen', event: String(event) });
    if (!handlers.has(event)) handlers.set(event, new Map());
    handlers.get(event).set(id, handler);
    return () => {
      const set = handlers.get(event);
      if (set) set.delete(id);
      send({ cmd: 'shell:event.unlisten', event: String(event), listener: id }).catch(() => {});
    };
  };
  const emit = (event, payload) =>
    send({ cmd: 'shell:event.emit', event: String(event), payload: JSON.stringify(payload === undefined ? null : payload) });
  const host = {
    settle(id, ok, text) {
      const p = pending.get(id);
      if (!p) return;
      pending.delete(id);
      const value = JSON.parse(text);
      if (ok) p.resolve(value); else p.reject(value);
    },
    event(name, text) {
      const set = handlers.get(name);
      if (!set) return;
      const payload = JSON.parse(text);
      for (const handler of [...set.values()]) {
        try { handler({ event: name, payload }); } catch (e) { console.error(e); }
      }
    },
  };
  Object.defineProperty(window, '__veydrin', {
    value: Object.freeze({ invoke, listen, emit, version: () => send({ cmd: 'shell:app.version' }) }),
  });
  Object.defineProperty(window, '__veydrin_host', { value: Object.freeze(host) });
})();)JS";

// `present` tells an empty string from a property that is missing or not a string; the returned
// text is empty in all three cases. The property and its text are both new here and are released
// here.
std::string string_property(JSCValue* object, const char* name, bool* present = nullptr) {
  JSCValue* value = jsc_value_object_get_property(object, name);
  std::string out;
  bool is_string = value && jsc_value_is_string(value);
  if (is_string) {
    gchar* text = jsc_value_to_string(value);
    out = text;
    g_free(text);
  }
  if (present) *present = is_string;
  if (value) g_object_unref(value);
  return out;
}

// Gives -1 for a property that is missing or not a number, which on_message takes as "no id"
// because the bridge counts from 1.
double number_property(JSCValue* object, const char* name) {
  JSCValue* value = jsc_value_object_get_property(object, name);
  double out = value && jsc_value_is_number(value) ? jsc_value_to_double(value) : -1;
  if (value) g_object_unref(value);
  return out;
}

// Call ids and listener ids are JavaScript numbers holding whole values.
std::string whole_number_text(double value) {
  // Fixed notation with no decimals turns 12.0 into "12", with no point or exponent, whatever the
  // locale. to_chars writes no terminating null, so the string is built from the start and the
  // returned end.
  char buf[32];
  return std::string(buf, std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, 0).ptr);
}

}  // namespace

void use_desktop_locale() {
  std::setlocale(LC_ALL, "");
  // Must follow the line above: LC_ALL sets every category, numbers included, so in the other
  // order a desktop's decimal comma would come back.
  std::setlocale(LC_NUMERIC, "C");
}

// The escapes used are valid in JSON as well as in JavaScript, which is why json_string can share
// this function. Invalid UTF-8 is replaced first, and the quotes are part of the result: a"b
// becomes "a\"b".
std::string js_string_literal(std::string_view raw) {
  const std::string text = veydrin::text::to_valid_utf8(raw);
  std::string out = "\"";
  for (std::size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == '"' || c == '\\') {
      out.push_back('\\');
      out.push_back(static_cast<char>(c));
    } else if (c < 0x20 || c == 0x7f) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\u%04x", c);
      out += buf;
    } else if (c == 0xe2 && i + 2 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0x80 &&
               (static_cast<unsigned char>(text[i + 2]) & 0xfe) == 0xa8) {
      // U+2028 and U+2029 are the bytes E2 80 A8 and E2 80 A9. The mask drops the lowest bit, so
      // both match the test, and the last byte then picks the escape. Older JavaScript ends a line
      // at these characters even inside a string literal, though JSON allows them there.
      out += static_cast<unsigned char>(text[i + 2]) == 0xa8 ? "\\u2028" : "\\u2029";
      // Skips the two bytes after E2; the loop's own step passes E2 itself.
      i += 2;
    } else {
      out.push_back(static_cast<char>(c));
    }
  }
  return out + "\"";
}

// Shared so that replies and queued jobs can keep it alive on their own. It has to be created
// through make_shared, as the WebApp constructor does, because post() and on_message() call
// shared_from_this(). GTK and WebKit callbacks get a plain pointer instead, which holds while
// run() is executing on the WebApp that owns it.
struct WebApp::Core : std::enable_shared_from_this<WebApp::Core> {
  AppContext context;
  CommandHandler handler;
  std::function<void(WebApp&)> setup;
  WebApp* owner = nullptr;
  // Both pointers are set by run() and go back to null when the window is destroyed. Neither holds
  // a reference of its own, so code that can run after closing must test them.
  GtkWidget* window = nullptr;
  WebKitWebView* view = nullptr;
  std::atomic<bool> first_answer_logged{false};
  bool self_test_started = false;
  // One sequence for all event names, starting at 1. A double, because the ids go to the page as
  // JavaScript numbers through whole_number_text.
  double next_listener = 1;

  void log(std::string_view line) const {
    if (context.log) context.log(line);
  }

  // Runs `fn` on the main thread, never inline, and only while the window lives.
  void post(std::function<void(Core&)> fn) {
    // The job owns its function and a share of Core, so both last until the main loop has run it.
    // `fn` is called without a look at the window, so it must test `view` or `window` itself, as
    // run_script does.
    struct Job {
      std::shared_ptr<Core> core;
      std::function<void(Core&)> fn;
    };
    auto* job = new Job{shared_from_this(), std::move(fn)};
    // Default priority puts the job level with ordinary events instead of behind redraws, where
    // idle work normally waits. Jobs of equal priority run in the order they were added, so
    // answers and events reach the page in the order they were posted. The last argument frees the
    // job once its source is removed.
    g_idle_add_full(
        G_PRIORITY_DEFAULT,
        [](gpointer data) -> gboolean {
          auto* j = static_cast<Job*>(data);
          j->fn(*j->core);
          return G_SOURCE_REMOVE;
        },
        job, [](gpointer data) { delete static_cast<Job*>(data); });
  }

  void run_script(const std::string& script) {
    // After the window closes `view` is null and the script is dropped. No callback is given, so
    // an error inside the script is not reported back here.
    if (view)
      webkit_web_view_evaluate_javascript(view, script.c_str(), -1, nullptr, nullptr, nullptr, nullptr, nullptr);
  }

  bool own_origin() const {
    if (!view) return false;
    const char* uri = webkit_web_view_get_uri(view);
    std::string_view u = uri ? uri : "";
    return u.substr(0, origin.size()) == origin && (u.size() == origin.size() || u[origin.size()] == '/');
  }

  void on_message(JSCValue* message);
  void shell_operation(const std::string& op, JSCValue* message, const std::shared_ptr<IpcReply>& reply);
  void serve(WebKitURISchemeRequest* request);
  void start_self_test();
  void finish_self_test(const std::string& result_json);
};

namespace {

// Answers one page call by its id. A command handler may keep it and answer later from another
// thread; its share of Core keeps the posting target alive until then.
class PageReply final : public IpcReply {
 public:
  PageReply(std::shared_ptr<WebApp::Core> core, double id) : core_(std::move(core)), id_(id) {}
  void resolve(std::string json) override { settle(true, std::move(json)); }
  void reject(std::string json) override { settle(false, std::move(json)); }

 private:
  void settle(bool ok, std::string json) {
    // exchange() returns the old value, so exactly one caller sees false, even when two threads
    // answer at once. on_message relies on this: if a handler answers and then throws, or returns
    // false, the later rejection is ignored.
    if (done_.exchange(true)) return;
    // Copied so that the queued function does not refer to this object, which may be gone before
    // the main loop gets to it.
    const double id = id_;
    core_->post([id, ok, json = std::move(json)](WebApp::Core& core) {
      // The JSON goes in as a string literal that the page parses. For call 7 with the result
      // {"n":1} the script ends in settle(7,true,"{\"n\":1}"). On a page without the bridge the
      // first test makes it do nothing.
      core.run_script("window.__veydrin_host && window.__veydrin_host.settle(" + whole_number_text(id) + "," +
                      (ok ? "true" : "false") + "," + js_string_literal(json) + ");");
      // A rejection counts as an answer too; the flag keeps the line to one per Core.
      if (!core.first_answer_logged.exchange(true)) core.log("window first IPC call answered");
    });
  }

  std::shared_ptr<WebApp::Core> core_;
  double id_;
  std::atomic<bool> done_{false};
};

std::string json_string(std::string_view text) { return js_string_literal(text); }

}  // namespace

// Entry point for calls from the page, on the main thread. A message that is not an object or has
// no usable id is dropped without an answer, since there is no promise to settle. Past that point,
// a call that is not handed over successfully is rejected here, so the page does not wait for it
// in vain.
void WebApp::Core::on_message(JSCValue* message) {
  if (!jsc_value_is_object(message)) return;
  const double id = number_property(message, "id");
  if (id < 0) return;
  auto reply = std::make_shared<PageReply>(shared_from_this(), id);
  const std::string command = string_property(message, "cmd");
  if (command.rfind("shell:", 0) == 0) {
    // Drops the six characters of "shell:", so "shell:app.version" is checked as "app.version". An
    // unknown name with this prefix is refused there and does not fall through to the command
    // handler.
    shell_operation(command.substr(6), message, reply);
    return;
  }
  // Application commands are for the application's own pages only.
  if (!own_origin()) {
    reply->reject(json_string(acl_refusal(command)));
    return;
  }
  IpcCall call;
  call.window_label = context.window.label;
  call.command = command;
  bool has_bytes = false;
  std::string bytes64 = string_property(message, "bytes", &has_bytes);
  // Tests for presence, not for content: an empty byte body arrives as "" and must still count as
  // bytes, not as missing arguments.
  if (has_bytes) {
    call.bytes_payload = true;
    gsize size = 0;
    guchar* raw = g_base64_decode(bytes64.c_str(), &size);
    // The decoded size is used because the bytes may contain zeros.
    call.payload.assign(reinterpret_cast<const char*>(raw), size);
    g_free(raw);
  } else {
    call.payload = string_property(message, "args");
  }
  // A second share of the same reply: the local one is still needed for the rejections below,
  // after `call` has been moved into the handler.
  call.reply = reply;
  // Nothing may escape into the toolkit's signal emission.
  bool handled = false;
  try {
    // With no handler set this is false, and the page gets the same "not found" answer as for an
    // unknown command.
    handled = handler && handler(std::move(call));
  } catch (const std::exception& e) {
    reply->reject(json_string(e.what()));
    return;
  } catch (...) {
    reply->reject(json_string("unknown error"));
    return;
  }
  if (!handled) reply->reject(json_string("Command " + command + " not found"));
}

// Permission is checked before the name is looked at, so an operation outside the set is refused
// whether or not it exists. With no permission set everything is refused. The "not found" at the
// end is reached by an operation that is permitted but has no branch here.
void WebApp::Core::shell_operation(const std::string& op, JSCValue* message, const std::shared_ptr<IpcReply>& reply) {
  if (!context.permissions || !context.permissions->allows(context.window.label, own_origin(), op)) {
    reply->reject(json_string(acl_refusal(op)));
    return;
  }
  if (op == "app.version") return reply->resolve(json_string(context.version));
  if (op == "app.name") return reply->resolve(json_string(context.product_name));
  if (op == "app.identifier") return reply->resolve(json_string(context.identifier));
  if (op == "app.shell_version") {
    return reply->resolve(json_string(std::to_string(webkit_get_major_version()) + "." +
                                      std::to_string(webkit_get_minor_version()) + "." +
                                      std::to_string(webkit_get_micro_version())));
  }
  // The program keeps no list of listeners; it just gives out an id. Events are sent to the page
  // regardless, and the bridge drops those without a handler, so unlisten has nothing to undo
  // here.
  if (op == "event.listen") {
    return reply->resolve(whole_number_text(next_listener++));
  }
  if (op == "event.unlisten") return reply->resolve("null");
  if (op == "event.emit" || op == "event.emit_to") {
    bool has_payload = false;
    std::string payload = string_property(message, "payload", &has_payload);
    // This queues the event before the answer below is queued, so the page's handlers run before
    // its emit() promise settles. A missing payload becomes the JSON text null, because the bridge
    // parses the text and an empty one would throw.
    owner->emit(string_property(message, "event"), has_payload ? payload : "null");
    return reply->resolve("null");
  }
  if (op == "window.title") return reply->resolve(json_string(context.window.title));
  if (op == "window.is_maximized") {
    return reply->resolve(window && gtk_window_is_maximized(GTK_WINDOW(window)) ? "true" : "false");
  }
  reply->reject(json_string("Command " + op + " not found"));
}

// Answers one request for the custom scheme from the asset set, or with status 500 when there is
// none.
void WebApp::Core::serve(WebKitURISchemeRequest* request) {
  const char* path = webkit_uri_scheme_request_get_path(request);
  AssetResponse answer;
  if (context.assets) {
    answer = serve_asset(*context.assets, path ? path : "");
  } else {
    answer = {500, "text/plain", "no assets"};
  }
  // Copies the body, because WebKit may still be reading the stream after `answer` has gone.
  GBytes* bytes = g_bytes_new(answer.body.data(), answer.body.size());
  GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
  WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, static_cast<gint64>(answer.body.size()));
  webkit_uri_scheme_response_set_status(response, static_cast<guint>(answer.status), nullptr);
  webkit_uri_scheme_response_set_content_type(response, answer.content_type.c_str());
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  // The scheme is registered as CORS-enabled in run(), so cross-origin checks apply to it; this
  // header admits the page's own origin.
  soup_message_headers_append(headers, "Access-Control-Allow-Origin", std::string(origin).c_str());
  soup_message_headers_append(headers, "Content-Type", answer.content_type.c_str());
  // The response takes over the headers, so they are not released below, unlike the other objects.
  webkit_uri_scheme_response_set_http_headers(response, headers);
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
  g_object_unref(stream);
  g_bytes_unref(bytes);
}

// Called at the end of every load; the flag lets just the first one start the test. The script
// reports through its own message channel, which leads to finish_self_test.
void WebApp::Core::start_self_test() {
  if (self_test_started || !context.self_test) return;
  self_test_started = true;
  const auto& test = *context.self_test;
  // The round trip through the page's own bridge: the command, the version query, an event
  // echoed back through the window layer, and a refused window operation.
  const std::string script =
      "(async () => {"
      "  const b = window.__veydrin;"
      "  const paintMark = () => performance.getEntriesByName('veydrin-dashboard-first-paint')[0];"
      "  const report = (ok, value, extra) => {"
      "    const text = (document.body ? document.body.innerText : '').slice(0, 200);"
      // Taken last, as the message leaves: the benchmark sets it against the moment the message
      // is logged, and the command's round trip and the text's layout above are no part of it.
      "    const mark = paintMark();"
      "    if (extra.painted_ago_ms !== undefined && mark) extra.painted_ago_ms = performance.now() - mark.startTime;"
      "    window.webkit.messageHandlers.veydrin_selftest.postMessage("
      "      JSON.stringify({ok, value, ...extra, title: document.title, text}));"
      "  };"
      "  const extra = {};"
      "  try {"
      "    extra.version = await b.version();"
      "    let echo;"
      "    const echoed = new Promise((resolve) => { echo = resolve; });"
      "    await b.listen('self-test-echo', (m) => echo(m.payload));"
      "    await b.emit('self-test-echo', {n: 1});"
      "    extra.event = await echoed;"
      "    try { await b.invoke('shell:window.set_title', {}); extra.acl = 'allowed'; } catch (e) { extra.acl = e; }"
      // How long ago the first view was painted (its page sets the mark), for the start-up
      // benchmark: the report waits for the mark; null when it did not paint within 30 s.
      "    extra.painted_ago_ms = await new Promise((done) => {"
      "      const look = () => {"
      "        if (paintMark()) done(0);"
      "        else if (performance.now() > 30000) done(null);"
      "        else setTimeout(look, 10);"
      "      };"
      "      look();"
      "    });"
      "    report(true, await b.invoke(" +
      js_string_literal(test.command) + ", JSON.parse(" + js_string_literal(test.args_json) +
      ")), extra);"
      "  } catch (e) { report(false, e, extra); }"
      "})();";
  // The command and its arguments were put in as string literals and the arguments go through
  // JSON.parse, so neither is read as script code.
  run_script(script);
  // Longer than the script's 30 s limit for the paint mark, so a page that does not paint can
  // still report. The timer is not cancelled by a report; if it fires after the window has closed,
  // finish_self_test returns at once.
  g_timeout_add_seconds(
      60,
      [](gpointer data) -> gboolean {
        static_cast<Core*>(data)->finish_self_test(R"({"ok":false,"value":"self-test timed out"})");
        return G_SOURCE_REMOVE;
      },
      this);
}

// Writes the result files first and then asks for the snapshot, which arrives later through the
// main loop. The window is closed in that callback, since closing it here would take away the view
// being captured.
void WebApp::Core::finish_self_test(const std::string& result_json) {
  if (!context.self_test || !window) return;
  const auto dir = context.self_test->output_dir;
  std::filesystem::create_directories(dir);
  std::ofstream(dir / "result.json") << result_json << "\n";
  // The icon the window carries, for the window test: "{width}x{height}" or "none".
  GdkPixbuf* icon = gtk_window_get_icon(GTK_WINDOW(window));
  std::ofstream(dir / "window-icon.txt") << (icon ? std::to_string(gdk_pixbuf_get_width(icon)) + "x" +
                                                        std::to_string(gdk_pixbuf_get_height(icon))
                                                  : std::string("none"))
                                         << "\n";
  log("self-test answered");
  webkit_web_view_get_snapshot(
      view, WEBKIT_SNAPSHOT_REGION_VISIBLE, WEBKIT_SNAPSHOT_OPTIONS_NONE, nullptr,
      [](GObject* source, GAsyncResult* result, gpointer data) {
        auto* core = static_cast<Core*>(data);
        // Null when the snapshot failed: the picture is then left out, but the window still
        // closes, so the run ends.
        cairo_surface_t* surface = webkit_web_view_get_snapshot_finish(WEBKIT_WEB_VIEW(source), result, nullptr);
        if (surface) {
          cairo_surface_write_to_png(surface, (core->context.self_test->output_dir / "screenshot.png").c_str());
          cairo_surface_destroy(surface);
        }
        // Triggers the "destroy" handler set in run(), which ends the event loop.
        gtk_widget_destroy(core->window);
      },
      this);
}

WebApp::WebApp(AppContext context) : core_(std::make_shared<Core>()) {
  core_->context = std::move(context);
  core_->owner = this;
}

// Core can outlive this object through a kept reply or a queued job, so the pointer back is
// cleared.
WebApp::~WebApp() { core_->owner = nullptr; }

// Read afresh for each call, so the setup function can still set it: setup runs before the event
// loop delivers the first message.
void WebApp::set_command_handler(CommandHandler handler) { core_->handler = std::move(handler); }
void WebApp::set_setup(std::function<void(WebApp&)> setup) { core_->setup = std::move(setup); }

// False before run() has created the window and after it is destroyed, so a true result also lets
// set_min_size and set_icon use the window pointer without a test of their own.
bool WebApp::has_window(std::string_view label) const { return core_->window && label == core_->context.window.label; }

bool WebApp::set_min_size(std::string_view label, int width, int height) {
  if (!has_window(label)) return false;
  GdkGeometry hints{};
  hints.min_width = width;
  hints.min_height = height;
  // The flag says which fields of `hints` count; the zeroed ones are ignored.
  gtk_window_set_geometry_hints(GTK_WINDOW(core_->window), nullptr, &hints, GDK_HINT_MIN_SIZE);
  return true;
}

std::optional<std::string> WebApp::set_icon(std::string_view label, std::span<const std::uint8_t> rgba, int width,
                                            int height) {
  if (!has_window(label)) return std::string("window not found");
  // Signs are tested first, so the conversion to size_t cannot wrap a negative width, and the
  // product is computed in size_t. A 32 by 32 icon needs exactly 4096 bytes.
  if (width <= 0 || height <= 0 || rgba.size() != static_cast<std::size_t>(width) * height * 4)
    return std::string("icon size does not match its pixels");
  // Copies the pixels, because `rgba` belongs to the caller and the icon lasts longer than this
  // call. The image holds its own reference to the copy.
  GBytes* bytes = g_bytes_new(rgba.data(), rgba.size());
  // Eight bits a channel with alpha; rows follow each other without padding, so the row length is
  // width * 4.
  GdkPixbuf* icon = gdk_pixbuf_new_from_bytes(bytes, GDK_COLORSPACE_RGB, TRUE, 8, width, height, width * 4);
  g_bytes_unref(bytes);
  if (!icon) return std::string("cannot make an image of the icon");
  gtk_window_set_icon(GTK_WINDOW(core_->window), icon);
  g_object_unref(icon);
  return std::nullopt;
}

// The payload must be valid JSON text, since the bridge parses it before it calls any handler.
void WebApp::emit(std::string event, std::string payload_json) {
  core_->post([event = std::move(event), payload = std::move(payload_json)](Core& core) {
    core.run_script("window.__veydrin_host && window.__veydrin_host.event(" + js_string_literal(event) + "," +
                    js_string_literal(payload) + ");");
  });
}

void WebApp::quit() {
  // Destroys the window instead of stopping the loop directly, so that quitting and closing take
  // the same path through the "destroy" handler. A second call finds the window null and does
  // nothing.
  core_->post([](Core& core) {
    if (core.window) gtk_widget_destroy(core.window);
  });
}

std::optional<std::string> WebApp::run() {
  Core& core = *core_;
  // The font configuration's first use reads its files: done beside the toolkit's start-up.
  std::future<PageFontStacks> font_stacks;
  if (core.context.assets && !core.context.font_stack_properties.empty()) {
    // The worker reads the context by reference. If run() returns early, the future's destructor
    // waits for the worker, so the reference stays valid.
    font_stacks = std::async(std::launch::async, [&context = core.context]() -> PageFontStacks {
      try {
        PageFontStacks stacks = page_font_stacks(*context.assets, context.font_stack_properties);
        // Read by the web process, which starts with the view below.
        if (!context.web_data_dir.empty() && !stacks.named_families.empty() &&
            !write_web_view_font_rules(web_view_font_folder(context.web_data_dir), stacks.named_families))
          stacks.named_families.clear();
        // After a failed write the family list is empty, so the log further down does not name
        // rules that were not written. The style sheet is used all the same.
        return stacks;
      } catch (...) {
        return {};  // the page keeps its stacks as written
      }
    });
  }
  // The web engine raises this process's threads to real-time priority from this thread. Run
  // privileged, it always may, and a real-time IPC thread spinning on the engine's allocator lock
  // can then freeze the window for a second on a machine with two cores. The engine's own
  // processes start with the system's capabilities as before.
  if (drop_real_time_privilege_of_this_thread()) core.log("window threads left at normal priority");
  gtk_disable_setlocale();  // use_desktop_locale() chose it, numbers excepted
  if (!gtk_init_check(nullptr, nullptr)) return std::string("cannot open the display");
  const WindowConfig& config = core.context.window;

  std::string data_dir = core.context.web_data_dir.string();
  // With a data folder, the cache goes into its "cache" subfolder; with none, WebKit uses its
  // default places.
  WebKitWebsiteDataManager* data_manager =
      data_dir.empty()
          ? webkit_website_data_manager_new(nullptr)
          : webkit_website_data_manager_new("base-data-directory", data_dir.c_str(), "base-cache-directory",
                                            (data_dir + "/cache").c_str(), nullptr);
  WebKitWebContext* web_context = webkit_web_context_new_with_website_data_manager(data_manager);
  g_object_unref(data_manager);
  webkit_web_context_register_uri_scheme(
      web_context, scheme,
      [](WebKitURISchemeRequest* request, gpointer data) { static_cast<Core*>(data)->serve(request); }, &core, nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(web_context);
  // Makes the page a secure context, so features that browsers keep for secure pages work under
  // the custom scheme.
  webkit_security_manager_register_uri_scheme_as_secure(security, scheme);
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme);

  WebKitUserContentManager* content = webkit_user_content_manager_new();
  // The name after "::" must match the one registered below and the one the bridge posts to. The
  // handler is connected before the name is registered, so no message can come in unheard. The
  // plus sign turns the lambda into the plain function pointer that G_CALLBACK can cast.
  g_signal_connect(content, "script-message-received::veydrin",
                   G_CALLBACK(+[](WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer data) {
                     static_cast<Core*>(data)->on_message(webkit_javascript_result_get_js_value(result));
                   }),
                   &core);
  webkit_user_content_manager_register_script_message_handler(content, "veydrin");
  // This channel exists just for a test run. It bypasses on_message, so its messages need no id
  // and get no answer.
  if (core.context.self_test) {
    g_signal_connect(content, "script-message-received::veydrin_selftest",
                     G_CALLBACK(+[](WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer data) {
                       JSCValue* value = webkit_javascript_result_get_js_value(result);
                       gchar* text = jsc_value_to_string(value);
                       static_cast<Core*>(data)->finish_self_test(text ? text : "");
                       g_free(text);
                     }),
                     &core);
    webkit_user_content_manager_register_script_message_handler(content, "veydrin_selftest");
  }
  // Injected at document start so that the page's own scripts find the bridge ready, and into the
  // top frame alone, so embedded frames do not get it.
  WebKitUserScript* script = webkit_user_script_new(bridge_script, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                    WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(content, script);
  webkit_user_script_unref(script);
  if (font_stacks.valid()) {
    // Waits for the worker. This has to come before the load below, because the web process reads
    // the font rules when it starts.
    const PageFontStacks stacks = font_stacks.get();
    if (!stacks.style.empty()) {
      WebKitUserStyleSheet* sheet = webkit_user_style_sheet_new(
          stacks.style.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME, WEBKIT_USER_STYLE_LEVEL_AUTHOR, nullptr, nullptr);
      webkit_user_content_manager_add_style_sheet(content, sheet);
      webkit_user_style_sheet_unref(sheet);
      core.log("page font stacks given as installed: " + stacks.style);
    }
    for (const std::string& family : stacks.named_families) core.log("web view font rule for " + family);
  }

  // The context and content manager are passed at construction, where the view takes its own
  // references, so the two local ones are released below. The view's own first reference is a
  // floating one, which the window takes over when the view is added to it.
  core.view = WEBKIT_WEB_VIEW(
      g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", web_context, "user-content-manager", content, nullptr));
  g_object_unref(content);
  g_object_unref(web_context);
  WebKitSettings* settings = webkit_web_view_get_settings(core.view);
  webkit_settings_set_enable_javascript(settings, TRUE);
  webkit_settings_set_javascript_can_access_clipboard(settings, TRUE);

  // The page never leaves the application's origin: other addresses open nowhere in the window.
  g_signal_connect(core.view, "decide-policy",
                   G_CALLBACK(+[](WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                  gpointer) -> gboolean {
                     // FALSE leaves the decision to WebKit's default. The two remaining types,
                     // navigation and new window, both carry a navigation decision, so the cast
                     // below fits both.
                     if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;
                     auto* action = webkit_navigation_policy_decision_get_navigation_action(
                         WEBKIT_NAVIGATION_POLICY_DECISION(decision));
                     const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
                     std::string_view u = uri ? uri : "";
                     // A request for a new window is refused even for the application's own
                     // address, because it fails the type test. The slash in the prefix keeps out
                     // longer host names.
                     if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION &&
                         (u.rfind("veydrin://localhost/", 0) == 0 || u == "about:blank")) {
                       return FALSE;
                     }
                     webkit_policy_decision_ignore(decision);
                     // Tells WebKit the decision has been made; FALSE would let its default
                     // handling go on.
                     return TRUE;
                   }),
                   nullptr);
  g_signal_connect(core.view, "load-changed", G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent event, gpointer data) {
                     if (event == WEBKIT_LOAD_FINISHED) static_cast<Core*>(data)->start_self_test();
                   }),
                   &core);

  // The web process starts with the load, and its start-up is the longest step before the first
  // frame: it runs while the window is themed, built and set up here. No page request is served
  // and no call answered before the event loop runs, so the setup below still comes first.
  const std::string start = std::string(origin) + "/" + config.start_page;
  webkit_web_view_load_uri(core.view, start.c_str());

  if (config.dark_frame) g_object_set(gtk_settings_get_default(), "gtk-application-prefer-dark-theme", TRUE, nullptr);
  core.window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(core.window), config.title.c_str());
  gtk_window_set_default_size(GTK_WINDOW(core.window), config.width, config.height);
  gtk_container_add(GTK_CONTAINER(core.window), GTK_WIDGET(core.view));
  // Reached however the window closes: by the user, by quit() or at the end of a self-test. The
  // pointers are cleared here so that jobs still queued do not use the destroyed view.
  g_signal_connect(core.window, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer data) {
                     auto* c = static_cast<Core*>(data);
                     c->window = nullptr;
                     c->view = nullptr;
                     gtk_main_quit();
                   }),
                   &core);
  // Needs the window to exist, as set_min_size looks it up by label. With the default
  // configuration the minimum width of 1280 wins over the asked width of 1200 when the window is
  // not maximized.
  set_min_size(config.label, config.min_width, config.min_height);
  if (config.maximized) gtk_window_maximize(GTK_WINDOW(core.window));

  // Runs before the window is shown, so an icon or size set by it is in place when the window
  // first appears.
  if (core.setup) core.setup(*this);

  gtk_widget_show_all(core.window);
  // Gives the page the keyboard from the start, without a click.
  gtk_widget_grab_focus(GTK_WIDGET(core.view));
  gtk_main();
  return std::nullopt;
}

}  // namespace veydrin::platform
