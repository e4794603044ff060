#include "lua_api/LGroupComponent.h"

#include <luabind/luabind.hpp>

#include "lua_api/TreskLuaUi.h"
#include "lua_api/TreskScriptClass.h"

namespace
{
    /** Made on the message thread only, as every component; its text is
        the start of a huge one, as setText's. */
    struct ScriptGroupComponent : juce::GroupComponent
    {
        ScriptGroupComponent (const juce::String& name, const juce::String& text)
            : juce::GroupComponent (TreskLuaUi::checked (name), TreskShownText::of (text)) {}
    };
}

void LGroupComponent::wrapForLua (lua_State* L)
{
    using namespace luabind;
    using G = juce::GroupComponent;

    TreskLuaArgs::installErrorHandler();

    module (L)
    [
        TreskScriptHandles::scriptClass<G, juce::Component, ScriptGroupComponent> ("GroupComponent")
            .def (constructor<const juce::String&, const juce::String&>())
            .def ("setText", TRESK_UI (&G::setText))
            .def ("getText", TRESK_UI (&G::getText))
    ];
}
