#include "lua_api/LTextButton.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <luabind/luabind.hpp>

#include "lua_api/TreskLuaUi.h"
#include "lua_api/TreskScriptClass.h"

namespace
{
    /** What the constructors make: checked for the thread first. The name
        is the caption, the start of a huge one shown; the tooltip is laid
        out in balanced lines. */
    struct ScriptTextButton : juce::TextButton
    {
        explicit ScriptTextButton (const juce::String& name)
            : juce::TextButton (TreskShownText::of (TreskLuaUi::checked (name))) {}

        ScriptTextButton (const juce::String& name, const juce::String& tip)
            : juce::TextButton (TreskShownText::of (TreskLuaUi::checked (name)), TreskShownText::balanced (tip)) {}
    };
}

void LTextButton::wrapForLua (lua_State* L)
{
    using namespace luabind;
    using B = juce::TextButton;

    module (L)
    [
        TreskScriptHandles::scriptClass<B, bases<juce::Button>, ScriptTextButton> ("TextButton")
            .def (constructor<const juce::String&>())
            .def (constructor<const juce::String&, const juce::String&>())
    ];
}
