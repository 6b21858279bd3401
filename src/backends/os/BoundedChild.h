#pragma once
// Runs a piece of work in a child process that a deadline can end. Code that
// handles outside bytes through a library the game does not control (a
// picture decoder) may loop for ever, allocate without end or crash on a bad
// input; a thread doing that could never be stopped, a child process can. The
// child is forked (it has the caller's memory, so the input needs no copying),
// gets a time and a memory limit, prints nothing (its stdout and stderr go to
// /dev/null), hands its result back through a pipe and leaves with _exit. The
// caller blocks until the result is in or the deadline passes; then the child
// is killed. Call it from a worker thread, never from the main loop.
#include <cstddef>
#include <functional>
#include <string>

namespace engine {

struct ChildLimits {
    double seconds = 5.0;             // wall-clock time from fork to the last byte back
    size_t memoryBytes = 256u << 20;  // address space the child may add to what it was forked with
    size_t outputBytes = 8u << 20;    // the largest result taken back
};

// `work` runs in the child and puts its result in the string it is given; it
// returns false (and a short reason in the string) when it fails. True with
// the result in `output`, or false with the reason in `error`: the work
// failed, ran past the deadline, crashed, or sent more than outputBytes.
bool RunInBoundedChild(const std::function<bool(std::string&)>& work, const ChildLimits& limits,
                       std::string& output, std::string& error);

}  // namespace engine
