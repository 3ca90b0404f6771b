/* A host in plain C. Usage: dlopen_host LIBRARY TUNING */
#include "zelvo/zelvo.h"

#include <dlfcn.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#define CHECK(condition) check(condition, #condition)

/* The library's function of that name, with the type that the header gives it. */
#define CALL(function) ((__typeof__(&function))find(#function))

enum { FRAMES = 3000, CHANNELS = 2 };

/* A neutral function pointer type; CALL casts it back to the real type before the call. */
typedef void (*AnyFunction)(void);

static void* library;

static void check(int condition, const char* text) {
    if (!condition) {
        fprintf(stderr, "failed: %s\n", text);
        exit(EXIT_FAILURE);
    }
}

/* Exits through check() on an unknown name, so callers can call the result at once. */
static AnyFunction find(const char* name) {
    void* symbol = dlsym(library, name);
    AnyFunction function;
    check(symbol != NULL, name);
    /* ISO C defines no cast from an object pointer to a function pointer, so the bytes are copied. */
    memcpy(&function, &symbol, sizeof function);
    return function;
}

/* The tuning turns left and right into sum and difference, then applies the volume. */
static void play(ZelvoObj* zelvo) {
    static int16_t audio[FRAMES][CHANNELS];
    int latency = 0;
    /* The static array starts as zeros, so frame 7 is the sole impulse. */
    audio[7][0] = 20000;
    audio[7][1] = 10000;

    CHECK(CALL(Zelvo_prepareToPlay)(zelvo, 48000, CHANNELS, FRAMES, ZELVO_FORMAT_INT16, ZELVO_FORMAT_INT16,
                                    ZELVO_KEEP_PRESET) == ZELVO_OK);
    CHECK(CALL(Zelvo_setVolume)(zelvo, 0.5f) == ZELVO_OK);
    CHECK(CALL(Zelvo_getLatency)(zelvo, &latency) == ZELVO_OK && latency == 1024);
    CHECK(CALL(Zelvo_processBlock)(zelvo, audio, audio, FRAMES) == ZELVO_OK);
    /* Processing is in place: the 20000 stored here is gone and its result appears 1024 frames
       later, at frame 1031 of 3000. */
    CHECK(audio[7][0] == 0);
    CHECK(audio[7 + latency][0] == 10606); /* 30000 * 0.7071 * 0.5 */
    /* The difference, 10000 * 0.7071 * 0.5 = 3535.5, with its fraction cut off. */
    CHECK(audio[7 + latency][1] == 3535);
}

int main(int argc, char** argv) {
    const ZelvoConfigurationInfo* info;
    ZelvoObj* zelvo = NULL;

    CHECK(argc == 3);
    library = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
    /* On success dlerror() may give null, but check() reads the text only on failure. */
    check(library != NULL, dlerror());

    CHECK(CALL(Zelvo_initialize)(argv[2]) == ZELVO_OK);
    CHECK(CALL(Zelvo_getNumberOfConfigurations)() == 1);
    info = CALL(Zelvo_enumConfigurations)(0);
    CHECK(info != NULL && info->numProcessors == 2 && strcmp(info->presetNames[0], "Music") == 0);

    CHECK(CALL(Zelvo_create)(&zelvo, CALL(Zelvo_getConfigIndexFromName)("Speaker")) == ZELVO_OK);
    play(zelvo);
    CHECK(CALL(Zelvo_destroy)(zelvo) == ZELVO_OK);
    /* Closed last, since find() needs the handle for Zelvo_destroy. */
    CHECK(dlclose(library) == 0);
    return EXIT_SUCCESS;
}
