#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>
#include <memory>

#include "app/TreskWindowManager.h"
#include "manager/TreskManagerWindows.h"

class TreskChildWindow;
class TreskChildWindowContent;

/** The global tool windows (MIDI monitor, log viewer, MIDI calculator). A
    window is made on first request; each window's bounds and its content's
    state are kept in the tree `uiWindowManager`, a child of the manager tree,
    and serve the next request for the same type. Also shows the program's
    modal dialogs. Message thread only. */
class TreskManagerWindowManager : public TreskWindowManager,
                                  public TreskManagerWindows
{
public:
    enum WindowType
    {
        Repository = 0,
        MidiMonWindow = 1,
        LogViewer = 2,
        MIDICalculator = 3
    };

    /** Makes the content of a type; null for types without a window. */
    using ContentFactory = std::function<std::unique_ptr<TreskChildWindowContent> (int type)>;

    explicit TreskManagerWindowManager (TreskManager& manager);
    ~TreskManagerWindowManager() override;

    /** The window manager the program's shell made for the manager. */
    static TreskManagerWindowManager& of (TreskManager& manager);

    static juce::String getWindowName (int type);

    /** The contents of the program's global windows. */
    static std::unique_ptr<TreskChildWindowContent> createDefaultContent (TreskManager& manager, int type);

    /** Replaces how contents are made (the program's own by default). */
    void setContentFactory (ContentFactory factory);

    bool isCreated (int type) const;

    /** A new invisible window titled "TreskX/<content name>"; null when one
        is open already or the type has no content. */
    TreskChildWindow* createWindow (int type);

    /** Creates the window and places it by the state text, else by the
        saved entry, else centred; the saved content state goes to the new
        content. The window stays invisible. */
    void restoreWindow (int type, const juce::String& windowState);

    /** The window of the type, made when there is none; null for types
        without a content. */
    virtual TreskChildWindow* getWindow (int type);

    /** With bringToFront a found window is shown, brought to the front and
        null is returned; otherwise the window (possibly null). */
    virtual TreskChildWindow* show (int type, bool bringToFront);

    /** Replaces the entries with the saved ones: a state restored twice keeps
        one entry per name. */
    void restoreState (const juce::ValueTree& savedState) override;

    juce::ValueTree& getManagerTree() override { return managerTree; }

    int getNumWindows() const noexcept { return windows.size(); }

    /** Deletes every window with its content; the state tree stays. */
    void deleteAllWindows() override;

    /** Shows the MIDI monitor, or brings its window to the front. */
    void showMidiMonitor() override;

    /** Shows a component modally through the program's dialogs; a width of 0
        becomes 400 and a height of 0 becomes 500 first. Returns the modal
        result. A transparent background keeps the window's own colour. */
    static int showModalDialog (const juce::String& title, juce::Component* component, bool resizable,
                                juce::Component* componentToCentreAround, juce::Colour background = {});

    void windowChanged (TreskChildWindow* window) override;
    void windowClosedButtonPressed (TreskChildWindow* window) override;

private:
    TreskChildWindow* findWindow (int type) const;

    TreskManager& manager;
    juce::OwnedArray<TreskChildWindow> windows;
    juce::ValueTree managerTree;
    ContentFactory contentFactory;

    JUCE_DECLARE_NON_COPYABLE (TreskManagerWindowManager)
};
