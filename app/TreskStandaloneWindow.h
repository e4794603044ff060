#pragma once

#include "app/TreskWindowImageKeeper.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <functional>

class TreskProcessor;
class TreskShortcutKeys;
class TreskManager;
class TreskSettingsStore;

/** The program's main window: it owns the processor (which owns the
    manager), shows the processor's editor, keeps its own state and the
    processor's state in the settings store and quits when it is closed. */
class TreskStandaloneWindow : public juce::DocumentWindow,
                              public juce::ActionListener,
                              public juce::ChangeListener
{
public:
    struct Options
    {
        /** Makes the processor; a TreskProcessor when not set. */
        std::function<std::unique_ptr<juce::AudioProcessor>()> createProcessor;

        /** Called once while the window is still being built (after the
            editor became its content). */
        std::function<void (TreskStandaloneWindow&)> duringConstruction;

        /** Asks the application to quit; the framework's quit when not set. */
        std::function<void()> requestQuit;

        /** Finds the settings file; the manager's when not set. */
        std::function<juce::PropertiesFile* (TreskManager&)> findSettings;
    };

    TreskStandaloneWindow (const juce::String& title, juce::Colour background);
    TreskStandaloneWindow (const juce::String& title, juce::Colour background, Options options);
    ~TreskStandaloneWindow() override;

    void resized() override;
    void moved() override;
    void closeButtonPressed() override;
    void activeWindowStatusChanged() override;
    void focusGained (FocusChangeType) override;
    void focusLost (FocusChangeType) override;
    void focusOfChildComponentChanged (FocusChangeType) override;

    /** The manager's settings file, or null when it has no settings store. */
    juce::PropertiesFile* getGlobalSettings();

    /** Stores the window state and the processor state in the settings;
        false when the settings file was to be written and could not be. */
    bool saveState();

    /** saveState, and the settings file written at once; false when it
        could not be written. */
    bool keepState();

    /** The exit code of a quit whose state could not be kept. */
    static constexpr int stateNotKeptExitCode = 2;

    /** keepState, then the copy lets go of its part of the kept session, so
        that a copy started next (a restart) takes its place; this copy
        keeps no panels from then on. */
    void handOverSession();

    void actionListenerCallback (const juce::String& message) override;

    /** Renews the title. */
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

    TreskProcessor* getProcessor() const noexcept { return processor; }

private:
    void applyInstanceSizing();

    std::unique_ptr<juce::AudioProcessor> filter;
    std::unique_ptr<TreskShortcutKeys> shortcutKeys;
    TreskWindowImageKeeper imageKeeper { *this };
    TreskProcessor* processor = nullptr;
    juce::PropertiesFile* settings = nullptr;
    TreskSettingsStore* sessionStore = nullptr;
    bool restoring = true;
    std::function<void()> requestQuit;
    std::function<juce::PropertiesFile* (TreskManager&)> findSettings;

    bool viewPortResizable = true, enableFixedAspectRatio = false, enableResizeLimits = false;
    int minWidth = 0, minHeight = 0, maxWidth = 0, maxHeight = 0;
    int canvasWidth = 0, canvasHeight = 0;
    double aspectRatio = 0.0;
    int borderTop = 0, borderLeft = 0, borderBottom = 0, borderRight = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TreskStandaloneWindow)
};
