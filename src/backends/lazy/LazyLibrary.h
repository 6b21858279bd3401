#pragma once
// Libraries the first frame does not need, opened when first used instead of
// when the program starts. Every library on the program's link line is loaded
// and bound before main (about a third of a bare launch here, for curl,
// SDL_mixer, SDL_image and librsvg with cairo and their own dependencies), and
// each library loaded later (the GL driver) looks its symbols up past all of
// them. So the program does not link these four: the functions of theirs that
// we call are defined in this folder (CurlCalls.cpp, MixerCalls.cpp, ...) with
// the library's own declarations, and each forwards to the library's function,
// found with dlsym in a library opened with dlopen (RTLD_LOCAL) on the first
// call of any of them.
//
// A subsystem asks Load() before its first call: false (said once in the log)
// when the library cannot be opened, and the subsystem goes without it as it
// would without a device or a network (a silent game, no downloads, no SVG
// drawn). A call through a library that is not there is a fault of ours: it is
// logged and the program stops.
#include <string>

namespace engine {

class LazyLibrary {
public:
    constexpr LazyLibrary(const char* what, const char* soname) : m_what(what), m_soname(soname) {}
    LazyLibrary(const LazyLibrary&) = delete;
    LazyLibrary& operator=(const LazyLibrary&) = delete;

    // Opens the library once (thread-safe); true when it is there.
    bool Load();
    bool Loaded() const;
    // The address of a function or variable of the library or of what it
    // links; null when it has none by that name (or is not there).
    void* Symbol(const char* name);
    // The file it was opened from (empty when not loaded).
    std::string Path();
    // Symbol, for the forwarding definitions: stops the program when missing.
    void* Require(const char* name);

    static LazyLibrary& Curl();
    static LazyLibrary& Mixer();
    static LazyLibrary& Image();
    static LazyLibrary& Svg();        // librsvg; cairo and GLib's object calls through its dependencies
    static LazyLibrary& Mosquitto();  // the MQTT client of online matches (with OpenSSL)

private:
    const char* m_what;
    const char* m_soname;
    void* m_handle = nullptr;
    int m_state = 0;  // 0 not tried, 1 loaded, 2 failed; guarded by the library's once flag
};

}  // namespace engine

// Defines `name` (declared by the library's header) to forward to the library's own.
#define CARROM_LAZY_CALL(library, ret, name, params, args)                                            \
    extern "C" ret name params {                                                                      \
        using Fn = ret(*) params;                                                                     \
        static const Fn real = reinterpret_cast<Fn>(::engine::LazyLibrary::library().Require(#name)); \
        return real args;                                                                             \
    }
