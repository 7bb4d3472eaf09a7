#pragma once
// How pages and the window are drawn, chosen from what the machine's GL is. A software GL
// (Mesa's llvmpipe, softpipe, a software rasteriser) makes GL drawing slower and heavier
// than the toolkit's and the engine's own CPU drawing; there both draw without GL.

#include <string>
#include <string_view>

namespace tallowick::shell::engine {

// What the port found out before the first window: whether a GL context could be made
// current at all, and what it names itself (GL_RENDERER, GL_VENDOR).
struct GlFacts {
    bool available = false;
    std::string_view renderer;
    std::string_view vendor;
};

enum class ToolkitRenderer {
    toolkit_default,  // whatever the toolkit picks (GL where it has GL)
    cpu,              // the toolkit's CPU renderer (GTK: cairo)
};

enum class EngineAcceleration {
    engine_default,  // the engine's own policy (composited with GL where it can)
    never,           // no GL compositing: the engine draws pages on the CPU
};

struct RenderingPath {
    ToolkitRenderer renderer = ToolkitRenderer::toolkit_default;
    EngineAcceleration acceleration = EngineAcceleration::engine_default;

    friend bool operator==(const RenderingPath&, const RenderingPath&) = default;
};

// True when `renderer` names a GL that draws on the CPU.
[[nodiscard]] bool is_software_renderer(std::string_view renderer);

// No GL, or a software GL: CPU drawing in the toolkit and the engine. Hardware GL: the
// toolkit's and the engine's defaults, unchanged.
[[nodiscard]] RenderingPath choose_rendering_path(const GlFacts& gl);

// One line for logs and test builds, e.g. "software GL (llvmpipe (LLVM 15.0.6, 256 bits),
// Mesa)".
[[nodiscard]] std::string describe_gl(const GlFacts& gl);

}  // namespace tallowick::shell::engine
