#include <cstring>

#include "app/App.h"
#include "backends/render/GlProbe.h"

int main(int argc, char** argv) {
    // Run again by a window that asks which GL driver it would get.
    if (argc == 2 && std::strcmp(argv[1], engine::GlProbe::kArgument) == 0)
        return engine::GlProbe::RunChild();
    engine::GlProbe::Enable();
    return app::Run(argc, argv);
}
