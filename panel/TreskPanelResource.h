#pragma once

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_gui_basics/juce_gui_basics.h>
#include <memory>

#include "lua_api/TreskHeldReaders.h"
#include "lua_api/TreskScriptTarget.h"

class TreskPanelResourceManager;

/** One panel resource: a data file in the panel's resource directory, its
    name, the type found when it was made, its property tree `resource` and
    the conversions of its data. Made and owned by the resource manager. */
class TreskPanelResource : public juce::ValueTree::Listener,
                           public TreskScriptTarget
{
public:
    enum Type { Image = 0, Audio = 1, Text = 2, Xml = 3, Font = 4, Data = 5 };

    TreskPanelResource (TreskPanelResourceManager& owner, const juce::File& dataFile,
                        const juce::File& sourceFile, const juce::String& name);
    ~TreskPanelResource() override;

    static juce::String typeToString (int type);

    /** The type the file's content or extension gives. */
    static int findType (const juce::File& file, juce::AudioFormatManager& formats);

    //==========================================================================
    void load();
    void loadIfNeeded();
    void updateHash();

    juce::int64 getHashCode() const;
    juce::int64 getLoadedTime() const;
    juce::int64 getSize() const;
    double getSizeDouble() const { return (double) getSize(); }

    const juce::String& getName() const noexcept { return name; }
    int getType() const noexcept { return type; }
    juce::String getTypeDescription() const { return typeToString (type); }
    const juce::File& getFile() const noexcept { return dataFile; }

    /** Where the data came from, read back from `resourceSourceFile`; none
        when that names no place this program can reach. */
    juce::File getSourceFile() const;

    /** Records where the data came from in `resourceSourceFile`. */
    void loadSourceFile (const juce::File& source);

    /** Copies the source file over the data file and loads again. False only
        when that copy failed. */
    bool reloadIfSourceChanged();

    juce::ValueTree& getResourceTree() noexcept { return resourceTree; }
    void setProperty (const juce::Identifier& id, const juce::var& value);

    /** A copy of the tree with the data file's bytes in `resourceData`;
        invalid when there is no data file. */
    juce::ValueTree getExportTree();

    //==========================================================================
    juce::Image asImage();

    /** The data as a font; a default font when it holds none
        (TreskFontData::isFontData). */
    juce::Font asFont();

    juce::String asText();
    juce::String asGzipText();
    std::unique_ptr<juce::XmlElement> asXml();
    juce::MemoryBlock& asData();

    /** The resource's reader of its data file, made at the first call, or
        null. Every call gives the same reader until reloadIfSourceChanged
        replaces the data file or the reader is taken over (a waveform takes
        it from a script); each reader handed out stays valid until the
        resource is deleted, or until it is taken over. */
    juce::AudioFormatReader* asAudioFormat();

    std::unique_ptr<juce::InputStream> createInputStream();

    //==========================================================================
    /** The file a relative `resourceSourceFile` text names inside the
        resources folder; none for an absolute text or one that leads out. */
    static juce::File resolveRelativeSource (const juce::File& resourcesFolder, const juce::String& text);

    /** True for "/…", "\…" and "X:…". */
    static bool isAbsoluteSourceText (const juce::String& text);

    /** True for a relative text with no ".." part. */
    static bool isConfinedSourceText (const juce::String& text);

    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override {}
    void valueTreeChildAdded (juce::ValueTree&, juce::ValueTree&) override {}
    void valueTreeChildRemoved (juce::ValueTree&, juce::ValueTree&, int) override {}
    void valueTreeChildOrderChanged (juce::ValueTree&, int, int) override {}
    void valueTreeParentChanged (juce::ValueTree&) override {}

private:
    TreskPanelResourceManager& owner;
    juce::ValueTree resourceTree;
    juce::File dataFile;
    juce::String name;
    int type = Data;
    juce::MemoryBlock data;
    bool loaded = false;
    juce::Image image;
    TreskHeldReaders audioReaders;                            // every reader handed out
    juce::AudioFormatReader* audioReader = nullptr;           // the current one

    JUCE_DECLARE_WEAK_REFERENCEABLE (TreskPanelResource)
    JUCE_DECLARE_NON_COPYABLE (TreskPanelResource)
};
