#include "modulators/TreskMidiMessage.h"

#include <luabind/luabind.hpp>

void TreskMidiMessage::wrapForLua (lua_State* L)
{
    using namespace luabind;

    // The message's own members come with the modulator bindings.
    module (L)
    [
        class_<TreskMidiMessage> ("TreskMidiMessage")
    ];
}
