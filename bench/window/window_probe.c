/* Preloaded into a window under measurement (LD_PRELOAD): notes, without any
 * change to the program, when each stage of its start is reached. Every mark
 * is one line "NAME NANOSECONDS" (CLOCK_MONOTONIC) appended to the file named
 * by TARSEL_WINDOW_PROBE_OUT:
 *
 *   exec           the process image loaded (this library's constructor)
 *   gtk            GTK initialised (gtk_init / gtk_init_check returned)
 *   run            the application's loop asked to run (g_application_run)
 *   context        the web context exists
 *   spawn:network  the network process is being started
 *   spawn:web      the web process is being started
 *   load           the view was asked to load its page
 *   request:PATH   a request to the program's own scheme reached it
 *   command        the page's first message reached a script message handler
 *   answer:NAME    the first answer to the page's command NAME left
 *   page           the page's navigation started (the page's clock)
 *   fcp            the page's first contentful paint (the page's clock)
 *   parsed, loaded the page's DOMContentLoaded and load events (the page's clock)
 *   rendered       the program's root element got its first child (the page's clock)
 *   seen           the element TARSEL_WINDOW_PROBE_PAINT is in the page (the page's clock)
 *   painted        the element TARSEL_WINDOW_PROBE_PAINT (a CSS selector) was
 *                  in the page at a rendering update, and the next one ran
 *   server:start, server:end   the page's first request whose address holds
 *                  TARSEL_WINDOW_PROBE_SERVER (the page's clock)
 *
 * It wraps a few exported GLib, GTK and WebKit functions, calls the real
 * ones, and adds a user script and a message handler "tarselprobe" of its
 * own to the view. The web processes the window starts do not inherit it. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <gio/gio.h>
#include <glib-object.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

/* Only the WebKit types this file passes along; the real headers are not needed. */
typedef struct _WebKitWebView WebKitWebView;
typedef struct _WebKitWebContext WebKitWebContext;
typedef struct _WebKitURISchemeRequest WebKitURISchemeRequest;
typedef struct _WebKitUserContentManager WebKitUserContentManager;
typedef struct _WebKitUserScript WebKitUserScript;
typedef struct _WebKitScriptMessageReply WebKitScriptMessageReply;
typedef struct _JSCValue JSCValue;
typedef void (*SchemeCallback)(WebKitURISchemeRequest*, gpointer);

static char* out_path;
static char* paint_selector;
static char* server_part;

static gint64 now_ns(clockid_t clock) {
  struct timespec t;
  clock_gettime(clock, &t);
  return (gint64)t.tv_sec * 1000000000LL + t.tv_nsec;
}

static void mark_at(const char* name, gint64 ns) {
  if (!out_path) return;
  char line[512];
  int n = snprintf(line, sizeof line, "%s %lld\n", name, (long long)ns);
  if (n <= 0 || n >= (int)sizeof line) return;
  int fd = open(out_path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  if (fd < 0) return;
  ssize_t w = write(fd, line, (size_t)n);
  (void)w;
  close(fd);
}

static void mark(const char* name) { mark_at(name, now_ns(CLOCK_MONOTONIC)); }

/* Marks once per name. */
static void mark_once(const char* name) {
  static GHashTable* seen;
  if (!seen) seen = g_hash_table_new_full(g_str_hash, g_str_equal, g_free, NULL);
  if (g_hash_table_contains(seen, name)) return;
  g_hash_table_add(seen, g_strdup(name));
  mark(name);
}

static char* take_env(const char* name) {
  const char* v = getenv(name);
  char* copy = v ? strdup(v) : NULL;
  unsetenv(name);
  return copy;
}

__attribute__((constructor)) static void take_settings(void) {
  out_path = take_env("TARSEL_WINDOW_PROBE_OUT");
  paint_selector = take_env("TARSEL_WINDOW_PROBE_PAINT");
  server_part = take_env("TARSEL_WINDOW_PROBE_SERVER");
  unsetenv("LD_PRELOAD");
  mark("exec");
}

#define REAL(name, type)                          \
  static __typeof__(type) real_##name;            \
  if (!real_##name) real_##name = (type)dlsym(RTLD_NEXT, #name)

/* --- GTK and the web context --- */

gboolean gtk_init_check(int* argc, char*** argv) {
  REAL(gtk_init_check, gboolean (*)(int*, char***));
  gboolean ok = real_gtk_init_check(argc, argv);
  mark_once("gtk");
  return ok;
}

void gtk_init(int* argc, char*** argv) {
  REAL(gtk_init, void (*)(int*, char***));
  real_gtk_init(argc, argv);
  mark_once("gtk");
}

int g_application_run(GApplication* app, int argc, char** argv) {
  REAL(g_application_run, int (*)(GApplication*, int, char**));
  mark_once("run");
  return real_g_application_run(app, argc, argv);
}

WebKitWebContext* webkit_web_context_new(void) {
  REAL(webkit_web_context_new, WebKitWebContext * (*)(void));
  WebKitWebContext* c = real_webkit_web_context_new();
  mark_once("context");
  return c;
}

WebKitWebContext* webkit_web_context_new_with_website_data_manager(gpointer manager) {
  REAL(webkit_web_context_new_with_website_data_manager, WebKitWebContext * (*)(gpointer));
  WebKitWebContext* c = real_webkit_web_context_new_with_website_data_manager(manager);
  mark_once("context");
  return c;
}

/* WebKit starts its helper processes through GSubprocessLauncher (directly,
 * or bubblewrap with the helper among its arguments). */
GSubprocess* g_subprocess_launcher_spawnv(GSubprocessLauncher* launcher, const gchar* const* argv, GError** error) {
  REAL(g_subprocess_launcher_spawnv, GSubprocess * (*)(GSubprocessLauncher*, const gchar* const*, GError**));
  for (const gchar* const* a = argv; a && *a; ++a) {
    if (strstr(*a, "WebKitWebProcess")) {
      mark_once("spawn:web");
      break;
    }
    if (strstr(*a, "WebKitNetworkProcess")) {
      mark_once("spawn:network");
      break;
    }
  }
  return real_g_subprocess_launcher_spawnv(launcher, argv, error);
}

/* --- the program's own scheme --- */

struct Scheme {
  SchemeCallback callback;
  gpointer data;
};

static void on_scheme_request(WebKitURISchemeRequest* request, gpointer user_data) {
  REAL(webkit_uri_scheme_request_get_path, const gchar* (*)(WebKitURISchemeRequest*));
  struct Scheme* s = user_data;
  const gchar* path = real_webkit_uri_scheme_request_get_path(request);
  char name[400];
  snprintf(name, sizeof name, "request:%s", path ? path : "");
  mark_once(name);
  s->callback(request, s->data);
}

void webkit_web_context_register_uri_scheme(WebKitWebContext* context, const gchar* scheme, SchemeCallback callback,
                                            gpointer data, GDestroyNotify destroy) {
  REAL(webkit_web_context_register_uri_scheme,
       void (*)(WebKitWebContext*, const gchar*, SchemeCallback, gpointer, GDestroyNotify));
  struct Scheme* s = g_new0(struct Scheme, 1); /* lives as long as the context: the process */
  s->callback = callback;
  s->data = data;
  (void)destroy;
  real_webkit_web_context_register_uri_scheme(context, scheme, on_scheme_request, s, NULL);
}

/* --- the page's commands and their answers --- */

static GHashTable* pending; /* reply -> command name */

static gboolean on_command(gpointer manager, JSCValue* value, WebKitScriptMessageReply* reply, gpointer data) {
  REAL(jsc_value_to_string, char* (*)(JSCValue*));
  (void)manager, (void)data;
  mark_once("command");
  char* text = real_jsc_value_to_string(value);
  const char* at = text ? strstr(text, "\"cmd\":\"") : NULL;
  if (at) {
    at += 7;
    const char* end = strchr(at, '"');
    if (end) {
      if (!pending) pending = g_hash_table_new_full(g_direct_hash, g_direct_equal, NULL, g_free);
      g_hash_table_insert(pending, reply, g_strndup(at, (gsize)(end - at)));
    }
  }
  g_free(text);
  return FALSE; /* the program's handler answers the message */
}

static void note_answer(WebKitScriptMessageReply* reply) {
  const char* cmd = pending ? g_hash_table_lookup(pending, reply) : NULL;
  if (!cmd) return;
  char name[200];
  snprintf(name, sizeof name, "answer:%s", cmd);
  mark_once(name);
  g_hash_table_remove(pending, reply);
}

void webkit_script_message_reply_return_value(WebKitScriptMessageReply* reply, JSCValue* value) {
  REAL(webkit_script_message_reply_return_value, void (*)(WebKitScriptMessageReply*, JSCValue*));
  note_answer(reply);
  real_webkit_script_message_reply_return_value(reply, value);
}

void webkit_script_message_reply_return_error_message(WebKitScriptMessageReply* reply, const char* message) {
  REAL(webkit_script_message_reply_return_error_message, void (*)(WebKitScriptMessageReply*, const char*));
  note_answer(reply);
  real_webkit_script_message_reply_return_error_message(reply, message);
}

typedef gulong (*connect_fn)(gpointer, const gchar*, GCallback, gpointer, GClosureNotify, GConnectFlags);

gulong g_signal_connect_data(gpointer instance, const gchar* signal, GCallback handler, gpointer data,
                             GClosureNotify destroy, GConnectFlags flags) {
  REAL(g_signal_connect_data, connect_fn);
  if (signal && strncmp(signal, "script-message-with-reply-received", 34) == 0)
    real_g_signal_connect_data(instance, signal, G_CALLBACK(on_command), NULL, NULL, (GConnectFlags)0);
  return real_g_signal_connect_data(instance, signal, handler, data, destroy, flags);
}

/* --- the page's own marks --- */

/* The page's clock is wall time in milliseconds; marks are monotonic. The
 * signal of the GTK 3 API hands a WebKitJavascriptResult. */
static void on_page_mark(gpointer manager, gpointer result, gpointer data) {
  REAL(jsc_value_to_string, char* (*)(JSCValue*));
  REAL(webkit_javascript_result_get_js_value, JSCValue * (*)(gpointer));
  (void)manager, (void)data;
  gint64 mono = now_ns(CLOCK_MONOTONIC), wall = now_ns(CLOCK_REALTIME);
  char* text = real_jsc_value_to_string(real_webkit_javascript_result_get_js_value(result));
  char name[64];
  double ms = 0;
  if (text && sscanf(text, "%63s %lf", name, &ms) == 2) {
    if (strcmp(name, "painted") == 0)
      mark_once(name); /* when the UI process, which shows the frames, hears of it */
    else
      mark_at(name, mono - (wall - (gint64)(ms * 1e6)));
  }
  g_free(text);
}

static const char* kScript =
    "(() => {\n"
    "  const selector = %s, server = %s;\n"
    "  const post = (name, at) => window.webkit.messageHandlers.tarselprobe.postMessage(\n"
    "    name + ' ' + (performance.timeOrigin + at));\n"
    "  post('page', 0);\n"
    "  let seen = false;\n"
    "  const check = () => {\n"
    "    if (seen || !selector || !document.querySelector(selector)) return;\n"
    "    seen = true;\n"
    "    post('seen', performance.now());\n"
    "    watch.disconnect();\n"
    "    requestAnimationFrame(() => requestAnimationFrame(() => post('painted', performance.now())));\n"
    "  };\n"
    "  const root = () => {\n"
    "    const r = document.getElementById('root');\n"
    "    if (r && r.firstChild && !root.done) { root.done = true; post('rendered', performance.now()); }\n"
    "  };\n"
    "  document.addEventListener('DOMContentLoaded', () => post('parsed', performance.now()));\n"
    "  window.addEventListener('load', () => post('loaded', performance.now()));\n"
    "  const watch = new MutationObserver(() => { root(); check(); });\n"
    "  watch.observe(document, { childList: true, subtree: true });\n"
    "  try {\n"
    "    new PerformanceObserver((list) => {\n"
    "      for (const e of list.getEntries()) {\n"
    "        if (e.entryType === 'paint' && e.name === 'first-contentful-paint') post('fcp', e.startTime);\n"
    "        if (e.entryType === 'resource' && server && e.name.includes(server)) {\n"
    "          post('server:start', e.startTime);\n"
    "          post('server:end', e.responseEnd);\n"
    "          server = '';\n"
    "        }\n"
    "      }\n"
    "    }).observe({ entryTypes: ['paint', 'resource'] });\n"
    "  } catch (e) {}\n"
    "})();\n";

static void add_probe_to(WebKitWebView* view) {
  static GHashTable* done;
  if (!done) done = g_hash_table_new(g_direct_hash, g_direct_equal);
  if (g_hash_table_contains(done, view)) return;
  g_hash_table_add(done, view);

  REAL(webkit_web_view_get_user_content_manager, WebKitUserContentManager * (*)(WebKitWebView*));
  REAL(webkit_user_content_manager_register_script_message_handler,
       gboolean (*)(WebKitUserContentManager*, const gchar*, const gchar*));
  REAL(webkit_user_script_new, WebKitUserScript * (*)(const gchar*, int, int, const gchar* const*, const gchar* const*));
  REAL(webkit_user_content_manager_add_script, void (*)(WebKitUserContentManager*, WebKitUserScript*));
  REAL(webkit_user_script_unref, void (*)(WebKitUserScript*));
  REAL(g_signal_connect_data, connect_fn);

  WebKitUserContentManager* ucm = real_webkit_web_view_get_user_content_manager(view);
  real_webkit_user_content_manager_register_script_message_handler(ucm, "tarselprobe", NULL);
  real_g_signal_connect_data(ucm, "script-message-received::tarselprobe", G_CALLBACK(on_page_mark), NULL, NULL,
                             (GConnectFlags)0);
  /* Values as JSON strings; the bench's own selectors hold no quote or backslash. */
  char* selector = g_strdup_printf("'%s'", paint_selector ? paint_selector : "");
  char* server = g_strdup_printf("'%s'", server_part ? server_part : "");
  char* source = g_strdup_printf(kScript, selector, server);
  /* top frame only, at document start */
  WebKitUserScript* script = real_webkit_user_script_new(source, 1, 0, NULL, NULL);
  real_webkit_user_content_manager_add_script(ucm, script);
  real_webkit_user_script_unref(script);
  g_free(source);
  g_free(server);
  g_free(selector);
}

void webkit_web_view_load_uri(WebKitWebView* view, const gchar* uri) {
  REAL(webkit_web_view_load_uri, void (*)(WebKitWebView*, const gchar*));
  add_probe_to(view);
  mark_once("load");
  real_webkit_web_view_load_uri(view, uri);
}

void webkit_web_view_load_html(WebKitWebView* view, const gchar* html, const gchar* base) {
  REAL(webkit_web_view_load_html, void (*)(WebKitWebView*, const gchar*, const gchar*));
  add_probe_to(view);
  mark_once("load");
  real_webkit_web_view_load_html(view, html, base);
}
