#include "lua_api/LAudioFormatManager.h"

#include <luabind/luabind.hpp>

void LAudioFormatManager::wrapForLua (lua_State* L)
{
    using namespace luabind;

    module (L)
    [
        class_<juce::AudioFormatManager> ("JAudioFormatManager"),
        class_<LAudioFormatManager, juce::AudioFormatManager> ("AudioFormatManager")
    ];
}
