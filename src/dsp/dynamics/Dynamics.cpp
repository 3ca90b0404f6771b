/*
 * Holds the parameters of one dynamics band and turns them into delays and coefficients for its
 * detector, gain computer, interpolator and gain filter. A block passes through `analyseLevels`,
 * `computeGains`, `gainsToLinear`, `expandGains` and `applyGains` in that order; a band that
 * carries levels ends with `addGains` instead. Parameter changes lead to `updateLookahead` and
 * `updateCoefficients`, which do nothing until `prepare` has created the gain filter, the mark of
 * a prepared band.
 */
#include "dsp/dynamics/Dynamics.h"

#include "dsp/convolution/PartitionedConvolver.h"
#include "dsp/dynamics/GainFilter.h"
#include "support/Log.h"
#include "zdsp/core/vector_math.h"

#include <algorithm>

namespace {

/// The delay lines hold this time and these samples together.
constexpr float kDelayRoomMs = 21.0f;
constexpr int kDelayRoomSamples = 1028;

constexpr float kReductionAfterPrepareDb = 10.0f;
constexpr float kMeanSquareAfterPrepare = 1e-8f;

// These two limits serve both the declared ranges and `adoptLevelControlTimes`, which keeps the
// values it writes within range.
constexpr float kLongestReleaseMs = 4500.0f;
constexpr float kLongestHoldMs = 500.0f;

} // namespace

Dynamics::Dynamics(DynamicsOwner* owner) : ParamGroup("d"), processor_(owner) {}

// Defined here because the `unique_ptr` needs the full type of `PartitionedConvolver`, which the
// header only declares.
Dynamics::~Dynamics() = default;

void Dynamics::declareParams() {
    DynamicsSettings& s = settings_;
    addBoolParam(kBypass, "bypass", s.bypass);
    addFloatParam(kMakeup, "makeup", s.makeupDb, -6.0f, 24.0f);
    addFloatParam(kThreshold, "threshold", s.thresholdDb, -70.0f, 12.0f);
    addFloatParam(kRatio, "ratio", s.ratio, 1.0f, 32.0f);
    addFloatParam(kAttack, "attack", s.attackMs, 0.0f, 300.0f);
    addFloatParam(kRelease, "release", s.releaseMs, 0.0f, kLongestReleaseMs);
    addFloatParam(kKneeWidth, "kneeWidth", s.kneeWidthDb, 0.05f, 20.0f);
    addBoolParam(kRmsMode, "rmsMode", s.rmsMode);
    addFloatParam(kDryWetMix, "dryWetMix", s.dryWetMix, 0.0f, 1.0f);
    addFloatParam(kInputGainDb, "inputGaindB", s.inputGainDb, -18.0f, 18.0f);
    addFloatParam(kHoldTimeMs, "holdTimeMs", s.holdTimeMs, 0.0f, kLongestHoldMs);
    addFloatParam(kLongHoldTimeMs, "longHoldTimeMs", s.longHoldTimeMs, 0.0f, 500.0f);
    addFloatParam(kLookAheadTimeMs, "lookAheadTimeMs", s.lookAheadTimeMs, 0.0f, 20.0f);
    addBoolParam(kClipControlEnabled, "clipControlEnabled", s.clipControlEnabled);
    addFloatParam(kFreezeLevel, "freezeLevel", s.freezeLevelDb, -80.0f, -10.0f);
    addBoolParam(kFreezeEnabled, "freezeEnabled", s.freezeEnabled);
    addFloatParam(kSlowAttackTimeMs, "slowAttackTimeMs", s.slowAttackTimeMs, 1.0f, 500.0f);
    addFloatParam(kSlowReleaseTimeMs, "slowReleaseTimeMs", s.slowReleaseTimeMs, 10.0f, 1000.0f);
    addFloatParam(kSmoothingTimeMs, "smoothingTimeMs", s.smoothingTimeMs, 0.0f, 10.0f);
    addFloatParam(kFreezeSensitivity, "freezeSensitivity", s.freezeSensitivity, 0.0f, 3.0f);
    addBoolParam(kEnableDualTimeConst, "enableDualTimeConst", s.enableDualTimeConst);
    addFloatParam(kRmsAveragingTimeMs, "rmsAveragingTimeMs", s.rmsAveragingTimeMs, 0.0f, 300.0f);
    addFloatParam(kMaximumGainChangeDb, "maximumGainChangedB", s.maximumGainChangeDb, 0.0f, 100.0f);
    addFloatParam(kMaximumGainBoostDb, "maximumGainBoostdB", s.maximumGainBoostDb, 0.0f, 20.0f);
    addFloatParam(kMaxGainChangeRate, "maxGainChangeRatedBPerSec", s.maxGainChangeRateDbPerSec, 0.5f, 18.0f);
    // The range ends at `None`, the last mode, so a mode added after it would be out of reach.
    addIntParam(kOperatingMode, "operatingMode", s.mode, 0, static_cast<int>(DynamicsMode::None));
    addBoolParam(kTransientLeakageEnable, "transientLeakageEnable", s.transientLeakageEnable);
    addBoolParam(kGainFilterEnable, "gainFilterEnable", s.gainFilterEnable);
    addBoolParam(kModulationReduction, "modulationReduction", s.modulationReduction);
    addBoolParam(kSafeClip, "safeClip", s.safeClip);
    addFloatParam(kStartGainDb, "startGaindB", s.startGainDb, -6.0f, 12.0f);
    addBoolParam(kAutoAttackEnable, "autoAttackEnable", s.autoAttackEnable);
    addBoolParam(kAutoHoldEnable, "autoHoldEnable", s.autoHoldEnable);
    addBoolParam(kAutoReleaseEnable, "autoReleaseEnable", s.autoReleaseEnable);
    addBoolParam(kCompensateSideChainBlock, "enableSidechBlockSizeDelayCompensation",
                 s.compensateSideChainBlock);
}

int Dynamics::prepare(float sampleRate, int blockSize, int sideChainBlockSize, int numChannels) {
    // Comes first, so that a failure below leaves the band unprepared even if it was prepared
    // before.
    releaseResources();
    sideChain_ = {sampleRate, blockSize, sideChainBlockSize};
    if (!sideChain_.isValid()) {
        latency_ = 0;
        return 1;
    }
    allocateDelayLines(numChannels);
    // Must precede `updateTiming`, whose helpers return early without a gain filter and also count
    // its latency.
    gainFilter_ = zelvo::createGainFilter();
    detector_.reset(kMeanSquareAfterPrepare);
    computer_.reset(kReductionAfterPrepareDb);
    interpolator_.reset();
    updateTiming();
    // Follows the reset of the computer, replacing its starting envelopes and zero gain when the
    // mode is level control.
    startLevelControl();
    return 0;
}

int Dynamics::prepareOrReset(float sampleRate, int blockSize, int sideChainBlockSize, int numChannels) {
    // An unchanged setup only clears the state and keeps the memory and coefficients.
    if (isPrepared() && sideChain_ == zelvo::SideChain{sampleRate, blockSize, sideChainBlockSize} &&
        numChannels == lookahead_.getNumChannels()) {
        reset();
        return 0;
    }
    return prepare(sampleRate, blockSize, sideChainBlockSize, numChannels);
}

int Dynamics::setSideChainBlockSize(int size) {
    // Checked as a copy, so that a refused size leaves the current timing in force. The delay
    // lines depend on the rate alone and need no new allocation.
    const zelvo::SideChain resized{sideChain_.sampleRate, sideChain_.blockSize, size};
    if (!resized.isValid())
        return 1;
    sideChain_ = resized;
    updateTiming();
    return 0;
}

void Dynamics::releaseResources() {
    // Marks the band as unprepared. `latency_` keeps its value, which `allocateDelayLines` falls
    // back on.
    gainFilter_.reset();
    lookahead_ = {};
}

void Dynamics::reset() {
    detector_.reset();
    computer_.reset();
    interpolator_.reset();
    lookahead_.clear();
    startLevelControl();
    if (gainFilter_ != nullptr)
        gainFilter_->reset();
}

void Dynamics::allocateDelayLines(int numChannels) {
    // At 48 kHz, 21 ms come to about 1008 samples, so a line holds about 2036. The longest
    // lookahead, 20 ms, takes about 960 of them and leaves the rest for the side-chain block and
    // the gain filter.
    lookahead_.allocate(numChannels, zelvo::ticksIn(kDelayRoomMs, sideChain_.sampleRate) + kDelayRoomSamples);
    // The latency of an earlier, higher rate stays in force if the new lookahead does not fit either.
    latency_ = std::min(latency_, lookahead_.getCapacity());
    lookahead_.setDelay(latency_);
}

int Dynamics::getGainFilterLatency() const {
    return gainFilter_ != nullptr ? gainFilter_->getLatency() : 0;
}

void Dynamics::paramChanged(int index, ChangeSource /*source*/) {
    switch (index) {
    case kOperatingMode:
        if (settings_.mode == DynamicsMode::LevelControl)
            adoptLevelControlTimes();
        [[fallthrough]];
    case kLookAheadTimeMs:
    case kGainFilterEnable:
    case kCompensateSideChainBlock:
        // Precedes `updateCoefficients`, since rounding in a chained band can alter the lookahead
        // time that the gain computer is configured with. A mode change arrives here too, as level
        // control sets that time to 0.
        updateLookahead();
        break;
    case kHoldTimeMs:
    case kLongHoldTimeMs:
    case kTransientLeakageEnable:
        computer_.clearHold();
        break;
    default:
        break;
    }
    // Done for any parameter, because the gain computer works on its own copy of the settings.
    updateCoefficients();
}

void Dynamics::endParamsUpdate() {
    // Level control goes back to its start gain after each finished update, even one that left the
    // mode alone.
    startLevelControl();
    if (!isPrepared())
        return;
    updateTiming();
    constexpr const char* kUpdated = "Dynamics::runAfterParamGroupUpdate()";
    logMessage(kLogInfo, "%s", kUpdated);
    if (processor_ != nullptr)
        logMessage(kLogInfo, "%s%s", kUpdated, processor_->describe().toRawUTF8());
}

void Dynamics::startLevelControl() {
    // Does nothing in the other modes, so callers need not check.
    if (settings_.mode == DynamicsMode::LevelControl)
        computer_.startLevelControl(settings_.startGainDb);
}

/// Switching to level control by hand brings its own times; a preset states them itself.
void Dynamics::adoptLevelControlTimes() {
    startLevelControl();
    // Assigned directly, so the caller has to go on to `updateLookahead` and `updateCoefficients`,
    // as `paramChanged` does.
    settings_.attackMs = 0.0f;
    settings_.releaseMs = kLongestReleaseMs;
    settings_.lookAheadTimeMs = 0.0f;
    settings_.holdTimeMs = kLongestHoldMs;
    computer_.clearHold();
}

void Dynamics::updateCoefficients() {
    // A failed `prepare` leaves an invalid side chain behind, and the gain computer divides by its
    // tick size.
    if (!isPrepared())
        return;
    detector_.configure(settings_, sideChain_);
    computer_.configure(settings_, sideChain_);
}

void Dynamics::updateTiming() {
    updateLookahead();
    updateCoefficients();
    computer_.clearHold();
}

/// Keeps the latency as it was when the new one does not fit the delay lines.
void Dynamics::updateLookahead() {
    if (!isPrepared())
        return;
    const int lookahead = zelvo::ticksIn(settings_.lookAheadTimeMs, sideChain_.sampleRate);
    // A chained band leaves out the extra side-chain block and the gain filter, which
    // `ChainBuffer` adds once for the whole chain.
    const int latency = chained_ ? roundLookaheadToTicks(lookahead) : addProcessingDelays(lookahead);
    if (latency > lookahead_.getCapacity())
        return;
    latency_ = latency;
    lookahead_.setDelay(latency);
    if (processor_ != nullptr)
        processor_->updateLatency();
}

int Dynamics::addProcessingDelays(int lookahead) const {
    // A lookahead of 48 samples with ticks of 32 gives 80, plus the latency of the filter if that
    // is enabled.
    return lookahead + (settings_.compensateSideChainBlock ? sideChain_.tickSize : 0) +
           (settings_.gainFilterEnable ? getGainFilterLatency() : 0);
}

int Dynamics::roundLookaheadToTicks(int lookahead) {
    const int remainder = lookahead % sideChain_.tickSize;
    if (remainder == 0)
        return lookahead;
    // With ticks of 32, a lookahead of 50 has remainder 18 and becomes 64, while 48 sits halfway
    // and becomes 32. Without compensation both become 32.
    const bool roundsUp = settings_.compensateSideChainBlock && 2 * remainder > sideChain_.tickSize;
    const int rounded = lookahead - remainder + (roundsUp ? sideChain_.tickSize : 0);
    // Written back so that the setting states the delay in use: 64 samples at 48 kHz become 1.33
    // ms. The parameter is told only once it has been declared.
    settings_.lookAheadTimeMs = static_cast<float>(rounded) / sideChain_.sampleRate * 1000.0f;
    // Without the hooks: the parameter may clamp what was rounded up, which would be rounded up again.
    if (getNumParams() > kLookAheadTimeMs)
        checkedParam(kLookAheadTimeMs)->notifyOwnerAndMarkChanged(false, ChangeSource::internal);
    return rounded;
}

void Dynamics::analyseLevels(const float* const* channels, float* levelsDb) {
    detector_.analyse({channels, static_cast<size_t>(lookahead_.getNumChannels())}, levelsDb);
}

void Dynamics::expandGains(float* gains) {
    // Must come before the filter, which reads every sample, whereas until here only the tick ends
    // hold a gain.
    interpolator_.expand(sideChain_, gains);
    if (settings_.gainFilterEnable)
        applyGainFilter(gains, sideChain_.blockSize);
}

void Dynamics::applyGainFilter(float* curve, int numSamples) {
    // The curve is passed as an array of one channel and filtered in place.
    if (gainFilter_ != nullptr)
        gainFilter_->process(&curve, numSamples);
}

void Dynamics::applyGains(float* const* channels, const float* gains) {
    delayAndCombine(channels, gains, zdsp_vec_mul);
}

void Dynamics::addGains(float* const* channels, const float* gainsDb) {
    delayAndCombine(channels, gainsDb, zdsp_vec_add);
}

void Dynamics::delayAndCombine(float* const* channels, const float* gains, Combine combine) {
    for (int c = 0; c < lookahead_.getNumChannels(); ++c) {
        // Delays in bypass too, so that switching it neither shifts the audio nor leaves old
        // samples in the line.
        lookahead_.process(c, channels[c], channels[c], sideChain_.blockSize);
        if (!settings_.bypass)
            combine(channels[c], gains, channels[c], sideChain_.blockSize);
    }
}
