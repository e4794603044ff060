#pragma once

#include <juce_audio_utils/juce_audio_utils.h>

#include "widgets/TreskComponent.h"

#include <vector>

/** The waveform (uiWaveform): audio drawn by the framework's thumbnail, over
    the manager's audio formats and thumbnail cache. The audio comes from a
    file (a script's, the menu's, or one dropped on it) or from blocks of
    samples a script feeds in; the widget keeps those blocks in a buffer of
    its own, which its menu saves as a 32-bit audio file. Script methods
    named by properties hear of changes of the thumbnail and of the source,
    and get dropped files. Its value is always 1. */
class TreskWaveform : public TreskComponent,
                      public juce::FileDragAndDropTarget
{
public:
    explicit TreskWaveform (TreskModulator& owner);
    ~TreskWaveform() override;

    /** Registers the script class of the widget. */
    static void wrapForLua (lua_State* L);

    /** Does nothing: the value stays 1. */
    void setComponentValue (double newValue, bool sendChangeMessage = false) override;
    double getComponentValue() override { return 1.0; }
    int getComponentMidiValue() override { return 1; }

    /** The thumbnail's approximate peak, rounded to a whole number. */
    double getComponentMaxValue() override;

    /** The full path of the current file. */
    juce::String getComponentText() override;

    juce::PopupMenu getComponentMenu() override;
    void handleComponentMenu (int id) override;
    void customLookAndFeelChanged (juce::LookAndFeel*) override {}

    /** Does not call the base widget's mouse-down method. */
    void mouseDown (const juce::MouseEvent&) override {}
    void paint (juce::Graphics& g) override;
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;

    bool isInterestedInFileDrag (const juce::StringArray&) override { return true; }
    void filesDropped (const juce::StringArray& files, int x, int y) override;

    //==========================================================================
    /** False for an empty path and for one that names no existing file (a
        folder, a missing or a relative path); else as for the file. */
    bool loadFromFile (const juce::String& path);

    /** Makes the file the current file, tells the source-changed method and
        shows the file; true when a reader for it was found. */
    bool loadFromFile (const juce::File& file);

    /** A new empty source of that many zero samples: the buffer, the
        thumbnail and the sample rate. A channel count below 1, a length that
        is negative, not finite or beyond the buffer's integer size, or a
        sample rate that is not a positive finite number change nothing (a
        WARN line says so). True when the source-changed method ran. */
    bool reset (int numChannels, double sampleRate, double lengthInSamples);

    /** Appends the block's length to the buffer and copies numSamples of it,
        from the offset, to the old end; the thumbnail gets the same numbers.
        A negative count or first sample, or an offset outside the block, add
        nothing (a WARN line says so); a count running past the block's end
        is cut there. */
    void addBlock (juce::int64 firstSample, const juce::AudioBuffer<float>& block, int startOffset, int numSamples);

    /** The thumbnail takes the reader over, under that hash code. */
    void setReader (juce::AudioFormatReader* reader, juce::int64 hashCode);

    /** Empties the buffer and the thumbnail. */
    void clear();

    const juce::File& getCurrentFile() const noexcept { return currentFile; }

    /** The fed samples: as many as were fed, in every channel. */
    juce::AudioBuffer<float>& getCurrentAudioBuffer() noexcept { return bufferView; }

    void setSourceSamplesPerThumbnailSample (int samples);
    void setVerticalZoomFactor (double zoom);
    void setStart (double seconds);
    void setEnd (double seconds);

    int getNumChannels() const;
    double getTotalLength() const;
    bool isFullyLoaded() const;
    juce::int64 getNumSamplesFinished() const;
    float getApproximatePeak() const;
    void getApproximateMinMax (double startTime, double endTime, int channelIndex, float& minValue,
                               float& maxValue) const;
    juce::int64 getHashCode() const;

    double getSampleRate() const noexcept { return sampleRate; }
    juce::AudioThumbnail* getThumbnail() noexcept { return thumbnail.get(); }
    TreskLuaMethod* getThumbnailChangedMethod() const { return thumbnailChangedMethod.get(); }
    TreskLuaMethod* getSourceChangedMethod() const { return sourceChangedMethod.get(); }
    TreskLuaMethod* getFilesDroppedMethod() const { return filesDroppedMethod.get(); }

    /** The thumbnails made since construction. */
    int getNumThumbnailsMade() const noexcept { return thumbnailsMade; }

    /** The menu's items. */
    enum MenuItem { menuLoad = 4096, menuEditShape = 4097, menuSave = 4098 };

    /** Writes the buffer as a 32-bit file of the format its extension names;
        a failure is shown in a warning box while the panel shows dialogs. */
    void saveToFile (const juce::File& file);

protected:
    void performWork (juce::uint32 work) override;

private:
    enum WaveformWork : juce::uint32
    {
        workThumbnail = firstWidgetWork << 0,
        workRepaint = firstWidgetWork << 1
    };

    /** The longest buffer: the framework's buffers count samples in an int. */
    static constexpr juce::int64 maxSamples = std::numeric_limits<int>::max();

    void makeThumbnail();
    bool callSourceChanged();
    void bindMethod (juce::WeakReference<TreskLuaMethod>& method, const juce::String& name);
    /** Makes the fed part that size, keeping what it holds; the samples it
        gains are zero. */
    void setLength (int numChannels, int numSamples);

    /** An empty buffer of that many channels, room for that many samples. */
    void newStorage (int numChannels, int numSamples);
    void showWarning (const juce::String& text);
    juce::AudioFormatManager& formats();
    bool nativeFileDialogs();

    juce::WeakReference<TreskLuaMethod> thumbnailChangedMethod, sourceChangedMethod, filesDroppedMethod;
    juce::File currentFile;
    double sampleRate = 44100.0;
    std::unique_ptr<juce::AudioThumbnail> thumbnail;
    // The fed samples, one block of memory a channel, grown by capacity in
    // place (the system moves large blocks without copying them); the
    // view refers to the fed part.
    std::vector<juce::HeapBlock<float, true>> storage;
    std::vector<float*> channelPointers;
    int capacity = 0;
    juce::AudioBuffer<float> bufferView;
    int bufferChannels = 1;
    int bufferLength = 0;
    juce::StringPairArray metadata;              // keys compared without case
    int qualityIndex = 0;
    double drawStart = 0.0, drawEnd = 1.0, verticalZoom = 1.0;
    int thumbnailsMade = 0;

    JUCE_DECLARE_NON_COPYABLE (TreskWaveform)
};
