#pragma once
// The decisions behind the window events and the theme: whether the desktop is light or
// dark, what the engine must be told so that pages' CSS agrees, and which events a change
// of a window's size, scale or position raises. The port reports what the toolkit and the
// desktop say; nothing here knows a toolkit.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "message.h"
#include "platform_host.h"

namespace tallowick::shell::bridge {

// What the desktop says about light and dark.
struct ThemeSources {
    // The settings portal's org.freedesktop.appearance color-scheme (0 no preference,
    // 1 prefer dark, 2 prefer light); nullopt while no portal has answered.
    std::optional<std::uint32_t> color_scheme;
    // A theme forced on this process by its environment (GTK_THEME, e.g. "Adwaita:dark"):
    // the window is drawn with it whatever the desktop prefers. "" when none.
    std::string forced_theme;
    // The toolkit's session-wide settings: the dark-theme preference and the theme's name.
    bool prefer_dark = false;
    std::string theme_name;
};

// The one rule: a forced theme decides by its variant; else the portal's preference;
// else the toolkit's dark preference or a dark theme ("-dark" or ":dark" at the end).
[[nodiscard]] Theme desktop_theme(const ThemeSources& sources);

// The engine draws pages' prefers-color-scheme from the toolkit's dark preference first,
// then a "-dark" theme name, then a forced ":dark" variant. What to set in the toolkit's
// settings so that it shows desktop_theme: nullopt when neither a forced theme nor the
// portal decides, and the settings are to follow the desktop's as they are.
struct EngineTheme {
    bool prefer_dark = false;
    // Instead of a dark theme's name, its light variant's; nullopt keeps the name.
    std::optional<std::string> theme_name;

    friend bool operator==(const EngineTheme&, const EngineTheme&) = default;
};
[[nodiscard]] std::optional<EngineTheme> engine_theme(const ThemeSources& sources);

// The desktop's theme as it changes: each update gives the new theme when it differs.
class DesktopTheme {
public:
    explicit DesktopTheme(ThemeSources sources)
        : sources_(std::move(sources)), theme_(desktop_theme(sources_)) {}

    [[nodiscard]] Theme theme() const { return theme_; }
    [[nodiscard]] const ThemeSources& sources() const { return sources_; }

    std::optional<Theme> set_color_scheme(std::optional<std::uint32_t> scheme);
    std::optional<Theme> set_toolkit(bool prefer_dark, std::string theme_name);

private:
    std::optional<Theme> settle();

    ThemeSources sources_;
    Theme theme_;
};

[[nodiscard]] std::string_view theme_name(Theme theme);

struct WindowEvent {
    std::string_view event;
    Json payload;
};

// A resize, a maximise or a scale change passes through several layouts (the toolkit's
// own, then the window manager's answer), and a drag through many positions: a port
// reports a window's geometry once it has been still this long.
inline constexpr unsigned kWindowSettleMs = 100;

// What a layout during a scale change calls for (WindowGeometry::laid_out).
enum class RescaleStep {
    nothing,
    // Lay the window out again, computing its own size at the new scale.
    compute_size,
    // The window has its size at the new scale: start the wait for stillness.
    settle,
};

// One window's size, scale and position as last reported to pages. The first report of
// each only sets where changes are counted from.
//
// Where a window keeps its size in application pixels across a scale change (X11), its
// size at the new scale comes in steps that no length of stillness bounds: the window
// asks the window manager for its old size in the new physical pixels, takes the answer
// at a layout as it is, and only at a later layout computes a size of its own for the new
// scale (e.g. within the monitor's work area, smaller in application pixels), which it
// asks for and is answered again. A port that reports rescaled() holds the scale change
// until the window manager has answered once (configured) and a layout has then computed
// the window's own size with no request unanswered (laid_out).
class WindowGeometry {
public:
    // The window has settled at this inner (content) size, in physical pixels, and scale:
    // a scale change raises window-scale-factor-changed with the new inner size, and an
    // inner size change raises window-resized, once each. Nothing, and nothing counted,
    // while a scale change's size is still to come.
    [[nodiscard]] std::vector<WindowEvent> settled(Size inner, double scale);
    // The window's scale is now this, and it has asked for its size in the new pixels
    // (toolkits say so more than once: only a scale other than the last one counts).
    void rescaled(double scale);
    // The window manager has told the window its size.
    void configured();
    // The window has been laid out; own_size: with a size it computed at its scale, not
    // the window manager's taken as it was, and with no request of its own unanswered.
    [[nodiscard]] RescaleStep laid_out(bool own_size);
    // Whether a scale change waits for its size.
    [[nodiscard]] bool rescaling() const { return rescale_ != Rescale::none; }
    // The window's frame has settled at this position on the screen: window-moved when it
    // differs from the last one.
    [[nodiscard]] std::optional<WindowEvent> moved(Point outer);

private:
    enum class Rescale { none, awaiting_answer, awaiting_own_size };

    Rescale rescale_ = Rescale::none;
    std::optional<double> rescaled_to_;
    std::optional<Size> inner_;
    std::optional<double> scale_;
    std::optional<Point> outer_;
};

}  // namespace tallowick::shell::bridge
