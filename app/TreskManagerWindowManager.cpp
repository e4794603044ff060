/*
 * Keeps at most one window of each type in windows, and the saved records, found by window name,
 * in managerTree. A request runs from show through getWindow and restoreWindow to createWindow,
 * which gets the content from contentFactory; placeWindow then applies the saved record. In the
 * other direction, windowChanged writes a window's current record to the tree. Closing a window
 * deletes it but leaves its record for the next window of that type.
 */
#include "app/TreskManagerWindowManager.h"
#include "app/TreskWindowsRedraw.h"

#include "app/TreskChildWindow.h"
#include "foundation/TreskChildWindowContent.h"
#include "foundation/TreskDialogs.h"
#include "app/TreskLogViewer.h"
#include "foundation/TreskIds.h"
#include "foundation/TreskUtilities.h"
#include "manager/TreskManager.h"
#include "midi_devices/TreskMIDICalculator.h"
#include "midi_devices/TreskMIDIMon.h"

TreskManagerWindowManager::TreskManagerWindowManager (TreskManager& m)
    : TreskWindowManager (m),
      manager (m),
      managerTree (TreskIds::uiWindowManager)
{
    contentFactory = [this] (int type) { return createDefaultContent (manager, type); };
}

TreskManagerWindowManager::~TreskManagerWindowManager()
{
    // The tree is let go first, so a windowChanged call set off by deleting the windows can't
    // change a tree that others still hold.
    managerTree = {};
    deleteAllWindows();
}

TreskManagerWindowManager& TreskManagerWindowManager::of (TreskManager& manager)
{
    auto* windows = dynamic_cast<TreskManagerWindowManager*> (manager.getWindows());
    jassert (windows != nullptr);   // a manager built with the program's shell
    return *windows;
}

// These names are the keys of the saved entries. Changing one cuts existing saved states off from
// their window type.
juce::String TreskManagerWindowManager::getWindowName (int type)
{
    switch (type)
    {
        case Repository:        return "Repository";
        case MidiMonWindow:     return "MidiMonWindow";
        case LogViewer:         return "LogViewer";
        case MIDICalculator:    return "MIDICalculator";
        default:                return "Unknown";
    }
}

std::unique_ptr<TreskChildWindowContent> TreskManagerWindowManager::createDefaultContent (TreskManager& m, int type)
{
    switch (type)
    {
        case MidiMonWindow:     return std::make_unique<TreskMIDIMon> (m);
        case LogViewer:         return std::make_unique<TreskLogViewer> (m);
        case MIDICalculator:    return std::make_unique<TreskMIDICalculator> (m);
        // Repository ends here too: it has a name but no content, so no window is made for it by
        // default.
        default:                return nullptr;
    }
}

// An empty factory brings back the program's own contents, so contentFactory is never left empty.
// Windows already open keep their content.
void TreskManagerWindowManager::setContentFactory (ContentFactory factory)
{
    contentFactory = factory ? std::move (factory)
                             : ContentFactory ([this] (int type) { return createDefaultContent (manager, type); });
}

TreskChildWindow* TreskManagerWindowManager::findWindow (int type) const
{
    return findWindowOfType (windows, type);
}

bool TreskManagerWindowManager::isCreated (int type) const
{
    return findWindow (type) != nullptr;
}

TreskChildWindow* TreskManagerWindowManager::createWindow (int type)
{
    if (isCreated (type))
        return nullptr;

    return addWindow (windows, type, contentFactory (type), "TreskX");
}

void TreskManagerWindowManager::restoreWindow (int type, const juce::String& windowState)
{
    // createWindow gives null for a type that is already open, so a restore does not move an open
    // window.
    if (auto* window = createWindow (type))
        placeWindow (managerTree, getWindowName (type), *window, windowState);
}

TreskChildWindow* TreskManagerWindowManager::getWindow (int type)
{
    if (! isCreated (type))
        restoreWindow (type, {});

    return findWindow (type);
}

// With bringToFront the result is null whether or not a window was found, so it tells the caller
// nothing about success.
TreskChildWindow* TreskManagerWindowManager::show (int type, bool bringToFront)
{
    auto* window = getWindow (type);

    if (bringToFront && window != nullptr)
    {
        // Opened from a menu: the windows below show again where the menu lay.
        TreskWindowsRedraw::all();
        window->setVisible (true);
        window->toFront (true);
        return nullptr;
    }

    return window;
}

void TreskManagerWindowManager::restoreState (const juce::ValueTree& savedState)
{
    if (! savedState.isValid())
        return;

    restoreProperties (savedState, managerTree);

    // A host may restore the same state more than once.
    managerTree.removeAllChildren (nullptr);

    // A ValueTree node has one parent at a time. Copies leave savedState whole, where appending
    // the child itself would add a node that still belongs to another tree.
    for (const auto& child : savedState)
        managerTree.appendChild (child.createCopy(), nullptr);
}

void TreskManagerWindowManager::deleteAllWindows()
{
    windows.clear (true);
}

void TreskManagerWindowManager::showMidiMonitor()
{
    show (MidiMonWindow, true);
}

int TreskManagerWindowManager::showModalDialog (const juce::String& title, juce::Component* component, bool resizable,
                                                juce::Component* componentToCentreAround, juce::Colour background)
{
    if (component == nullptr)
        return 0;

    // Each step keeps the other dimension: 0 by 300 becomes 400 by 300, while 0 by 0 becomes 400
    // by 0 and then 400 by 500.
    if (component->getWidth() == 0)
        component->setSize (400, component->getHeight());

    if (component->getHeight() == 0)
        component->setSize (component->getWidth(), 500);

    return TreskDialogs::get().showModalComponent (title, component, resizable, componentToCentreAround, background);
}

void TreskManagerWindowManager::windowChanged (TreskChildWindow* window)
{
    if (window == nullptr || window->getContent() == nullptr)
        return;

    recordWindow (managerTree, getWindowName (window->getType()), *window);
}

// The window passed in is deleted, so neither it nor its content may be used after this returns.
void TreskManagerWindowManager::windowClosedButtonPressed (TreskChildWindow* window)
{
    // Its last place was recorded by its last move or resize.
    windows.removeObject (window, true);
}
