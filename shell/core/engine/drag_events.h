#pragma once
// The drag-and-drop events the shell raises for pages while something is dragged over
// the web view. Positions are physical pixels from the web view's top-left corner.

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace tallowick::shell::engine {

inline constexpr std::string_view kDragEntered = "drag-entered";
inline constexpr std::string_view kDragOver = "drag-over";
inline constexpr std::string_view kDragDropped = "drag-dropped";
inline constexpr std::string_view kDragLeft = "drag-left";

// A position in the web view in logical (CSS) pixels and the scale factor of its screen:
// the payload carries it in physical pixels, rounded to whole pixels.
[[nodiscard]] nlohmann::json drag_position(double x, double y, int scale_factor);

// {paths, position}: for drag-entered and drag-dropped. `paths` are the dragged files'
// paths (empty when what is dragged is not files, or has no local path).
[[nodiscard]] nlohmann::json drag_payload(const std::vector<std::string>& paths, double x, double y,
                                          int scale_factor);

// {position}: for drag-over.
[[nodiscard]] nlohmann::json drag_over_payload(double x, double y, int scale_factor);

}  // namespace tallowick::shell::engine
