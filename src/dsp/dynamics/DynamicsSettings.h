/// What a tuning says about one band of dynamics. Levels are in dB and times in milliseconds.
#pragma once

enum class DynamicsMode { LevelControl, Compressor, Limiter, Expander, None };

struct DynamicsSettings {
    /// The output is then the delayed input; the detector and the gain computer keep running.
    bool bypass = true;
    DynamicsMode mode = DynamicsMode::Compressor;

    bool rmsMode = false;
    float rmsAveragingTimeMs = 10.0f;

    float inputGainDb = 0.0f;
    float makeupDb = 0.0f;
    float thresholdDb = -2.2f;
    float ratio = 16.0f;
    float kneeWidthDb = 4.0f;
    /// The cap on the gain reduction.
    float maximumGainChangeDb = 100.0f;
    /// Compressor: the linear share of the unprocessed signal that is added.
    float dryWetMix = 0.0f;
    /// Limiter: aims beyond the target, so that the attack reaches it within the lookahead.
    bool clipControlEnabled = false;

    float attackMs = 3.0f;
    float releaseMs = 45.0f;
    float holdTimeMs = 4.8f;
    bool enableDualTimeConst = false;
    float slowAttackTimeMs = 50.0f;
    float slowReleaseTimeMs = 260.0f;

    float lookAheadTimeMs = 1.0f;
    /// Delays the audio by one more side-chain block; in a chain, rounds the lookahead to the nearest.
    bool compensateSideChainBlock = true;
    bool gainFilterEnable = false;

    // Level control only.
    float freezeLevelDb = -60.0f;
    float maximumGainBoostDb = 8.0f;
    float maxGainChangeRateDbPerSec = 6.0f;
    float startGainDb = 3.0f;

    // Saved and restored, but without effect.
    float longHoldTimeMs = 8.0f;
    float smoothingTimeMs = 0.2f;
    float freezeSensitivity = 1.0f;
    bool freezeEnabled = false;
    bool transientLeakageEnable = false;
    bool modulationReduction = false;
    bool safeClip = false;
    bool autoAttackEnable = false;
    bool autoHoldEnable = false;
    bool autoReleaseEnable = false;
};
