#pragma once

#include "widgets/TreskComponent.h"
#include "widgets/TreskDirectoryListing.h"
#include "widgets/TreskFileListBoxLF.h"
#include "widgets/TreskFileScanThread.h"
#include "widgets/TreskFileTreeComponent.h"

/** The file list box (uiFileListBox): a tree of the folders and files below
    its root folder, read on the thread all the boxes share. A click or a double click
    on a file hands the modulator and the file to a script method. Its value
    is always 1; its largest value is the number of entries listed. */
class TreskFileListBox : public TreskComponent,
                         public juce::FileBrowserListener
{
public:
    explicit TreskFileListBox (TreskModulator& owner);
    ~TreskFileListBox() override;

    /** Registers the script class of the widget. */
    static void wrapForLua (lua_State* L);

    /** Does nothing: the value stays 1. */
    void setComponentValue (double newValue, bool sendChangeMessage = false) override;
    double getComponentValue() override { return 1.0; }
    int getComponentMidiValue() override { return 1; }

    /** The number of entries of the root listing, read under its lock. */
    double getComponentMaxValue() override;

    /** The full path of the first selected file; empty when none is. */
    juce::String getComponentText() override;

    void customLookAndFeelChanged (juce::LookAndFeel*) override {}
    void paint (juce::Graphics&) override {}
    void resized() override;

    /** A new panel look (or a new place under one) can change the text and
        line colours that follow it. */
    void lookAndFeelChanged() override;
    void parentHierarchyChanged() override;
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;

    //==========================================================================
    /** Reads the root folder again. */
    void refresh();
    void setSelectedFile (const juce::File& file);
    void scrollToTop();
    void deselectAllFiles();
    juce::File getSelectedFile (int index);
    int getNumSelectedFiles();

    /** The folder a root text names: the text itself when it is an absolute
        path, else the user's documents folder. */
    static juce::File rootFolderFor (const juce::String& text);

    //==========================================================================
    void selectionChanged() override {}
    void fileClicked (const juce::File& file, const juce::MouseEvent& e) override;
    void fileDoubleClicked (const juce::File& file) override;
    void browserRootChanged (const juce::File&) override {}

    TreskFileTreeComponent& getFileTree() noexcept { return *fileTree; }
    TreskDirectoryListing& getListing() noexcept { return *listing; }
    juce::TimeSliceThread& getScanThread() noexcept { return *scanThread; }
    TreskFileListBoxLF& getFileListLookAndFeel() noexcept { return *lookAndFeel; }
    TreskLuaMethod* getFileClickedMethod() const { return fileClickedMethod.get(); }
    TreskLuaMethod* getFileDoubleClickedMethod() const { return fileDoubleClickedMethod.get(); }

    static constexpr const char* scanThreadName = TreskFileScanThread::threadName;

protected:
    void performWork (juce::uint32 work) override;

private:
    enum FileListWork : juce::uint32
    {
        workRoot = firstWidgetWork << 0,
        workTreeColours = firstWidgetWork << 1,
        workScrollBarColours = firstWidgetWork << 2,
        workOutline = firstWidgetWork << 3,
        workTreeLook = firstWidgetWork << 4,
        workIndent = firstWidgetWork << 5,
        workOpenButtons = firstWidgetWork << 6
    };

    juce::Colour colourOf (const juce::Identifier& property) const;

    /** The colour of a text or line property, or the panel look's text colour
        where the property holds the default of the box's own look and the
        box shows the panel through a background of its own that is clear. */
    juce::Colour contrastingColourOf (const juce::Identifier& property) const;
    void applyTreeColours();
    void applyScrollBarColours();
    void bindMethod (juce::WeakReference<TreskLuaMethod>& method, const juce::String& name);
    void callFileMethod (TreskLuaMethod* method, const juce::File& file);

    std::shared_ptr<TreskFileScanThread> scanThread;   // shared by every box
    std::unique_ptr<TreskDirectoryListing> listing;
    std::shared_ptr<TreskFileListBoxLF> lookAndFeel;   // shared by every box
    std::unique_ptr<TreskFileTreeComponent> fileTree;
    juce::WeakReference<TreskLuaMethod> fileClickedMethod;
    juce::WeakReference<TreskLuaMethod> fileDoubleClickedMethod;

    JUCE_DECLARE_NON_COPYABLE (TreskFileListBox)
};
