/*
 * Opens each shared library at most once and looks up functions in it by name. The forwarding
 * definitions reach it through Require, which goes by way of Symbol to Load, so the first call
 * opens the library if nobody has asked for it before. The outcome is kept in the library's state,
 * success and failure alike.
 */
#include "backends/lazy/LazyLibrary.h"

#include <dlfcn.h>
#include <link.h>
#include <spdlog/spdlog.h>

#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace engine {

namespace {
// One lock for all the libraries; it guards their state and handle, so two threads never open the
// same one twice.
std::mutex g_loading;
}  // namespace

bool LazyLibrary::Load() {
    std::lock_guard<std::mutex> lock(g_loading);
    // A failure is final for the run: state 2 is not tried again, and the warning appears once.
    if (m_state == 0) {
        // RTLD_NOW resolves the library's functions here, so an unresolved one makes the load fail
        // instead of stopping the program in a later call.
        m_handle = ::dlopen(m_soname, RTLD_NOW | RTLD_LOCAL);
        m_state = m_handle ? 1 : 2;
        if (m_handle)
            spdlog::debug("{}: {} opened", m_what, m_soname);
        else
            spdlog::warn("{} is unavailable: {}", m_what, ::dlerror());
    }
    return m_state == 1;
}

bool LazyLibrary::Loaded() const {
    std::lock_guard<std::mutex> lock(g_loading);
    return m_state == 1;
}

void* LazyLibrary::Symbol(const char* name) {
    if (!Load()) return nullptr;
    // Needs no lock: once loaded, the handle does not change. dlsym also searches the library's
    // dependencies, which is how cairo's functions are found through librsvg.
    return ::dlsym(m_handle, name);
}

std::string LazyLibrary::Path() {
    if (!Load()) return {};
    link_map* map = nullptr;
    if (::dlinfo(m_handle, RTLD_DI_LINKMAP, &map) != 0 || !map || !map->l_name) return {};
    return map->l_name;
}

void* LazyLibrary::Require(const char* name) {
    // Null means either that the library did not open or that it lacks the name; both end the
    // program below.
    if (void* address = Symbol(name)) return address;
    // Said on stderr too: the log may be off.
    std::fprintf(stderr, "%s (%s) has no %s: the program cannot go on\n", m_what, m_soname, name);
    spdlog::critical("{} ({}) has no {}: the program cannot go on", m_what, m_soname, name);
    // Flushes the log first, because abort runs no destructors.
    spdlog::shutdown();
    std::abort();
}

LazyLibrary& LazyLibrary::Curl() {
    // Built on the first call, which the language makes thread-safe. The library is not closed
    // again, so addresses the forwarders have cached stay valid.
    static LazyLibrary library("the web library", "libcurl.so.4");
    return library;
}

LazyLibrary& LazyLibrary::Mixer() {
    static LazyLibrary library("the sound mixer", "libSDL2_mixer-2.0.so.0");
    return library;
}

LazyLibrary& LazyLibrary::Image() {
    static LazyLibrary library("the picture decoder", "libSDL2_image-2.0.so.0");
    return library;
}

LazyLibrary& LazyLibrary::Svg() {
    static LazyLibrary library("the SVG renderer", "librsvg-2.so.2");
    return library;
}

LazyLibrary& LazyLibrary::Mosquitto() {
    static LazyLibrary library("the MQTT client", "libmosquitto.so.1");
    return library;
}

}  // namespace engine
