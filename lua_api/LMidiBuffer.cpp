#include "lua_api/LMidiBuffer.h"

#include <luabind/luabind.hpp>

#include "lua_api/LMidiBufferIterator.h"
#include "lua_api/TreskLuaArguments.h"

namespace
{
    using juce::MidiBuffer;
    using juce::MidiMessage;
    using namespace TreskLuaArgs;

    // The framework adds the count to the start and subtracts one from each.
    using SampleStart = Ranged<Names::start, -halfRange, halfRange>;
    using SampleCount = Ranged<Names::count, -halfRange, halfRange>;

    void clearRange (MidiBuffer& buffer, SampleStart start, SampleCount count)
    {
        buffer.clear (start, count);
    }

    bool addEvent (MidiBuffer& buffer, const MidiMessage& message, int samplePosition)
    {
        return buffer.addEvent (message, samplePosition);
    }
}

void LMidiBuffer::wrapForLua (lua_State* L)
{
    using namespace luabind;
    using TreskLuaBind::bindable;

    TreskLuaArgs::installErrorHandler();

    module (L)
    [
        class_<MidiBuffer> ("MidiBuffer")
            .def (constructor<>())
            .def (constructor<const MidiMessage&>())
            .def (constructor<const MidiBuffer&>())
            .def ("clear", bindable (static_cast<void (MidiBuffer::*) () noexcept> (&MidiBuffer::clear)))
            .def ("clear", &clearRange)
            .def ("isEmpty", bindable (&MidiBuffer::isEmpty))
            .def ("getNumEvents", bindable (&MidiBuffer::getNumEvents))
            .def ("addEvent", &addEvent)
            .def ("getFirstEventTime", bindable (&MidiBuffer::getFirstEventTime))
            .def ("getLastEventTime", bindable (&MidiBuffer::getLastEventTime)),

        class_<LMidiBufferIterator> ("MidiBufferIterator")
            .def (constructor<const MidiBuffer&>())
            .def ("setNextSamplePosition", &LMidiBufferIterator::setNextSamplePosition)
            .def ("getNextEvent", &LMidiBufferIterator::getNextEvent)
    ];
}
