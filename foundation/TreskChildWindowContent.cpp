/*
 * Supplies the defaults of a window content: it may close, has no menus, ignores saved state and
 * leaves keys unhandled, so a subclass overrides only what it needs.
 */
#include "foundation/TreskChildWindowContent.h"

#include "foundation/TreskIds.h"

TreskChildWindowContent::TreskChildWindowContent()
    : contentState (TreskIds::uiChildWindowContentState)
{
}

TreskChildWindowContent::~TreskChildWindowContent() = default;

juce::String TreskChildWindowContent::getContentName()                 { return "Unknown"; }
// A reference to the member itself: assigning another tree through it makes this content refer to
// that tree.
juce::ValueTree& TreskChildWindowContent::getCustomState()             { return contentState; }
void TreskChildWindowContent::restoreState (const juce::ValueTree&)    {}
bool TreskChildWindowContent::canCloseWindow()                         { return true; }
juce::StringArray TreskChildWindowContent::getMenuBarNames()           { return {}; }
juce::PopupMenu TreskChildWindowContent::getMenuForIndex (int, const juce::String&) { return {}; }
void TreskChildWindowContent::menuItemSelected (int, int)              {}
bool TreskChildWindowContent::keyPressed (const juce::KeyPress&, juce::Component*) { return false; }
