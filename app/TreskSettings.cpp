/*
 * Fills a property panel with rows made from a table of identifiers and the manager tree, and
 * brings up the restart question when the component is destroyed. In the standalone program an OK
 * leads to restartApplication(), which has the open standalone windows hand over their sessions,
 * launches the executable again and then calls the function held by quitRequest(). Inside a host
 * the user gets a message and nothing is launched. The restart code is static throughout, because
 * the component is already gone when the answer arrives.
 */
#include "app/TreskSettings.h"

#include "foundation/TreskDialogs.h"
#include "foundation/TreskHostEnvironment.h"
#include "foundation/TreskLauncher.h"
#include "app/TreskStandaloneWindow.h"
#include "foundation/TreskIds.h"
#include "manager/TreskManager.h"
#include "properties/TreskIdDescriptions.h"
#include "properties/TreskPropertyComponent.h"
#include "foundation/TreskNumbers.h"

#include <iostream>

namespace
{
    // One headed group of the panel; the rows appear in the order of their identifiers.
    struct Section
    {
        const char* name;
        std::vector<juce::Identifier> rows;
    };

    // The GUI group depends on where the code runs: 3 + 2 + 5 = 10 rows standalone, 3 + 5 = 8 in a
    // host, which gets no look-and-feel or colour scheme row.
    std::vector<Section> sections (bool standalone)
    {
        std::vector<juce::Identifier> gui { TreskIds::treskNativeFileDialogs, TreskIds::treskNativeAlerts,
                                            TreskIds::treskPropertyLineImprovedLegibility };
        if (standalone)
        {
            gui.push_back (TreskIds::treskLookAndFeel);
            gui.push_back (TreskIds::treskColourScheme);
        }

        for (const auto& id : { TreskIds::treskFontSizeBaseValue, TreskIds::treskScrollbarThickness,
                                TreskIds::treskMenuBarHeight, TreskIds::treskTabBarDepth,
                                TreskIds::treskPropertyLineheightBaseValue })
            gui.push_back (id);

        return {
            { "Global", { TreskIds::treskVersionSeparator, TreskIds::treskVersionCompressed, TreskIds::treskAutoSave,
                          TreskIds::treskAutoSaveInterval, TreskIds::luaTreskSaveState, TreskIds::luaTreskRestoreState } },
            { "MIDI", { TreskIds::treskMidiMonInputBufferSize, TreskIds::treskMidiMonOutputBufferSize } },
            { "GUI", gui },
            { "Debug", { TreskIds::treskLogToFile, TreskIds::treskWarningInBootstrapState, TreskIds::treskLuaDebug,
                         TreskIds::treskLuaDisabled, TreskIds::uiLuaConsoleInputRemoveAfterRun } },
            { "Paths", { TreskIds::treskRecenetOpenedPanelFiles, TreskIds::treskLastBrowsedFileDirectory,
                         TreskIds::treskLastBrowsedResourceDir } }
        };
    }

    // Progress goes to the log alone; the failure messages also ask for standard output, so that
    // they show in a terminal.
    void say (const juce::String& line, bool alsoOnStandardOutput = false)
    {
        juce::Logger::writeToLog (line);
        if (alsoOnStandardOutput)
            std::cout << line << std::endl;
    }

    /** The standalone window's state goes to disk now, so the new copy reads
        the settings this one was restarted for, and takes this copy's place
        among the running copies. */
    void saveStandaloneState()
    {
        // The cast passes over dialogs and other top-level windows, which have no session to hand
        // over.
        for (int i = 0; i < juce::TopLevelWindow::getNumTopLevelWindows(); ++i)
            if (auto* window = dynamic_cast<TreskStandaloneWindow*> (juce::TopLevelWindow::getTopLevelWindow (i)))
                window->handOverSession();
    }
}

TreskSettings::TreskSettings (TreskManager& m) : owner (m)
{
    setName ("Global Properties");

    propertyPanel = std::make_unique<juce::PropertyPanel>();
    addAndMakeVisible (*propertyPanel);
    propertyPanel->setName ("propertyPanel");

    auto& descriptions = owner.getIdDescriptions();
    auto& tree = owner.getManagerTree();

    for (const auto& section : sections (TreskHostEnvironment::get().isStandalone()))
    {
        juce::Array<juce::PropertyComponent*> rows;
        // release() gives up ownership because addSection() takes raw pointers and the panel
        // deletes the components itself.
        for (const auto& id : section.rows)
            rows.add (descriptions.createPropertyComponent (id, tree, nullptr).release());

        propertyPanel->addSection (section.name, rows, true);
    }

    // A result of 0 leaves the viewport's default thickness in place.
    const int thickness = TreskNumbers::toInt (tree.getProperty (TreskIds::treskScrollbarThickness), 0, 0, 1024);
    if (thickness > 0)
        propertyPanel->getViewport().setScrollBarThickness (thickness);

    // This comes last: the height is the sum of the sections added above, and setSize() calls
    // resized(), which dereferences propertyPanel.
    setSize (600, propertyPanel->getTotalContentHeight());
}

TreskSettings::~TreskSettings()
{
    // Destroys the property components before a dialog opens, rather than after this body, when
    // the member would go by itself.
    propertyPanel.reset();

    auto& dialogs = TreskDialogs::get();

    if (TreskHostEnvironment::get().isStandalone())
    {
        // The callback captures nothing, since it runs after this object has been destroyed.
        dialogs.showOkCancelBoxAsync (juce::MessageBoxIconType::QuestionIcon, "TreskX",
                                      "Restarting TreskX is required to apply new settings.",
                                      [] (bool ok)
                                      {
                                          if (ok)
                                              restartApplication();
                                      });
    }
    else
    {
        dialogs.showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, "TreskX", "Restart to apply new settings.");
    }
}

void TreskSettings::resized()
{
    propertyPanel->setBounds (getLocalBounds());
}

void TreskSettings::paint (juce::Graphics& g)
{
    g.fillAll (getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId));
}

// Returns a reference to one function shared by the whole program, so a caller can assign a
// replacement. The default does nothing when no JUCE application object exists.
std::function<void()>& TreskSettings::quitRequest()
{
    static std::function<void()> request = []
    {
        if (auto* app = juce::JUCEApplicationBase::getInstance())
            app->systemRequestedQuit();
    };
    return request;
}

void TreskSettings::restartApplication()
{
    say ("Multiple instances allowed.");

    const auto executable = TreskHostEnvironment::get().getModuleFile();

    // existsAsFile() is also false for a directory, so a module path that names a folder ends here
    // too.
    if (executable.getFullPathName().isEmpty() || ! executable.existsAsFile())
    {
        say ("Executable file not found.", true);
    }
    else
    {
        const auto osType = juce::SystemStats::getOperatingSystemType();
        say ("Executable file found");
        say ("OS type: " + juce::String ((int) osType));
        say ("OS Name: " + juce::SystemStats::getOperatingSystemName());

        // Stays false on a system that is neither Linux nor Windows, which then reports the launch
        // error below.
        bool launched = false;

       #if JUCE_LINUX
        say ("Launching on Linux.");
        saveStandaloneState();
        launched = TreskLauncher::get().startProcess ({ executable.getFullPathName() });
       #else
        // The Windows value is a flag contained in the value of each Windows version, hence the
        // mask instead of a comparison.
        if ((osType & juce::SystemStats::Windows) != 0)
        {
            say ("Launching on Windows using exeFile.startAsProcess().");
            saveStandaloneState();
            launched = executable.startAsProcess();
        }
        else
        {
            say ("Launching on other operating system.", true);
        }
       #endif

        if (launched)
            say ("Executable launched successfully.");
        else
            say ("Error launching executable: 1", true);
    }

    say ("Sending quit request to current application.");
    // An empty function installed through quitRequest() is skipped, as calling it would throw.
    if (auto& request = quitRequest())
        request();

    say ("Quit request sent. Waiting for 500ms.");
    // Blocks the calling thread; on the message thread, no messages are handled until this
    // returns.
    juce::Thread::sleep (500);
}
