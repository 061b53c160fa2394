// Which OpenGL renderers count as CPU rasterisers, for which the window takes SDL's software renderer.
#include "engine/sdl/window_renderer.h"

#include <gtest/gtest.h>

namespace {

TEST(WindowRenderer, TellsCpuRasterisersFromGraphicsCards) {
    struct Case {
        const char* name;
        bool cpu;
    };
    for (const Case& c :
         {Case{"llvmpipe (LLVM 15.0.6, 256 bits)", true}, Case{"softpipe", true},
          Case{"Mesa DRI Intel(R) Software Rasterizer", true}, Case{"SWR (LLVM 12.0.0, 256 bits)", true},
          Case{"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
          Case{"AMD Radeon RX 6600 (navi23, LLVM 15.0.6)", false},
          Case{"NVIDIA GeForce GTX 1050/PCIe/SSE2", false}, Case{"virgl (Virtio-GPU)", false},
          Case{"", false}}) {
        EXPECT_EQ(engine::isCpuRasteriser(c.name), c.cpu) << c.name;
    }
}

}  // namespace
