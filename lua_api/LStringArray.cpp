/*
 * Lets Lua scripts work with the framework's strings and string lists: the function at the end
 * registers the classes with luabind, binding many members directly. Where a script's argument
 * could make a text or list grow without bound, a free function from the unnamed namespace is
 * bound instead. It works out the size of the result, has it checked against TreskLuaLimits and
 * only then calls the framework, so an oversized request is stopped before memory is spent on it.
 * The functions in list do the same for arrays, and rebuild an array in one pass where entries are
 * dropped. Ranged argument types carry the limits for single numbers.
 */
#include "lua_api/LStringArray.h"

#include <luabind/luabind.hpp>
#include <luabind/operator.hpp>

#include <cstring>
#include <unordered_set>

#include "lua_api/LStringRef.h"
#include "lua_api/TreskLuaArguments.h"
#include "lua_api/TreskLuaBytes.h"
#include "lua_api/TreskLuaLimits.h"
#include "lua_api/TreskWildcardPattern.h"

// Returns a copy, so what the script holds does not depend on the array staying as it is.
juce::String LStringArray::get (int index) const
{
    // Both ends are tested because getReference has no range check of its own in a release build.
    // With three entries, 0 to 2 are read, while -1 and 3 give empty text.
    if (index < 0 || index >= size())
        return {};

    return getReference (index);
}

namespace
{
    using juce::String;
    using juce::StringArray;
    using juce::StringRef;
    using TreskLuaBind::bindable;
    using namespace TreskLuaArgs;

    // What the framework's members take: they add positions to counts, count
    // down from a start or read a size as unsigned.
    using SearchStart = Ranged<Names::start, 0, std::numeric_limits<int>::max()>;
    using DropCount = Ranged<Names::count, 0, std::numeric_limits<int>::max()>;
    using ByteCount = Ranged<Names::count, 0, std::numeric_limits<int>::max()>;
    using CharacterCount = Ranged<Names::count, 0, (int64_t) 1 << 53, size_t>;
    using DecimalPlaces = Ranged<Names::decimalPlaces, std::numeric_limits<int>::min(), TreskLuaLimits::maxDecimalPlaces>;
    using ListStart = Ranged<Names::start, -halfRange, halfRange>;
    using ListCount = Ranged<Names::count, -halfRange, halfRange>;

    // The size in bytes without the terminating null, which sizeInBytes counts: "abc" gives 4 - 1
    // = 3. These are bytes and not characters, so one accented letter may count as two.
    size_t bytesOf (StringRef text) noexcept    { return text.text.sizeInBytes() - 1; }

    // The common gate for texts about to be made. The measured size and the number to show are
    // separate, so that a caller can pass on the argument the script gave: repeatedString shows
    // its count, not the bytes worked out from it.
    void checkText (size_t bytes, const char* where, const char* argument, double shown)
    {
        // A double holds whole numbers exactly up to 2 to the power of 53, far beyond a text that
        // fits in memory, so the conversion loses nothing.
        TreskLuaLimits::checkBytes ((double) bytes, where, argument, shown);
    }

    /** String.__add: the left text followed by the right one, as a Lua
        string; the left object stays as it was. */
    void addStrings (lua_State* L, const String& left, const String& right)
    {
        // Neither size includes a terminating null, so the sum is exactly the size of the joined
        // text, known before it is built.
        const auto bytes = left.getNumBytesAsUTF8() + right.getNumBytesAsUTF8();
        checkText (bytes, "String:__add", "length", (double) bytes);

        // Joining makes a new string, which is why left can be a const reference and keeps its
        // text.
        const auto joined = left + right;
        // lua_pushlstring copies the given number of bytes into Lua's own memory, so joined may go
        // out of scope right after.
        lua_pushlstring (L, joined.toRawUTF8(), joined.getNumBytesAsUTF8());
    }

    // Gives empty text for a count of zero or below. That early return also protects the size
    // check: a negative count cast to size_t would turn into an enormous number.
    String repeatedString (StringRef text, int count)
    {
        // An empty text would still be written count times.
        if (count <= 0 || text.isEmpty())
            return {};

        // Three times "ab" is checked as 2 * 3 = 6 bytes, before the framework reserves them.
        checkText (bytesOf (text) * (size_t) count, "String:repeatedString", "count", count);
        return String::repeatedString (text, count);
    }

    /** The padded text's size: the framework allocates it before it writes. */
    void checkPadding (const String& s, juce::juce_wchar pad, int minimumLength, const char* where)
    {
        // The characters still to be added: a five-character text with a minimum length of 8 needs
        // 3. At zero or below nothing is added, so both tests that follow are skipped and pad may
        // then be any value.
        const auto extra = (int64_t) minimumLength - s.length();

        // A character the text can hold: not nothing, not beyond Unicode.
        if (extra > 0 && ! (pad > 0 && (int64_t) pad <= 0x10ffff))
            TreskLuaArgs::outOfRange (where, "pad", (double) pad);

        // The length is in characters but the limit in bytes, so each added character counts with
        // its UTF-8 size. "abc" padded to 5 with a three-byte character is checked as 3 + 2 * 3 =
        // 9 bytes.
        if (extra > 0)
            checkText (s.getNumBytesAsUTF8() + (size_t) extra * juce::CharPointer_UTF8::getBytesRequiredFor (pad),
                       where, "length", minimumLength);
    }

    // The framework counts the length down past the text's own: a length
    // below one would overflow there, and pads nothing anyway.
    String paddedLeft (const String& s, juce::juce_wchar pad, int minimumLength)
    {
        // Returning ahead of checkPadding also means that pad is not looked at when the length
        // asks for nothing.
        if (minimumLength <= 0)
            return s;

        // Has to come before the framework's call, which reserves the whole padded text at once.
        checkPadding (s, pad, minimumLength, "String:paddedLeft");
        return s.paddedLeft (pad, minimumLength);
    }

    // Keeps the order of paddedLeft: the early return for lengths below one, the check under its
    // own name, then the framework's call. A change to one of the two belongs in the other as
    // well.
    String paddedRight (const String& s, juce::juce_wchar pad, int minimumLength)
    {
        // As in paddedLeft, this keeps lengths below one away from the framework's counting.
        if (minimumLength <= 0)
            return s;

        checkPadding (s, pad, minimumLength, "String:paddedRight");
        return s.paddedRight (pad, minimumLength);
    }

    /** Character pointers from scripts are read as UTF-8 when they are well
        formed, else one character per byte; nil matches no overload. */
    String textOf (TreskLuaText::Bytes bytes)
    {
        // Needs a non-null pointer to null-terminated text. What follows a zero byte inside a
        // longer buffer is not read.
        const auto length = std::strlen (bytes);
        // isValidString takes its limit as an int, so the length is capped first; a plain cast of
        // a larger one could turn negative.
        if (juce::CharPointer_UTF8::isValidString (bytes, (int) juce::jmin (length, (size_t) std::numeric_limits<int>::max())))
            return String (juce::CharPointer_UTF8 (bytes));

        // Reached for bytes that do not form UTF-8, such as a lone 0xE9 at the end of a text. The
        // length found above is handed on, so it is not counted twice.
        return TreskLuaText::fromLatin1 (bytes, length);
    }

    // The overload for plain character pointers, registered next to the one for String objects.
    // Decoding with textOf first means that both compare characters and not raw bytes.
    bool equalsIgnoreCaseBytes (const String& s, TreskLuaText::Bytes other)  { return s.equalsIgnoreCase (textOf (other)); }
    // Decodes through textOf like equalsIgnoreCaseBytes, so the two agree on what a given run of
    // bytes means.
    int compareBytes (const String& s, TreskLuaText::Bytes other)           { return s.compare (textOf (other)); }

    // SearchStart begins at 0 because the framework counts down from the start to reach its place.
    // The result still counts from the beginning of the text: looking for "a" in "abcabc" from 1
    // gives 3.
    int indexOfFrom (const String& s, SearchStart start, StringRef other)   { return s.indexOf (start, other); }
    // DropCount begins at 0, since the framework subtracts the count from the length and a
    // negative one would add to it. A count beyond the length gives empty text.
    String dropLastCharacters (const String& s, DropCount count)            { return s.dropLastCharacters (count); }

    // Changes s in place. The size check needs the bytes that will really be taken from text,
    // which is at most maxCharacters characters and often fewer, so these are measured first.
    void append (String& s, const String& text, CharacterCount maxCharacters)
    {
        // Limited to the text's own length, as stepping a character pointer further would run past
        // the terminating null.
        const auto taken = (size_t) juce::jmin ((size_t) text.length(), (size_t) maxCharacters);
        // Characters differ in width, so the pointer is moved on by the characters taken and the
        // two addresses are subtracted. Taking one character of "éa" gives 2 bytes, not 1.
        const auto bytes = (size_t) (text.getCharPointer() + (int) taken).getAddress() - (size_t) text.getCharPointer().getAddress();
        // Stands before the append, while s still has its old text.
        checkText (s.getNumBytesAsUTF8() + bytes, "String:append", "length", (double) (s.getNumBytesAsUTF8() + bytes));
        s.append (text, maxCharacters);
    }

    // Replaces count characters from index on by the insertion, after a check on an upper bound of
    // the result's size.
    String replaceSection (const String& s, int index, int count, StringRef insertion)
    {
        // The bytes that are taken out are not subtracted. Replacing 4 bytes of a 10-byte text by
        // 3 is therefore checked as 13, although the result has 9.
        checkText (s.getNumBytesAsUTF8() + bytesOf (insertion), "String:replaceSection", "length",
                   (double) (s.getNumBytesAsUTF8() + bytesOf (insertion)));
        return s.replaceSection (index, count, insertion);
    }

    /** The framework's replace, in one pass: it copies the whole text again
        for every occurrence. */
    String replace (const String& s, StringRef find, StringRef insertion, bool ignoreCase)
    {
        // Counted in characters, because it later moves a character pointer; findBytes holds the
        // same text's size in bytes for the running total.
        const auto findLength = find.length();
        // An empty text is found at position 0 each time and would move the search on by nothing,
        // so the loop would not end.
        if (findLength == 0)
            return s;

        // Both sizes are taken once, outside the loop, as measuring a text means walking through
        // it.
        const auto findBytes = bytesOf (find), insertBytes = bytesOf (insertion);
        juce::MemoryOutputStream out;
        // Points into the storage of s, which has to stay unchanged until the last write.
        auto rest = s.getCharPointer();
        // The size the result would have if no further match came. It starts as the size of s and
        // is corrected at each match.
        size_t bytes = s.getNumBytesAsUTF8();

        for (;;)
        {
            // The position is in characters and relative to rest, not to the start of s.
            const auto at = ignoreCase ? juce::CharacterFunctions::indexOfIgnoreCase (rest, find.text)
                                       : rest.indexOf (find.text);
            if (at < 0)
                break;

            // Replacing "-" by "::" in "a-b-c" takes the total from 5 to 6 and then to 7. Checking
            // it at every match stops a growing result at the first one that passes the limit,
            // before that piece is written.
            bytes = bytes - findBytes + insertBytes;
            checkText (bytes, "String:replace", "length", (double) bytes);

            // Moves on by characters; the write that follows takes the difference of the addresses
            // and so copies the right number of bytes.
            const auto match = rest + at;
            out.write (rest.getAddress(), (size_t) (match.getAddress() - rest.getAddress()));
            out.write (insertion.text.getAddress(), insertBytes);
            // The search goes on behind the matched text and does not see what was inserted.
            // Replacing "a" by "aa" in "aa" therefore gives "aaaa" and ends.
            rest = match + findLength;
        }

        // What is left behind the last match, or the whole text when nothing matched.
        out.write (rest.getAddress(), (size_t) (rest.findTerminatingNull().getAddress() - rest.getAddress()));
        return out.toUTF8();
    }

    /** A Lua string of the text's UTF-8 bytes: a pointer into the text would
        outlive it. */
    std::string toUTF8 (const String& s)   { return s.toStdString(); }

    // Hands the match to TreskWildcardPattern in place of the framework's own member.
    bool matchesWildcard (const String& s, StringRef pattern, bool ignoreCase)
    {
        // The pattern object is built for this one call, from a copy of the pattern text, and gets
        // the script's name for the member along with it.
        return TreskWildcardPattern (String (pattern), "String:matchesWildcard").matches (s, ignoreCase);
    }

    //==========================================================================
    namespace list
    {
        /** The framework adds the elements one by one, by reference into the
            source: when that is this array, a copy is added instead. */
        void addArray (StringArray& array, const StringArray& other, ListStart start, ListCount count)
        {
            // A negative start counts from the first entry, so the size check has to clamp it the
            // same way as the framework does.
            const auto first = juce::jmax (0, (int) start);
            // Zero when the start lies behind the last entry of other.
            const auto available = juce::jmax (0, other.size() - first);
            // A negative count means everything up to the end. With five entries and a start of 3,
            // counts of -1 and 10 both give 2.
            const auto n = count < 0 ? available : juce::jmin ((int) count, available);
            TreskLuaLimits::checkListSize ((double) array.size() + n, "StringArray:addArray", "count", (double) n);

            if (&array == &other)
            {
                // Growing the array can move its storage, which would leave a reference to one of
                // its own entries pointing at freed memory. The copy has storage of its own.
                const StringArray copy (other);
                array.addArray (copy, start, count);
            }
            else
            {
                array.addArray (other, start, count);
            }
        }

        // Adds up the exact size of the result first, then lets the framework build it. An empty
        // range gives 0 bytes and empty text.
        String joinIntoString (const StringArray& array, StringRef separator, ListStart start, ListCount count)
        {
            const auto first = juce::jmax (0, (int) start);
            // Adding the two is why ListStart and ListCount are bounded by halfRange instead of by
            // the whole int range.
            const auto last = count < 0 ? array.size() : juce::jmin (array.size(), first + (int) count);
            size_t bytes = 0;

            // A separator counts for every entry but the first one joined. "a", "bc" and "d" with
            // ", " come to 1 + 4 + 3 = 8 bytes.
            for (int i = first; i < last; ++i)
                bytes += array[i].getNumBytesAsUTF8() + (i > first ? bytesOf (separator) : 0);

            checkText (bytes, "StringArray:joinIntoString", "length", (double) bytes);
            return array.joinIntoString (separator, start, count);
        }

        // Can only make the array shorter, so it needs no size check; the argument types keep the
        // framework's sum of start and count in range.
        void removeRange (StringArray& array, ListStart start, ListCount count)   { array.removeRange (start, count); }

        /** The tokens or lines of a text, added once the list of them fits. */
        template <class Split>
        int addSplit (StringArray& array, Split&& split, const char* where)
        {
            // Splitting goes into a separate list, as the number of pieces is known only
            // afterwards. The array is touched once that number has been checked.
            StringArray parts;
            // The list starts empty, so the returned number is also its size.
            const int n = split (parts);
            TreskLuaLimits::checkListSize ((double) array.size() + n, where, "count", n);
            array.addArray (parts);
            return n;
        }

        // Splits at white space; with preserveQuoted, spaces inside double quotes do not split.
        int addTokens (StringArray& array, StringRef text, bool preserveQuoted)
        {
            return addSplit (array, [&] (StringArray& parts) { return parts.addTokens (text, preserveQuoted); }, "StringArray:addTokens");
        }

        // The overload where the script names the break and quote characters. Scripts call it as
        // addTokens too, hence the name it reports.
        int addTokensBetween (StringArray& array, StringRef text, StringRef breaks, StringRef quotes)
        {
            return addSplit (array, [&] (StringArray& parts) { return parts.addTokens (text, breaks, quotes); }, "StringArray:addTokens");
        }

        // One entry for each line, through the same check as the tokens.
        int addLines (StringArray& array, StringRef text)
        {
            return addSplit (array, [&] (StringArray& parts) { return parts.addLines (text); }, "StringArray:addLines");
        }

        // The framework removes the entries one at a time, moving every
        // later one each time; these keep the rest in one pass.
        template <class Keep>
        void keepOnly (StringArray& array, Keep&& keep)
        {
            // Calls keep once for each entry, from first to last, and leaves the order unchanged.
            // removeDuplicates depends on both, because its test remembers what it has seen.
            StringArray kept;
            // No more entries than these can be kept, so the list does not have to grow during the
            // pass.
            kept.ensureStorageAllocated (array.size());

            for (const auto& s : array)
                if (keep (s))
                    kept.add (s);

            // The old entries go away with kept when the function returns. Up to here the array is
            // unchanged.
            array.swapWith (kept);
        }

        // The test is negated because keepOnly asks what stays. As the old entries live until the
        // swap, text may refer to one of them.
        void removeString (StringArray& array, StringRef text, bool ignoreCase)
        {
            keepOnly (array, [&] (const String& s) { return ignoreCase ? ! s.equalsIgnoreCase (text) : ! (s == text); });
        }

        // With removeWhitespace an entry of blanks alone goes as well; without it, only entries of
        // no length do.
        void removeEmptyStrings (StringArray& array, bool removeWhitespace)
        {
            keepOnly (array, [&] (const String& s) { return removeWhitespace ? s.containsNonWhitespaceChars() : s.isNotEmpty(); });
        }

        /** The first of equal entries stays; ignoring case, entries are equal
            when their characters are, upper-cased, as the framework compares. */
        void removeDuplicates (StringArray& array, bool ignoreCase)
        {
            std::unordered_set<String> seen;
            // insert reports true just for a value not yet in the set. Of "a", "A", "a" this keeps
            // "a" and "A", or "a" alone when case is ignored; the entry itself is kept in its own
            // case.
            keepOnly (array, [&] (const String& s) { return seen.insert (ignoreCase ? s.toUpperCase() : s).second; });
        }
    }
}

// A bound free function takes the object as its first parameter and so looks like a member to
// scripts. The casts choose one overload where the framework has several. Replacing a bound
// function by the framework's member of the same name would drop its size check.
void LStringArray::wrapForLua (lua_State* L)
{
    using namespace luabind;

    TreskLuaArgs::installErrorHandler();

    // The classes are registered in the order listed, and luabind needs a base before the class
    // that names it: LStringArray has to stay ahead of StringArray.
    module (L)
    [
        class_<String> ("String")
            .def (constructor<StringRef>())
            .def (constructor<juce::CharPointer_UTF8>())
            .def (constructor<TreskLuaText::Bytes, ByteCount>())
            .def (constructor<double>())
            .def (constructor<double, DecimalPlaces>())
            .def ("__add", bindable (&addStrings))
            .scope [ def ("repeatedString", &repeatedString) ]
            .def ("hashCode", bindable (&String::hashCode))
            .def ("length", bindable (&String::length))
            .def ("isEmpty", bindable (&String::isEmpty))
            .def ("isNotEmpty", bindable (&String::isNotEmpty))
            .def ("equalsIgnoreCase", bindable (static_cast<bool (String::*) (const String&) const noexcept> (&String::equalsIgnoreCase)))
            .def ("equalsIgnoreCase", &equalsIgnoreCaseBytes)
            .def ("compare", bindable (static_cast<int (String::*) (const String&) const noexcept> (&String::compare)))
            .def ("compare", &compareBytes)
            .def ("compareIgnoreCase", bindable (&String::compareIgnoreCase))
            .def ("compareNatural", bindable (&String::compareNatural))
            .def ("startsWith", bindable (&String::startsWith))
            .def ("startsWithIgnoreCase", bindable (&String::startsWithIgnoreCase))
            .def ("endsWith", bindable (&String::endsWith))
            .def ("contains", bindable (&String::contains))
            .def ("containsIgnoreCase", bindable (&String::containsIgnoreCase))
            .def ("containsWholeWord", bindable (&String::containsWholeWord))
            .def ("containsWholeWordIgnoreCase", bindable (&String::containsWholeWordIgnoreCase))
            .def ("indexOfWholeWord", bindable (&String::indexOfWholeWord))
            .def ("indexOfWholeWordIgnoreCase", bindable (&String::indexOfWholeWordIgnoreCase))
            .def ("containsAnyOf", bindable (&String::containsAnyOf))
            .def ("containsOnly", bindable (&String::containsOnly))
            .def ("containsNonWhitespaceChars", bindable (&String::containsNonWhitespaceChars))
            .def ("matchesWildcard", &matchesWildcard)
            .def ("indexOfAnyOf", bindable (&String::indexOfAnyOf))
            .def ("indexOf", bindable (static_cast<int (String::*) (StringRef) const noexcept> (&String::indexOf)))
            .def ("indexOf", &indexOfFrom)
            .def ("indexOfIgnoreCase", bindable (static_cast<int (String::*) (StringRef) const noexcept> (&String::indexOfIgnoreCase)))
            .def ("lastIndexOf", bindable (&String::lastIndexOf))
            .def ("lastIndexOfIgnoreCase", bindable (&String::lastIndexOfIgnoreCase))
            .def ("lastIndexOfAnyOf", bindable (&String::lastIndexOfAnyOf))
            .def ("substring", static_cast<String (String::*) (int, int) const> (&String::substring))
            .def ("substring", static_cast<String (String::*) (int) const> (&String::substring))
            .def ("dropLastCharacters", &dropLastCharacters)
            .def ("getLastCharacters", bindable (&String::getLastCharacters))
            .def ("fromFirstOccurrenceOf", bindable (&String::fromFirstOccurrenceOf))
            .def ("fromLastOccurrenceOf", bindable (&String::fromLastOccurrenceOf))
            .def ("upToFirstOccurrenceOf", bindable (&String::upToFirstOccurrenceOf))
            .def ("upToLastOccurrenceOf", bindable (&String::upToLastOccurrenceOf))
            .def ("trim", bindable (&String::trim))
            .def ("trimEnd", bindable (&String::trimEnd))
            .def ("trimCharactersAtStart", bindable (&String::trimCharactersAtStart))
            .def ("trimCharactersAtEnd", bindable (&String::trimCharactersAtEnd))
            .def ("toUpperCase", bindable (&String::toUpperCase))
            .def ("toLowerCase", bindable (&String::toLowerCase))
            .def ("replaceSection", &replaceSection)
            .def ("replace", &replace)
            .def ("replaceCharacters", bindable (&String::replaceCharacters))
            .def ("retainCharacters", bindable (&String::retainCharacters))
            .def ("removeCharacters", bindable (&String::removeCharacters))
            .def ("initialSectionContainingOnly", bindable (&String::initialSectionContainingOnly))
            .def ("initialSectionNotContaining", bindable (&String::initialSectionNotContaining))
            .def ("isQuotedString", bindable (&String::isQuotedString))
            .def ("unquoted", bindable (&String::unquoted))
            .def ("quoted", bindable (&String::quoted))
            .def ("paddedLeft", &paddedLeft)
            .def ("paddedRight", &paddedRight)
            .def ("append", &append)
            .def ("swapWith", bindable (&String::swapWith))
            .def ("getIntValue", bindable (&String::getIntValue))
            .def ("getTrailingIntValue", bindable (&String::getTrailingIntValue))
            .def ("getFloatValue", bindable (&String::getFloatValue))
            .def ("getDoubleValue", bindable (&String::getDoubleValue))
            .def ("getHexValue32", bindable (&String::getHexValue32))
            .def ("toUTF8", &toUTF8),

        class_<juce::CharPointer_UTF8> ("CharPointer_UTF8")
            .def ("getAddress", bindable (&juce::CharPointer_UTF8::getAddress)),

        class_<juce::CharPointer_UTF8::CharType> ("CharType"),

        class_<juce::StringPairArray> ("StringPairArray")
            .def ("getValue", bindable (&juce::StringPairArray::getValue))
            .def ("getAllKeys", bindable (&juce::StringPairArray::getAllKeys))
            .def ("getAllValues", bindable (&juce::StringPairArray::getAllValues))
            .def ("size", bindable (&juce::StringPairArray::size))
            .def ("set", bindable (&juce::StringPairArray::set))
            .def ("addArray", bindable (&juce::StringPairArray::addArray))
            .def ("clear", bindable (&juce::StringPairArray::clear))
            .def ("remove", static_cast<void (juce::StringPairArray::*) (int)> (&juce::StringPairArray::remove))
            .def ("setIgnoresCase", bindable (&juce::StringPairArray::setIgnoresCase))
            .def ("getDescription", bindable (&juce::StringPairArray::getDescription))
            .def ("minimiseStorageOverheads", bindable (&juce::StringPairArray::minimiseStorageOverheads)),

        class_<LStringRef> ("StringRef")
            .def (constructor<>())
            .def (constructor<StringRef>())
            .def ("isEmpty", bindable (&LStringRef::isEmpty))
            .def ("isNotEmpty", bindable (&LStringRef::isNotEmpty))
            .def ("length", bindable (&LStringRef::length)),

        class_<LStringArray> ("LStringArray"),

        class_<StringArray, bases<LStringArray>> ("StringArray")
            .def (constructor<>())
            .def (constructor<const String&>())
            .def (constructor<TreskLuaText::NoByteList, int>())
            .def (constructor<TreskLuaText::NoByteList>())
            .def (constructor<const StringArray&>())
            .def ("get", bindable (&LStringArray::get))
            .def ("size", bindable (&StringArray::size))
            .def ("contains", bindable (&StringArray::contains))
            .def ("indexOf", bindable (&StringArray::indexOf))
            .def ("add", bindable (&StringArray::add))
            .def ("insert", bindable (&StringArray::insert))
            .def ("addIfNotAlreadyThere", bindable (&StringArray::addIfNotAlreadyThere))
            .def ("set", bindable (&StringArray::set))
            .def ("addArray", &list::addArray)
            .def ("addTokens", &list::addTokens)
            .def ("addTokens", &list::addTokensBetween)
            .def ("addLines", &list::addLines)
            .def ("clear", bindable (&StringArray::clear))
            .def ("remove", bindable (&StringArray::remove))
            .def ("removeString", &list::removeString)
            .def ("removeRange", &list::removeRange)
            .def ("removeDuplicates", &list::removeDuplicates)
            .def ("removeEmptyStrings", &list::removeEmptyStrings)
            .def ("move", bindable (&StringArray::move))
            .def ("trim", bindable (&StringArray::trim))
            .def ("appendNumbersToDuplicates", bindable (&StringArray::appendNumbersToDuplicates))
            .def ("joinIntoString", &list::joinIntoString)
            .def ("sort", bindable (&StringArray::sort))
            .def ("minimiseStorageOverheads", bindable (&StringArray::minimiseStorageOverheads))
    ];
}
