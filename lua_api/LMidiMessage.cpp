#include "lua_api/LMidiMessage.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <luabind/luabind.hpp>

void LMidiMessage::wrapForLua (lua_State* L)
{
    using namespace luabind;
    using juce::MidiMessage;
    using TreskLuaBind::bindable;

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
                def ("controllerEvent", bindable (&MidiMessage::controllerEvent)),
                def ("programChange", bindable (&MidiMessage::programChange))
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
