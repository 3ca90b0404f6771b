/* host TUNING CONFIGURATION < in.raw > out.raw: 16-bit at 48 kHz, stereo in, the configuration's count out */
#include <stdio.h>
#include <zelvo/zelvo.h>

int main(int argc, char** argv) {
    enum { FRAMES = 960, FORMAT = ZELVO_FORMAT_INT16 };
    static short in[FRAMES][2], out[FRAMES * ZELVO_MAX_CHANNELS];
    const ZelvoConfigurationInfo* info;
    ZelvoObj* zelvo;
    size_t frames;
    int index, error;

    /* Each message names the step that failed; the library's log may say why. */
    if (argc != 3) {
        fputs("usage: host TUNING CONFIGURATION < in.raw > out.raw\n", stderr);
        return 1;
    }
    if ((error = Zelvo_initialize(argv[1])) != ZELVO_OK) {
        fprintf(stderr, "host: cannot load the tuning %s: error %d\n", argv[1], error);
        return 1;
    }
    if ((index = Zelvo_getConfigIndexFromName(argv[2])) < 0) {
        fprintf(stderr, "host: the tuning has no configuration %s\n", argv[2]);
        return 1;
    }
    /* Both build the configuration, which fails when it names an effect that the library does not have. */
    if (!(info = Zelvo_enumConfigurations((unsigned)index)) || Zelvo_create(&zelvo, index) != ZELVO_OK) {
        fprintf(stderr, "host: cannot create %s\n", argv[2]);
        return 1;
    }
    error = Zelvo_prepareToPlay(zelvo, 48000, 2, FRAMES, FORMAT, FORMAT, ZELVO_KEEP_PRESET);
    if (error)
        fprintf(stderr, "host: %s cannot play stereo at 48 kHz: error %d\n", info->name, error);
    while (!error && (frames = fread(in, sizeof in[0], FRAMES, stdin)) > 0) {
        if ((error = Zelvo_processBlock(zelvo, in, out, (int)frames)) != ZELVO_OK) {
            fprintf(stderr, "host: cannot process a block: error %d\n", error);
        } else if (fwrite(out, sizeof out[0] * info->numOutputChannels, frames, stdout) != frames) {
            fputs("host: cannot write the output\n", stderr);
            error = 1;
        }
    }
    Zelvo_destroy(zelvo);
    return error != ZELVO_OK;
}
