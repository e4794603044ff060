#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <functional>
#include <memory>

#include "manager/TreskManagerEditor.h"

class TreskProcessor;
class TreskManager;
class TreskPanel;
class TreskPanelEditor;
class TreskLuaMethodEditor;

/** The component that fills the main window: the menu bar over the tabbed
    panel area. It is the processor's editor, the first command target and
    the menu bar's model, and it picks its look-and-feel from the active
    panel. */
class TreskEditor : public juce::AudioProcessorEditor,
                    public juce::ApplicationCommandTarget,
                    public juce::MenuBarModel,
                    public juce::Slider::Listener,
                    public TreskManagerEditor
{
public:
    TreskEditor (TreskProcessor& processor, TreskManager& owner);
    ~TreskEditor() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    juce::ApplicationCommandTarget* getNextCommandTarget() override;
    void getAllCommands (juce::Array<juce::CommandID>& commands) override;
    void getCommandInfo (juce::CommandID commandID, juce::ApplicationCommandInfo& result) override;
    bool perform (const InvocationInfo& info) override;

    juce::StringArray getMenuBarNames() override;
    juce::PopupMenu getMenuForIndex (int topLevelMenuIndex, const juce::String& menuName) override;
    void menuItemSelected (int menuItemID, int topLevelMenuIndex) override;

    void sliderValueChanged (juce::Slider* slider) override;

    /** Follows the active panel's menu-bar switch and look-and-feel. */
    void updateLookAndFeel() override;

    void invokeCommand (int commandId, juce::Component* originatingComponent) override;
    void setEditorSize (int width, int height) override;
    void setUsingNativeAlertWindows (bool useNative) override;

    /** Builds a look-and-feel from its name (and a colour scheme name) and
        applies it to the editor, the menu bar and as the default. */
    void setColourScheme (const juce::String& lookAndFeelName, const juce::var& colourScheme);

    void setMenuBarVisible (bool visible);
    bool isMenuBarVisible() const;

    bool isPanelActive (bool checkRestricted = false);
    TreskPanel* getActivePanel();
    TreskPanelEditor* getActivePanelEditor();
    bool isRestrictedInstance() const;

    juce::MenuBarComponent& getMenuBar() { return *menuBar; }
    juce::LookAndFeel& getCurrentLookAndFeel() { return *lookAndFeel; }
    TreskProcessor& getProcessor() { return processor; }

    bool getHideProgramsMenu() const noexcept { return hideProgramsMenu; }
    bool getHideMidiControllerMenu() const noexcept { return hideMidiControllerMenu; }
    bool getHideMidiThruMenu() const noexcept { return hideMidiThruMenu; }
    bool getHideMidiChannelMenu() const noexcept { return hideMidiChannelMenu; }

    juce::String lastFileHandlerResult;
    juce::int64 lastCommandTime = 0;
    juce::CommandID lastCommand = 0;

    /** The clock that spaces commands, in milliseconds; the system's own
        unless replaced. */
    std::function<juce::int64()> clock;

    /** Asks the application to quit; the framework's application by default. */
    std::function<void()> requestQuit;

    /** The ids of the menu items that are not commands. */
    enum MenuItemIds
    {
        recentFileBase = 0x9000,
        inputDeviceBase = 0x71000,
        outputDeviceBase = 0x72000,
        controllerDeviceBase = 0x73000,
        inputChannelBase = 0x6100,
        outputChannelBase = 0x6200,
        controllerChannelBase = 0x6300,
        hostInputChannelBase = 0x6400,
        hostOutputChannelBase = 0x6500
    };

    juce::PopupMenu getRecentFilesMenu();
    juce::PopupMenu getMidiDeviceMenu (int kind);
    juce::PopupMenu getMidiChannelMenu (int kind);
    juce::String getMidiSummaryText (int kind);

    /** The deepest menu or tab bar the global settings can ask for. */
    static constexpr int maxBarDepth = 256;

private:
    int getMenuBarHeight() const;
    void applySize();

    // Commands
    bool isCommandActive (int rule);
    bool isCommandTicked (juce::CommandID commandID);
    void performCommand (juce::CommandID commandID);
    void performInvocation (const InvocationInfo& info);
    void editKeyboardMapping();
    TreskLuaMethodEditor* findScriptEditor (const InvocationInfo& info);
    void performLuaEditorCommand (const InvocationInfo& info);
    void editCodeEditorPreferences (TreskLuaMethodEditor& scriptEditor);
    void toggleHostMidiOption (juce::CommandID commandID);
    void toggleSnapshotOption (juce::CommandID commandID);
    void togglePanelEditorProperty (const juce::Identifier& property);
    void togglePanelProperty (const juce::Identifier& property);
    void undoOrRedo (bool undo);
    void zoom (double step);
    void registerFileHandler();

    // Menus
    void openRecentFile (int itemId);
    void selectMidiDevice (int itemId);
    void selectMidiChannel (int itemId);

    std::unique_ptr<juce::MenuBarComponent> menuBar;
    std::unique_ptr<juce::LookAndFeel> lookAndFeel;
    juce::String lookAndFeelKey;   // name and scheme the current one was made from
    juce::TooltipWindow tooltipWindow;
    TreskManager& owner;
    juce::ResizableCornerComponent resizeCorner { this, nullptr };
    TreskProcessor& processor;

    bool hideProgramsMenu = false, hideMidiControllerMenu = false, hideMidiThruMenu = false, hideMidiChannelMenu = false;
    bool viewPortResizable = true, enableFixedAspectRatio = false, enableResizeLimits = false, menuBarVisible = true;
    double fixedAspectRatio = 0.0;
    int minWidth = 0, minHeight = 0, maxWidth = 0, maxHeight = 0;

    JUCE_DECLARE_NON_COPYABLE (TreskEditor)
};
