/* Loaded into the program with LD_PRELOAD by the bridge benchmark: when the program
 * registers its first scheme, the engine's bare scheme is registered beside it, and when it
 * registers its message channel ("shell"), the bare message handlers join it on the same
 * content manager. The program itself is the one that ships; its pages can then time its
 * bridge and the bare channels in the same page, turn about. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdlib.h>
#include <string.h>

#include "raw_channels.h"

/* The engine's processes that the program starts do not need it. */
__attribute__((constructor)) static void leave_child_processes_alone(void) {
    unsetenv("LD_PRELOAD");
}

void webkit_web_context_register_uri_scheme(WebKitWebContext* context, const char* scheme,
                                            WebKitURISchemeRequestCallback callback,
                                            gpointer user_data, GDestroyNotify destroy) {
    static void (*real)(WebKitWebContext*, const char*, WebKitURISchemeRequestCallback, gpointer,
                        GDestroyNotify);
    static gboolean raw_registered;
    if (!real) real = dlsym(RTLD_NEXT, "webkit_web_context_register_uri_scheme");
    real(context, scheme, callback, user_data, destroy);
    if (!raw_registered) {
        raw_registered = TRUE;
        raw_channels_register_scheme(context);
    }
}

gboolean webkit_user_content_manager_register_script_message_handler(
    WebKitUserContentManager* content, const char* name, const char* world) {
    static gboolean (*real)(WebKitUserContentManager*, const char*, const char*);
    if (!real)
        real = dlsym(RTLD_NEXT, "webkit_user_content_manager_register_script_message_handler");
    const gboolean registered = real(content, name, world);
    if (registered && strcmp(name, "shell") == 0) raw_channels_add_handlers(content, NULL);
    return registered;
}

/* The shell registers its channel with replies. */
gboolean webkit_user_content_manager_register_script_message_handler_with_reply(
    WebKitUserContentManager* content, const char* name, const char* world) {
    static gboolean (*real)(WebKitUserContentManager*, const char*, const char*);
    if (!real)
        real = dlsym(RTLD_NEXT,
                     "webkit_user_content_manager_register_script_message_handler_with_reply");
    const gboolean registered = real(content, name, world);
    if (registered && strcmp(name, "shell") == 0) raw_channels_add_handlers(content, NULL);
    return registered;
}
