#include "lua_api/LMidiBuffer.h"

#include <luabind/luabind.hpp>

#include "lua_api/LMidiBufferIterator.h"
#include "lua_api/TreskLuaArguments.h"
#include "lua_api/TreskLuaLimits.h"

namespace MidiBufferMembers
{
    using juce::MidiBuffer;
    using juce::MidiMessage;
    using juce::uint8;
    using namespace TreskLuaArgs;

    namespace BufferNames
    {
        inline constexpr char position[] = "position";
        inline constexpr char delta[] = "delta";
    }

    // The framework adds the count to the start and subtracts one from each;
    // positions and the delta added to them stay where no sum overflows.
    using SampleStart = Ranged<Names::start, -halfRange, halfRange>;
    using SampleCount = Ranged<Names::count, -halfRange, halfRange>;
    using Position = Ranged<BufferNames::position, -halfRange, halfRange>;
    using Delta = Ranged<BufferNames::delta, -halfRange, halfRange>;

    void clearRange (MidiBuffer& buffer, SampleStart start, SampleCount count)
    {
        buffer.clear (start, count);
    }

    bool addEvent (MidiBuffer& buffer, const MidiMessage& message, Position samplePosition)
    {
        return buffer.addEvent (message, samplePosition);
    }

    /** Appends one event in the buffer's own layout (time, size, bytes). */
    void appendEvent (juce::Array<uint8>& data, int time, const uint8* bytes, int size)
    {
        uint8 header[sizeof (juce::int32) + sizeof (juce::uint16)];
        juce::writeUnaligned<juce::int32> (header, time);
        juce::writeUnaligned<juce::uint16> (header + sizeof (juce::int32), (juce::uint16) size);
        data.addArray (static_cast<const uint8*> (header), (int) sizeof (header));
        data.addArray (bytes, size);
    }

    /** The other buffer's events from the start, within the count (all of them
        for a negative count), moved by the delta, as the framework adds them:
        each behind the events of this buffer at the same time. Merged in one
        pass (the framework searches the whole buffer for every event), and
        read from a copy first, so a buffer may add its own events. */
    void addEvents (MidiBuffer& buffer, const MidiBuffer& other, SampleStart start, SampleCount count, Delta delta)
    {
        constexpr const char* where = "MidiBuffer:addEvents";
        const juce::int64 end = (juce::int64) start + count;

        MidiBuffer picked;
        size_t bytes = 0;

        for (auto i = other.findNextSamplePosition (start); i != other.cend(); ++i)
        {
            const auto event = *i;

            if (event.samplePosition >= end && count >= 0)
                break;

            const auto time = (juce::int64) event.samplePosition + delta;
            if (time < std::numeric_limits<int>::min() || time > std::numeric_limits<int>::max())
                outOfRange (where, "delta", delta);

            appendEvent (picked.data, (int) time, event.data, event.numBytes);
            bytes += (size_t) event.numBytes + sizeof (juce::int32) + sizeof (juce::uint16);
        }

        const auto total = (double) buffer.data.size() + (double) bytes;
        TreskLuaLimits::checkBytes (total, where, "size", total);

        MidiBuffer merged;
        merged.data.ensureStorageAllocated ((int) total);
        auto mine = buffer.cbegin();
        auto added = picked.cbegin();

        while (mine != buffer.cend() || added != picked.cend())
        {
            const bool takeMine = added == picked.cend()
                                  || (mine != buffer.cend() && (*mine).samplePosition <= (*added).samplePosition);
            const auto event = takeMine ? *mine++ : *added++;
            appendEvent (merged.data, event.samplePosition, event.data, event.numBytes);
        }

        buffer.swapWith (merged);
    }

    void ensureSize (MidiBuffer& buffer, double minimumNumBytes)
    {
        constexpr const char* where = "MidiBuffer:ensureSize";

        if (! (minimumNumBytes >= 0.0))
            outOfRange (where, "size", minimumNumBytes);

        TreskLuaLimits::checkBytes (minimumNumBytes, where, "size", minimumNumBytes);
        buffer.ensureSize ((size_t) minimumNumBytes);
    }
}

void LMidiBuffer::wrapForLua (lua_State* L)
{
    using namespace luabind;
    using namespace MidiBufferMembers;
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
            .def ("addEvents", &addEvents)
            .def ("getFirstEventTime", bindable (&MidiBuffer::getFirstEventTime))
            .def ("getLastEventTime", bindable (&MidiBuffer::getLastEventTime))
            .def ("swapWith", bindable (&MidiBuffer::swapWith))
            .def ("ensureSize", &ensureSize),

        class_<LMidiBufferIterator> ("MidiBufferIterator")
            .def (constructor<const MidiBuffer&>())
            .def ("setNextSamplePosition", &LMidiBufferIterator::setNextSamplePosition)
            .def ("getNextEvent", &LMidiBufferIterator::getNextEvent)
    ];
}
