/*
 * Stacks the method tabs above a second set of tabs for output, find and replace, debugger and
 * console, with a resizer bar between. Log messages of two Lua levels arrive at messageLogged and
 * are appended to the output. A double click there goes through handleOutputLine, which reads the
 * clicked line and has the place it names selected. The lower tabs own their panes; output,
 * debuggerPrompt and console merely point to them and are valid only while those tabs live.
 */
#include "lua_editor/TreskLuaMethodEditArea.h"

#include "foundation/TreskText.h"
#include "foundation/TreskFontManager.h"
#include "foundation/TreskIds.h"
#include "lua/TreskLuaMethod.h"
#include "lua_editor/TreskLuaConsole.h"
#include "lua_editor/TreskLuaMethodCodeEditor.h"
#include "lua_editor/TreskLuaMethodDebuggerPrompt.h"
#include "lua_editor/TreskLuaMethodEditor.h"
#include "lua_editor/TreskLuaMethodEditorTabs.h"
#include "lua_editor/TreskLuaMethodFind.h"
#include "lua_editor/TreskTextEditor.h"
#include "manager/TreskManager.h"
#include "panel/TreskPanel.h"
#include "foundation/TreskNumbers.h"

#include <climits>
#include <cstdlib>

namespace
{
    /** The number at the start of the text, read as the C library reads a
        decimal integer; 0 when there is none. */
    int leadingIntegerOf (const juce::String& text)
    {
        const auto utf8 = text.toStdString();
        const long value = std::strtol (utf8.c_str(), nullptr, 10);
        // A long can be wider than an int, so the value is clamped before the cast instead of
        // being cut to its low bits.
        return (int) juce::jlimit ((long) INT_MIN, (long) INT_MAX, value);
    }

    /** The number after the first occurrence of the key (case ignored). */
    int integerAfter (const juce::String& line, const juce::String& key)
    {
        const int at = line.indexOfIgnoreCase (key);
        // In "ERROR [x]:7: text" the key "]:" leaves "7: text", which reads as 7. A missing key
        // gives 0, the same as a key with no number after it.
        return at < 0 ? 0 : leadingIntegerOf (line.substring (at + key.length()));
    }
}

TreskLuaMethodEditArea::TreskLuaMethodEditArea (TreskLuaMethodEditor& o)
    : owner (o)
{
    lowerTabs = std::make_unique<juce::TabbedComponent> (juce::TabbedButtonBar::TabsAtBottom);
    addAndMakeVisible (*lowerTabs);
    lowerTabs->setCurrentTabIndex (-1);

    methodTabs = std::make_unique<TreskLuaMethodEditorTabs> (owner);
    addAndMakeVisible (*methodTabs);

    // The pointer is kept so that the destructor can tell whether the log it registered with is
    // still the current one.
    log = owner.getOwner().getOwner().getLog();
    if (log != nullptr)
        log->addListener (this);

    auto pane = std::make_unique<TreskTextEditor> ("Output");
    pane->setFont (getOutputFont());
    pane->setColour (juce::TextEditor::backgroundColourId, juce::Colour (0xffffffff));
    pane->setColour (juce::TextEditor::textColourId, juce::Colour (0xff000000));
    pane->setColour (juce::TextEditor::outlineColourId, juce::Colour (0x00000000));
    pane->setColour (juce::TextEditor::shadowColourId, juce::Colour (0x00000000));
    pane->setColour (juce::TextEditor::highlightColourId, findColour (juce::TextEditor::highlightColourId));
    pane->addMouseListener (this, false);
    output = pane.get();

    resizer = std::make_unique<juce::StretchableLayoutResizerBar> (&layout, 1, false);
    addAndMakeVisible (*resizer);

    const juce::Colour tabColour (0xffd3d3d3);
    // The order of the addTab calls fixes each tab's index, which showOutputTab and its siblings
    // select by. The last argument hands the pane over to the tabs, which delete it.
    lowerTabs->addTab ("Output", tabColour, pane.release(), true);
    lowerTabs->addTab ("Find and replace", tabColour, new TreskLuaMethodFind (owner), true);

    auto prompt = std::make_unique<TreskLuaMethodDebuggerPrompt> (owner);
    debuggerPrompt = prompt.get();
    lowerTabs->addTab ("Debugger output", tabColour, prompt.release(), true);

    auto ownConsole = std::make_unique<TreskLuaConsole> (owner.getOwner());
    console = ownConsole.get();
    lowerTabs->addTab ("Console", tabColour, ownConsole.release(), true);

    lowerTabs->setTabBarDepth (TreskNumbers::toInt (owner.getOwner().getOwner().getManagerTree().getProperty (TreskIds::treskTabBarDepth),
                                                    0, 0, TreskNumbers::maxPixels));

    // Negative sizes are fractions of the height: 79 percent preferred for the method tabs, 1 for
    // the bar and 19 for the lower tabs. At 400 pixels that is 316, 4 and 76, before the rest is
    // shared out.
    layout.setItemLayout (0, -0.001, -1.0, -0.79);
    layout.setItemLayout (1, -0.001, -0.01, -0.01);
    layout.setItemLayout (2, -0.001, -1.0, -0.19);

    setSize (600, 400);
}

TreskLuaMethodEditArea::~TreskLuaMethodEditArea()
{
    // The log may already be gone at shutdown.
    if (log != nullptr && TreskLog::getInstance() == log)
        log->removeListener (this);

    // The listener has to come off while the pane still exists, that is before lowerTabs is reset
    // below.
    if (output != nullptr)
        output->removeMouseListener (this);

    output = nullptr;
    console = nullptr;
    debuggerPrompt = nullptr;
    resizer.reset();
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
    output->insertText (TreskText::withLinesCut (text), getOutputFont(), colour);
}

void TreskLuaMethodEditArea::insertOutput (const juce::AttributedString& text)
{
    output->moveCaretToEnd();
    output->insertAttributedText (text);
}

void TreskLuaMethodEditArea::clearOutput()
{
    output->clear();
}

void TreskLuaMethodEditArea::showOutputTab()         { lowerTabs->setCurrentTabIndex (outputTab, true); }
void TreskLuaMethodEditArea::showDebuggerOutputTab() { lowerTabs->setCurrentTabIndex (debuggerTab, true); }
void TreskLuaMethodEditArea::showConsoleTab()        { lowerTabs->setCurrentTabIndex (consoleTab, true); }

TreskLuaMethodDebuggerPrompt* TreskLuaMethodEditArea::getDebuggerPrompt (bool select)
{
    // The pane is returned whether or not its tab is brought to the front, so output can be
    // written without changing what the user sees.
    if (select)
        showDebuggerOutputTab();

    return debuggerPrompt;
}

bool TreskLuaMethodEditArea::selectNextMethodTab (const juce::KeyPress& key)
{
    // Only Ctrl+Tab is handled; false tells the caller that the key was not used.
    if (key.getKeyCode() != juce::KeyPress::tabKey || ! key.getModifiers().isCtrlDown())
        return false;

    const int count = methodTabs->getNumTabs();
    if (count == 0)
        return false;

    // The step wraps round: with 3 tabs, index 2 is followed by 0. With no tab selected the index
    // is -1, so the first one is chosen.
    const int next = methodTabs->getCurrentTabIndex() + 1;
    methodTabs->setCurrentTabIndex (next < count ? next : 0, true);
    return true;
}

void TreskLuaMethodEditArea::messageLogged (const TreskLogMessage& message)
{
    const auto typeface = getOutputFont().getTypefaceName();

    // Messages of levels other than the two tested here leave the output as it is.
    if (message.level == TreskLog::Lua)
    {
        output->moveCaretToEnd();
        output->insertText ("LUA>> " + message.message + "\n", juce::Font (typeface, 16.0f, juce::Font::plain),
                            juce::Colour (0xff000000));
    }
    else if (message.level == TreskLog::LuaRuntimeError)
    {
        output->moveCaretToEnd();
        output->insertText ("RUNTIME ERROR>> " + message.message + "\n", juce::Font (typeface, "Bold", 16.0f),
                            juce::Colour (0xffff0000));
        owner.updateTabs();
    }
}

void TreskLuaMethodEditArea::mouseDoubleClick (const juce::MouseEvent& event)
{
    // A component also receives its own double clicks through this method, so those that do not
    // come from the output pane are turned away.
    if (event.eventComponent != output && ! output->isParentOf (event.eventComponent))
        return;

    // The event may be relative to a child of the pane, so the position is converted before the
    // text under it is looked up.
    const auto position = event.getEventRelativeTo (output).getPosition();
    handleOutputLine (output->getLineAt (output->getTextIndexAt (position.x, position.y)));
}

void TreskLuaMethodEditArea::handleOutputLine (const juce::String& text)
{
    const auto line = text.trim();

    if (line.startsWithIgnoreCase ("ERROR"))
    {
        // For an error line the number after "]:" is selected in the current editor. A result of 0
        // means that no line number was found, and the selection stays as it is.
        const int number = integerAfter (line, "]:");
        if (number > 0)
            if (auto* codeEditor = owner.getCurrentEditor())
                codeEditor->selectLine (number);
        return;
    }

    if (line.startsWithIgnoreCase ("Method: "))
    {
        // The 8 below is the length of "Method: ". From "Method: Init line: 3 start: 10 end: 14"
        // the name is cut before "line: " and trimmed to "Init", and the editor is asked to select
        // from 10 to 14.
        const int at = line.indexOf ("Method: ");
        auto name = at < 0 ? juce::String() : line.substring (at + 8);
        const int lineKey = name.indexOfIgnoreCase ("line: ");
        if (lineKey >= 0)
            name = name.substring (0, lineKey);
        name = name.trim();

        owner.openMethodAndSelect (name, integerAfter (line, "start: "), integerAfter (line, "end: "));
    }
}

void TreskLuaMethodEditArea::closeTabsOfMethod (const juce::ValueTree& methodTree)
{
    // Tabs are matched by this id and not by name, so a renamed method is still found.
    const juce::Uuid uuid (methodTree.getProperty (TreskIds::uuid).toString());

    for (int i = 0; i < methodTabs->getNumTabs(); ++i)
    {
        auto* codeEditor = dynamic_cast<TreskLuaMethodCodeEditor*> (methodTabs->getTabContentComponent (i));
        // A tab that holds something other than a code editor, or an editor without a method,
        // gives null here and is passed over.
        auto* method = codeEditor != nullptr ? codeEditor->getMethod() : nullptr;

        if (method != nullptr && method->getUuid() == uuid)
        {
            // Removing a tab moves the later ones down by one index, so the loop ends here instead
            // of counting on.
            methodTabs->removeTab (i);
            methodTabs->setCurrentTabIndex (i > 0 ? i - 1 : 1, true);
            return;
        }
    }
}

void TreskLuaMethodEditArea::resized()
{
    const int w = getWidth();
    const int h = getHeight();
    // At a height of 400 the split is at 280 and the lower part gets 120. These bounds are
    // provisional: layOutComponents sets all three components again, so the final sizes come from
    // layout.
    const int split = juce::roundToInt (0.6995 * h);

    lowerTabs->setBounds (0, split, w, juce::roundToInt (0.3005 * h));
    methodTabs->setBounds (0, 0, w, split);

    // Top to bottom, in the order of the item numbers set in the constructor; the resizer bar must
    // stay item 1.
    juce::Component* items[] = { methodTabs.get(), resizer.get(), lowerTabs.get() };
    layout.layOutComponents (items, 3, 0, 0, w, h, true, true);
}
