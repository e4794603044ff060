#include "lua_editor/GenericCodeEditorComponent.h"

GenericCodeEditorComponent::GenericCodeEditorComponent (TreskLuaMethodCodeEditor& o, juce::CodeDocument& document,
                                                        juce::CodeTokeniser* tokeniser)
    : juce::CodeEditorComponent (document, tokeniser), owner (o)
{
    setColour (juce::CodeEditorComponent::lineNumberTextId, juce::Colour (0xff000000));
}

GenericCodeEditorComponent::~GenericCodeEditorComponent() = default;

bool GenericCodeEditorComponent::keyPressed (const juce::KeyPress& key)
{
    // Control+Tab moves between the script editor's tabs; it inserts nothing.
    if (key.getKeyCode() == juce::KeyPress::tabKey && key.getModifiers().isCtrlDown())
        return false;

    return juce::CodeEditorComponent::keyPressed (key);
}
