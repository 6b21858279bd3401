#pragma once
// Asks a child process which GL driver a window would draw with, so that this
// process never loads one it will not draw with. Without a GPU the answer is
// a driver that rasterises on the CPU (llvmpipe), and the window then draws
// with SDL's software renderer; but a GL driver once loaded stays mapped for
// the process's life (Mesa with LLVM: about 70 MB resident), even after its
// renderer is gone. The child is this program again, run with kArgument:
// main() answers it with RunChild before anything else starts.
#include <sys/types.h>

#include <string>
#include <vector>

namespace engine {

class GlProbe {
public:
    // The argument with which this program only reports its GL driver and exits.
    static constexpr const char* kArgument = "--probe-gl-renderer";
    // How long a window waits for the answer before it asks in process.
    static constexpr double kTimeoutSeconds = 5;

    // The program answers kArgument (main() calls this): windows may ask a
    // child. Programs that do not (the tests) ask in process.
    static void Enable();
    static bool Enabled();
    // The child's side: starts video, makes an accelerated renderer on a hidden
    // window and prints the GL_RENDERER text when that renderer is GL's (an
    // empty line when it is not, or when there is none). The exit status.
    static int RunChild();

    // Starts `argv` (this program with kArgument, or any command in tests)
    // with its output to us; false when it could not be started.
    bool Start(const std::vector<std::string>& argv);
    bool Start();  // this program, with kArgument
    // Waits up to `timeoutSeconds` for the child's answer. True with its first
    // line in `glRenderer` (empty: no GL) when it exited with status 0; false
    // when it failed, or took too long and was killed.
    bool Finish(std::string& glRenderer, double timeoutSeconds = kTimeoutSeconds);
    ~GlProbe();  // a child never waited for is killed and reaped

private:
    void Reap(bool kill);
    pid_t m_pid = -1;
    int m_out = -1;  // the read end of the child's output
    bool m_exitedCleanly = false;
};

}  // namespace engine
