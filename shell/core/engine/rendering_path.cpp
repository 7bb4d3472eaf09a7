#include "rendering_path.h"

#include <algorithm>
#include <cctype>

namespace tallowick::shell::engine {
namespace {

// Lower-case fragments of the GL_RENDERER strings of GLs that draw on the CPU: Mesa's
// llvmpipe (also behind zink and virgl when the host itself has no GPU), softpipe and the
// classic swrast ("Software Rasterizer"), Google's SwiftShader, Apple's "Software
// Renderer" and Windows' "GDI Generic".
constexpr std::string_view kSoftwareRenderers[] = {
    "llvmpipe",    "softpipe",          "software rasterizer", "swrast",
    "swiftshader", "software renderer", "gdi generic",
};

std::string lower(std::string_view text) {
    std::string result(text);
    std::ranges::transform(result, result.begin(),
                           [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return result;
}

}  // namespace

bool is_software_renderer(std::string_view renderer) {
    const std::string name = lower(renderer);
    return std::ranges::any_of(kSoftwareRenderers, [&](std::string_view fragment) {
        return name.find(fragment) != std::string::npos;
    });
}

RenderingPath choose_rendering_path(const GlFacts& gl) {
    if (!gl.available || is_software_renderer(gl.renderer)) {
        return {.renderer = ToolkitRenderer::cpu, .acceleration = EngineAcceleration::never};
    }
    return {};
}

std::string describe_gl(const GlFacts& gl) {
    if (!gl.available) return "no GL";
    std::string text = is_software_renderer(gl.renderer) ? "software GL (" : "hardware GL (";
    text += gl.renderer.empty() ? "unnamed renderer" : gl.renderer;
    if (!gl.vendor.empty()) {
        text += ", ";
        text += gl.vendor;
    }
    return text + ")";
}

}  // namespace tallowick::shell::engine
