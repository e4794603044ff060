/*
 * Binds the toggle button for scripts with two constructors, empty or with a text, both building
 * the checking subclass, and one method beyond its Button base.
 */
#include "lua_api/LToggleButton.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <luabind/luabind.hpp>

#include "lua_api/TreskLuaUi.h"
#include "lua_api/TreskScriptClass.h"

namespace
{
    /** What the constructors make: checked for the thread first. */
    struct ScriptToggleButton : juce::ToggleButton
    {
        // The check sits in the base initializer because arguments are evaluated before the
        // ToggleButton constructor runs; in the body it would come after the button was built.
        ScriptToggleButton() : juce::ToggleButton (TreskLuaUi::checked ({})) {}
        explicit ScriptToggleButton (const juce::String& text)
            : juce::ToggleButton (TreskShownText::of (TreskLuaUi::checked (text))) {}
    };
}

void LToggleButton::wrapForLua (lua_State* L)
{
    using namespace luabind;
    using B = juce::ToggleButton;

    module (L)
    [
        TreskScriptHandles::scriptClass<B, bases<juce::Button>, ScriptToggleButton> ("ToggleButton")
            .def (constructor<>())
            .def (constructor<const juce::String&>())
            .def ("changeWidthToFitText", TRESK_UI (&B::changeWidthToFitText))
    ];
}
