/* The start-up benchmark's floor: the least a WebKitGTK window can do to answer a page. One
 * maximized window, one page served from a custom scheme, one script message answered. Prints
 * the milliseconds from main() to the moment the answer is handed to the page (the moment the
 * program logs "window first IPC call answered"), then quits.
 *
 *   bench_bare_window <web data folder>
 */
#include <gtk/gtk.h>
#include <stdio.h>
#include <string.h>
#include <time.h>
#include <webkit2/webkit2.h>

static struct timespec started;

static const char page[] =
    "<!doctype html><html><head><meta charset=\"utf-8\"><title>bare</title></head><body>"
    "<p id=\"state\">waiting</p><script>"
    "window.answered = (text) => { document.getElementById('state').textContent = text; };"
    "window.webkit.messageHandlers.bare.postMessage({cmd: 'ping', id: 1});"
    "</script></body></html>";

static double elapsed_ms(void) {
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return (double)(now.tv_sec - started.tv_sec) * 1000.0 + (double)(now.tv_nsec - started.tv_nsec) / 1e6;
}

static void serve(WebKitURISchemeRequest* request, gpointer data) {
  (void)data;
  GInputStream* stream = g_memory_input_stream_new_from_data(page, (gssize)strlen(page), NULL);
  webkit_uri_scheme_request_finish(request, stream, (gint64)strlen(page), "text/html");
  g_object_unref(stream);
}

static void answered(GObject* view, GAsyncResult* result, gpointer window) {
  JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), result, NULL);
  if (value) g_object_unref(value);
  gtk_widget_destroy(GTK_WIDGET(window));
}

static void on_message(WebKitUserContentManager* content, WebKitJavascriptResult* result, gpointer window) {
  (void)content;
  (void)result;
  WebKitWebView* view = WEBKIT_WEB_VIEW(gtk_bin_get_child(GTK_BIN(window)));
  const char* script = "window.answered('pong');";
  webkit_web_view_evaluate_javascript(view, script, -1, NULL, NULL, NULL, answered, window);
  printf("first_answer_ms %.1f\n", elapsed_ms());
  fflush(stdout);
}

int main(int argc, char** argv) {
  clock_gettime(CLOCK_MONOTONIC, &started);
  if (argc < 2) {
    fprintf(stderr, "usage: %s <web data folder>\n", argv[0]);
    return 2;
  }
  if (!gtk_init_check(NULL, NULL)) return 1;
  WebKitWebsiteDataManager* data = webkit_website_data_manager_new("base-data-directory", argv[1], NULL);
  WebKitWebContext* context = webkit_web_context_new_with_website_data_manager(data);
  g_object_unref(data);
  webkit_web_context_register_uri_scheme(context, "bare", serve, NULL, NULL);

  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  WebKitUserContentManager* content = webkit_user_content_manager_new();
  g_signal_connect(content, "script-message-received::bare", G_CALLBACK(on_message), window);
  webkit_user_content_manager_register_script_message_handler(content, "bare");
  GtkWidget* view =
      GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager", content, NULL));
  g_object_unref(content);
  g_object_unref(context);

  gtk_window_set_default_size(GTK_WINDOW(window), 1200, 800);
  gtk_container_add(GTK_CONTAINER(window), view);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), NULL);
  gtk_window_maximize(GTK_WINDOW(window));
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), "bare://localhost/index.html");
  gtk_widget_show_all(window);
  gtk_main();
  return 0;
}
