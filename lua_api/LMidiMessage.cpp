#include "lua_api/LMidiMessage.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <luabind/luabind.hpp>

#include "lua_api/TreskLuaArguments.h"

namespace
{
    using juce::MidiMessage;

    // The framework subtracts one from the channel before it clamps it.
    using Channel = TreskLuaArgs::Ranged<TreskLuaArgs::Names::channel, 1, 16>;

    MidiMessage controllerEvent (Channel channel, int controller, int value)
    {
        return MidiMessage::controllerEvent (channel, controller, value);
    }

    MidiMessage programChange (Channel channel, int program)
    {
        return MidiMessage::programChange (channel, program);
    }
}

void LMidiMessage::wrapForLua (lua_State* L)
{
    using namespace luabind;
    using juce::MidiMessage;
    using TreskLuaBind::bindable;

    TreskLuaArgs::installErrorHandler();

    module (L)
    [
        class_<MidiMessage::SmpteTimecodeType> ("SmpteTimecodeType"),

        class_<MidiMessage> ("MidiMessage")
            .def (constructor<>())
            .def (constructor<const MidiMessage&>())
            .def (constructor<const MidiMessage&, double>())
            .def (constructor<int, int, int, double>())
            .def (constructor<int, int, double>())
            .def (constructor<int, double>())
            .scope
            [
                def ("controllerEvent", &controllerEvent),
                def ("programChange", &programChange)
            ]
            .def ("getRawDataSize", bindable (&MidiMessage::getRawDataSize))
            .def ("getTimeStamp", bindable (&MidiMessage::getTimeStamp))
            .def ("getChannel", bindable (&MidiMessage::getChannel))
            .def ("isController", bindable (&MidiMessage::isController))
            .def ("getControllerNumber", bindable (&MidiMessage::getControllerNumber))
            .def ("getControllerValue", bindable (&MidiMessage::getControllerValue))
            .def ("isProgramChange", bindable (&MidiMessage::isProgramChange))
            .def ("getProgramChangeNumber", bindable (&MidiMessage::getProgramChangeNumber))
    ];
}
