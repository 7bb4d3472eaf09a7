#include "rendering_path.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace tallowick::shell::engine {
namespace {

constexpr RenderingPath kCpu{.renderer = ToolkitRenderer::cpu,
                             .acceleration = EngineAcceleration::never};
constexpr RenderingPath kDefaults{};

struct RendererCase {
    const char* name;
    GlFacts gl;
    RenderingPath expected;
};

void PrintTo(const RendererCase& row, std::ostream* out) { *out << row.name; }

class RenderingPathTest : public testing::TestWithParam<RendererCase> {};

TEST_P(RenderingPathTest, Chooses) {
    EXPECT_EQ(choose_rendering_path(GetParam().gl), GetParam().expected)
        << describe_gl(GetParam().gl);
}

// GL_RENDERER and GL_VENDOR as these drivers report them.
INSTANTIATE_TEST_SUITE_P(
    Cases, RenderingPathTest,
    testing::Values(
        RendererCase{"no_gl", {}, kCpu},
        RendererCase{"no_gl_despite_a_name",
                     {false, "Mesa Intel(R) UHD Graphics 620 (KBL GT2)", "Intel"},
                     kCpu},
        RendererCase{"llvmpipe", {true, "llvmpipe (LLVM 15.0.6, 256 bits)", "Mesa"}, kCpu},
        RendererCase{"llvmpipe_old_vendor",
                     {true, "llvmpipe (LLVM 11.0.1, 256 bits)", "VMware, Inc."},
                     kCpu},
        RendererCase{"softpipe", {true, "softpipe", "VMware, Inc."}, kCpu},
        RendererCase{"swrast", {true, "Software Rasterizer", "Mesa Project"}, kCpu},
        RendererCase{
            "zink_on_lavapipe",
            {true, "zink Vulkan 1.3(llvmpipe (LLVM 15.0.6, 256 bits) (MESA_LLVMPIPE))", "Mesa"},
            kCpu},
        RendererCase{"virgl_on_host_llvmpipe",
                     {true, "virgl (LLVMPIPE (LLVM 15.0.6, 256 bits))", "Mesa"},
                     kCpu},
        RendererCase{"swiftshader", {true, "Google SwiftShader", "Google Inc."}, kCpu},
        RendererCase{"apple_software", {true, "Apple Software Renderer", "Apple Inc."}, kCpu},
        RendererCase{
            "vmware_svga3d", {true, "SVGA3D; build: RELEASE;  LLVM;", "VMware, Inc."}, kDefaults},
        RendererCase{"virgl", {true, "virgl", "Red Hat"}, kDefaults},
        RendererCase{"virgl_on_host_gpu",
                     {true, "virgl (Mesa Intel(R) UHD Graphics 620 (KBL GT2))", "Mesa"},
                     kDefaults},
        RendererCase{
            "intel", {true, "Mesa Intel(R) UHD Graphics 620 (KBL GT2)", "Intel"}, kDefaults},
        RendererCase{
            "amd",
            {true, "AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49, 6.1.0-18-amd64)", "AMD"},
            kDefaults},
        RendererCase{
            "nvidia", {true, "NVIDIA GeForce RTX 3060/PCIe/SSE2", "NVIDIA Corporation"}, kDefaults},
        RendererCase{"nouveau", {true, "NV136", "Mesa"}, kDefaults},
        RendererCase{"apple", {true, "Apple M1", "Apple"}, kDefaults},
        RendererCase{"unnamed_renderer", {true, "", ""}, kDefaults}),
    [](const testing::TestParamInfo<RendererCase>& info) { return std::string(info.param.name); });

TEST(DescribeGlTest, NamesKindRendererAndVendor) {
    EXPECT_EQ(describe_gl({}), "no GL");
    EXPECT_EQ(describe_gl({true, "llvmpipe (LLVM 15.0.6, 256 bits)", "Mesa"}),
              "software GL (llvmpipe (LLVM 15.0.6, 256 bits), Mesa)");
    EXPECT_EQ(describe_gl({true, "Apple M1", ""}), "hardware GL (Apple M1)");
    EXPECT_EQ(describe_gl({true, "", ""}), "hardware GL (unnamed renderer)");
}

}  // namespace
}  // namespace tallowick::shell::engine
