#include "lua_editor/TreskLuaMethodEditor.h"

#include "lua/TreskLuaManager.h"
#include "lua/TreskLuaMethodManager.h"
#include "panel/TreskPanel.h"

TreskLuaMethodEditor::TreskLuaMethodEditor (TreskPanel& p) : panel (p)
{
    if (auto* lua = panel.getLuaManager())
        lua->getMethodManager().setMethodEditor (this);
}

TreskLuaMethodEditor::~TreskLuaMethodEditor()
{
    masterReference.clear();
}

void TreskLuaMethodEditor::insertOutput (const juce::String& text, juce::Colour colour)
{
    outputRuns.push_back ({ text, colour });
}
