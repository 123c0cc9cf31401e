/* Preloaded into a window under measurement (LD_PRELOAD): notes the moment
 * the page's first message reaches a script message handler with reply,
 * without any change to the program. It wraps g_signal_connect_data: when
 * the program connects to "script-message-with-reply-received", a handler
 * of ours is connected first, so it runs before the program's own. The
 * first call writes CLOCK_MONOTONIC in nanoseconds to the file named by
 * TARSEL_WINDOW_PROBE_OUT. The web processes the window starts do not
 * inherit the probe. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <glib-object.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

typedef gulong (*connect_fn)(gpointer, const gchar*, GCallback, gpointer, GClosureNotify, GConnectFlags);

static char* out_path;
static int noted;

__attribute__((constructor)) static void take_settings(void) {
  const char* out = getenv("TARSEL_WINDOW_PROBE_OUT");
  if (out) out_path = strdup(out);
  unsetenv("TARSEL_WINDOW_PROBE_OUT");
  unsetenv("LD_PRELOAD");
}

static gboolean on_first_message(gpointer manager, gpointer value, gpointer reply, gpointer data) {
  (void)manager, (void)value, (void)reply, (void)data;
  if (noted || !out_path) return FALSE;
  noted = 1;
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  FILE* f = fopen(out_path, "w");
  if (f) {
    fprintf(f, "%lld\n", (long long)now.tv_sec * 1000000000LL + now.tv_nsec);
    fclose(f);
  }
  return FALSE; /* the program's handler answers the message */
}

gulong g_signal_connect_data(gpointer instance, const gchar* signal, GCallback handler, gpointer data,
                             GClosureNotify destroy, GConnectFlags flags) {
  static connect_fn real;
  if (!real) real = (connect_fn)dlsym(RTLD_NEXT, "g_signal_connect_data");
  if (signal && strncmp(signal, "script-message-with-reply-received", 34) == 0)
    real(instance, signal, G_CALLBACK(on_first_message), NULL, NULL, (GConnectFlags)0);
  return real(instance, signal, handler, data, destroy, flags);
}
