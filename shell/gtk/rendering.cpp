#include "rendering.h"

#include <epoxy/gl.h>

#include <cstdio>
#include <string>

#include "gobject_ptr.h"
#include "test_certificate_setting.h"

namespace tallowick::shell::gtk {
namespace {

constexpr char kChoiceKey[] = "tallowick-rendering-path";
// The display's renderer name, read by GTK when it realises a window (before GSK_RENDERER).
constexpr char kRendererKey[] = "gsk-renderer";

struct Choice {
    engine::RenderingPath path;
    std::string gl;  // what was found, for reports
    double probe_ms = 0;
};

struct ProbedGl {
    bool available = false;
    std::string renderer;
    std::string vendor;
};

std::string gl_string(GLenum name) {
    const auto* text = reinterpret_cast<const char*>(glGetString(name));
    return text != nullptr ? text : "";
}

// A GL context on the display, made current only to be asked its name. Any failure on the
// way means GTK would have no usable GL either.
ProbedGl probe_gl(GdkDisplay* display) {
    GErrorPtr error;
    if (!gdk_display_prepare_gl(display, GErrorOut(error))) return {};
    GObjectPtr<GdkGLContext> context(gdk_display_create_gl_context(display, GErrorOut(error)));
    if (!context || !gdk_gl_context_realize(context.get(), GErrorOut(error))) return {};
    gdk_gl_context_make_current(context.get());
    ProbedGl found{true, gl_string(GL_RENDERER), gl_string(GL_VENDOR)};
    gdk_gl_context_clear_current();
#if TALLOWICK_HAS_TEST_CERTIFICATE
    // Test builds only: the test display's GL is always software; this stands for a
    // machine whose GL names itself otherwise.
    if (const char* renderer = g_getenv("TALLOWICK_TEST_GL_RENDERER")) found.renderer = renderer;
#endif
    return found;
}

#if TALLOWICK_HAS_TEST_CERTIFICATE
void report_cb(GtkWidget* widget, gpointer) noexcept {
    GskRenderer* renderer = gtk_native_get_renderer(gtk_widget_get_native(widget));
    const auto policy = webkit_settings_get_hardware_acceleration_policy(
        webkit_web_view_get_settings(WEBKIT_WEB_VIEW(widget)));
    const auto* choice = static_cast<const Choice*>(
        g_object_get_data(G_OBJECT(gtk_widget_get_display(widget)), kChoiceKey));
    std::fprintf(stderr, "tallowick-test rendering: toolkit=%s engine=%s gl=\"%s\" probe_ms=%.2f\n",
                 renderer != nullptr ? G_OBJECT_TYPE_NAME(renderer) : "none",
                 policy == WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER ? "never" : "always",
                 choice != nullptr ? choice->gl.c_str() : "not probed",
                 choice != nullptr ? choice->probe_ms : 0.0);
    std::fflush(stderr);
    g_signal_handlers_disconnect_by_func(widget, reinterpret_cast<gpointer>(&report_cb), nullptr);
}
#endif

}  // namespace

void choose_rendering_path(GdkDisplay* display) {
    const gint64 started = g_get_monotonic_time();
    const ProbedGl probed = probe_gl(display);
    const engine::GlFacts facts{probed.available, probed.renderer, probed.vendor};
    auto* choice = new Choice{engine::choose_rendering_path(facts), engine::describe_gl(facts),
                              static_cast<double>(g_get_monotonic_time() - started) / 1000.0};
    // A renderer the user named in GSK_RENDERER comes before ours.
    if (choice->path.renderer == engine::ToolkitRenderer::cpu &&
        g_getenv("GSK_RENDERER") == nullptr) {
        g_object_set_data(G_OBJECT(display), kRendererKey, const_cast<char*>("cairo"));
    }
    g_object_set_data_full(G_OBJECT(display), kChoiceKey, choice,
                           [](gpointer data) { delete static_cast<Choice*>(data); });
}

engine::RenderingPath rendering_path_of(GdkDisplay* display) {
    const auto* choice =
        static_cast<const Choice*>(g_object_get_data(G_OBJECT(display), kChoiceKey));
    return choice != nullptr ? choice->path : engine::RenderingPath{};
}

void report_rendering_path_in_test_builds(WebKitWebView* web_view) {
#if TALLOWICK_HAS_TEST_CERTIFICATE
    g_signal_connect_after(web_view, "map", G_CALLBACK(report_cb), nullptr);
#else
    static_cast<void>(web_view);
#endif
}

}  // namespace tallowick::shell::gtk
