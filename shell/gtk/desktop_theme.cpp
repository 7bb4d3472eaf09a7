#include "desktop_theme.h"

#include <memory>
#include <optional>
#include <string>

#include "fatal.h"
#include "gobject_ptr.h"
#include "window_state.h"

namespace tallowick::shell::gtk {
namespace {

constexpr char kPortal[] = "org.freedesktop.portal.Desktop";
constexpr char kPortalPath[] = "/org/freedesktop/portal/desktop";
constexpr char kSettings[] = "org.freedesktop.portal.Settings";
constexpr char kAppearance[] = "org.freedesktop.appearance";
constexpr char kColorScheme[] = "color-scheme";
constexpr char kPreferDark[] = "gtk-application-prefer-dark-theme";
constexpr char kThemeName[] = "gtk-theme-name";
constexpr char kWatchKey[] = "tallowick-desktop-theme";

struct ToolkitTheme {
    bool prefer_dark = false;
    std::string theme_name;
};

ToolkitTheme read_toolkit(GtkSettings* settings) {
    gboolean dark = FALSE;
    char* name = nullptr;
    g_object_get(settings, kPreferDark, &dark, kThemeName, &name, nullptr);
    GCharPtr owned(name);
    return {dark != FALSE, name != nullptr ? name : ""};
}

bridge::ThemeSources start_sources(GtkSettings* settings) {
    const char* forced = g_getenv("GTK_THEME");
    bridge::ThemeSources sources;
    sources.forced_theme = forced != nullptr ? forced : "";
    if (settings != nullptr) {
        auto toolkit = read_toolkit(settings);
        sources.prefer_dark = toolkit.prefer_dark;
        sources.theme_name = std::move(toolkit.theme_name);
    }
    return sources;
}

// The portal's color-scheme value from a Read reply's or a SettingChanged signal's
// variant; some versions of the portal wrap it in one more variant.
std::optional<std::uint32_t> color_scheme_of(GVariant* value) {
    GVariantPtr current(g_variant_ref(value));
    while (g_variant_is_of_type(current.get(), G_VARIANT_TYPE_VARIANT)) {
        current.reset(g_variant_get_variant(current.get()));
    }
    if (!g_variant_is_of_type(current.get(), G_VARIANT_TYPE_UINT32)) return std::nullopt;
    return g_variant_get_uint32(current.get());
}

class ThemeWatch {
public:
    ThemeWatch(PortState& native, GtkSettings* settings, GDBusConnection* bus)
        : native_(native),
          settings_(settings),
          theme_(start_sources(settings)),
          cancellable_(g_cancellable_new()) {
        if (bus != nullptr) bus_.reset(G_DBUS_CONNECTION(g_object_ref(bus)));
    }
    ThemeWatch(const ThemeWatch&) = delete;
    ThemeWatch& operator=(const ThemeWatch&) = delete;
    ~ThemeWatch() {
        // A Read still on its way answers into a watch that is gone: it is dropped.
        g_cancellable_cancel(cancellable_.get());
        if (settings_ != nullptr) g_signal_handlers_disconnect_by_data(settings_, this);
        if (bus_ && subscription_ != 0)
            g_dbus_connection_signal_unsubscribe(bus_.get(), subscription_);
        if (name_watch_ != 0) g_bus_unwatch_name(name_watch_);
    }

    void start() {
        apply();  // a forced theme decides from the start
        if (settings_ != nullptr) {
            for (const char* property : {kPreferDark, kThemeName}) {
                const std::string signal = std::string("notify::") + property;
                g_signal_connect(settings_, signal.c_str(), G_CALLBACK(&toolkit_cb), this);
            }
        }
        if (!bus_) return;
        // Signals only from whoever owns the portal's name.
        subscription_ = g_dbus_connection_signal_subscribe(
            bus_.get(), kPortal, kSettings, "SettingChanged", kPortalPath, kAppearance,
            G_DBUS_SIGNAL_FLAGS_NONE, &setting_changed_cb, this, nullptr);
        name_watch_ =
            g_bus_watch_name_on_connection(bus_.get(), kPortal, G_BUS_NAME_WATCHER_FLAGS_NONE,
                                           &appeared_cb, &vanished_cb, this, nullptr);
    }

    [[nodiscard]] bridge::Theme theme() const { return theme_.theme(); }
    // Cancelled when the watch goes, for the portal calls whose answers it takes.
    [[nodiscard]] GCancellable* cancellable() const { return cancellable_.get(); }

    void color_scheme(std::optional<std::uint32_t> scheme) {
        update([&] { (void)theme_.set_color_scheme(scheme); });
    }

    // Reads the portal's color-scheme; `done` gets the answer (nullopt: none), unless
    // `cancellable` is cancelled first: then `done` is dropped unrun.
    static void read_portal(GDBusConnection* bus, GCancellable* cancellable,
                            std::function<void(std::optional<std::uint32_t>)> done) {
        using Done = std::function<void(std::optional<std::uint32_t>)>;
        g_dbus_connection_call(
            bus, kPortal, kPortalPath, kSettings, "Read",
            g_variant_new("(ss)", kAppearance, kColorScheme), G_VARIANT_TYPE("(v)"),
            G_DBUS_CALL_FLAGS_NO_AUTO_START, 1000, cancellable,
            [](GObject* source, GAsyncResult* result, gpointer data) noexcept {
                std::unique_ptr<Done> owned(static_cast<Done*>(data));
                guard_system_callback("color-scheme", [&] {
                    GErrorPtr error;
                    const GVariantPtr reply(g_dbus_connection_call_finish(
                        G_DBUS_CONNECTION(source), result, GErrorOut(error)));
                    if (g_error_matches(error.get(), G_IO_ERROR, G_IO_ERROR_CANCELLED)) return;
                    std::optional<std::uint32_t> scheme;
                    if (reply) {
                        const GVariantPtr value(g_variant_get_child_value(reply.get(), 0));
                        scheme = color_scheme_of(value.get());
                    }
                    (*owned)(scheme);
                });
            },
            new Done(std::move(done)));
    }

private:
    // Changes the sources, tells the engine, and raises the event if the theme changed.
    template <class Change>
    void update(Change change) {
        const bridge::Theme before = theme_.theme();
        change();
        apply();
        const bridge::Theme now = theme_.theme();
        if (now == before || !native_.bridge.environment) return;
        const std::string name(bridge::theme_name(now));
        std::vector<std::string> labels;
        for (const auto& [label, window] : native_.windows.all()) labels.push_back(label);
        for (const auto& label : labels) {
            native_.bridge.environment->window_event(label, bridge::kWindowThemeChanged, name);
        }
    }

    // Tells the engine (through GTK's settings, which it reads) what the rule decided, or
    // gives the settings back to the desktop when the desktop's own settings decide.
    void apply() {
        if (settings_ == nullptr) return;
        const auto engine = bridge::engine_theme(theme_.sources());
        if (engine == applied_) return;
        applying_ = true;
        if (engine) {
            g_object_set(settings_, kPreferDark, engine->prefer_dark ? TRUE : FALSE, nullptr);
            if (engine->theme_name) {
                g_object_set(settings_, kThemeName, engine->theme_name->c_str(), nullptr);
            } else if (applied_ && applied_->theme_name) {
                gtk_settings_reset_property(settings_, kThemeName);
            }
        } else {
            gtk_settings_reset_property(settings_, kPreferDark);
            gtk_settings_reset_property(settings_, kThemeName);
        }
        applying_ = false;
        const bool was_overriding = applied_.has_value();
        applied_ = engine;
        // Back to the desktop's own values: they may have changed meanwhile.
        if (was_overriding && !engine) read_desktop_settings();
    }

    void read_desktop_settings() {
        auto toolkit = read_toolkit(settings_);
        (void)theme_.set_toolkit(toolkit.prefer_dark, std::move(toolkit.theme_name));
    }

    void toolkit_changed() {
        // While this program sets them, the settings hold its own values, not the desktop's.
        if (applying_ || applied_) return;
        update([&] { read_desktop_settings(); });
    }

    static void toolkit_cb(GObject*, GParamSpec*, gpointer data) noexcept {
        guard_system_callback("theme settings",
                              [&] { static_cast<ThemeWatch*>(data)->toolkit_changed(); });
    }

    static void setting_changed_cb(GDBusConnection*, const char*, const char*, const char*,
                                   const char*, GVariant* parameters, gpointer data) noexcept {
        guard_system_callback("SettingChanged", [&] {
            if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE("(ssv)"))) return;
            const char* name_space = nullptr;
            const char* key = nullptr;
            GVariant* value = nullptr;
            g_variant_get(parameters, "(&s&sv)", &name_space, &key, &value);
            const GVariantPtr owned(value);
            if (std::string_view(name_space) == kAppearance &&
                std::string_view(key) == kColorScheme) {
                static_cast<ThemeWatch*>(data)->color_scheme(color_scheme_of(value));
            }
        });
    }

    static void appeared_cb(GDBusConnection*, const char*, const char*, gpointer data) noexcept {
        auto* watch = static_cast<ThemeWatch*>(data);
        guard_system_callback("portal appeared", [&] {
            read_portal(
                watch->bus_.get(), watch->cancellable(),
                [watch](std::optional<std::uint32_t> scheme) { watch->color_scheme(scheme); });
        });
    }

    static void vanished_cb(GDBusConnection*, const char*, gpointer data) noexcept {
        guard_system_callback("portal vanished",
                              [&] { static_cast<ThemeWatch*>(data)->color_scheme(std::nullopt); });
    }

    PortState& native_;
    GtkSettings* settings_;  // GTK's, for the program's lifetime
    GObjectPtr<GDBusConnection> bus_;
    bridge::DesktopTheme theme_;
    std::optional<bridge::EngineTheme> applied_;
    bool applying_ = false;
    GObjectPtr<GCancellable> cancellable_;
    guint subscription_ = 0;
    guint name_watch_ = 0;
};

ThemeWatch* find_watch(PortState& native) {
    if (native.loop.application == nullptr) return nullptr;
    return static_cast<ThemeWatch*>(
        g_object_get_data(G_OBJECT(native.loop.application), kWatchKey));
}

GDBusConnection* application_bus(PortState& native) {
    // The application's own session-bus connection: none is opened for this.
    return native.loop.application != nullptr
               ? g_application_get_dbus_connection(G_APPLICATION(native.loop.application))
               : nullptr;
}

}  // namespace

void watch_desktop_theme(PortState& native) {
    if (native.loop.application == nullptr || find_watch(native) != nullptr) return;
    auto* watch = new ThemeWatch(native, gtk_settings_get_default(), application_bus(native));
    g_object_set_data_full(G_OBJECT(native.loop.application), kWatchKey, watch,
                           [](gpointer data) { delete static_cast<ThemeWatch*>(data); });
    watch->start();
}

void query_desktop_theme(PortState& native, std::function<void(bridge::Theme)> done) {
    ThemeWatch* watch = find_watch(native);
    GDBusConnection* bus = application_bus(native);
    if (watch == nullptr) {
        // No watch (no application object): the rule on what can be read now.
        auto sources = start_sources(gtk_settings_get_default());
        if (bus == nullptr) return done(bridge::desktop_theme(sources));
        // Nothing here can go before the answer: it carries all it needs.
        ThemeWatch::read_portal(bus, nullptr,
                                [sources, done = std::move(done)](auto scheme) mutable {
                                    sources.color_scheme = scheme;
                                    done(bridge::desktop_theme(sources));
                                });
        return;
    }
    if (bus == nullptr) return done(watch->theme());
    ThemeWatch::read_portal(bus, watch->cancellable(),
                            [watch, done = std::move(done)](auto scheme) {
                                watch->color_scheme(scheme);
                                done(watch->theme());
                            });
}

}  // namespace tallowick::shell::gtk
