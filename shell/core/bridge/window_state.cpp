#include "window_state.h"

#include "page_environment.h"

namespace tallowick::shell::bridge {
namespace {

bool dark_variant(std::string_view name) {
    return name.ends_with("-dark") || name.ends_with(":dark");
}

Json size_json(const Size& size) { return {{"width", size.width}, {"height", size.height}}; }

}  // namespace

Theme desktop_theme(const ThemeSources& sources) {
    if (!sources.forced_theme.empty()) {
        return dark_variant(sources.forced_theme) ? Theme::dark : Theme::light;
    }
    if (sources.color_scheme == 1u) return Theme::dark;
    if (sources.color_scheme == 2u) return Theme::light;
    return sources.prefer_dark || dark_variant(sources.theme_name) ? Theme::dark : Theme::light;
}

std::optional<EngineTheme> engine_theme(const ThemeSources& sources) {
    // The toolkit's session-wide settings decide on their own: the engine reads them too.
    const bool portal_decides = sources.color_scheme == 1u || sources.color_scheme == 2u;
    if (sources.forced_theme.empty() && !portal_decides) return std::nullopt;
    const Theme theme = desktop_theme(sources);
    EngineTheme engine{theme == Theme::dark, std::nullopt};
    if (theme == Theme::light && sources.theme_name.ends_with("-dark")) {
        engine.theme_name = sources.theme_name.substr(0, sources.theme_name.size() - 5);
    }
    return engine;
}

std::optional<Theme> DesktopTheme::set_color_scheme(std::optional<std::uint32_t> scheme) {
    sources_.color_scheme = scheme;
    return settle();
}

std::optional<Theme> DesktopTheme::set_toolkit(bool prefer_dark, std::string theme_name) {
    sources_.prefer_dark = prefer_dark;
    sources_.theme_name = std::move(theme_name);
    return settle();
}

std::optional<Theme> DesktopTheme::settle() {
    const Theme now = desktop_theme(sources_);
    if (now == theme_) return std::nullopt;
    theme_ = now;
    return now;
}

std::string_view theme_name(Theme theme) { return theme == Theme::dark ? "dark" : "light"; }

std::vector<WindowEvent> WindowGeometry::settled(Size inner, double scale) {
    std::vector<WindowEvent> events;
    if (rescaling()) return events;
    const bool scale_changed = scale_ && *scale_ != scale;
    const bool size_changed =
        inner_ && (inner_->width != inner.width || inner_->height != inner.height);
    inner_ = inner;
    scale_ = scale;
    if (scale_changed) {
        events.push_back(
            {kWindowScaleFactorChanged, {{"scaleFactor", scale}, {"size", size_json(inner)}}});
    }
    if (size_changed) events.push_back({kWindowResized, size_json(inner)});
    return events;
}

void WindowGeometry::rescaled(double scale) {
    const std::optional<double> last = rescaled_to_ ? rescaled_to_ : scale_;
    if (!last || *last == scale) return;
    rescaled_to_ = scale;
    rescale_ = Rescale::awaiting_answer;
}

void WindowGeometry::configured() {
    if (rescale_ == Rescale::awaiting_answer) rescale_ = Rescale::awaiting_own_size;
}

RescaleStep WindowGeometry::laid_out(bool own_size) {
    if (rescale_ != Rescale::awaiting_own_size) return RescaleStep::nothing;
    if (!own_size) return RescaleStep::compute_size;
    rescale_ = Rescale::none;
    return RescaleStep::settle;
}

std::optional<WindowEvent> WindowGeometry::moved(Point outer) {
    const bool changed = outer_ && (outer_->x != outer.x || outer_->y != outer.y);
    outer_ = outer;
    if (!changed) return std::nullopt;
    return WindowEvent{kWindowMoved, {{"x", outer.x}, {"y", outer.y}}};
}

}  // namespace tallowick::shell::bridge
