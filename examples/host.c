/* host TUNING CONFIGURATION < in.raw > out.raw, for 16-bit stereo at 48 kHz */
#include <stdio.h>
#include <zelvo/zelvo.h>

int main(int argc, char** argv) {
    enum { FRAMES = 960, FORMAT = ZELVO_FORMAT_INT16 };
    short block[FRAMES][2];
    ZelvoObj* zelvo;
    size_t frames;

    if (argc != 3 || Zelvo_initialize(argv[1]) || Zelvo_create(&zelvo, Zelvo_getConfigIndexFromName(argv[2])))
        return 1;
    int error = Zelvo_prepareToPlay(zelvo, 48000, 2, FRAMES, FORMAT, FORMAT, ZELVO_KEEP_PRESET);
    while (!error && (frames = fread(block, sizeof block[0], FRAMES, stdin)) > 0) {
        error = Zelvo_processBlock(zelvo, block, block, (int)frames);
        error = error || fwrite(block, sizeof block[0], frames, stdout) != frames;
    }
    Zelvo_destroy(zelvo);
    return error;
}
