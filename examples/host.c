/* host TUNING CONFIGURATION < in.raw > out.raw: 16-bit at 48 kHz, stereo in, the configuration's count out */
#include <stdio.h>
#include <zelvo/zelvo.h>

int main(int argc, char** argv) {
    enum { FRAMES = 960, FORMAT = ZELVO_FORMAT_INT16 };
    static short in[FRAMES][2], out[FRAMES * ZELVO_MAX_CHANNELS];
    const ZelvoConfigurationInfo* info = NULL;
    ZelvoObj* zelvo;
    size_t frames;

    int index = argc == 3 && !Zelvo_initialize(argv[1]) ? Zelvo_getConfigIndexFromName(argv[2]) : -1;
    if (index < 0 || !(info = Zelvo_enumConfigurations((unsigned)index)) || Zelvo_create(&zelvo, index)) {
        fputs("host: no such tuning or configuration\n", stderr);
        return 1;
    }
    int error = Zelvo_prepareToPlay(zelvo, 48000, 2, FRAMES, FORMAT, FORMAT, ZELVO_KEEP_PRESET);
    if (error)
        fprintf(stderr, "host: %s cannot play stereo at 48 kHz: error %d\n", info->name, error);
    while (!error && (frames = fread(in, sizeof in[0], FRAMES, stdin)) > 0) {
        error = Zelvo_processBlock(zelvo, in, out, (int)frames);
        error = error || fwrite(out, sizeof out[0] * info->numOutputChannels, frames, stdout) != frames;
    }
    Zelvo_destroy(zelvo);
    return error;
}
