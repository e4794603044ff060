/*
 * Draws audio as a waveform and keeps the samples that scripts feed in. Audio takes two paths: a
 * file or a reader goes to the thumbnail alone, while reset and addBlock fill both the thumbnail
 * and the widget's own buffer, which saveToFile writes out. Property writes arrive in
 * valueTreePropertyChanged, which updates the drawing fields and method bindings and requests work
 * that performWork carries out. The thumbnail is first made by that work and is null until then.
 * The storage, its channel pointers, the length fields and bufferView describe the same memory and
 * must change together. Script methods may delete the widget, so code that goes on after such a
 * call checks a weak reference first.
 */
#include "widgets/TreskWaveform.h"

#include "foundation/TreskAudioReaders.h"
#include "foundation/TreskDialogs.h"
#include "foundation/TreskLog.h"
#include "foundation/TreskIds.h"
#include "foundation/TreskNumbers.h"
#include "foundation/TreskUtilities.h"
#include "lua/TreskLuaMethodCall.h"
#include "manager/TreskManager.h"
#include "modulators/TreskModulator.h"
#include "panel/TreskPanel.h"

#include <cmath>

namespace
{
    // 65536, the upper bound makeThumbnail gives for the property's value.
    constexpr int maxSamplesPerThumbnailSample = 1 << 16;

    // Drawn times are kept finite and far from the ends of the double range.
    constexpr double maxDrawSeconds = 1.0e9;
    // Bounds the zoom in valueTreePropertyChanged; paint narrows the value to float.
    constexpr double maxVerticalZoom = 1.0e6;
}

TreskWaveform::TreskWaveform (TreskModulator& m)
    : TreskComponent (m)
{
    using namespace TreskIds;
    // Comes before the property writes, so the buffer view refers to real memory, one channel of
    // length 0, from the start.
    newStorage (1, 0);

    // Each write runs the property handling, as a later edit would; the
    // thumbnail is made once the widget is built (or restored).
    auto set = [this] (const juce::Identifier& id, const juce::var& v) { componentTree.setProperty (id, v, nullptr); };

    set (uiWaveformColour, "0xff000000");
    set (uiWaveformBackgroundColour1, "0x79ffffff");
    set (uiWaveformBackgroundColour2, "0x79a0a0a0");
    set (uiWaveformOutlineColour, "0xff000000");
    set (uiWaveformOutlineThickness, 1);
    set (uiWaveformSourceSamplesPerThumbnailSample, 1);
    set (uiWaveFormVeritcalZoomFactor, 1.0);
    set (uiWaveFormDrawSecondsStart, 0.0);
    // A negative end stands for the whole length of the audio; see paint.
    set (uiWaveFormDrawSecondsEnd, 1.0);
    set (uiWaveFormThumbnailChangedCallback, "-- None");
    set (uiWaveFormSourceChangedCallback, "-- None");
    set (uiWaveFormFilesDroppedCallback, "-- None");

    setSize (256, 128);
}

TreskWaveform::~TreskWaveform()
{
    // The listeners go first, so that nothing below can call back into a widget that is being
    // taken apart.
    componentTree.removeListener (this);

    // The thumbnail is null here when the work that makes it never ran.
    if (thumbnail != nullptr)
        thumbnail->removeChangeListener (this);

    thumbnail.reset();
    currentFile = juce::File();
    thumbnailChangedMethod = nullptr;
    sourceChangedMethod = nullptr;
    filesDroppedMethod = nullptr;
}

//==============================================================================
void TreskWaveform::setComponentValue (double, bool)
{
}

double TreskWaveform::getComponentMaxValue()
{
    // Halves round away from zero: a peak of 0.4 gives 0, one of 0.5 gives 1. Without a thumbnail
    // the result is 0.
    return std::round (getApproximatePeak());
}

juce::String TreskWaveform::getComponentText()
{
    return currentFile.getFullPathName();
}

juce::AudioFormatManager& TreskWaveform::formats()
{
    return getOwnerPanel().getOwner().getAudioFormatManager();
}

bool TreskWaveform::nativeFileDialogs()
{
    // A property that is not set converts to false.
    return (bool) getOwnerPanel().getOwner().getManagerTree().getProperty (TreskIds::treskNativeFileDialogs);
}

//==============================================================================
void TreskWaveform::makeThumbnail()
{
    // The old thumbnail must lose its listener while it still exists; the new one gets its own
    // below.
    if (thumbnail != nullptr)
        thumbnail->removeChangeListener (this);

    thumbnail.reset();

    // The property is read here and not cached, so a new value takes effect only by making another
    // thumbnail.
    const int samplesPerThumbnailSample = TreskNumbers::toInt (
        getProperty (TreskIds::uiWaveformSourceSamplesPerThumbnailSample), 1, 1, maxSamplesPerThumbnailSample);
    auto& manager = getOwnerPanel().getOwner();
    thumbnail = std::make_unique<juce::AudioThumbnail> (samplesPerThumbnailSample, manager.getAudioFormatManager(),
                                                        manager.getAudioThumbnailCache());
    thumbnail->addChangeListener (this);
    ++thumbnailsMade;

    // The new thumbnail starts empty, so the fed samples are dropped with the old one to keep the
    // two in step. The channel count and the memory stay.
    setLength (bufferChannels, 0);
    repaint();
}

// Replaces all channel memory, so pointers taken from the old buffer are dead afterwards.
// numChannels must be at least 1: the constructor passes 1 and reset refuses less.
void TreskWaveform::newStorage (int numChannels, int numSamples)
{
    // At least one sample is allocated, so each channel has a real address even for a length of 0.
    capacity = juce::jmax (1, numSamples);
    storage.clear();
    storage.resize ((size_t) numChannels);
    channelPointers.clear();

    for (auto& channel : storage)
    {
        // Zeroed memory lets reset declare the whole length as fed without clearing it again.
        channel.calloc ((size_t) capacity);
        channelPointers.push_back (channel.get());
    }

    bufferChannels = numChannels;
    bufferLength = 0;
    // The view starts with length 0 whatever the room is; reset raises it afterwards.
    bufferView.setDataToReferTo (channelPointers.data(), bufferChannels, 0, bufferLength);
}

// The one place where the fed part grows or shrinks. Shrinking frees nothing, so feeding again
// after clear reuses the memory up to the old capacity.
void TreskWaveform::setLength (int numChannels, int numSamples)
{
    if (numSamples > capacity)
    {
        // Grows by at least half, so that many small blocks do not each cause a reallocation: with
        // a capacity of 1000, a need of 1200 gives 1500 and a need of 4000 gives 4000. The sum is
        // made in 64 bits, since one and a half times a large int would overflow before the cap
        // applies.
        capacity = (int) juce::jmin (maxSamples, juce::jmax ((juce::int64) numSamples, (juce::int64) capacity + capacity / 2));
        for (size_t c = 0; c < storage.size(); ++c)
        {
            // Every stored channel grows, also those beyond numChannels, because one capacity
            // holds for all. The block may move, so its pointer is fetched again.
            storage[c].realloc ((size_t) capacity);
            channelPointers[c] = storage[c].get();
        }
    }

    // The storage may already hold more channels than asked for, left from a wider source before a
    // clear; those are kept for later use.
    while ((int) storage.size() < numChannels)
    {
        storage.emplace_back();
        // Not zeroed here: the loop below clears the part that becomes visible.
        storage.back().malloc ((size_t) capacity);
        channelPointers.push_back (storage.back().get());
    }

    // What lies beyond the fed part is never read: the samples gained are
    // cleared here, in the channels fed before from the old end, in new
    // ones from the start.
    for (int c = 0; c < numChannels; ++c)
    {
        // Going from 100 to 150 samples clears 100 to 149 in a channel already in use and 0 to 149
        // in a new one. A channel left over from a wider source counts as new, so its old samples
        // do not come back. When shrinking, the start is cut to the new length and the count to
        // clear is 0.
        const int from = c < bufferChannels ? juce::jmin (bufferLength, numSamples) : 0;
        juce::FloatVectorOperations::clear (channelPointers[(size_t) c] + from, numSamples - from);
    }

    // Set only after the loop, which needs the old channel count and length.
    bufferChannels = numChannels;
    bufferLength = numSamples;
    // Needed after each change: the view would otherwise keep the old addresses and length.
    bufferView.setDataToReferTo (channelPointers.data(), bufferChannels, 0, bufferLength);
}

// True means that the method was called, not what it answered. Nothing here touches the widget
// after the call, since the method may have deleted it; a caller that goes on has to check for
// itself.
bool TreskWaveform::callSourceChanged()
{
    auto* method = sourceChangedMethod.get();
    if (method == nullptr || ! method->isValid())
        return false;

    auto* lua = getOwnerPanel().getLuaManager();
    if (lua == nullptr)
        return false;

    lua->getMethodManager().callMethod (method, TreskLuaMethodManager::Fallbacks<bool> { true, true, false },
                                        TreskLuaMethodManager::Reporting::full, this);
    return true;
}

bool TreskWaveform::loadFromFile (const juce::String& path)
{
    // Checked before the File is built, because JUCE's File expects an absolute path. A refusal
    // here leaves the current file as it was and calls no method.
    if (! juce::File::isAbsolutePath (path))
        return false;

    const juce::File file (path);
    return file.existsAsFile() && loadFromFile (file);
}

// The file becomes current even when no reader is found for it, and the source-changed method runs
// in that case too. The fed samples stay as they are.
bool TreskWaveform::loadFromFile (const juce::File& file)
{
    currentFile = file;
    // The reader is made before the script method runs and is held by a smart pointer, so each
    // early return below deletes it.
    auto reader = file.existsAsFile() ? TreskAudioReaders::readerFor (formats(), file) : nullptr;

    const juce::WeakReference<TreskComponent> alive (this);
    callSourceChanged();

    // The method may have deleted the widget.
    if (alive == nullptr || reader == nullptr || thumbnail == nullptr)
        return false;

    // The thumbnail owns the reader from here on. A random hash keeps the cache from answering
    // with a thumbnail stored for an earlier load, so a file that changed on disk is read again.
    thumbnail->setReader (reader.release(), juce::Random::getSystemRandom().nextInt64());
    repaint();
    return true;
}

bool TreskWaveform::reset (int numChannels, double newSampleRate, double lengthInSamples)
{
    // Everything is checked before anything changes. NaN would slip through the plain comparisons,
    // and converting a double beyond int's range is undefined, so the finite and range tests must
    // come before the cast.
    if (numChannels < 1 || ! std::isfinite (lengthInSamples) || lengthInSamples < 0.0
        || lengthInSamples > (double) maxSamples || ! std::isfinite (newSampleRate) || newSampleRate <= 0.0)
    {
        TreskLog::log ("TreskWaveform::reset refused channels " + juce::String (numChannels) + ", sample rate "
                           + juce::String (newSampleRate) + ", length " + juce::String (lengthInSamples),
                       TreskLog::Warn);
        return false;
    }

    // A fraction is cut off: 10.7 samples become 10.
    const auto length = (int) lengthInSamples;
    currentFile = juce::File();
    sampleRate = newSampleRate;

    newStorage (numChannels, length);
    // newStorage left the length at 0 over zeroed memory, so the length can be raised directly,
    // without setLength.
    bufferLength = length;
    bufferView.setDataToReferTo (channelPointers.data(), bufferChannels, 0, bufferLength);

    if (thumbnail != nullptr)
        thumbnail->reset (numChannels, newSampleRate, length);

    // Comes last, as the method may delete the widget. False can therefore also mean that the
    // reset worked but no method was there to run.
    return callSourceChanged();
}

// The buffer always appends at its own end; firstSample only places the audio in the thumbnail.
void TreskWaveform::addBlock (juce::int64 firstSample, const juce::AudioBuffer<float>& block, int startOffset,
                              int numSamples)
{
    const int blockLength = block.getNumSamples();

    // The order matters: once numSamples is known not to be negative, the subtraction from
    // maxSamples cannot overflow. An empty block is refused as well, since offset 0 already
    // reaches its length of 0.
    if (numSamples < 0 || startOffset < 0 || startOffset >= blockLength || firstSample < 0
        || firstSample > maxSamples - numSamples || (juce::int64) bufferLength + blockLength > maxSamples)
    {
        TreskLog::log ("TreskWaveform::addBlock refused first sample " + juce::String (firstSample) + ", offset "
                           + juce::String (startOffset) + ", count " + juce::String (numSamples) + " of a block of "
                           + juce::String (blockLength) + " samples",
                       TreskLog::Warn);
        return;
    }

    // The buffer grows by the whole block, but only this many samples are copied: a block of 512
    // with offset 128 and count 512 adds 512 samples, of which the first 384 are copied and the
    // last 128 stay zero.
    const int count = juce::jmin (numSamples, blockLength - startOffset);
    // Kept before setLength moves bufferLength on to the new end.
    const int writeAt = bufferLength;

    // A filled buffer never loses channels: a mono block added to a stereo buffer leaves zeros in
    // the second channel, and a stereo block added to a mono one gets a second channel that is
    // zero up to the old end. An empty buffer takes the block's channel count, at least 1.
    if (bufferLength > 0)
        setLength (juce::jmax (bufferChannels, block.getNumChannels()), bufferLength + blockLength);
    else
        setLength (juce::jmax (1, block.getNumChannels()), blockLength);

    // A silent block leaves the zeros the new samples start with.
    if (count > 0 && ! block.hasBeenCleared())
        for (int channel = 0; channel < block.getNumChannels(); ++channel)
            juce::FloatVectorOperations::copy (channelPointers[(size_t) channel] + writeAt,
                                               block.getReadPointer (channel, startOffset), count);

    // An empty count still lengthens the buffer with zeros but gives the thumbnail nothing.
    if (thumbnail != nullptr && count > 0)
        thumbnail->addBlock (firstSample, block, startOffset, count);

    repaint();
}

// Takes ownership of the reader in either case, so the caller must not delete it afterwards.
void TreskWaveform::setReader (juce::AudioFormatReader* reader, juce::int64 hashCode)
{
    if (thumbnail == nullptr)
    {
        // Nobody else would free the reader once the caller has handed it over.
        delete reader;
        return;
    }

    thumbnail->setReader (reader, hashCode);
    repaint();
}

void TreskWaveform::clear()
{
    // Keeps the channel count and the memory; only the fed length goes to 0.
    setLength (bufferChannels, 0);

    if (thumbnail != nullptr)
        thumbnail->clear();

    repaint();
}

//==============================================================================
void TreskWaveform::setSourceSamplesPerThumbnailSample (int samples)
{
    setProperty (TreskIds::uiWaveformSourceSamplesPerThumbnailSample, samples, false);
}

// This setter and the two after it write only the property; the field paint uses is taken from it,
// within bounds, in valueTreePropertyChanged.
void TreskWaveform::setVerticalZoomFactor (double zoom)
{
    setProperty (TreskIds::uiWaveFormVeritcalZoomFactor, zoom, false);
}

void TreskWaveform::setStart (double seconds)
{
    setProperty (TreskIds::uiWaveFormDrawSecondsStart, seconds, false);
}

void TreskWaveform::setEnd (double seconds)
{
    setProperty (TreskIds::uiWaveFormDrawSecondsEnd, seconds, false);
}

int TreskWaveform::getNumChannels() const { return thumbnail != nullptr ? thumbnail->getNumChannels() : 0; }
double TreskWaveform::getTotalLength() const { return thumbnail != nullptr ? thumbnail->getTotalLength() : 0.0; }
// Without a thumbnail nothing is loading, so the answer is true. handleComponentMenu relies on
// this: a false answer proves that the thumbnail exists.
bool TreskWaveform::isFullyLoaded() const { return thumbnail == nullptr || thumbnail->isFullyLoaded(); }
juce::int64 TreskWaveform::getNumSamplesFinished() const
{
    return thumbnail != nullptr ? thumbnail->getNumSamplesFinished() : 0;
}
float TreskWaveform::getApproximatePeak() const
{
    return thumbnail != nullptr ? thumbnail->getApproximatePeak() : 0.0f;
}
juce::int64 TreskWaveform::getHashCode() const { return thumbnail != nullptr ? thumbnail->getHashCode() : 0; }

void TreskWaveform::getApproximateMinMax (double startTime, double endTime, int channelIndex, float& minValue,
                                          float& maxValue) const
{
    // Set before the early return, so the caller gets zeros and not stale values when there is
    // nothing to measure.
    minValue = maxValue = 0.0f;

    // The thumbnail turns the times into sample indexes of its own: only
    // times within its length reach it.
    const double length = getTotalLength();
    // Limiting would not remove a NaN, so times that are not finite are turned away first.
    if (thumbnail == nullptr || ! std::isfinite (startTime) || ! std::isfinite (endTime) || length <= 0.0)
        return;

    // With 2 seconds of audio, a range from -1 to 5 is asked for as 0 to 2.
    thumbnail->getApproximateMinMax (juce::jlimit (0.0, length, startTime), juce::jlimit (0.0, length, endTime),
                                     channelIndex, minValue, maxValue);
}

//==============================================================================
void TreskWaveform::paint (juce::Graphics& g)
{
    using namespace TreskIds;
    const auto area = getUsableRect();
    const auto colour = [this] (const juce::Identifier& id) { return colourFromText (getProperty (id).toString()); };

    // Both ends of the gradient share this x, so the colours run straight from top to bottom.
    const auto centre = (float) (area.getX() + area.getWidth() / 2);
    g.setGradientFill (juce::ColourGradient (colour (uiWaveformBackgroundColour1), centre, (float) area.getY(),
                                             colour (uiWaveformBackgroundColour2), centre, (float) area.getBottom(),
                                             false));
    g.fillRect (area);

    // A thickness of 0 leaves the outline out altogether.
    const float thickness = TreskNumbers::toFloat (getProperty (uiWaveformOutlineThickness), 1.0f, 0.0f,
                                                   (float) TreskNumbers::maxPixels);
    if (thickness > 0.0f)
    {
        g.setColour (colour (uiWaveformOutlineColour));
        g.drawRect (area.toFloat(), thickness);
    }

    // The background and outline are already drawn, so the widget still shows its frame before the
    // first thumbnail is made.
    if (thumbnail == nullptr)
        return;

    g.setColour (colour (uiWaveformColour));
    // With an end of -1 and 3.5 seconds of audio, the drawing runs from the start to 3.5. The
    // length is read at each paint, so the range follows audio that is still arriving.
    thumbnail->drawChannels (g, area, drawStart, drawEnd < 0.0 ? thumbnail->getTotalLength() : drawEnd,
                             (float) verticalZoom);
}

void TreskWaveform::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    // Changes from any other broadcaster belong to the base class.
    if (thumbnail == nullptr || source != thumbnail.get())
    {
        TreskComponent::changeListenerCallback (source);
        return;
    }

    if (auto* method = thumbnailChangedMethod.get())
        if (method->isValid())
            if (auto* lua = getOwnerPanel().getLuaManager())
            {
                const juce::WeakReference<TreskComponent> alive (this);
                lua->getMethodManager().callMethod (method, TreskLuaMethodManager::Fallbacks<bool> { true, true, false },
                                                    TreskLuaMethodManager::Reporting::full, this);
                // The repaint below would touch a deleted widget if the method removed it.
                if (alive == nullptr)
                    return;
            }

    repaint();
}

void TreskWaveform::filesDropped (const juce::StringArray& files, int x, int y)
{
    // A bound method takes every drop, also while a script error disabled it.
    if (auto* method = filesDroppedMethod.get())
    {
        if (method->isValid())
            if (auto* lua = getOwnerPanel().getLuaManager())
                lua->getMethodManager().call (method, files, x, y);
        return;
    }

    // Several files dropped together are ignored. The path overload is the one called, so a
    // dropped folder is refused without changing the current file.
    if (files.size() == 1)
        loadFromFile (files[0]);
}

//==============================================================================
juce::PopupMenu TreskWaveform::getComponentMenu()
{
    // While a file is loading, the first item stops the load instead, and the other two are
    // disabled. handleComponentMenu asks again, because loading may finish while the menu is open.
    const bool loaded = isFullyLoaded();

    juce::PopupMenu menu;
    menu.addSectionHeader ("Waveform");
    menu.addItem (menuLoad, loaded ? "Load from file" : "Stop loading", true);
    menu.addItem (menuEditShape, "Edit shape", loaded);
    menu.addItem (menuSave, "Save to file", loaded);
    return menu;
}

void TreskWaveform::handleComponentMenu (int id)
{
    auto& dialogs = TreskDialogs::get();
    // The widget may be deleted while a dialog is open, so this is tested before any member is
    // used after one.
    const juce::WeakReference<TreskComponent> alive (this);

    if (id == menuLoad)
    {
        if (! isFullyLoaded())
        {
            // The pointer needs no test: isFullyLoaded is true when there is no thumbnail.
            thumbnail->clear();
            return;
        }

        const auto chosen = dialogs.browseForFileToOpen ("Load a file", currentFile,
                                                         formats().getWildcardForAllFormats(), nativeFileDialogs());
        // An empty File means that nothing was chosen.
        if (alive != nullptr && chosen != juce::File())
            loadFromFile (chosen);
    }
    else if (id == menuEditShape)
    {
        dialogs.showModalBox (juce::MessageBoxIconType::WarningIcon, "WARNING", "Not implemented yet :(", { "OK" });
    }
    else if (id == menuSave)
    {
        const auto chosen = dialogs.browseForFileToSave ("Save to an audio file", currentFile,
                                                         formats().getWildcardForAllFormats(), true, true);
        if (alive != nullptr && chosen != juce::File())
            saveToFile (chosen);
    }
}

void TreskWaveform::showWarning (const juce::String& text)
{
    // With dialogs turned off the text goes to the log, so no box waits for an answer.
    if (getOwnerPanel().getShowDialogs())
        TreskDialogs::get().showModalBox (juce::MessageBoxIconType::WarningIcon, "WARNING", text, { "OK" });
    else
        TreskLog::log ("TreskWaveform: " + text, TreskLog::Warn);
}

// Writes the fed samples only; audio that came from a file or a reader lives in the thumbnail and
// is not part of this buffer.
void TreskWaveform::saveToFile (const juce::File& file)
{
    auto* format = formats().findFormatForFileExtension (file.getFileExtension());
    if (format == nullptr)
    {
        showWarning ("Can't find AudioFormat for the file: " + file.getFileName());
        return;
    }

    // The file is written in memory and then stored in one checked step: a
    // failure leaves the old file as it was.
    juce::MemoryBlock data;
    // Declared after the memory block it writes into, so it is destroyed before the block on an
    // early return.
    auto stream = std::make_unique<juce::MemoryOutputStream> (data, false);
    const auto channels = (unsigned int) bufferChannels;
    std::unique_ptr<juce::AudioFormatWriter> writer (
        format->createWriterFor (stream.get(), sampleRate, channels, 32, metadata, qualityIndex));

    // The format may refuse the sample rate, the channel count or 32 bits. It has not taken the
    // stream then, and the smart pointer frees it.
    if (writer == nullptr)
    {
        showWarning ("Can't create AudioFormatWriter sampleRate=" + juce::String (sampleRate) + ", channels="
                     + juce::String (channels) + ", bitsPerSample=32, qualityIndex=" + juce::String (qualityIndex));
        return;
    }

    stream.release();   // the writer's now
    const bool written = writer->writeFromAudioSampleBuffer (bufferView, 0, bufferLength);
    // Must come before the data is read: destroying the writer completes the file's header and
    // destroys the stream, which brings the block to its final size.
    writer.reset();     // finishes the file

    // When writing failed, the second half is not evaluated, so the file on disk is not touched.
    if (! written || ! TreskFiles::replaceWithData (file, data.getData(), data.getSize()))
        showWarning ("Can't write the audio file: " + file.getFullPathName());
}

//==============================================================================
void TreskWaveform::bindMethod (juce::WeakReference<TreskLuaMethod>& method, const juce::String& name)
{
    // The empty text keeps the method bound before; "-- None" unbinds it.
    if (name.isEmpty())
        return;

    auto* lua = getOwnerPanel().getLuaManager();
    // Without a Lua manager, any name that is not empty unbinds the method. The reference is weak:
    // once the method is deleted it reads as null, and the callers test for that.
    method = name != "-- None" && lua != nullptr ? lua->getMethodManager().getMethod (name) : nullptr;
}

// The bits are independent and may arrive together. The base gets the full set, since it has work
// of its own among them.
void TreskWaveform::performWork (juce::uint32 work)
{
    if ((work & workThumbnail) != 0)
        makeThumbnail();

    if ((work & workRepaint) != 0)
        repaint();

    TreskComponent::performWork (work);
}

void TreskWaveform::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& id)
{
    // Changes in other trees, such as children of this one, also reach the listener and are left
    // alone.
    if (tree != componentTree)
        return;

    using namespace TreskIds;
    // Lives to the end of the function, so it also spans the base's handling at the bottom.
    const WorkBatch batch (*this);

    // Colours and thickness are read from the properties at each paint, so a repaint is enough.
    // The range and the zoom are cached in fields, which the branches below refresh.
    if (id == uiWaveformColour || id == uiWaveformBackgroundColour1 || id == uiWaveformBackgroundColour2
        || id == uiWaveformOutlineColour || id == uiWaveformOutlineThickness)
        requestWork (workRepaint);
    else if (id == uiWaveformSourceSamplesPerThumbnailSample)
        requestWork (workThumbnail);
    else if (id == uiWaveFormDrawSecondsStart)
        drawStart = TreskNumbers::toDouble (getProperty (id), 0.0, 0.0, maxDrawSeconds);
    else if (id == uiWaveFormDrawSecondsEnd)
        drawEnd = TreskNumbers::toDouble (getProperty (id), 1.0, -maxDrawSeconds, maxDrawSeconds);
    else if (id == uiWaveFormVeritcalZoomFactor)
        verticalZoom = TreskNumbers::toDouble (getProperty (id), 1.0, 0.0, maxVerticalZoom);
    else if (id == uiWaveFormThumbnailChangedCallback)
        bindMethod (thumbnailChangedMethod, getProperty (id).toString());
    else if (id == uiWaveFormSourceChangedCallback)
        bindMethod (sourceChangedMethod, getProperty (id).toString());
    else if (id == uiWaveFormFilesDroppedCallback)
        bindMethod (filesDroppedMethod, getProperty (id).toString());

    // Separate from the chain above, so that the three drawing fields share one repaint request,
    // made after the new value is stored.
    if (id == uiWaveFormDrawSecondsStart || id == uiWaveFormDrawSecondsEnd || id == uiWaveFormVeritcalZoomFactor)
        requestWork (workRepaint);

    // The base acts on its own properties and lays the widget out.
    TreskComponent::valueTreePropertyChanged (tree, id);
}
