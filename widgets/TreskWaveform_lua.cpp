// The waveform widget as scripts see it: its source (a file, a reader or
// blocks of samples), its drawing range and what its thumbnail knows.

#include "widgets/TreskWaveform.h"

#include <luabind/luabind.hpp>

#include "lua_api/TreskHeldReaders.h"
#include "lua_api/TreskLuaLimits.h"
#include "widgets/TreskWidgetCalls.h"

#include <limits>
#include <memory>

namespace { namespace scriptedWaveform
{
    using W = TreskWaveform;
    using TreskLuaUi::requireMessageThread;

    /** Scripts hand 64-bit numbers over as doubles: clamped, NaN gives 0. */
    juce::int64 toInt64 (double value) noexcept
    {
        return (juce::int64) TreskLuaArgs::clamped (value, std::numeric_limits<int64_t>::min(),
                                                    std::numeric_limits<int64_t>::max());
    }

    /** The widget's thumbnail takes the reader over: whoever held it for
        scripts (a format manager, a resource, the state) gives it up first,
        so nothing deletes it twice, and the script's handles to it see it
        gone from then on. */
    void setReader (W& w, juce::AudioFormatReader* reader, double hash)
    {
        auto owned = std::make_shared<std::unique_ptr<juce::AudioFormatReader>> (TreskHeldReaders::takeOver (reader));
        const auto hashCode = toInt64 (hash);
        TreskWidgetCalls::change (w, [owned, hashCode] (W& widget) { widget.setReader (owned->release(), hashCode); });
    }

    /** Refuses a buffer of that shape beyond the framework's channels or a
        script's bytes. */
    void checkShape (double channels, double samples, const char* where)
    {
        TreskLuaArgs::checked (channels, 1, juce::AudioChannelSet::maxChannelsOfNamedLayout, where, "channels");
        const auto bytes = channels * juce::jmax (0.0, samples) * (double) sizeof (float);
        TreskLuaLimits::checkBytes (std::isfinite (bytes) ? bytes : std::numeric_limits<double>::infinity(),
                                    where, "samples", samples);
    }

    void reset (W& w, TreskLuaUi::Int channels, double sampleRate, double totalSamples)
    {
        checkShape (channels, totalSamples, "TreskWaveform:reset");
        const int numChannels = channels;
        TreskWidgetCalls::change (w, [numChannels, sampleRate, totalSamples] (W& widget)
        {
            widget.reset (numChannels, sampleRate, totalSamples);
        });
    }

    void addBlock (W& w, double startSample, const juce::AudioBuffer<float>& block, TreskLuaUi::Int offset,
                   TreskLuaUi::Int count)
    {
        const auto first = toInt64 (startSample);
        const int startOffset = offset, numSamples = count;

        // The buffer grows by the block: what it holds then is the script's.
        if (TreskWidgetCalls::runsHere())
        {
            const auto& held = w.getCurrentAudioBuffer();
            checkShape (held.getNumSamples() == 0 ? juce::jmax (1, block.getNumChannels()) : held.getNumChannels(),
                        (double) held.getNumSamples() + block.getNumSamples(), "TreskWaveform:addBlock");
        }

        if (TreskWidgetCalls::runsHere())
        {
            w.addBlock (first, block, startOffset, numSamples);
            return;
        }

        TreskWidgetCalls::change (w, [first, block, startOffset, numSamples] (W& widget)
        {
            widget.addBlock (first, block, startOffset, numSamples);
        });
    }

    // Loading reads the file and answers whether it loaded: on the message
    // thread only.
    bool loadFile (W& w, const juce::File& file)       { requireMessageThread(); return w.loadFromFile (file); }
    bool loadPath (W& w, const juce::String& path)     { requireMessageThread(); return w.loadFromFile (path); }

    juce::File getCurrentFile (const W& w)             { requireMessageThread(); return w.getCurrentFile(); }

    double getHashCode (const W& w)                    { requireMessageThread(); return (double) w.getHashCode(); }
    double getNumSamplesFinished (const W& w)          { requireMessageThread(); return (double) w.getNumSamplesFinished(); }
}}

void TreskWaveform::wrapForLua (lua_State* L)
{
    using namespace luabind;
    using W = TreskWaveform;

    module (L)
    [
        class_<W, bases<TreskComponent, TreskLuaObject>> ("TreskWaveform")
            .def ("setReader", &scriptedWaveform::setReader)
            .def ("reset", &scriptedWaveform::reset)
            .def ("addBlock", &scriptedWaveform::addBlock)
            .def ("loadFromFile", &scriptedWaveform::loadFile)
            .def ("loadFromFile", &scriptedWaveform::loadPath)
            .def ("getCurrentFile", &scriptedWaveform::getCurrentFile)
            .def ("getCurrentAudioBuffer", TRESK_WIDGET_READ (&W::getCurrentAudioBuffer))
            .def ("setVerticalZoomFactor", TRESK_WIDGET_CHANGE (W, &W::setVerticalZoomFactor))
            .def ("setSourceSamplesPerThumbnailSample", TRESK_WIDGET_CHANGE (W, &W::setSourceSamplesPerThumbnailSample))
            .def ("setStart", TRESK_WIDGET_CHANGE (W, &W::setStart))
            .def ("setEnd", TRESK_WIDGET_CHANGE (W, &W::setEnd))
            .def ("clear", TRESK_WIDGET_CHANGE (W, &W::clear))
            .def ("getNumChannels", TRESK_WIDGET_READ (&W::getNumChannels))
            .def ("getHashCode", &scriptedWaveform::getHashCode)
            .def ("getApproximateMinMax", TRESK_WIDGET_READ (&W::getApproximateMinMax))
            .def ("getApproximatePeak", TRESK_WIDGET_READ (&W::getApproximatePeak))
            .def ("getNumSamplesFinished", &scriptedWaveform::getNumSamplesFinished)
            .def ("isFullyLoaded", TRESK_WIDGET_READ (&W::isFullyLoaded))
            .def ("getTotalLength", TRESK_WIDGET_READ (&W::getTotalLength))
    ];
}
