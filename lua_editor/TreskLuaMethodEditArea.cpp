#include "lua_editor/TreskLuaMethodEditArea.h"

#include "foundation/TreskFontManager.h"
#include "foundation/TreskIds.h"
#include "lua_editor/TreskLuaMethodEditor.h"
#include "lua_editor/TreskLuaMethodEditorTabs.h"
#include "lua_editor/TreskTextEditor.h"
#include "manager/TreskManager.h"
#include "panel/TreskPanel.h"

TreskLuaMethodEditArea::TreskLuaMethodEditArea (TreskLuaMethodEditor& o)
    : owner (o)
{
    lowerTabs = std::make_unique<juce::TabbedComponent> (juce::TabbedButtonBar::TabsAtBottom);
    addAndMakeVisible (*lowerTabs);
    lowerTabs->setCurrentTabIndex (-1);

    methodTabs = std::make_unique<TreskLuaMethodEditorTabs> (owner);
    addAndMakeVisible (*methodTabs);

    auto pane = std::make_unique<TreskTextEditor> ("Output");
    pane->setFont (getOutputFont());
    pane->setMultiLine (true, true);
    pane->setReadOnly (true);
    pane->setColour (juce::TextEditor::backgroundColourId, juce::Colour (0xffffffff));
    pane->setColour (juce::TextEditor::textColourId, juce::Colour (0xff000000));
    pane->setColour (juce::TextEditor::outlineColourId, juce::Colour (0x00000000));
    pane->setColour (juce::TextEditor::shadowColourId, juce::Colour (0x00000000));
    pane->setColour (juce::TextEditor::highlightColourId, findColour (juce::TextEditor::highlightColourId));
    output = pane.get();

    const juce::Colour tabColour (0xffd3d3d3);
    lowerTabs->addTab ("Output", tabColour, pane.release(), true);

    // Filled in by the search pane, the debugger pane and the console.
    for (auto* name : { "Find and replace", "Debugger output", "Console" })
    {
        auto* page = new juce::Component (name);
        lowerTabs->addTab (name, tabColour, page, true);
    }

    lowerTabs->setTabBarDepth ((int) owner.getOwner().getOwner().getManagerTree().getProperty (TreskIds::treskTabBarDepth));
    setSize (600, 400);
}

TreskLuaMethodEditArea::~TreskLuaMethodEditArea()
{
    output = nullptr;
    lowerTabs.reset();
    methodTabs.reset();
}

juce::Font TreskLuaMethodEditArea::getOutputFont() const
{
    const auto& names = owner.getOwner().getOwner().getFontManager().getOsTypefaceNames();
    const auto typeface = names.contains ("Courier New", false) ? juce::String ("Courier New")
                                                                : juce::Font::getDefaultMonospacedFontName();
    return juce::Font (typeface, 16.0f, juce::Font::plain);
}

void TreskLuaMethodEditArea::insertOutput (const juce::String& text, juce::Colour colour)
{
    output->moveCaretToEnd();
    output->insertText (text, getOutputFont(), colour);
}

void TreskLuaMethodEditArea::insertOutput (const juce::AttributedString& text)
{
    output->moveCaretToEnd();
    output->insertAttributedText (text);
}

void TreskLuaMethodEditArea::clearOutput()
{
    // Not setText: its pending value update would later wipe what is
    // inserted right after.
    output->clear();
}

void TreskLuaMethodEditArea::showOutputTab()         { lowerTabs->setCurrentTabIndex (outputTab, true); }
void TreskLuaMethodEditArea::showDebuggerOutputTab() { lowerTabs->setCurrentTabIndex (debuggerTab, true); }
void TreskLuaMethodEditArea::showConsoleTab()        { lowerTabs->setCurrentTabIndex (consoleTab, true); }

bool TreskLuaMethodEditArea::selectNextMethodTab (const juce::KeyPress& key)
{
    if (key.getKeyCode() != juce::KeyPress::tabKey || ! key.getModifiers().isCtrlDown())
        return false;

    const int count = methodTabs->getNumTabs();
    if (count == 0)
        return false;

    const int next = methodTabs->getCurrentTabIndex() + 1;
    methodTabs->setCurrentTabIndex (next < count ? next : 0, true);
    return true;
}

void TreskLuaMethodEditArea::resized()
{
    const int w = getWidth();
    const int h = getHeight();
    const int split = juce::roundToInt (0.6995 * h);

    methodTabs->setBounds (0, 0, w, split);
    lowerTabs->setBounds (0, split, w, h - split);
}
