#include "lua_editor/TreskLuaMethodDebuggerPrompt.h"

#include "foundation/TreskLog.h"
#include "lua_editor/TreskLuaMethodEditor.h"
#include "lua_editor/TreskTextEditor.h"

namespace
{
    juce::Font promptFont()
    {
        return juce::Font (juce::Font::getDefaultMonospacedFontName(), 14.0f, juce::Font::plain);
    }
}

TreskLuaMethodDebuggerPrompt::TreskLuaMethodDebuggerPrompt (TreskLuaMethodEditor& o)
    : juce::Component ("Debugger output"),
      owner (o)
{
    output = std::make_unique<TreskTextEditor> ("Debugger output");
    output->setFont (promptFont());
    output->setColour (juce::TextEditor::textColourId, juce::Colour (outputColour));
    output->setColour (juce::TextEditor::outlineColourId, juce::Colour (0x00000000));
    output->setColour (juce::TextEditor::shadowColourId, juce::Colour (0x00000000));
    addAndMakeVisible (*output);

    input = std::make_unique<juce::TextEditor> ("Debugger input");
    input->setMultiLine (false, false);
    input->setReturnKeyStartsNewLine (false);
    input->setReadOnly (false);
    input->setScrollbarsShown (false);
    input->setCaretVisible (true);
    input->setPopupMenuEnabled (true);
    input->setColour (juce::TextEditor::highlightColourId, juce::Colour (0x5b247c8d));
    input->setColour (juce::TextEditor::outlineColourId, juce::Colour (0x8a000000));
    input->setColour (juce::TextEditor::shadowColourId, juce::Colour (0x00000000));
    input->setFont (promptFont());
    input->addListener (this);
    addAndMakeVisible (*input);

    setSize (600, 400);
}

TreskLuaMethodDebuggerPrompt::~TreskLuaMethodDebuggerPrompt()
{
    input->removeListener (this);
}

juce::Component* TreskLuaMethodDebuggerPrompt::getHolder() const
{
    return owner.getParentComponent();
}

void TreskLuaMethodDebuggerPrompt::insertOutput (const juce::String& text, juce::Colour colour)
{
    output->moveCaretToEnd();
    output->insertText (text, output->getFont(), colour);
}

void TreskLuaMethodDebuggerPrompt::sendCommand (const juce::String& command)
{
    auto* holder = getHolder();
    if (holder == nullptr || holder != juce::Component::getCurrentlyModalComponent())
    {
        TreskLog::log ("TreskLuaMethodDebuggerPrompt::sendCommand debugger is not active", TreskLog::Warn);
        return;
    }

    pendingCommands.add (command);
    insertOutput (command.trim() + "\n", juce::Colour (commandColour));

    if (holder == juce::Component::getCurrentlyModalComponent())
        holder->exitModalState (1);
}

juce::String TreskLuaMethodDebuggerPrompt::takePendingCommand()
{
    if (pendingCommands.isEmpty())
        return {};

    const auto command = pendingCommands[pendingCommands.size() - 1];
    pendingCommands.remove (pendingCommands.size() - 1);
    return command;
}

void TreskLuaMethodDebuggerPrompt::debuggerOutput (const juce::String& text)
{
    insertOutput (text, juce::Colour (outputColour));
}

void TreskLuaMethodDebuggerPrompt::textEditorReturnKeyPressed (juce::TextEditor& editor)
{
    if (&editor != input.get())
        return;

    const auto command = input->getText();
    sendCommand (command);
    input->clear();
}

void TreskLuaMethodDebuggerPrompt::visibilityChanged()
{
    if (isVisible())
        input->grabKeyboardFocus();
}

void TreskLuaMethodDebuggerPrompt::resized()
{
    const int w = getWidth(), h = getHeight();
    output->setBounds (0, 0, w, juce::jmax (0, h - 18));
    input->setBounds (0, h - 18, w, 18);
}
