/*
 * Lets scripts hold and edit raw bytes, with sizes, counts and positions checked as double before
 * they become unsigned. The functions work on the framework's block, and the script class derives
 * from it. Those that can enlarge a block are bound through Growing and those that return a new
 * one through Making, which report the bytes to the collector; the constructors report through
 * construct. A new binding that allocates needs one of these paths. Functions that take a second
 * block copy the bytes first where both may be the same one.
 */
#include "lua_api/LMemoryBlock.h"

#include <luabind/luabind.hpp>

#include "foundation/TreskBinaryTreeReader.h"
#include "foundation/TreskUtilities.h"
#include "lua_api/LMemoryBlockData.h"
#include "lua_api/TreskLuaArguments.h"
#include "lua_api/TreskLuaCollector.h"
#include "lua_api/TreskLuaLimits.h"
#include "lua_api/TreskLuaMainState.h"
#include "lua_api/TreskLuaOwnership.h"
#include "modulators/TreskMidiMessage.h"

#include <cmath>
#include <string>

namespace
{
    using juce::MemoryBlock;
    using TreskLuaArgs::checked;

    // Signed, as the bounds given to checked are.
    int64_t maxBytes() noexcept { return (int64_t) TreskLuaLimits::maxBytes(); }

    // To be called before the block grows. The sum is made in double, so it cannot wrap as a sum
    // of two size_t could.
    void checkGrowth (const MemoryBlock& block, size_t added, const char* where)
    {
        const auto size = (double) block.getSize() + (double) added;
        TreskLuaLimits::checkBytes (size, where, "size", size);
    }

    /** A position inside the block, or -1 when the number names none. */
    int64_t positionIn (const MemoryBlock& block, double position) noexcept
    {
        // NaN has its own test because each comparison with it is false, which would let it
        // through to the cast.
        if (std::isnan (position) || position < 0.0 || position >= (double) block.getSize())
            return -1;

        // Fractions are cut off, so 2.7 names byte 2.
        return (int64_t) position;
    }

    // Keeps the low eight bits: 300 becomes 44 and -1 becomes 255.
    int byteValue (double value) noexcept
    {
        return TreskLuaArgs::toInt (value) & 0xff;
    }

    // Gives 0 to 255, and 0 also for a position outside the block. Without the step through uint8
    // a byte of 200 could come out as -56, as char may be signed.
    int getByte (const MemoryBlock& block, double position)
    {
        const auto p = positionIn (block, position);
        return p < 0 ? 0 : (int) (juce::uint8) block[(size_t) p];
    }

    // A position outside the block writes nothing and does not enlarge it.
    void setByte (MemoryBlock& block, double position, double value)
    {
        const auto p = positionIn (block, position);
        if (p >= 0)
            block[(size_t) p] = (char) byteValue (value);
    }

    // Gives the whole range or an empty block, never a shortened one: of 10 bytes, start 8 with
    // length 2 gives the last two, but length 3 gives none.
    LMemoryBlock getRange (const MemoryBlock& block, double start, double length)
    {
        // The lower bound lets negative lengths through, so that they lead to the empty block
        // below and not to an error.
        const auto count = checked (length, std::numeric_limits<int64_t>::min(), maxBytes(), "MemoryBlock:getRange", "length");

        if (std::isnan (start) || start < 0.0 || count <= 0 || start + (double) count > (double) block.getSize())
            return {};

        // The test above has shown that start and count lie within the block, so neither the cast
        // nor the pointer can leave it.
        const auto first = (size_t) start;
        return MemoryBlock (static_cast<const char*> (block.getData()) + first, (size_t) count);
    }

    double getSize (const MemoryBlock& block)
    {
        return (double) block.getSize();
    }

    // Hands out access to the block's own bytes, not a copy.
    luabind::object getData (MemoryBlock& block, lua_State* L)
    {
        if (block.isEmpty())
            return {};

        // Stack index 1 is the script's block that the method was called on. The reference to it
        // goes along with the data, since a Lua object that is still referenced is not collected
        // and its bytes are not freed.
        const auto owner = TreskLuaMainState::anchored (luabind::object (luabind::from_stack (L, 1)));
        return luabind::object (L, LMemoryBlockData (owner, block));
    }

    // The size is checked before the cast, because turning a negative or huge double into size_t
    // is undefined.
    void setSize (MemoryBlock& block, double size, bool zero)
    {
        block.setSize ((size_t) checked (size, 0, maxBytes(), "MemoryBlock:setSize", "size"), zero);
    }

    // Unlike setSize this never shrinks: asking 8 of a block of 16 leaves 16.
    void ensureSize (MemoryBlock& block, double size, bool zero)
    {
        block.ensureSize ((size_t) checked (size, 0, maxBytes(), "MemoryBlock:ensureSize", "size"), zero);
    }

    void fillWith (MemoryBlock& block, double value)
    {
        // An empty block has no storage for the framework to fill.
        if (! block.isEmpty())
            block.fillWith ((juce::uint8) byteValue (value));
    }

    void append (MemoryBlock& block, const MemoryBlock& other)
    {
        checkGrowth (block, other.getSize(), "MemoryBlock:append");

        if (&block == &other)
        {
            // Growing the block may move its storage, which would leave a pointer into itself
            // dangling, hence the copy.
            const MemoryBlock copy (other);
            block.append (copy.getData(), copy.getSize());
        }
        else
        {
            block.append (other.getData(), other.getSize());
        }
    }

    // An empty source leaves the block as it is, and so does the block itself as source.
    void replaceWith (MemoryBlock& block, const MemoryBlock& other)
    {
        if (&block != &other && ! other.isEmpty())
            block.replaceAll (other.getData(), other.getSize());
    }

    // Shared end of both insert forms. The count must not be larger than the other block's size,
    // which the callers see to. A position past the end inserts at the end.
    void insertBytes (MemoryBlock& block, const MemoryBlock& other, size_t count, size_t position)
    {
        checkGrowth (block, count, "MemoryBlock:insert");
        const MemoryBlock copy (other.getData(), count);   // the source may be this block
        block.insert (copy.getData(), copy.getSize(), position);
    }

    // The form without a count takes the whole other block.
    void insertAll (MemoryBlock& block, const MemoryBlock& other, double position)
    {
        const auto at = checked (position, 0, std::numeric_limits<int64_t>::max() / 2, "MemoryBlock:insert", "position");
        insertBytes (block, other, other.getSize(), (size_t) at);
    }

    void insertCount (MemoryBlock& block, const MemoryBlock& other, double count, double position)
    {
        // Bounded by the source's size, because insertBytes reads that many bytes from it.
        const auto n = checked (count, 0, (int64_t) other.getSize(), "MemoryBlock:insert", "count");
        const auto at = checked (position, 0, std::numeric_limits<int64_t>::max() / 2, "MemoryBlock:insert", "position");
        insertBytes (block, other, (size_t) n, (size_t) at);
    }

    // A count that reaches past the end removes all from start on: 10 bytes with start 6 and count
    // 100 leave the first 6.
    void removeSection (MemoryBlock& block, double start, double count)
    {
        const auto first = checked (start, 0, (int64_t) block.getSize(), "MemoryBlock:removeSection", "start");
        // Half the int64 range leaves room for the framework to add start and count without
        // wrapping.
        const auto n = checked (count, 0, std::numeric_limits<int64_t>::max() / 2, "MemoryBlock:removeSection", "count");
        block.removeSection ((size_t) first, (size_t) n);
    }

    // Overwrites bytes in place and never enlarges the block, so it is bound without Growing.
    void copyFrom (MemoryBlock& block, const MemoryBlock& source, double offset, double count)
    {
        // The framework takes this offset as an int, which sets the upper bound.
        const auto at = checked (offset, 0, std::numeric_limits<int>::max(), "MemoryBlock:copyFrom", "offset");
        const auto n = checked (count, 0, (int64_t) source.getSize(), "MemoryBlock:copyFrom", "count");
        // Also keeps the subtraction below from wrapping.
        if ((size_t) at >= block.getSize())
            return;

        // Cut at this block's end (past it the framework's count wraps).
        const auto fitting = juce::jmin ((size_t) n, block.getSize() - (size_t) at);
        // Only the part that fits is copied: at offset 8 of a 10 byte block, 5 bytes asked for
        // become 2.
        const MemoryBlock copy (source.getData(), fitting);   // the source may be this block
        block.copyFrom (copy.getData(), (int) at, copy.getSize());
    }

    // Fills the first count bytes of the destination and leaves those after them alone. From a 10
    // byte block at offset 8, a count of 5 gives its last 2 bytes and then 3 zeros.
    void copyTo (const MemoryBlock& block, MemoryBlock& destination, double offset, double count)
    {
        const auto at = checked (offset, 0, std::numeric_limits<int>::max(), "MemoryBlock:copyTo", "offset");
        const auto n = checked (count, 0, (int64_t) destination.getSize(), "MemoryBlock:copyTo", "count");

        // Zeros where this block has no bytes (past its end the framework's
        // count wraps); the destination may be this block.
        MemoryBlock bytes ((size_t) n, true);
        // With the offset at or past the end nothing is read, and the destination gets zeros only.
        if ((size_t) at < block.getSize())
            block.copyTo (bytes.getData(), (int) at, juce::jmin (bytes.getSize(), block.getSize() - (size_t) at));
        destination.copyFrom (bytes.getData(), 0, bytes.getSize());
    }

    // Exchanges the storage of the two blocks. The bytes they hold together stay the same, so
    // nothing is reported to the collector.
    void swapWith (MemoryBlock& block, MemoryBlock& other)
    {
        block.swapWith (other);
    }

    // Reads the bytes as UTF-8 text. For bytes that are not text, toLuaString keeps them
    // unchanged, zeros included.
    juce::String toString (const MemoryBlock& block)
    {
        return block.toString();
    }

    // The group size sets how many bytes stand between blanks: the bytes 10 and 255 in groups of 1
    // give "0a ff".
    juce::String toHexString (const MemoryBlock& block, double groupSize)
    {
        return juce::String::toHexString (block.getData(), (int) block.getSize(), TreskLuaArgs::toInt (groupSize));
    }

    void loadFromHexString (MemoryBlock& block, const juce::String& hex)
    {
        block.loadFromHexString (hex);
    }

    // Widths above 32 would shift an int by 32 or more inside the framework.
    size_t bitWidth (double numBits, const char* where)
    {
        // A count of 40 is treated as 32; a negative one is left to checked.
        return (size_t) juce::jmin ((int64_t) 32, checked (numBits, 0, std::numeric_limits<int64_t>::max() / 2, where, "count"));
    }

    // Writes the low bits of the value into the block, starting at a bit position, not a byte
    // position.
    void setBitRange (MemoryBlock& block, double start, double numBits, double value)
    {
        const auto first = checked (start, 0, std::numeric_limits<int64_t>::max() / 16, "MemoryBlock:setBitRange", "start");
        const auto width = bitWidth (numBits, "MemoryBlock:setBitRange");

        // The range covers both signed and unsigned 32 bit numbers, so 0xffffffff keeps its bits
        // and is not cut to the largest int. A width of 0 writes nothing.
        if (width > 0)
            block.setBitRange ((size_t) first, width, (int) (juce::uint32) TreskLuaArgs::clamped (value, std::numeric_limits<int>::min(), 0xffffffffLL));
    }

    // The counterpart of setBitRange, with the same bounds; a width of 0 gives 0 without asking
    // the framework.
    int getBitRange (const MemoryBlock& block, double start, double numBits)
    {
        const auto first = checked (start, 0, std::numeric_limits<int64_t>::max() / 16, "MemoryBlock:getBitRange", "start");
        const auto width = bitWidth (numBits, "MemoryBlock:getBitRange");
        return width > 0 ? block.getBitRange ((size_t) first, width) : 0;
    }

    // The framework's own form, which puts the byte count and a dot before the characters, so it
    // is not plain Base64.
    juce::String toBase64Encoding (const MemoryBlock& block)
    {
        return block.toBase64Encoding();
    }

    // The result tells the script whether the text could be decoded.
    bool fromBase64Encoding (MemoryBlock& block, const juce::String& text)
    {
        return decodeBase64 (text, block);
    }

    // Writes into the script's own table and does nothing for any other argument.
    void toLuaTable (const MemoryBlock& block, const luabind::object& table)
    {
        if (! table.is_valid() || luabind::type (table) != LUA_TTABLE)
            return;

        // Lua counts from 1, so byte 0 goes to entry 1. Entries past the block's size are not
        // cleared: 3 bytes written to a table of 5 leave entries 4 and 5.
        for (size_t i = 0; i < block.getSize(); ++i)
            table[(double) (i + 1)] = (int) (juce::uint8) block[i];
    }

    // Uses the same helper as the constructor from a table, so both read a table alike.
    void createFromTable (MemoryBlock& block, const luabind::object& table)
    {
        appendLuaTableBytes (block, table);
    }

    // The two forms differ only in the header and trailer around the compressed data.
    LMemoryBlock compressZlib (const MemoryBlock& block)   { return LMemoryBlock::compress (block, false); }
    LMemoryBlock compressGzip (const MemoryBlock& block)   { return LMemoryBlock::compress (block, true); }

    // The name only sets which format is tried first; decompress goes on to the others when that
    // one gives nothing.
    LMemoryBlock decompressZlib (const MemoryBlock& block)
    {
        return LMemoryBlock::decompress (block, false, LMemoryBlock::maxSize(), "MemoryBlock:decompressZlib");
    }

    LMemoryBlock decompressGzip (const MemoryBlock& block)
    {
        return LMemoryBlock::decompress (block, true, LMemoryBlock::maxSize(), "MemoryBlock:decompressGzip");
    }

    // The length is passed along, so zero bytes inside the block do not end the string.
    std::string toLuaString (const MemoryBlock& block)
    {
        return std::string (static_cast<const char*> (block.getData()), block.getSize());
    }

    // Static functions of the class.
    LMemoryBlock fromLuaBinaryString (const luabind::object& value)
    {
        // An object without a value has no type to ask for, so it counts as nil and gives an empty
        // block.
        const auto type = value.is_valid() ? luabind::type (value) : LUA_TNIL;
        if (type != LUA_TSTRING && type != LUA_TNUMBER)
            return {};

        auto* L = value.interpreter();
        // Pushes a copy, which the conversion below may turn into a string without changing the
        // script's own number.
        value.push (L);
        size_t length = 0;
        auto* bytes = lua_tolstring (L, -1, &length);   // a number becomes Lua's text of it, on this copy only
        // The block copies the bytes before the pop, as Lua's pointer holds only while the string
        // is on the stack.
        LMemoryBlock block (MemoryBlock (bytes, length));
        lua_pop (L, 1);
        return block;
    }

    // Stores the text as UTF-8 without a terminating zero; an accented letter such as é takes two
    // bytes.
    LMemoryBlock fromLuaString (juce::StringRef text)
    {
        const juce::String decoded (text);
        return MemoryBlock (decoded.toRawUTF8(), decoded.getNumBytesAsUTF8());
    }

    // For calls written with a colon, where Lua passes the class itself as the first argument.
    LMemoryBlock fromLuaStringIgnoring (const luabind::object&, juce::StringRef text)
    {
        return fromLuaString (text);
    }

    // Gives one byte for each character, not for each UTF-8 byte: "aé" followed by a line break
    // becomes 97, 32, 32.
    LMemoryBlock fromLuaStringToAscii (juce::StringRef text)
    {
        // One allocation: a block grown a byte at a time copies itself each time.
        MemoryBlock block (text.text.length(), false);
        auto* out = static_cast<juce::uint8*> (block.getData());

        // Steps by character, just as length counted them, so the writes end exactly at the
        // block's end.
        for (auto p = text.text; ! p.isEmpty(); ++p)
        {
            // Compared as a full character before the cast; cut to a byte first, a character past
            // 255 could pass for a printable one.
            const auto c = *p;
            *out++ = (juce::uint8) (c >= 32 && c <= 126 ? c : 32);
        }

        return block;
    }

    LMemoryBlock fromLuaStringToAsciiIgnoring (const luabind::object&, juce::StringRef text)
    {
        return fromLuaStringToAscii (text);
    }

    LMemoryBlock fromLuaTable (const luabind::object& table)
    {
        return LMemoryBlock (table);
    }

    //==========================================================================
    // What scripts make and grow is told to the collector of their state.

    /** A bound member that may grow the block it is called on. */
    template <auto member> struct Growing;

    // Takes apart the type of the bound function, so that call has the same arguments with the Lua
    // state added after the block.
    template <typename R, typename... A, R (*member) (MemoryBlock&, A...)>
    struct Growing<member>
    {
        static R call (MemoryBlock& block, lua_State* L, A... args)
        {
            // Only growth counts: from 10 to 25 bytes tells the collector 15, and a block that
            // shrank or kept its size tells nothing. If the member raises an error, tell is not
            // reached.
            const auto before = block.getSize();
            auto tell = [&] { if (block.getSize() > before) TreskLuaCollector::made (L, (double) (block.getSize() - before)); };

            if constexpr (std::is_void_v<R>)
            {
                member (block, args...);
                tell();
            }
            else
            {
                // The result is kept while the collector is told, and then returned; a void member
                // has none to keep, hence the two branches.
                auto result = member (block, args...);
                tell();
                return result;
            }
        }
    };

    /** A bound function that makes a new block. */
    template <auto function> struct Making;

    // Reports the full size, as the whole block is new. The Lua state comes first in call and is
    // not passed on to the function.
    template <typename... A, LMemoryBlock (*function) (A...)>
    struct Making<function>
    {
        static LMemoryBlock call (lua_State* L, A... args)
        {
            auto block = function (args...);
            TreskLuaCollector::made (L, (double) block.getSize());
            return block;
        }
    };

    /** The object being constructed (argument 1) takes the block. */
    void construct (const luabind::argument& self, std::unique_ptr<LMemoryBlock> block)
    {
        auto* L = self.interpreter();
        // Read before the move, which leaves the pointer empty.
        const auto bytes = (double) block->getSize();
        TreskLuaOwnership::construct (L, std::move (block));
        TreskLuaCollector::made (L, bytes);
    }

    // The constructor behind this zeroes the bytes whatever the flag says, so makeZeroed gives the
    // same block.
    void makeSized (const luabind::argument& self, double size, bool zero)  { construct (self, std::make_unique<LMemoryBlock> (size, zero)); }
    void makeZeroed (const luabind::argument& self, double size)            { construct (self, std::make_unique<LMemoryBlock> (size)); }
    void makeCopy (const luabind::argument& self, const MemoryBlock& other) { construct (self, std::make_unique<LMemoryBlock> (other)); }
    void makeFromTable (const luabind::argument& self, const luabind::object& table)  { construct (self, std::make_unique<LMemoryBlock> (table)); }
    void makeFromHex (const luabind::argument& self, const juce::String& hex)         { construct (self, std::make_unique<LMemoryBlock> (hex)); }
}

//==============================================================================
LMemoryBlock::LMemoryBlock (double size, bool)
    : juce::MemoryBlock ((size_t) checked (size, 0, maxBytes(), "MemoryBlock:MemoryBlock", "size"), true)
{
}

// Starts as an empty block and is filled from the table.
LMemoryBlock::LMemoryBlock (const luabind::object& table)
{
    appendLuaTableBytes (*this, table);
}

LMemoryBlock::LMemoryBlock (const juce::String& hex)
{
    loadFromHexString (hex);
}

// The same limit as the maxBytes helper above, unsigned and open to callers outside this code.
size_t LMemoryBlock::maxSize() noexcept
{
    return TreskLuaLimits::maxBytes();
}

// An empty source gives an empty block, not a compressed stream of nothing, and decompress turns
// that back into an empty block.
juce::MemoryBlock LMemoryBlock::compress (const juce::MemoryBlock& source, bool gzip)
{
    juce::MemoryBlock result;

    if (source.isEmpty())
        return result;

    {
        juce::MemoryOutputStream out (result, false);
        // Level 9 is zlib's strongest, and 15 its largest window with a zlib header.
        juce::GZIPCompressorOutputStream zipper (out, 9, gzip ? juce::GZIPCompressorOutputStream::windowBitsGZIP : 15);
        zipper.write (source.getData(), source.getSize());
        // Ends the compressed stream. At the end of the scope zipper is destroyed before out,
        // which then trims result to the bytes written; result may be used only after that.
        zipper.flush();
    }

    return result;
}

// Tries the formats in turn and returns the first result that has any bytes. Input that none of
// them can read gives an empty block, while output past maxBytes raises an error.
juce::MemoryBlock LMemoryBlock::decompress (const juce::MemoryBlock& source, bool gzipFirst,
                                            size_t maxBytes, const char* where)
{
    using Format = juce::GZIPDecompressorInputStream::Format;

    if (source.getSize() < 4)
        return {};

    // Raw deflate comes last, as it has no header by which wrong data would be noticed early.
    const Format formats[] = { gzipFirst ? Format::gzipFormat : Format::zlibFormat,
                               gzipFirst ? Format::zlibFormat : Format::gzipFormat,
                               Format::deflateFormat };

    for (auto format : formats)
    {
        // Made anew for each format, so that each attempt starts at the first byte. The source is
        // read in place, not copied.
        juce::MemoryInputStream in (source, false);
        // The false keeps the decompressor from deleting in, which lives on the stack.
        juce::GZIPDecompressorInputStream unzipper (&in, false, format);
        juce::MemoryBlock result;
        char buffer[8192];

        for (;;)
        {
            const auto n = unzipper.read (buffer, (int) sizeof (buffer));
            // The end of the data and a failed read both stop the loop, and the bytes decoded up
            // to then are kept.
            if (n <= 0)
                break;

            // Tested before appending, so a small input that unpacks to a huge output stops early.
            // With a limit of 10000, a second full buffer would make 16384 and is refused while
            // result holds 8192.
            if (result.getSize() + (size_t) n > maxBytes)
                TreskLuaArgs::outOfRange (where, "size", (double) (result.getSize() + (size_t) n));

            result.append (buffer, (size_t) n);
        }

        // No bytes means that the format did not fit, or that the stream was truly empty; in that
        // case the other formats are tried too and the result is still empty.
        if (! result.isEmpty())
            return result;
    }

    return {};
}

// Registers the name without members or a constructor. wrapForLua does not call this, so a state
// that needs the class has to ask for it separately.
void LMemoryBlock::wrapMemoryInputStreamForLua (lua_State* L)
{
    luabind::module (L) [ luabind::class_<juce::MemoryInputStream> ("MemoryInputStream") ];
}

namespace
{
    void registerMemoryBlockClasses (lua_State* L)
    {
        using namespace luabind;

        TreskLuaArgs::installErrorHandler();
        // Registered first, as getData hands objects of this class to scripts.
        LMemoryBlockData::wrapForLua (L);

        // The base class has to be registered before the class that names it in bases. It has no
        // members of its own here; they sit on "MemoryBlock", although the functions take the base
        // type.
        module (L)
        [
            class_<MemoryBlock> ("JMemoryBlock"),

            class_<LMemoryBlock, bases<MemoryBlock>> ("MemoryBlock")
                .def (constructor<>())
                .def ("__init", &makeSized)
                .def ("__init", &makeZeroed)
                .def ("__init", &makeCopy)
                .def ("__init", &makeFromTable)
                .def ("__init", &makeFromHex)
                .scope
                [
                    def ("fromLuaBinaryString", &Making<fromLuaBinaryString>::call),
                    def ("fromLuaString", &Making<fromLuaString>::call),
                    def ("fromLuaString", &Making<fromLuaStringIgnoring>::call),
                    def ("fromLuaStringToAscii", &Making<fromLuaStringToAscii>::call),
                    def ("fromLuaStringToAscii", &Making<fromLuaStringToAsciiIgnoring>::call),
                    def ("fromLuaTable", &Making<fromLuaTable>::call)
                ]
                .def ("getByte", &getByte)
                .def ("setByte", &setByte)
                .def ("getRange", &Making<getRange>::call)
                .def ("getSize", &getSize)
                .def ("getData", &getData)
                .def ("setSize", &Growing<setSize>::call)
                .def ("ensureSize", &Growing<ensureSize>::call)
                .def ("fillWith", &fillWith)
                .def ("append", &Growing<append>::call)
                .def ("replaceWith", &Growing<replaceWith>::call)
                .def ("insert", &Growing<insertAll>::call)
                .def ("insert", &Growing<insertCount>::call)
                .def ("removeSection", &removeSection)
                .def ("copyFrom", &copyFrom)
                .def ("copyTo", &copyTo)
                .def ("swapWith", &swapWith)
                .def ("toString", &toString)
                .def ("toHexString", &toHexString)
                .def ("loadFromHexString", &Growing<loadFromHexString>::call)
                .def ("setBitRange", &setBitRange)
                .def ("getBitRange", &getBitRange)
                .def ("toBase64Encoding", &toBase64Encoding)
                .def ("fromBase64Encoding", &Growing<fromBase64Encoding>::call)
                .def ("toLuaTable", &toLuaTable)
                .def ("insertIntoTable", &toLuaTable)
                .def ("createFromTable", &Growing<createFromTable>::call)
                .def ("compressZlib", &Making<compressZlib>::call)
                .def ("decompressZlib", &Making<decompressZlib>::call)
                .def ("compressGzip", &Making<compressGzip>::call)
                .def ("decompressGzip", &Making<decompressGzip>::call)
                .def ("toBinaryString", &toLuaString)
                .def ("toRawString", &toLuaString)
                .def ("toBinarySafeString", &toLuaString)
                .def ("toLuaString", &toLuaString)
                .def ("pushLString", &toLuaString)
                .def ("toStringWithNulls", &toLuaString)
                .def ("toStringNoTerminator", &toLuaString)
        ];
    }
}

void LMemoryBlock::wrapForLua (lua_State* L)
{
    registerMemoryBlockClasses (L);
}
