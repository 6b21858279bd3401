// The libmosquitto functions the game calls, forwarded to the library opened
// on first use (see LazyLibrary.h): it brings OpenSSL with it, which only an
// online match needs.
#include <mosquitto.h>

#include "backends/lazy/LazyLibrary.h"

// Defines the libmosquitto functions under their own names, each finding the real one at its first
// call and keeping the address. The library must be initialised before a client is created, and
// will, TLS and login settings belong before the connection. mosquitto_loop_start runs the network
// on the library's own thread, so the callbacks set here arrive on that thread, with the obj given
// to mosquitto_new as their second argument. mosquitto_disconnect comes before an unforced
// mosquitto_loop_stop, which otherwise waits for a thread that has no reason to end. The callback
// types are spelled out so that each definition matches the header's declaration.
CARROM_LAZY_CALL(Mosquitto, int, mosquitto_lib_init, (void), ())
CARROM_LAZY_CALL(Mosquitto, struct mosquitto*, mosquitto_new, (const char* id, bool clean, void* obj),
                 (id, clean, obj))
CARROM_LAZY_CALL(Mosquitto, void, mosquitto_destroy, (struct mosquitto * mosq), (mosq))
CARROM_LAZY_CALL(Mosquitto, int, mosquitto_int_option,
                 (struct mosquitto * mosq, enum mosq_opt_t option, int value), (mosq, option, value))
CARROM_LAZY_CALL(Mosquitto, int, mosquitto_username_pw_set,
                 (struct mosquitto * mosq, const char* username, const char* password),
                 (mosq, username, password))
CARROM_LAZY_CALL(Mosquitto, int, mosquitto_will_set,
                 (struct mosquitto * mosq, const char* topic, int length, const void* payload, int qos,
                  bool retain),
                 (mosq, topic, length, payload, qos, retain))
CARROM_LAZY_CALL(Mosquitto, int, mosquitto_tls_set,
                 (struct mosquitto * mosq, const char* cafile, const char* capath, const char* certfile,
                  const char* keyfile, int (*pw_callback)(char* buf, int size, int rwflag, void* userdata)),
                 (mosq, cafile, capath, certfile, keyfile, pw_callback))
CARROM_LAZY_CALL(Mosquitto, int, mosquitto_reconnect_delay_set,
                 (struct mosquitto * mosq, unsigned int delay, unsigned int delayMax, bool exponential),
                 (mosq, delay, delayMax, exponential))
CARROM_LAZY_CALL(Mosquitto, void, mosquitto_connect_with_flags_callback_set,
                 (struct mosquitto * mosq, void (*on_connect)(struct mosquitto*, void*, int, int)),
                 (mosq, on_connect))
CARROM_LAZY_CALL(Mosquitto, void, mosquitto_disconnect_callback_set,
                 (struct mosquitto * mosq, void (*on_disconnect)(struct mosquitto*, void*, int)),
                 (mosq, on_disconnect))
CARROM_LAZY_CALL(Mosquitto, void, mosquitto_message_callback_set,
                 (struct mosquitto * mosq,
                  void (*on_message)(struct mosquitto*, void*, const struct mosquitto_message*)),
                 (mosq, on_message))
CARROM_LAZY_CALL(Mosquitto, int, mosquitto_connect_async,
                 (struct mosquitto * mosq, const char* host, int port, int keepalive),
                 (mosq, host, port, keepalive))
CARROM_LAZY_CALL(Mosquitto, int, mosquitto_loop_start, (struct mosquitto * mosq), (mosq))
CARROM_LAZY_CALL(Mosquitto, int, mosquitto_loop_stop, (struct mosquitto * mosq, bool force), (mosq, force))
CARROM_LAZY_CALL(Mosquitto, int, mosquitto_disconnect, (struct mosquitto * mosq), (mosq))
CARROM_LAZY_CALL(Mosquitto, int, mosquitto_subscribe,
                 (struct mosquitto * mosq, int* mid, const char* sub, int qos), (mosq, mid, sub, qos))
CARROM_LAZY_CALL(Mosquitto, int, mosquitto_publish,
                 (struct mosquitto * mosq, int* mid, const char* topic, int length, const void* payload,
                  int qos, bool retain),
                 (mosq, mid, topic, length, payload, qos, retain))
CARROM_LAZY_CALL(Mosquitto, const char*, mosquitto_strerror, (int code), (code))
CARROM_LAZY_CALL(Mosquitto, const char*, mosquitto_connack_string, (int code), (code))
