/*
 * Reads streams for scripts without letting a block pass the byte limit. readInto does the work:
 * it refuses a source whose stated length is too large, otherwise reads at most one byte more than
 * fits and appends only what passed the check. readText and the script's readIntoMemoryBlock are
 * both built on it. Counts and positions go to scripts as double, Lua's number type.
 */
#include "lua_api/LInputStream.h"

#include <luabind/luabind.hpp>

#include "lua_api/TreskClampedInt64.h"
#include "lua_api/TreskLuaCollector.h"
#include "lua_api/TreskLuaLimits.h"

size_t LInputStream::readInto (juce::InputStream& in, juce::MemoryBlock& block, juce::int64 maxBytes, const char* where)
{
    const auto limit = TreskLuaLimits::maxBytes();
    // A block already at or past the limit leaves no room; the comparison keeps the unsigned
    // subtraction from wrapping.
    const auto room = block.getSize() < limit ? limit - block.getSize() : (size_t) 0;
    const auto wanted = maxBytes < 0 ? std::numeric_limits<juce::uint64>::max() : (juce::uint64) maxBytes;

    // The number shown in the error: the count the script asked for, or the size the block would
    // have reached when it asked for everything.
    const auto shown = [&] (double count) { return maxBytes < 0 ? (double) block.getSize() + count : (double) maxBytes; };

    // A source that says it holds more than fits is refused before reading.
    const auto total = in.getTotalLength();
    // Stays -1 when the source does not know its length; the limit is then enforced by the read
    // below.
    const auto left = total >= 0 ? total - juce::jmax ((juce::int64) 0, in.getPosition()) : (juce::int64) -1;

    if (left > (juce::int64) room && wanted > (juce::uint64) room)
        TreskLuaLimits::checkBytes ((double) block.getSize() + (double) juce::jmin ((juce::uint64) left, wanted),
                                    where, "size", shown ((double) left));

    // One byte past the room tells a source that has more from one that fits.
    const auto toRead = (juce::int64) juce::jmin ((juce::uint64) room + 1, wanted);

    // Read apart from the caller's block, which therefore stays unchanged when the size is
    // refused.
    juce::MemoryBlock read;
    {
        // The stream trims read to the bytes written when it is destroyed, so this scope has to
        // end before getSize is asked.
        juce::MemoryOutputStream out (read, false);
        out.writeFromInputStream (in, toRead);
    }

    // With a limit of 100 and 30 bytes in the block, room is 70 and up to 71 are read; getting all
    // 71 would make 101, which is refused.
    if (read.getSize() > room)
        TreskLuaLimits::checkBytes ((double) block.getSize() + (double) read.getSize(), where, "size",
                                    shown ((double) read.getSize()));

    block.append (read.getData(), read.getSize());
    return read.getSize();
}

juce::String LInputStream::readText (juce::InputStream& in, const char* where)
{
    juce::MemoryBlock bytes;
    // The -1 asks for all that is left.
    readInto (in, bytes, -1, where);
    return juce::String::createStringFromData (bytes.getData(), (int) bytes.getSize());
}

namespace InputStreamMembers
{
    using juce::InputStream;

    juce::String readEntireStreamAsString (InputStream& in)
    {
        return LInputStream::readText (in, "InputStream:readEntireStreamAsString");
    }

    // Reports the bytes read to the collector, as the script's block has grown by that many.
    double readIntoMemoryBlock (InputStream& in, lua_State* L, juce::MemoryBlock& block, TreskClampedInt64 maxBytes)
    {
        const auto read = LInputStream::readInto (in, block, maxBytes, "InputStream:readIntoMemoryBlock");
        TreskLuaCollector::made (L, (double) read);
        return (double) read;
    }

    // A stream that does not know its length gives -1.
    double getTotalLength (InputStream& in)  { return (double) in.getTotalLength(); }
    double getPosition (InputStream& in)     { return (double) in.getPosition(); }

    bool setPosition (InputStream& in, TreskClampedInt64 position)
    {
        return in.setPosition (position);
    }
}

void LInputStream::wrapForLua (lua_State* L)
{
    using namespace luabind;
    using namespace InputStreamMembers;

    TreskLuaArgs::installErrorHandler();

    module (L)
    [
        class_<InputStream> ("InputStream")
            .def ("readEntireStreamAsString", &readEntireStreamAsString)
            .def ("readIntoMemoryBlock", &readIntoMemoryBlock)
            .def ("getTotalLength", &getTotalLength)
            .def ("getPosition", &getPosition)
            .def ("setPosition", &setPosition)
            .def ("isExhausted", &InputStream::isExhausted)
    ];
}
