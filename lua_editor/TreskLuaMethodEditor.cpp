#include "lua_editor/TreskLuaMethodEditor.h"

#include "lua/TreskLuaMethodManager.h"

TreskLuaMethodEditor::TreskLuaMethodEditor (TreskLuaMethodManager& methods)
{
    methods.setMethodEditor (this);
}

TreskLuaMethodEditor::~TreskLuaMethodEditor()
{
    masterReference.clear();
}

void TreskLuaMethodEditor::insertOutput (const juce::String& text, juce::Colour colour)
{
    outputRuns.push_back ({ text, colour });
}
