#include "lua_editor/TreskLuaMethodCodeEditorSettings.h"

#include "foundation/TreskFontManager.h"
#include "foundation/TreskIds.h"
#include "lua_editor/TreskLuaMethodEditor.h"
#include "manager/TreskManager.h"
#include "panel/TreskPanel.h"

namespace
{
    juce::Colour colourOf (const juce::ValueTree& state, const juce::Identifier& id, juce::Colour fallback)
    {
        const auto text = state.getProperty (id).toString();
        return text.isEmpty() ? fallback : juce::Colour ((juce::uint32) text.getHexValue64());
    }
}

TreskLuaMethodCodeEditorSettings::TreskLuaMethodCodeEditorSettings (TreskLuaMethodEditor& owner)
{
    const auto& state = owner.getCustomState();
    const auto fontText = state.getProperty (TreskIds::luaMethodEditorFont).toString();

    font = fontText.isEmpty() ? juce::Font (juce::Font::getDefaultMonospacedFontName(), 14.0f, juce::Font::plain)
                              : owner.getOwner().getOwner().getFontManager().getFontFromString (fontText);
    background = colourOf (state, TreskIds::luaMethodEditorBgColour, juce::Colours::white);
    lineNumbersBackground = colourOf (state, TreskIds::luaMethodEditorLineNumbersBgColour, juce::Colour (0xffe5e5e5));
    lineNumbers = colourOf (state, TreskIds::luaMethodEditorLineNumbersColour, juce::Colours::black);

    setSize (400, 300);
}
