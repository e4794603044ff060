#include "lua_api/TreskNative.h"

#include <luabind/luabind.hpp>

std::unique_ptr<TreskNative> TreskNative::getNativeObject (TreskManager& manager)
{
    return std::make_unique<TreskNative> (manager);
}

juce::Result TreskNative::getDefaultPanel (juce::MemoryBlock&)
{
    // Reading the blocks from the executable comes with the export support.
    return juce::Result::fail ("This program carries no panel");
}

juce::Result TreskNative::getDefaultResources (juce::MemoryBlock&)
{
    return juce::Result::fail ("This program carries no resources");
}

juce::String TreskNative::registerFileHandler()
{
    // Stand-in: the desktop registration of the file types comes with the
    // export support; until then it never claims success.
    return "Registering the panel file types is not supported yet";
}

void TreskNative::wrapForLua (lua_State* L)
{
    using namespace luabind;

    module (L)
    [
        class_<TreskNative> ("TreskNative")
    ];
}
