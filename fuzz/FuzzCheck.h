#pragma once
// What a fuzz target asserts about its input's outcome, beyond "no crash": a
// broken property prints what broke and aborts, which libFuzzer (make fuzz)
// and the replay driver (make test) both report as a finding.
#include <cstdio>
#include <cstdlib>

#define FUZZ_CHECK(condition)                                                                           \
    do {                                                                                                \
        if (!(condition)) {                                                                             \
            std::fprintf(stderr, "fuzz: %s:%d: property broken: %s\n", __FILE__, __LINE__, #condition); \
            std::abort();                                                                               \
        }                                                                                               \
    } while (0)
