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

bool TreskLuaMethodEditor::closeTab (int tabIndex)
{
    // No method tabs yet: nothing to close.
    return tabIndex < 0;
}

void TreskLuaMethodEditor::closeAllTabs() {}
void TreskLuaMethodEditor::saveAndCompileAll() {}
void TreskLuaMethodEditor::convertToFiles() {}
void TreskLuaMethodEditor::setTabModified (TreskLuaMethodCodeEditor*) {}
void TreskLuaMethodEditor::updateTabs() {}
