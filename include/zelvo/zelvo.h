/**
 * Zelvo: audio post-processing for phones. This header is all that a host needs; it is plain C99.
 *
 *     ZelvoObj* zelvo;
 *     Zelvo_initialize("/vendor/etc/tuning.config");
 *     Zelvo_create(&zelvo, Zelvo_getConfigIndexFromName("Speaker"));
 *     Zelvo_prepareToPlay(zelvo, 48000, 2, 960, ZELVO_FORMAT_INT16, ZELVO_FORMAT_INT16, ZELVO_KEEP_PRESET);
 *     while (playing)
 *         Zelvo_processBlock(zelvo, input, output, frames);
 *     Zelvo_destroy(zelvo);
 *
 * Results. Unless it says otherwise, a function returns a ZelvoErrorCode. Besides the codes that it names,
 * it returns ZELVO_ERROR_INVALID_HANDLE for a null handle, ZELVO_ERROR_PARAMETER for another null pointer,
 * and ZELVO_ERROR_FAILED when something fails inside. Out-parameters are written only on success. No
 * exception leaves the library: one inside is logged with its reason. Most refusals are not logged;
 * docs/host.md lists what is.
 *
 * Handles. A handle is checked against the address that it lives at, so that one which Zelvo_destroy has
 * ended, or a copy of the record at another address, gives ZELVO_ERROR_INVALID_HANDLE while that memory is
 * still readable and not reused. Nothing more is checked: any other pointer that Zelvo_create did not give
 * is undefined behaviour, and may crash.
 *
 * Threads. The library starts none, and instances are independent of each other. Any thread may call the
 * controls (presets, enable, volume, parameters, state, single effects) while another one processes: a
 * control and a block then wait for each other, so a host that calls controls between blocks never waits.
 * The functions with other rules state them.
 *
 * Texts are UTF-8. An `enable` argument is true unless it is 0; an `enableOut` receives 1 or 0.
 */
#ifndef ZELVO_ZELVO_H
#define ZELVO_ZELVO_H

#if defined(__GNUC__)
#define ZELVO_API __attribute__((visibility("default")))
#else
#define ZELVO_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* ---------------------------------------------------------------------------------------------------------
 * Types and constants
 */

/** One engine instance, which serves one audio stream. */
typedef struct ZelvoObj ZelvoObj;

typedef int ZelvoErrorCode;
enum {
    ZELVO_OK = 0,
    ZELVO_ERROR_FAILED = 1,
    ZELVO_ERROR_PARAMETER = 2,
    ZELVO_ERROR_INDEX_OUT_OF_RANGE = 3,
    ZELVO_ERROR_OUT_OF_MEMORY = 4,
    ZELVO_ERROR_TIMEOUT = 5,
    ZELVO_ERROR_NOT_AVAILABLE = 6,
    ZELVO_ERROR_SAMPLERATE_NOT_SUPPORTED = 7,
    ZELVO_ERROR_CHANNEL_CONFIGURATION_NOT_SUPPORTED = 8,
    ZELVO_ERROR_BUFFER_TOO_SMALL = 9,
    ZELVO_ERROR_INVALID_HANDLE = 10,
    ZELVO_ERROR_NOT_IMPLEMENTED = 11,
    ZELVO_ERROR_BUSY = 12
};

/**
 * How the host's audio is laid out: one encoding, plus any of the two flags. Without
 * ZELVO_FORMAT_PLANAR a buffer is one array of interleaved frames. Integer output is limited to full
 * scale (sums: see ZELVO_FORMAT_ADD), and NaN becomes 0; float output is left as it is. No output is ever
 * NaN, infinite or of 2^50 or more: a block that would hold such a sample is silence.
 */
typedef int ZelvoSampleFormat;
enum {
    ZELVO_FORMAT_INT16 = 1,
    ZELVO_FORMAT_INT32 = 2,
    ZELVO_FORMAT_Q31 = 3,            /**< The same as ZELVO_FORMAT_INT32. */
    ZELVO_FORMAT_FLOAT = 4,          /**< Full scale is 1.0. */
    ZELVO_FORMAT_INT24_IN_32 = 5,    /**< A 24-bit value in 4 bytes, sign-extended; see ZELVO_FORMAT_ADD. */
    ZELVO_FORMAT_INT24_PACKED = 6,   /**< A 24-bit value in 3 bytes, the least significant first. */
    ZELVO_FORMAT_JUCE_BUFFER = 1000, /**< A juce::AudioBuffer<float> of the library's JUCE version. */

    ZELVO_FORMAT_PLANAR = 4096, /**< Flag, for encodings 1 to 6: an array of one pointer a channel. */
    /**
     * Flag, for output: add to what is there. A sum saturates to the range of its 16-bit, 32-bit or packed
     * 24-bit sample. One of ZELVO_FORMAT_INT24_IN_32 saturates to the 32-bit range only, so it can leave the
     * 24-bit range: 8,000,000 plus half full scale gives 12,194,303. A sum of floats is limited to below
     * 2^50, and one that is NaN becomes 0.
     */
    ZELVO_FORMAT_ADD = 8192
};

/** The values of ZelvoConfigurationInfo.volumePosition. */
enum { ZELVO_VOLUME_BEFORE = 0, ZELVO_VOLUME_AFTER = 1, ZELVO_VOLUME_OTHER = 2 };

enum {
    ZELVO_KEEP_PRESET = -1, /**< A preset index for Zelvo_prepareToPlay. */
    ZELVO_MAX_CHANNELS = 64
};

/** Describes one configuration. It belongs to the library and stays valid until that is unloaded. */
typedef struct ZelvoConfigurationInfo {
    char* name;
    int numOutputChannels;
    int* inputChannelCounts; /**< Ascending. */
    int numInputChannelCounts;
    int* sampleRates; /**< In Hz, ascending. */
    int numSampleRates;
    char** processorNames; /**< Type names in processing order; null when there is none. */
    int numProcessors;
    char** presetNames; /**< In the order of the preset indexes; null when there is none. */
    int numPresets;
    int volumePosition; /**< Where the tuning expects the host to apply its volume. */
} ZelvoConfigurationInfo;

/* ---------------------------------------------------------------------------------------------------------
 * Configurations
 *
 * These five functions share the tuning document: call them from one thread at a time. While no document
 * is loaded, each of them first tries the default file, /system/vendor/etc/zelvomobile.config.
 */

/**
 * Loads the tuning document, once a process; null selects the default file. ZELVO_ERROR_FAILED when one is
 * loaded already, or when the file is missing, damaged or written for another version. A document that
 * fails its integrity test loads, but has no configurations.
 */
ZELVO_API ZelvoErrorCode Zelvo_initialize(const char* configurationPath);

/** Returns the number of configurations; 0 on failure. */
ZELVO_API int Zelvo_getNumberOfConfigurations(void);

/** Returns the description of a configuration; null when there is none or it cannot be built. */
ZELVO_API const ZelvoConfigurationInfo* Zelvo_enumConfigurations(unsigned int configurationIndex);

/** Returns the index of the first configuration with exactly this name; -1 when absent or on failure. */
ZELVO_API int Zelvo_getConfigIndexFromName(const char* name);

/**
 * Makes an unprepared instance with a preset loaded: the one that the configuration's attribute last_preset
 * names, or, when that is absent or empty, its first preset in the document, whatever its index. Only the
 * tuning sets last_preset: loading a preset in one instance does not change what the next one starts with.
 * ZELVO_ERROR_NOT_AVAILABLE when there is no such configuration or it cannot be built.
 */
ZELVO_API ZelvoErrorCode Zelvo_create(ZelvoObj** handleOut, int configurationIndex);

/* ---------------------------------------------------------------------------------------------------------
 * Streaming
 */

/** Ends an instance. No other call on the handle may run or follow, and no crossfade may refer to it. */
ZELVO_API ZelvoErrorCode Zelvo_destroy(ZelvoObj* handle);

/**
 * Prepares for a stream, after waiting for a running block. Preparing again for the same stream changes
 * nothing. The output channel count is the configuration's.
 *
 * sampleRate        One of the configuration's, and 44100 or 48000 Hz times 1, 2 or 4.
 * numInputChannels  One of the configuration's. Both channel counts must be 1 to ZELVO_MAX_CHANNELS.
 * maxFrames         Only logged: blocks may have any length.
 * presetIndex       The preset to load unless it is loaded already, or ZELVO_KEEP_PRESET.
 *
 * Other values give ZELVO_ERROR_PARAMETER and change nothing. Formats are checked only by
 * Zelvo_processBlock. ZELVO_ERROR_FAILED when an effect refused the preset: the stream is prepared all the
 * same, with the preset applied as far as it went, as by Zelvo_loadPreset.
 */
ZELVO_API ZelvoErrorCode Zelvo_prepareToPlay(ZelvoObj* handle, int sampleRate, int numInputChannels,
                                             int maxFrames, ZelvoSampleFormat inputFormat,
                                             ZelvoSampleFormat outputFormat, int presetIndex);

/**
 * Processes one block, without allocating. Input and output may be the same memory when their formats and
 * channel counts are the same.
 *
 * ZELVO_ERROR_BUSY           Another thread is preparing or processing. The output is untouched.
 * ZELVO_ERROR_NOT_AVAILABLE  The instance is not prepared. The output is untouched.
 * ZELVO_ERROR_PARAMETER      numFrames is negative.
 * ZELVO_ERROR_FAILED         A format is not supported, or an effect failed and left a gap of silence.
 *                            Input in such a format, one with ZELVO_FORMAT_ADD too, counts as silence: a
 *                            plain output is zeroed once the sound in flight has played. Output in such a
 *                            format is untouched.
 */
ZELVO_API ZelvoErrorCode Zelvo_processBlock(ZelvoObj* handle, const void* input, void* output, int numFrames);

/** Forgets the audio in flight, as after a seek. Does nothing while unprepared. */
ZELVO_API ZelvoErrorCode Zelvo_reset(ZelvoObj* handle);

/** Makes the instance unprepared. It keeps its preset and controls. */
ZELVO_API ZelvoErrorCode Zelvo_releaseResources(ZelvoObj* handle);

/**
 * Gives the delay from input to output, in frames at the processing rate (44100 or 48000 Hz): 1024 plus the
 * effects' own. At twice that rate the output is 2 * latency + 47 frames late, at four times
 * 4 * latency + 119. A preset or a control may change it. It gives at most 1024 + 2^24 (16,778,240), even for
 * effects that delay by more, such as 1,025 Delay processors of 16,384 frames.
 */
ZELVO_API ZelvoErrorCode Zelvo_getLatency(ZelvoObj* handle, int* latencyOut);

/* ---------------------------------------------------------------------------------------------------------
 * Presets, controls and state
 *
 * Preset indexes count the names in code-point order.
 */

/** ZELVO_ERROR_NOT_AVAILABLE when no preset has exactly this name. */
ZELVO_API ZelvoErrorCode Zelvo_getPresetIndexFromName(ZelvoObj* handle, const char* presetName,
                                                      int* indexOut);

/**
 * Applies a preset; effects that it does not name return to their defaults. ZELVO_ERROR_PARAMETER for an
 * index out of range. When an effect refuses its values, the previous preset still counts as loaded.
 */
ZELVO_API ZelvoErrorCode Zelvo_loadPreset(ZelvoObj* handle, int presetIndex);

/** ZELVO_ERROR_FAILED when the configuration has no presets. */
ZELVO_API ZelvoErrorCode Zelvo_getLoadedPreset(ZelvoObj* handle, int* indexOut);

/** Switches the effects on (as they are at first) or off. Volume control and BrontavoxLimiter stay on. */
ZELVO_API ZelvoErrorCode Zelvo_setEnable(ZelvoObj* handle, int enable);
ZELVO_API ZelvoErrorCode Zelvo_getEnable(ZelvoObj* handle, int* enableOut);

/**
 * Tells the effects the host's volume, a linear gain that is 1 at first and never below 0.0001. It scales
 * the audio only where the configuration has a volume control. At 0.001 and below the effects rest.
 * ZELVO_ERROR_PARAMETER for NaN and +infinity.
 */
ZELVO_API ZelvoErrorCode Zelvo_setVolume(ZelvoObj* handle, float volume);
ZELVO_API ZelvoErrorCode Zelvo_getVolume(ZelvoObj* handle, float* volumeOut);

/**
 * Sets a meta parameter, which the configuration maps to parameters of its effects. ZELVO_ERROR_FAILED for a
 * value outside [-1, 1], a negative id, a configuration without mappings, or a value that an effect refuses.
 */
ZELVO_API ZelvoErrorCode Zelvo_setParameter(ZelvoObj* handle, int parameterId, float value);

/** Always ZELVO_ERROR_NOT_AVAILABLE, whatever the handle. */
ZELVO_API ZelvoErrorCode Zelvo_startDataDump(ZelvoObj* handle);

/** Gives the present size of the state in bytes. ZELVO_ERROR_FAILED when there are no presets. */
ZELVO_API ZelvoErrorCode Zelvo_getStateInformationSize(ZelvoObj* handle, int* sizeOut);

/**
 * Copies the state: the loaded preset's index and every effect's parameters. ZELVO_ERROR_BUFFER_TOO_SMALL
 * unless size is exactly the state's present size.
 */
ZELVO_API ZelvoErrorCode Zelvo_getStateInformation(ZelvoObj* handle, void* destination, int size);

/**
 * Applies the preset that a state names; its parameters are not read back. ZELVO_ERROR_FAILED, with nothing
 * changed, for a damaged state or an unknown preset.
 */
ZELVO_API ZelvoErrorCode Zelvo_setStateInformation(ZelvoObj* handle, const void* data, int size);

/* ---------------------------------------------------------------------------------------------------------
 * Single effects
 *
 * Each family acts on the first effect of its type in the chain, and returns ZELVO_ERROR_NOT_AVAILABLE when
 * there is none. Changes last until the next Zelvo_loadPreset.
 *
 * The enum functions copy a name of at most bufferSize bytes, its terminating zero included, and cut a longer
 * one between characters. They return ZELVO_ERROR_INDEX_OUT_OF_RANGE for an index outside their list.
 */

/* The graphic equalizer ("Equalizer"). Levels are in dB. A band outside 0 to 19 gives
 * ZELVO_ERROR_INDEX_OUT_OF_RANGE; only those below the number of bands are heard. */

ZELVO_API ZelvoErrorCode Zelvo_MultiBandEQ_setEnable(ZelvoObj* handle, int enable);
ZELVO_API ZelvoErrorCode Zelvo_MultiBandEQ_getEnable(ZelvoObj* handle, int* enableOut);
/** Counts the equalizer's own presets, which are not those of Zelvo_loadPreset. */
ZELVO_API ZelvoErrorCode Zelvo_MultiBandEQ_getNumberOfPresets(ZelvoObj* handle, int* countOut);
/** A null nameBuffer only tests the index. */
ZELVO_API ZelvoErrorCode Zelvo_MultiBandEQ_enumPresets(ZelvoObj* handle, int presetIndex, char* nameBuffer,
                                                       int bufferSize);
/** ZELVO_ERROR_INDEX_OUT_OF_RANGE when the preset cannot be loaded. */
ZELVO_API ZelvoErrorCode Zelvo_MultiBandEQ_loadPreset(ZelvoObj* handle, int presetIndex);
/** Gives -1 when none is loaded. */
ZELVO_API ZelvoErrorCode Zelvo_MultiBandEQ_getLoadedPreset(ZelvoObj* handle, int* indexOut);
/** The level is limited to the range that the minimum and maximum level span. */
ZELVO_API ZelvoErrorCode Zelvo_MultiBandEQ_setLevel(ZelvoObj* handle, int band, float level);
ZELVO_API ZelvoErrorCode Zelvo_MultiBandEQ_getLevel(ZelvoObj* handle, int band, float* levelOut);
ZELVO_API ZelvoErrorCode Zelvo_MultiBandEQ_getMinLevel(ZelvoObj* handle, float* levelOut);
ZELVO_API ZelvoErrorCode Zelvo_MultiBandEQ_getMaxLevel(ZelvoObj* handle, float* levelOut);
/** Sets every band to 0 dB. */
ZELVO_API ZelvoErrorCode Zelvo_MultiBandEQ_zeroAllBands(ZelvoObj* handle);
ZELVO_API ZelvoErrorCode Zelvo_MultiBandEQ_getNumberOfBands(ZelvoObj* handle, int* countOut);
/** Gives whole Hz, rounded down. */
ZELVO_API ZelvoErrorCode Zelvo_MultiBandEQ_getBandCenterFrequency(ZelvoObj* handle, int band,
                                                                  unsigned int* frequencyOut);

/* The fader ("FadePlugin"). Both functions start their fade and return at once. */

ZELVO_API ZelvoErrorCode Zelvo_FadePlugin_doFadeIn(ZelvoObj* handle, float milliseconds);
ZELVO_API ZelvoErrorCode Zelvo_FadePlugin_doFadeOut(ZelvoObj* handle, float milliseconds);

/* Loudspeaker and headphone correction ("Sonvale"). A new filter takes over after a short fade-out. */

ZELVO_API ZelvoErrorCode Zelvo_Sonvale_setEnable(ZelvoObj* handle, int enable);
ZELVO_API ZelvoErrorCode Zelvo_Sonvale_getEnable(ZelvoObj* handle, int* enableOut);
ZELVO_API ZelvoErrorCode Zelvo_Sonvale_getNumberOfFilters(ZelvoObj* handle, int* countOut);
ZELVO_API ZelvoErrorCode Zelvo_Sonvale_enumFilters(ZelvoObj* handle, int filterIndex, char* nameBuffer,
                                                   int bufferSize);
/**
 * Does nothing for the filter in force. The selected filter, while a custom one or none stands in for it, is
 * loaded again. ZELVO_ERROR_INDEX_OUT_OF_RANGE for an index outside the list.
 */
ZELVO_API ZelvoErrorCode Zelvo_Sonvale_loadFilter(ZelvoObj* handle, int filterIndex);
/** The listed filter selected last, even while a custom one stands in for it; -1 when none is. */
ZELVO_API ZelvoErrorCode Zelvo_Sonvale_getLoadedFilter(ZelvoObj* handle, int* indexOut);
/**
 * Uses an enciphered filter document of `size` bytes in place of the listed filters; a size of 0 or null data
 * removes the filter in force, even a listed one, and no filter is heard until another is loaded.
 * ZELVO_ERROR_PARAMETER for a negative size or bytes that do not decipher. ZELVO_ERROR_FAILED, and the filter
 * in force plays on, for a document:
 * - whose root is not "zelvo" (in any case), or has no "Quav";
 * - whose "ChannelCount" is outside 0 to 64, or whose "filterGain" is not finite or above 2^20 in magnitude;
 * - with a "Coefficients" without "FIR", an "FIIR" one without "IIR", a section in text without four numbers,
 *   Base64 of the wrong length, a negative count, or more than 2^24 taps and section values in all;
 * - with taps that are not finite or whose magnitudes add up to more than 2^20, or a section whose poles are
 *   not strictly inside the unit circle or whose numerator is not finite or adds up to more than 2^20.
 * A document that passes but holds no channel, or no block for the stream's rate in its first channel, is
 * taken: nothing is filtered, and the sound passes as it does while the correction is switched off. When a
 * later channel has no block for the rate, the channels before it are filtered and the others are not.
 */
ZELVO_API ZelvoErrorCode Zelvo_Sonvale_loadCustomFilter(ZelvoObj* handle, int size, const void* data);

/* The multichannel convolver ("MIMOConvolver"). */

ZELVO_API ZelvoErrorCode Zelvo_MIMOConvolver_setEnable(ZelvoObj* handle, int enable);

/* Loudness and bass enhancement ("Brontavox"). */

ZELVO_API ZelvoErrorCode Zelvo_Brontavox_setEnable(ZelvoObj* handle, int enable);
ZELVO_API ZelvoErrorCode Zelvo_Brontavox_getEnable(ZelvoObj* handle, int* enableOut);

/* Spatial effects ("SFX2"). A new preset takes over after a short fade-out. */

ZELVO_API ZelvoErrorCode Zelvo_SFX_setEnable(ZelvoObj* handle, int enable);
ZELVO_API ZelvoErrorCode Zelvo_SFX_getEnable(ZelvoObj* handle, int* enableOut);
ZELVO_API ZelvoErrorCode Zelvo_SFX_getNumberOfPresets(ZelvoObj* handle, int* countOut);
ZELVO_API ZelvoErrorCode Zelvo_SFX_enumPresets(ZelvoObj* handle, int presetIndex, char* nameBuffer,
                                               int bufferSize);
/** Does nothing for the loaded preset. ZELVO_ERROR_INDEX_OUT_OF_RANGE outside the list, or above 100. */
ZELVO_API ZelvoErrorCode Zelvo_SFX_loadPreset(ZelvoObj* handle, int presetIndex);
ZELVO_API ZelvoErrorCode Zelvo_SFX_getLoadedPreset(ZelvoObj* handle, int* indexOut);

/* ---------------------------------------------------------------------------------------------------------
 * Crossfades
 *
 * To move a running stream to another instance, call zelvort_crossfade in place of Zelvo_processBlock until
 * it reports the end. The old instance fades out while the new one already runs, unheard, then the new one
 * fades in. Each phase lasts twice the difference of their latencies, and at least 4096 frames: the
 * latencies count frames at the processing rate, as Zelvo_getLatency gives them, and the phase counts
 * frames of the host's stream. To fade back, call Zelvo_reset on the idle instance first, or it may play
 * the sound that it still holds.
 *
 * A null or invalid handle stands for the unprocessed signal; an unprepared instance is silent. While a
 * crossfade function runs, no other thread may use its state, or prepare or process its instances.
 */

typedef struct zelvort_crossfade_state zelvort_crossfade_state;

enum { ZELVORT_REFUSED = 0, ZELVORT_DONE = 1, ZELVORT_FADING = 1, ZELVORT_FINISHED = 2 };

/**
 * Starts a crossfade for blocks of up to maxFrames. The stream keeps the formats and channel counts that
 * `from` was prepared for (`to`, if `from` is missing or unprepared). Returns ZELVORT_DONE, or
 * ZELVORT_REFUSED when both are the same, they are prepared for different input channel counts, or the room
 * for maxFrames frames cannot be allocated.
 */
ZELVO_API int zelvort_crossfade_init(zelvort_crossfade_state** stateOut, ZelvoObj* from, ZelvoObj* to,
                                     int maxFrames);

/**
 * Turns a running or finished crossfade towards another instance: whatever is heard now fades out from its
 * present gain. Returns ZELVORT_DONE, or ZELVORT_REFUSED, with nothing changed, for a null state, an
 * instance prepared for another input channel count, or one with more output channels than there is room
 * for, when no more can be allocated.
 */
ZELVO_API int zelvort_crossfade_reinit(zelvort_crossfade_state* state, ZelvoObj* to);

/** Ends a crossfade in any phase. Null is allowed. */
ZELVO_API void zelvort_crossfade_free(zelvort_crossfade_state* state);

/**
 * Processes one block, without allocating. Returns ZELVORT_FADING; ZELVORT_FINISHED for the last block and,
 * without writing, for any later one; or ZELVORT_REFUSED for a block beyond maxFrames and on failure.
 */
ZELVO_API int zelvort_crossfade(zelvort_crossfade_state* state, const void* input, void* output,
                                int numFrames);

/**
 * Converts one block between two formats under a linear gain ramp; endGain is the gain of the frame after
 * the last. `workspace` has room for numChannels * numFrames floats, or is null to have them allocated.
 * Any thread may call this. Returns ZELVORT_DONE, or ZELVORT_REFUSED, with the output untouched, for an
 * unsupported format, a negative frame count, a channel count outside 1 to ZELVO_MAX_CHANNELS, or memory
 * that cannot be allocated.
 */
ZELVO_API int zelvort_apply_gain_ramp(float* workspace, const void* input, void* output,
                                      ZelvoSampleFormat inputFormat, ZelvoSampleFormat outputFormat,
                                      int numChannels, int numFrames, float startGain, float endGain);

#ifdef __cplusplus
}
#endif

#endif
