/*
 * Builds the program's concrete document panel and window managers behind the interfaces a manager
 * works with, each as a new object owned by the caller. Attaching also points the application's
 * panel file opener at that manager, in place of an earlier one.
 */
#include "app/TreskProgramShell.h"

#include "app/TreskApplication.h"
#include "app/TreskDocumentPanel.h"
#include "app/TreskManagerWindowManager.h"
#include "app/TreskPanelWindowManager.h"
#include "manager/TreskManager.h"

std::unique_ptr<TreskManagerShell> TreskProgramShell::create()
{
    return std::make_unique<TreskProgramShell>();
}

std::unique_ptr<TreskManagerDocuments> TreskProgramShell::createDocuments (TreskManager& manager)
{
    return std::make_unique<TreskDocumentPanel> (manager);
}

std::unique_ptr<TreskManagerWindows> TreskProgramShell::createWindows (TreskManager& manager)
{
    return std::make_unique<TreskManagerWindowManager> (manager);
}

std::unique_ptr<TreskPanelWindows> TreskProgramShell::createPanelWindows (TreskPanel& panel)
{
    return std::make_unique<TreskPanelWindowManager> (panel);
}

void TreskProgramShell::attach (TreskManager& manager)
{
    // A panel file named on the command line, opened as File › Open Panel
    // opens one: it enters the recent list.
    TreskApplication::panelFileOpener() = [self = juce::WeakReference<TreskManager> (&manager)] (const juce::File& file)
    {
        // The opener can outlive the manager, hence the weak reference; it is tested again because
        // the manager may go while the panel opens.
        if (self != nullptr && self->openPanelFromFile (file) != nullptr && self != nullptr)
            self->addRecentFile (file.getFullPathName());
    };
}
