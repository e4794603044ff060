#pragma once

#include <juce_gui_extra/juce_gui_extra.h>

class TreskLuaMethodCodeEditor;

/** The code editor component inside a method code editor: the framework's
    code editor over the owner's document. */
class GenericCodeEditorComponent : public juce::CodeEditorComponent
{
public:
    GenericCodeEditorComponent (TreskLuaMethodCodeEditor& owner, juce::CodeDocument& document,
                                juce::CodeTokeniser* tokeniser);
    ~GenericCodeEditorComponent() override;

    TreskLuaMethodCodeEditor& getOwner() noexcept { return owner; }

    /** Leaves Control+Tab to the script editor. */
    bool keyPressed (const juce::KeyPress& key) override;

private:
    TreskLuaMethodCodeEditor& owner;

    JUCE_DECLARE_NON_COPYABLE (GenericCodeEditorComponent)
};
