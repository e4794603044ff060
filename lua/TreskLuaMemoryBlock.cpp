/*
 * Gives scripts a byte array kept in one juce::MemoryBlock. Numbers arrive from Lua as doubles;
 * sizes, counts and offsets pass through `checked` before anything is changed, so a refused call
 * leaves both blocks as they were. Access to a single byte logs a bad position instead of raising
 * an error. The operations on two blocks allow both to be the same block, and wrapForLua binds
 * everything to the Lua class.
 */
#include "lua/TreskLuaMemoryBlock.h"

#include <luabind/luabind.hpp>

#include "foundation/TreskLog.h"
#include "foundation/TreskBinaryTreeReader.h"
#include "foundation/TreskUtilities.h"
#include "lua_api/TreskLuaArguments.h"
#include "lua_api/TreskLuaCollector.h"
#include "lua_api/TreskLuaLimits.h"
#include "lua_api/TreskLuaObjectWrapper.h"
#include "lua_api/TreskLuaOwnership.h"
#include "modulators/TreskMidiMessage.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace
{
    using TreskLuaArgs::checked;

    int64_t maxBytes() noexcept                  { return (int64_t) TreskLuaLimits::maxBytes(); }
    // Half the int64 range: larger than any block, yet adding a block's size to it can't overflow.
    constexpr int64_t anyPosition() noexcept     { return std::numeric_limits<int64_t>::max() / 2; }

    // The position comes as text because getByte reports a double, which may be NaN, while setByte
    // reports the unsigned number it has wrapped to.
    juce::String beyondBounds (const char* method, const juce::String& position, size_t size)
    {
        return juce::String ("TreskLuaMemoryBlock::") + method + " position: " + position
                 + " is beyond bounds of this memory block with size: " + juce::String ((juce::uint64) size);
    }

    // The collector hears of the bytes a sized block holds.
    void makeSized (const luabind::argument& self, double size, bool zero)
    {
        auto* L = self.interpreter();
        auto block = std::make_unique<TreskLuaMemoryBlock> (size, zero);
        // Read before the move, after which `block` no longer holds the object. It is the size
        // really allocated, not the number the script passed.
        const auto bytes = (double) block->getSize();
        TreskLuaOwnership::construct (L, std::move (block));
        TreskLuaCollector::made (L, bytes);
    }
}

TreskLuaMemoryBlock::TreskLuaMemoryBlock (double size, bool)
    : data ((size_t) checked (size, 0, maxBytes(), "TreskLuaMemoryBlock:TreskLuaMemoryBlock", "size"), true)
{
}

// Uses the same helper as the append methods, so a value that isn't a table adds no bytes.
TreskLuaMemoryBlock::TreskLuaMemoryBlock (const luabind::object& table)
{
    appendLuaTableBytes (data, table);
}

int TreskLuaMemoryBlock::getByte (double position) const
{
    // Compared as doubles before the cast, so a huge or negative position never reaches the
    // conversion to size_t. A fraction is dropped: 2.7 reads byte 2. The step through uint8 makes
    // a stored 0xff come back as 255, not -1.
    if (! std::isnan (position) && position >= 0.0 && position < (double) data.getSize())
        return (int) (juce::uint8) data[(size_t) position];

    TreskLog::log (beyondBounds ("getByte", TreskLuaArgs::valueText (std::isnan (position) ? position : std::trunc (position)),
                                 data.getSize()),
                   TreskLog::LuaError);
    // A script can't tell this zero from a stored zero byte; only the log shows the difference.
    return 0;
}

void TreskLuaMemoryBlock::setByte (double position, double value)
{
    // The position is an unsigned 32-bit number: -1 is 4294967295.
    const auto wide = TreskLuaArgs::clamped (position, std::numeric_limits<int64_t>::min() / 2, std::numeric_limits<int64_t>::max() / 2);
    // The cast keeps the low 32 bits, so -1 needs no test of its own: as 4294967295 it fails the
    // size test below for any block smaller than that.
    const auto p = (juce::uint32) (juce::uint64) wide;

    if ((size_t) p < data.getSize())
    {
        // Only the low eight bits are stored: 256 becomes 0, 257 becomes 1 and -1 becomes 255.
        data[(size_t) p] = (char) (TreskLuaArgs::toInt (value) & 0xff);
        return;
    }

    TreskLog::log (beyondBounds ("setByte", juce::String (p), data.getSize()), TreskLog::LuaError);
}

void TreskLuaMemoryBlock::appendByte (double value)
{
    // Masked as in setByte, so no value is refused for its size.
    const auto byte = (juce::uint8) (TreskLuaArgs::toInt (value) & 0xff);
    data.append (&byte, 1);
}

void TreskLuaMemoryBlock::appendTable (const luabind::object& table)
{
    appendLuaTableBytes (data, table);
}

void TreskLuaMemoryBlock::appendWrapper (const TreskLuaObjectWrapper& wrapper)
{
    appendLuaTableBytes (data, wrapper.getObject());
}

TreskLuaMemoryBlock TreskLuaMemoryBlock::getRange (double start, double count) const
{
    // Only the count is held to the byte limit, since it sets the size of the allocation. The
    // start may lie past the end. On a 4-byte block, start 2 and count 5 give bytes 2 and 3
    // followed by three zeros.
    const auto first = checked (start, 0, anyPosition(), "TreskLuaMemoryBlock:getRange", "start");
    const auto n = checked (count, 0, maxBytes(), "TreskLuaMemoryBlock:getRange", "count");

    TreskLuaMemoryBlock result;
    // Zero-filled here, which supplies the zeros past the end; the copy below overwrites only what
    // this block has.
    result.data.setSize ((size_t) n, true);

    // An empty result has no storage to copy into.
    if (n > 0 && (size_t) first < data.getSize())
        std::memcpy (result.data.getData(), static_cast<const char*> (data.getData()) + first,
                     juce::jmin ((size_t) n, data.getSize() - (size_t) first));

    return result;
}

const juce::String TreskLuaMemoryBlock::toHexString (double groupSize) const
{
    // The group size is the number of bytes between spaces: be a1 c2 ff gives "bea1 c2ff" for 2,
    // and no spaces for 0.
    return juce::String::toHexString (data.getData(), (int) data.getSize(), TreskLuaArgs::toInt (groupSize));
}

const juce::String TreskLuaMemoryBlock::toString() const
{
    if (data.isEmpty())
        return {};

    auto* bytes = static_cast<const char*> (data.getData());
    // Without a zero byte, find returns the end and the whole block is taken. The length is passed
    // on because the storage has no terminator of its own. Bytes 41 42 00 43 give "AB".
    const auto length = (size_t) (std::find (bytes, bytes + data.getSize(), 0) - bytes);
    return juce::String::fromUTF8 (bytes, (int) length);
}

const juce::String TreskLuaMemoryBlock::toSafeString() const
{
    // Built on toString, so this text also stops at the first zero byte.
    return makeSafeString (toString(), false);
}

void TreskLuaMemoryBlock::loadFromHexString (const juce::String& hex)
{
    // Replaces the content and resizes the block to the bytes read. Characters that aren't hex
    // digits are skipped, so the spaced output of toHexString can be read back.
    data.loadFromHexString (hex);
}

void TreskLuaMemoryBlock::copyFrom (const TreskLuaMemoryBlock& source, double offset, double count)
{
    // The offset is in this block and the bytes come from the start of the source. This block
    // never grows: with 8 bytes, offset 6 and count 4, only two bytes are copied.
    const auto at = checked (offset, 0, anyPosition(), "TreskLuaMemoryBlock:copyFrom", "offset");
    const auto n = checked (count, 0, (int64_t) source.data.getSize(), "TreskLuaMemoryBlock:copyFrom", "count");

    // Also keeps the subtraction below from wrapping round.
    if ((size_t) at >= data.getSize())
        return;

    // Cut at this block's end; the source may be this block.
    const auto fitting = juce::jmin ((size_t) n, data.getSize() - (size_t) at);
    // memmove, because the two ranges can overlap when both are the same block.
    std::memmove (static_cast<char*> (data.getData()) + at, source.data.getData(), fitting);
}

void TreskLuaMemoryBlock::copyTo (TreskLuaMemoryBlock& destination, double offset, double count) const
{
    // Here the offset is in this block, and the bytes go to the start of the destination. From a
    // 4-byte block, offset 3 and count 3 write byte 3 and two zeros over the destination's first
    // three bytes.
    const auto at = checked (offset, 0, anyPosition(), "TreskLuaMemoryBlock:copyTo", "offset");
    const auto n = checked (count, 0, (int64_t) destination.data.getSize(), "TreskLuaMemoryBlock:copyTo", "count");

    // Zeros where this block has no bytes; the destination may be this block.
    juce::MemoryBlock bytes ((size_t) n, true);
    if ((size_t) at < data.getSize())
        std::memcpy (bytes.getData(), static_cast<const char*> (data.getData()) + at,
                     juce::jmin ((size_t) n, data.getSize() - (size_t) at));

    // The count was checked against the destination's size, so nothing is cut off and its size
    // stays the same.
    destination.data.copyFrom (bytes.getData(), 0, bytes.getSize());
}

void TreskLuaMemoryBlock::insert (const TreskLuaMemoryBlock& source, double count, double position)
{
    const auto n = checked (count, 0, (int64_t) source.data.getSize(), "TreskLuaMemoryBlock:insert", "count");
    const auto at = checked (position, 0, anyPosition(), "TreskLuaMemoryBlock:insert", "position");

    const juce::MemoryBlock copy (source.data.getData(), (size_t) n);   // the source may be this block
    // The block grows by the count, and a position past the end appends. Inserting two bytes of
    // "xyz" at 1 into "ABCD" gives "AxyBCD".
    data.insert (copy.getData(), copy.getSize(), (size_t) at);
}

void TreskLuaMemoryBlock::removeSection (double start, double count)
{
    // A start equal to the size is allowed and removes nothing. The count may run past the end,
    // which cuts everything from the start on.
    const auto first = checked (start, 0, (int64_t) data.getSize(), "TreskLuaMemoryBlock:removeSection", "start");
    const auto n = checked (count, 0, anyPosition(), "TreskLuaMemoryBlock:removeSection", "count");
    data.removeSection ((size_t) first, (size_t) n);
}

void TreskLuaMemoryBlock::wrapForLua (lua_State* L)
{
    using namespace luabind;

    TreskLuaArgs::installErrorHandler();

    // The sized form is bound to makeSized instead of the C++ constructor, so that the collector
    // is told of its bytes. The three `append` entries are overloads that luabind picks by
    // argument: a number, a wrapper or a table.
    module (L)
    [
        class_<TreskLuaMemoryBlock> ("TreskLuaMemoryBlock")
            .def (constructor<>())
            .def ("__init", &makeSized)
            .def (constructor<const luabind::object&>())
            .def ("getByte", &TreskLuaMemoryBlock::getByte)
            .def ("setByte", &TreskLuaMemoryBlock::setByte)
            .def ("append", &TreskLuaMemoryBlock::appendByte)
            .def ("append", &TreskLuaMemoryBlock::appendWrapper)
            .def ("append", &TreskLuaMemoryBlock::appendTable)
            .def ("getRange", &TreskLuaMemoryBlock::getRange)
            .def ("toHexString", &TreskLuaMemoryBlock::toHexString)
            .def ("toString", &TreskLuaMemoryBlock::toString)
            .def ("getSize", &TreskLuaMemoryBlock::getSize)
            .def ("loadFromHexString", &TreskLuaMemoryBlock::loadFromHexString)
            .def ("toSafeString", &TreskLuaMemoryBlock::toSafeString)
            .def ("copyFrom", &TreskLuaMemoryBlock::copyFrom)
            .def ("copyTo", &TreskLuaMemoryBlock::copyTo)
            .def ("insert", &TreskLuaMemoryBlock::insert)
            .def ("removeSection", &TreskLuaMemoryBlock::removeSection)
    ];
}
