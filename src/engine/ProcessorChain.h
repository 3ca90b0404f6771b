/// The audio engine of one instance. It collects the host's frames, runs the processors over each full engine
/// block, and hands back the block before, so the processors never see the host's block size or format.
/// Any thread may call it: every operation takes the engine lock, on which the processors rely.
#pragma once

#include "engine/RateConverter.h"
#include "engine/mapping/MetaParameterMapper.h"
#include "framework/ZelvoPluginProcessor.h"
#include "zelvo/zelvo.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

class IZelvoPluginProcessorAssets;

class ProcessorChain {
public:
    /// Frames in every call of a processor.
    static constexpr int kEngineBlockLength = 1024;

    /// For `process`: the format of the last `prepare`.
    static constexpr int kPreparedFormat = 0;

    /// The store must outlive the chain.
    explicit ProcessorChain(IZelvoPluginProcessorAssets* assets);
    ~ProcessorChain();
    ProcessorChain(const ProcessorChain&) = delete;
    ProcessorChain& operator=(const ProcessorChain&) = delete;

    /// The engine lock, which is recursive. Hold it while calling a processor directly. A block waits for it
    /// rather than pass unprocessed, since that would leave the loudspeaker without its limiters.
    const juce::CriticalSection& getLock() const { return lock_; }

    /// Appends a processor or, when `sorted`, puts it before the first one with a greater order key.
    void addProcessor(std::unique_ptr<ZelvoPluginProcessor> processor, bool sorted);
    /// Releases and deletes every processor, and leaves the engine unprepared.
    void clear();
    int getNumProcessors() const;
    /// Null when out of range.
    ZelvoPluginProcessor* getProcessor(int index) const;
    /// The first processor with exactly this type name, or null.
    ZelvoPluginProcessor* findProcessorByName(const juce::String& name) const;

    /// Does only what the changed arguments call for. `getProcessingRate` must know the sample rate. If this
    /// throws, the engine is left unprepared.
    void prepare(int numInputChannels, int numOutputChannels, double sampleRate, int maxFrames,
                 bool monoTarget, int inputFormat, int outputFormat);
    void releaseResources();
    /// Forgets the audio in flight.
    void reset();
    bool isPrepared() const;

    /// Carries `frames` frames, from `firstFrame` of both buffers, through the engine. Returns 0 on success.
    /// A processor's exception silences its block, and passes on when all frames have been written. A block
    /// that holds a sample that is not audio (`areSaneSamples`) is played as silence.
    int process(const void* input, void* output, int frames, int inputFormat, int outputFormat,
                int firstFrame);

    /// The processed block that `process` is handing out. Hold the engine lock while reading it.
    const juce::AudioBuffer<float>& getPlayingBlock() const { return playing_->hostRate; }

    /// The most that the processors' latencies count for together, in frames at the processing rate: 2^24,
    /// or 349 s at 48 kHz. No real chain comes within minutes of it, and the longest filter that a file may
    /// hold delays by no more. Under it, the latency at four times the rate and twice the difference of two
    /// (a crossfade's length) stay far from overflowing an int.
    static constexpr int kMaxProcessorLatency = 1 << 24;

    /// One engine block plus the processors' latencies, in frames at the processing rate. A processor counts
    /// for at least 0, and all of them for at most `kMaxProcessorLatency`.
    int getLatency() const;

    /// The host's side of the last `prepare`.
    int getNumInputChannels() const;
    int getNumOutputChannels() const;
    int getInputFormat() const;
    int getOutputFormat() const;

    /// Neither touches the samples: each processor decides what they mean to it. The volume is linear.
    void setEnabled(bool enabled);
    bool isEnabled() const;
    void setVolume(float volume);
    float getVolume() const;

    /// Replaces the meta-parameter mappings with a serialised `MapperConf`; throws when one is refused.
    void loadMapper(const std::string& bytes);
    bool setMetaParameter(int id, float value);

    /// Adds a processor of a registered type; a null id gets a random one. Failure is logged, then thrown.
    ZelvoPluginProcessor& createProcessor(const juce::String& type, const juce::Uuid& id, bool sorted);
    /// Replaces the processors with one for each child of a "Processors" element.
    void buildFromXml(const juce::XmlElement* processorsElement);

    /// Gives each processor the values of the first child that names it, and the others their defaults. A
    /// processor's exception is logged and gives false. Slow work is done before the engine lock is taken, so
    /// call this without the lock, and never while processors are being removed.
    bool applyPresetXml(const juce::XmlElement* presetElement);
    /// Appends each processor's state in the form of a preset's children.
    void writeProcessorsToXml(juce::XmlElement* parent) const;
    void resetAllToDefaults();

private:
    /// Everything that the processors are prepared for.
    struct Layout {
        int numInputChannels = 0;
        int numOutputChannels = 0;
        bool monoTarget = false;
        int processingRate = 0;

        int workingInputs() const { return monoTarget ? 1 : numInputChannels; }
        int workingOutputs() const { return monoTarget ? 1 : numOutputChannels; }
        int workingChannels() const { return std::max(workingInputs(), workingOutputs()); }
        bool operator==(const Layout&) const = default;
    };

    struct Block {
        juce::AudioBuffer<float> hostRate;
        juce::AudioBuffer<float> processingView; ///< The first `kEngineBlockLength` frames of `hostRate`.
    };

    void prepareProcessors();
    void prepareBuffers();
    void resetStream();
    void processEngineBlock(Block& block);
    /// Whether the processor's output channels of the block are sane samples.
    static bool outputIsSane(const juce::AudioBuffer<float>& block, const ZelvoPluginProcessor& processor);
    int getProcessorLatency() const;
    float getVolumeDb() const;

    juce::CriticalSection lock_;
    IZelvoPluginProcessorAssets* assets_;
    std::vector<std::unique_ptr<ZelvoPluginProcessor>> processors_;
    MetaParameterMapper mapper_{processors_};
    bool enabled_ = true;
    float volume_ = 1.0f;

    bool prepared_ = false;
    Layout layout_;
    int hostRate_ = 0;
    int inputFormat_ = ZELVO_FORMAT_INT16;
    int outputFormat_ = ZELVO_FORMAT_INT16;

    RateConverter converter_;
    juce::MidiBuffer noEvents_;
    std::array<Block, 2> blocks_;
    Block* collecting_ = &blocks_.front();
    Block* playing_ = &blocks_.back();
    int position_ = 0; ///< Frames collected, which is also the frames played, since the last swap.
    /// A processor keeps a recursive state, so the samples given to the chain are looked at. Processors
    /// change only between an unprepare and a prepare.
    bool checksSamples_ = false;
    /// No sample collected since the last swap is one that is not audio, as far as it was looked at.
    bool collectedAudio_ = true;
};
