// The libcurl functions the game calls, forwarded to the library opened on
// first use (see LazyLibrary.h).
#define CURL_DISABLE_TYPECHECK  // curl_easy_setopt is defined here, not called through its checking macro
// curl.h declares the two calls that take "..." after an enum parameter, and
// va_start after a parameter that undergoes promotion is undefined. They are
// defined below with that parameter as the int it is passed as (the same
// registers, the same symbol), so curl.h's own declarations are renamed away.
#define curl_easy_setopt carrom_curl_easy_setopt_as_declared
#define curl_easy_getinfo carrom_curl_easy_getinfo_as_declared
#include <curl/curl.h>
#undef curl_easy_setopt
#undef curl_easy_getinfo

#include <cstdarg>

#include "backends/lazy/LazyLibrary.h"

CARROM_LAZY_CALL(Curl, CURLcode, curl_global_init, (long flags), (flags))
CARROM_LAZY_CALL(Curl, CURL*, curl_easy_init, (void), ())
CARROM_LAZY_CALL(Curl, void, curl_easy_cleanup, (CURL * curl), (curl))
CARROM_LAZY_CALL(Curl, const char*, curl_easy_strerror, (CURLcode code), (code))
CARROM_LAZY_CALL(Curl, char*, curl_easy_escape, (CURL * handle, const char* string, int length),
                 (handle, string, length))
CARROM_LAZY_CALL(Curl, void, curl_free, (void* p), (p))
CARROM_LAZY_CALL(Curl, CURLM*, curl_multi_init, (void), ())
CARROM_LAZY_CALL(Curl, CURLMcode, curl_multi_add_handle, (CURLM * multi, CURL* easy), (multi, easy))
CARROM_LAZY_CALL(Curl, CURLMcode, curl_multi_remove_handle, (CURLM * multi, CURL* easy), (multi, easy))
CARROM_LAZY_CALL(Curl, CURLMcode, curl_multi_perform, (CURLM * multi, int* running), (multi, running))
CARROM_LAZY_CALL(Curl, CURLMcode, curl_multi_cleanup, (CURLM * multi), (multi))
CARROM_LAZY_CALL(Curl, CURLMsg*, curl_multi_info_read, (CURLM * multi, int* left), (multi, left))
CARROM_LAZY_CALL(Curl, CURLMcode, curl_multi_poll,
                 (CURLM * multi, struct curl_waitfd extra[], unsigned int count, int timeoutMs, int* ret),
                 (multi, extra, count, timeoutMs, ret))
CARROM_LAZY_CALL(Curl, CURLMcode, curl_multi_wakeup, (CURLM * multi), (multi))
CARROM_LAZY_CALL(Curl, CURLU*, curl_url, (void), ())
CARROM_LAZY_CALL(Curl, void, curl_url_cleanup, (CURLU * url), (url))
CARROM_LAZY_CALL(Curl, CURLUcode, curl_url_get,
                 (CURLU * url, CURLUPart what, char** part, unsigned int flags), (url, what, part, flags))
CARROM_LAZY_CALL(Curl, CURLUcode, curl_url_set,
                 (CURLU * url, CURLUPart what, const char* part, unsigned int flags),
                 (url, what, part, flags))

// The two calls that take their value through "...": the option's number says
// its type (curl.h's CURLOPTTYPE_ ranges), and it is passed on as that type.
extern "C" CURLcode curl_easy_setopt(CURL* curl, int optionNumber, ...) {
    using Fn = CURLcode (*)(CURL*, CURLoption, ...);
    const auto option = static_cast<CURLoption>(optionNumber);
    static const Fn real = reinterpret_cast<Fn>(engine::LazyLibrary::Curl().Require("curl_easy_setopt"));
    va_list values;
    va_start(values, optionNumber);
    CURLcode result;
    if (option < CURLOPTTYPE_OBJECTPOINT)
        result = real(curl, option, va_arg(values, long));
    else if (option < CURLOPTTYPE_FUNCTIONPOINT)
        result = real(curl, option, va_arg(values, void*));
    else if (option < CURLOPTTYPE_OFF_T)
        result = real(curl, option, va_arg(values, void (*)()));
    else if (option < CURLOPTTYPE_BLOB)
        result = real(curl, option, va_arg(values, curl_off_t));
    else
        result = real(curl, option, va_arg(values, void*));
    va_end(values);
    return result;
}

extern "C" CURLcode curl_easy_getinfo(CURL* curl, int infoNumber, ...) {
    using Fn = CURLcode (*)(CURL*, CURLINFO, ...);
    const auto info = static_cast<CURLINFO>(infoNumber);
    static const Fn real = reinterpret_cast<Fn>(engine::LazyLibrary::Curl().Require("curl_easy_getinfo"));
    va_list values;
    va_start(values, infoNumber);
    void* out = va_arg(values, void*);  // every kind of information is written through a pointer
    va_end(values);
    return real(curl, info, out);
}
