#include "lua/TreskLuaPatterns.h"

extern "C"
{
#include <lua.h>
#include <lauxlib.h>
}

#include "lua/TreskLuaScriptThreads.h"
#include "lua_api/TreskLuaArguments.h"
#include "lua_api/TreskLuaLimits.h"

#include <cctype>
#include <cstring>
#include <string.h>   // memmem
#include <utility>

// Everything from a lua_CFunction's entry to a checkpoint or an error is plain
// data: those leave with a long jump, past every frame in between.

namespace
{
    namespace treskPatterns
    {
        constexpr char escape = '%';

        /** The length of a capture still open, and of a position capture "()". */
        constexpr ptrdiff_t openLength = -1;
        constexpr ptrdiff_t positionLength = -2;

        /** The bytes that make find look at the pattern as one (1), and those
            without which the matcher takes a pattern as plain bytes too (1
            and 2): it matches where they stand, and only there. */
        struct SpecialBytes
        {
            unsigned char kind[256] {};

            constexpr SpecialBytes()
            {
                for (const char* c = "^$*+?.([%-"; *c != '\0'; ++c)
                    kind[(unsigned char) *c] = 1;

                kind[(unsigned char) ')'] = 2;
            }
        };

        constexpr SpecialBytes specialBytes;

        /** The length of the pattern up to its first zero byte, where 5.1
            reads it to (the matcher ends there too), when none of its bytes
            is of a kind up to the highest given; else -1. */
        inline ptrdiff_t plainLength (const char* p, int highestKind)
        {
            const char* c = p;

            for (; *c != '\0'; ++c)
                if (const int kind = specialBytes.kind[(unsigned char) *c]; kind != 0 && kind <= highestKind)
                    return -1;

            return c - p;
        }

        inline int byteAt (const char* p) noexcept { return (unsigned char) *p; }

        struct Capture
        {
            const char* start;
            ptrdiff_t length;
        };

        struct Matcher
        {
            lua_State* L;
            const char* subject;      // its first byte
            const char* subjectEnd;   // past its last one (Lua's zero byte stands there)
            ptrdiff_t stepsLeft;      // until the next checkpoint
            int level;                // captures opened, closed or not
            int depth;                // nested tries
            Capture captures[LUA_MAXCAPTURES];
        };

        void startMatcher (Matcher& m, lua_State* L, const char* subject, size_t length) noexcept
        {
            m.L = L;
            m.subject = subject;
            m.subjectEnd = subject + length;
            m.stepsLeft = TreskLuaPatterns::checkpointSteps;
            m.level = 0;
            m.depth = 0;
        }

        [[noreturn]] __attribute__ ((noinline, cold)) void raiseError (lua_State* L, const char* text)
        {
            luaL_error (L, "%s", text);
            for (;;) {}   // luaL_error does not return
        }

        __attribute__ ((noinline)) void checkpointNow (Matcher& m)
        {
            m.stepsLeft = TreskLuaPatterns::checkpointSteps;
            TreskLuaScriptThreads::checkpoint (m.L);
        }

        inline void steps (Matcher& m, ptrdiff_t count)
        {
            if ((m.stepsLeft -= count) <= 0)
                checkpointNow (m);
        }

        //==============================================================================
        /** Past the set whose '[' stands before p, its closing bracket
            included. The first byte of a set (after a '^') belongs to it
            even when it is ']'. */
        __attribute__ ((noinline)) const char* setEnd (Matcher& m, const char* p)
        {
            if (*p == '^')
                ++p;

            do
            {
                if (*p == '\0')
                    raiseError (m.L, "malformed pattern (missing ']')");

                if (*p++ == escape && *p != '\0')
                    ++p;
            }
            while (*p != ']');

            return p + 1;
        }

        /** Past the item that starts at p: a byte, an escape and its byte, or
            a set. */
        inline const char* itemEnd (Matcher& m, const char* p)
        {
            if (*p == escape)
            {
                if (p[1] == '\0')
                    raiseError (m.L, "malformed pattern (ends with '%')");

                return p + 2;
            }

            return *p == '[' ? setEnd (m, p + 1) : p + 1;
        }

        /** Whether the byte is of the class letter (%a, %D...): an upper-case
            letter is the complement; any other byte stands for itself. The
            letters are ASCII, whose case is the same in every locale; the
            classes are those of the C library in the locale of the thread,
            as in 5.1. */
        bool inClass (int c, int letter)
        {
            const bool upper = letter >= 'A' && letter <= 'Z';
            bool is = false;

            switch (upper ? letter - 'A' + 'a' : letter)
            {
                case 'a': is = std::isalpha (c) != 0; break;
                case 'c': is = std::iscntrl (c) != 0; break;
                case 'd': is = std::isdigit (c) != 0; break;
                case 'l': is = std::islower (c) != 0; break;
                case 'p': is = std::ispunct (c) != 0; break;
                case 's': is = std::isspace (c) != 0; break;
                case 'u': is = std::isupper (c) != 0; break;
                case 'w': is = std::isalnum (c) != 0; break;
                case 'x': is = std::isxdigit (c) != 0; break;
                case 'z': is = c == 0; break;
                default:  return letter == c;
            }

            return upper ? ! is : is;
        }

        /** Whether the byte is in the set from its '[' to its ']'. */
        bool inSet (int c, const char* open, const char* close)
        {
            bool member = true;
            const char* p = open + 1;

            if (*p == '^')
            {
                member = false;
                ++p;
            }

            for (; p < close; ++p)
            {
                if (*p == escape)
                {
                    ++p;
                    if (inClass (c, byteAt (p)))
                        return member;
                }
                else if (p[1] == '-' && p + 2 < close)
                {
                    if (byteAt (p) <= c && c <= byteAt (p + 2))
                        return member;
                    p += 2;
                }
                else if (byteAt (p) == c)
                {
                    return member;
                }
            }

            return ! member;
        }

        /** Whether the byte matches the single item from p to its end. */
        inline bool itemMatches (int c, const char* p, const char* end)
        {
            switch (*p)
            {
                case '.':    return true;
                case escape: return inClass (c, byteAt (p + 1));
                case '[':    return inSet (c, p, end - 1);
                default:     return byteAt (p) == c;
            }
        }

        /** %bxy at s (p after the "%b"): past the balanced text, or null. */
        const char* balancedEnd (Matcher& m, const char* s, const char* p)
        {
            if (p[0] == '\0' || p[1] == '\0')
                raiseError (m.L, "unbalanced pattern");

            if (s >= m.subjectEnd || *s != p[0])
                return nullptr;

            const char opening = p[0], closing = p[1];
            int open = 1;

            for (const char* t = s + 1; t < m.subjectEnd; ++t)
            {
                if (*t == closing)
                {
                    if (--open == 0)
                    {
                        steps (m, t - s);
                        return t + 1;
                    }
                }
                else if (*t == opening)
                {
                    ++open;
                }
            }

            steps (m, m.subjectEnd - s);
            return nullptr;
        }

        /** %f[set] at s (p at the '['): past the set when the byte before s is
            out of it and the byte at s in it (a zero byte before the subject
            and at its end), else null. */
        const char* frontierEnd (Matcher& m, const char* s, const char* p)
        {
            if (*p != '[')
                raiseError (m.L, "missing '[' after '%f' in pattern");

            const char* end = itemEnd (m, p);
            const int before = s == m.subject ? 0 : byteAt (s - 1);
            const int at = s < m.subjectEnd ? byteAt (s) : 0;

            if (inSet (before, p, end - 1) || ! inSet (at, p, end - 1))
                return nullptr;

            return end;
        }

        /** %1 to %9 at s: past the same bytes as the capture, or null. */
        const char* sameAsCaptureEnd (Matcher& m, const char* s, int digit)
        {
            const int index = digit - '1';

            if (index < 0 || index >= m.level || m.captures[index].length == openLength)
                raiseError (m.L, "invalid capture index");

            const auto& capture = m.captures[index];

            if (capture.length == positionLength || m.subjectEnd - s < capture.length
                || std::memcmp (capture.start, s, (size_t) capture.length) != 0)
                return nullptr;

            steps (m, capture.length);
            return s + capture.length;
        }

        /** The capture to close at a ')': the last one still open. */
        int captureToClose (Matcher& m)
        {
            for (int index = m.level - 1; index >= 0; --index)
                if (m.captures[index].length == openLength)
                    return index;

            raiseError (m.L, "invalid pattern capture");
        }

        //==============================================================================
        /** Matches the pattern from p on against the subject from s on: past
            the match, or null. A try at a place, and each repetition it goes
            back to, is a try of its own, one level deeper; single items in a
            row are not. Its frame is kept small: the matcher nests in it. */
        const char* matchHere (Matcher& m, const char* s, const char* p)
        {
            if (++m.depth > TreskLuaPatterns::maxDepth)
                raiseError (m.L, TreskLuaPatterns::tooComplexText);

            const char* result = nullptr;

            for (;;)
            {
                steps (m, 1);

                switch (*p)
                {
                    case '\0':
                        result = s;
                        goto done;

                    case '(':
                    {
                        if (m.level >= LUA_MAXCAPTURES)
                            raiseError (m.L, "too many captures");

                        const bool position = p[1] == ')';
                        m.captures[m.level].start = s;
                        m.captures[m.level].length = position ? positionLength : openLength;
                        ++m.level;

                        result = matchHere (m, s, p + (position ? 2 : 1));
                        if (result == nullptr)
                            --m.level;

                        goto done;
                    }

                    case ')':
                    {
                        const int index = captureToClose (m);
                        m.captures[index].length = s - m.captures[index].start;

                        result = matchHere (m, s, p + 1);
                        if (result == nullptr)
                            m.captures[index].length = openLength;

                        goto done;
                    }

                    case '$':
                        if (p[1] == '\0')
                        {
                            result = s == m.subjectEnd ? s : nullptr;
                            goto done;
                        }
                        break;   // a plain '$'

                    case escape:
                        if (p[1] == 'b')
                        {
                            s = balancedEnd (m, s, p + 2);
                            if (s == nullptr)
                                goto done;

                            p += 4;
                            continue;
                        }

                        if (p[1] == 'f')
                        {
                            const char* next = frontierEnd (m, s, p + 2);
                            if (next == nullptr)
                                goto done;

                            p = next;
                            continue;
                        }

                        if (p[1] >= '0' && p[1] <= '9')
                        {
                            s = sameAsCaptureEnd (m, s, p[1]);
                            if (s == nullptr)
                                goto done;

                            p += 2;
                            continue;
                        }
                        break;   // a class

                    default:
                        break;
                }

                // A single item, and how often it may stand.
                const char* end = itemEnd (m, p);

                switch (*end)
                {
                    case '?':
                        if (s < m.subjectEnd && itemMatches (byteAt (s), p, end))
                        {
                            result = matchHere (m, s + 1, end + 1);
                            if (result != nullptr)
                                goto done;
                        }

                        p = end + 1;
                        continue;

                    case '+':
                    case '*':
                    {
                        // As often as it matches, then back one at a time.
                        const char* from = s;
                        if (*end == '+')
                        {
                            if (s >= m.subjectEnd || ! itemMatches (byteAt (s), p, end))
                                goto done;
                            ++from;
                        }

                        const char* to = from;
                        while (to < m.subjectEnd && itemMatches (byteAt (to), p, end))
                            ++to;

                        steps (m, to - from);

                        for (;; --to)
                        {
                            result = matchHere (m, to, end + 1);
                            if (result != nullptr || to == from)
                                goto done;
                        }
                    }

                    case '-':
                        // As seldom as the rest allows.
                        for (;;)
                        {
                            result = matchHere (m, s, end + 1);
                            if (result != nullptr || s >= m.subjectEnd || ! itemMatches (byteAt (s), p, end))
                                goto done;
                            ++s;
                        }

                    default:
                        if (s >= m.subjectEnd || ! itemMatches (byteAt (s), p, end))
                            goto done;

                        ++s;
                        p = end;
                        continue;
                }
            }

        done:
            --m.depth;
            return result;
        }

        //==============================================================================
        /** Pushes capture i of a match from s to e: its text, or its position
            for "()"; capture 0 of a pattern without captures is the match. */
        void pushCapture (Matcher& m, int index, const char* s, const char* e)
        {
            if (index >= m.level)
            {
                if (index != 0)
                    raiseError (m.L, "invalid capture index");

                lua_pushlstring (m.L, s, (size_t) (e - s));
                return;
            }

            const auto& capture = m.captures[index];

            if (capture.length == openLength)
                raiseError (m.L, "unfinished capture");

            if (capture.length == positionLength)
                lua_pushinteger (m.L, (lua_Integer) (capture.start - m.subject) + 1);
            else
                lua_pushlstring (m.L, capture.start, (size_t) capture.length);
        }

        /** Pushes the captures (the match itself when s is given and there are
            none): their count. */
        int pushCaptures (Matcher& m, const char* s, const char* e)
        {
            const int count = m.level == 0 && s != nullptr ? 1 : m.level;
            luaL_checkstack (m.L, count, "too many captures");

            for (int i = 0; i < count; ++i)
                pushCapture (m, i, s, e);

            return count;
        }

        /** The first place of the bytes, or null; the empty text is at once.
            A few tries of their first byte, which is quick for short texts,
            then glibc's memmem: in time linear in the text. */
        const char* findBytes (const char* text, size_t length, const char* bytes, size_t count)
        {
            if (count == 0)
                return text;

            if (count > length)
                return nullptr;

            const char* const last = text + (length - count);
            const char* at = text;

            for (int tries = 0; tries < 8; ++tries)
            {
                at = static_cast<const char*> (std::memchr (at, bytes[0], (size_t) (last - at) + 1));

                if (at == nullptr)
                    return nullptr;

                if (std::memcmp (at + 1, bytes + 1, count - 1) == 0)
                    return at;

                if (at == last)
                    return nullptr;

                ++at;
            }

            return static_cast<const char*> (memmem (at, (size_t) (text + length - at), bytes, count));
        }

        /** The offset a search starts at: init counted from 1, from the end
            when negative, within the subject. */
        size_t startOffset (lua_Integer init, size_t length)
        {
            auto position = (ptrdiff_t) init;

            if (position < 0)
                position += (ptrdiff_t) length + 1;

            position -= 1;

            if (position < 0)
                return 0;

            return (size_t) position > length ? length : (size_t) position;
        }

        /** The length of the pattern when the matcher takes it as plain bytes
            (not empty), else 0. */
        size_t literalLength (const char* p)
        {
            const auto length = plainLength (p, 2);
            return length > 0 ? (size_t) length : 0;
        }

        //==============================================================================
        int findOrMatch (lua_State* L, bool find)
        {
            size_t length = 0, patternLength = 0;
            const char* s = luaL_checklstring (L, 1, &length);
            const char* p = luaL_checklstring (L, 2, &patternLength);
            const size_t init = startOffset (luaL_optinteger (L, 3, 1), length);

            if (find && (lua_toboolean (L, 4) || plainLength (p, 1) >= 0))
            {
                const char* at = findBytes (s + init, length - init, p, patternLength);

                if (at == nullptr)
                {
                    lua_pushnil (L);
                    return 1;
                }

                lua_pushinteger (L, (lua_Integer) (at - s) + 1);
                lua_pushinteger (L, (lua_Integer) (at - s) + (lua_Integer) patternLength);
                return 2;
            }

            if (! find)
            {
                if (const size_t literal = literalLength (p); literal > 0)
                {
                    const char* at = findBytes (s + init, length - init, p, literal);

                    if (at == nullptr)
                        lua_pushnil (L);
                    else
                        lua_pushlstring (L, at, literal);

                    return 1;
                }
            }

            Matcher m;
            startMatcher (m, L, s, length);

            const bool anchored = *p == '^';
            if (anchored)
                ++p;

            for (const char* from = s + init;; ++from)
            {
                m.level = 0;

                if (const char* e = matchHere (m, from, p))
                {
                    if (! find)
                        return pushCaptures (m, from, e);

                    lua_pushinteger (L, (lua_Integer) (from - s) + 1);
                    lua_pushinteger (L, (lua_Integer) (e - s));
                    return pushCaptures (m, nullptr, nullptr) + 2;
                }

                if (anchored || from >= m.subjectEnd)
                    break;
            }

            lua_pushnil (L);
            return 1;
        }

        int find (lua_State* L)  { return findOrMatch (L, true); }
        int match (lua_State* L) { return findOrMatch (L, false); }

        //==============================================================================
        /** The iterator of gmatch. Upvalues: the subject, the pattern, the
            offset the next search starts at. A '^' is a plain byte here, as
            in 5.1. */
        int gmatchStep (lua_State* L)
        {
            // On the stack of the call too: another thread may run the
            // state at a checkpoint, and the upvalues can be changed.
            lua_settop (L, 0);
            lua_pushvalue (L, lua_upvalueindex (1));
            lua_pushvalue (L, lua_upvalueindex (2));

            size_t length = 0;
            const char* s = lua_tolstring (L, 1, &length);
            const char* p = lua_tostring (L, 2);
            const lua_Integer start = lua_tointeger (L, lua_upvalueindex (3));

            // Upvalues that the debug library changed end the iteration.
            if (s == nullptr || p == nullptr || start < 0 || (size_t) start > length)
                return 0;

            if (const size_t literal = literalLength (p); literal > 0)
            {
                const char* at = findBytes (s + start, length - (size_t) start, p, literal);
                if (at == nullptr)
                    return 0;

                lua_pushinteger (L, (lua_Integer) (at - s) + (lua_Integer) literal);
                lua_replace (L, lua_upvalueindex (3));
                lua_pushlstring (L, at, literal);
                return 1;
            }

            Matcher m;
            startMatcher (m, L, s, length);

            for (const char* from = s + start; from <= m.subjectEnd; ++from)
            {
                m.level = 0;

                if (const char* e = matchHere (m, from, p))
                {
                    // An empty match moves on by one.
                    lua_pushinteger (L, (lua_Integer) (e - s) + (e == from ? 1 : 0));
                    lua_replace (L, lua_upvalueindex (3));
                    return pushCaptures (m, from, e);
                }
            }

            return 0;
        }

        int gmatch (lua_State* L)
        {
            luaL_checkstring (L, 1);
            luaL_checkstring (L, 2);
            lua_settop (L, 2);
            lua_pushinteger (L, 0);
            lua_pushcclosure (L, &gmatchStep, 3);
            return 1;
        }

        //==============================================================================
        /** The replacement text (argument 3) for a match from s to e: %0 the
            match, %1 to %9 its captures, any other byte after a '%' itself (a
            '%' at the end gives a zero byte, as in 5.1). */
        void addReplacementText (Matcher& m, luaL_Buffer* buffer, const char* s, const char* e)
        {
            size_t length = 0;
            const char* text = lua_tolstring (m.L, 3, &length);
            steps (m, (ptrdiff_t) length);

            for (size_t i = 0; i < length; ++i)
            {
                if (text[i] != escape)
                {
                    luaL_addchar (buffer, text[i]);
                    continue;
                }

                ++i;
                const char next = i < length ? text[i] : '\0';

                if (next < '0' || next > '9')
                {
                    luaL_addchar (buffer, next);
                }
                else if (next == '0')
                {
                    luaL_addlstring (buffer, s, (size_t) (e - s));
                }
                else
                {
                    pushCapture (m, next - '1', s, e);
                    luaL_addvalue (buffer);
                }
            }
        }

        /** What replaces a match from s to e: argument 3 as a text, its value
            for the first capture (a table) or its result for the captures (a
            function); false or nil keeps the match. */
        void addReplacement (Matcher& m, luaL_Buffer* buffer, const char* s, const char* e)
        {
            lua_State* L = m.L;

            switch (lua_type (L, 3))
            {
                case LUA_TNUMBER:
                case LUA_TSTRING:
                    addReplacementText (m, buffer, s, e);
                    return;

                case LUA_TFUNCTION:
                {
                    lua_pushvalue (L, 3);
                    const int count = pushCaptures (m, s, e);
                    lua_call (L, count, 1);
                    break;
                }

                default:   // a table
                    pushCapture (m, 0, s, e);
                    lua_gettable (L, 3);
                    break;
            }

            if (! lua_toboolean (L, -1))
            {
                lua_pop (L, 1);
                lua_pushlstring (L, s, (size_t) (e - s));
            }
            else if (! lua_isstring (L, -1))
            {
                luaL_error (L, "invalid replacement value (a %s)", luaL_typename (L, -1));
            }

            luaL_addvalue (buffer);
        }

        int gsub (lua_State* L)
        {
            size_t length = 0;
            const char* src = luaL_checklstring (L, 1, &length);
            const char* p = luaL_checkstring (L, 2);
            const int replacementType = lua_type (L, 3);
            const int limit = (int) luaL_optinteger (L, 4, (lua_Integer) length + 1);

            const bool anchored = *p == '^';
            if (anchored)
                ++p;

            luaL_argcheck (L, replacementType == LUA_TNUMBER || replacementType == LUA_TSTRING
                               || replacementType == LUA_TFUNCTION || replacementType == LUA_TTABLE,
                           3, "string/function/table expected");

            luaL_Buffer buffer;
            luaL_buffinit (L, &buffer);

            Matcher m;
            startMatcher (m, L, src, length);
            const char* const end = m.subjectEnd;
            int count = 0;

            if (const size_t literal = anchored ? 0 : literalLength (p); literal > 0)
            {
                while (count < limit)
                {
                    const char* at = findBytes (src, (size_t) (end - src), p, literal);
                    if (at == nullptr)
                        break;

                    steps (m, 1);
                    luaL_addlstring (&buffer, src, (size_t) (at - src));
                    ++count;
                    addReplacement (m, &buffer, at, at + literal);
                    src = at + literal;
                }
            }
            else
            {
                while (count < limit)
                {
                    m.level = 0;
                    const char* e = matchHere (m, src, p);

                    if (e != nullptr)
                    {
                        ++count;
                        addReplacement (m, &buffer, src, e);
                    }

                    if (e != nullptr && e > src)
                        src = e;
                    else if (src < end)
                        luaL_addchar (&buffer, *src++);
                    else
                        break;

                    if (anchored)
                        break;
                }
            }

            luaL_addlstring (&buffer, src, (size_t) (end - src));
            luaL_pushresult (&buffer);
            lua_pushinteger (L, count);
            return 2;
        }

        //==============================================================================
        int rep (lua_State* L)
        {
            size_t length = 0;
            const char* s = luaL_checklstring (L, 1, &length);
            const int count = (int) luaL_checkinteger (L, 2);

            if (count <= 0 || length == 0)
            {
                lua_pushliteral (L, "");
                return 1;
            }

            if (length > TreskLuaLimits::maxBytes() / (size_t) count)
            {
                {
                    // Gone before lua_error jumps past this frame.
                    const auto text = "string.rep: count out of range (" + TreskLuaArgs::valueText (lua_tonumber (L, 2)) + ")";
                    lua_pushlstring (L, text.toRawUTF8(), text.getNumBytesAsUTF8());
                }

                return lua_error (L);
            }

            // The copies double, in chunks of whole copies with a checkpoint
            // between.
            const size_t total = length * (size_t) count;
            auto* bytes = static_cast<char*> (lua_newuserdata (L, total));
            std::memcpy (bytes, s, length);
            size_t filled = length;

            const size_t chunkBytes = TreskLuaPatterns::repChunkBytes;
            const size_t largestChunk = length >= chunkBytes ? length : chunkBytes - chunkBytes % length;

            while (filled < total)
            {
                size_t chunk = filled < total - filled ? filled : total - filled;
                if (chunk > largestChunk)
                    chunk = largestChunk;

                std::memcpy (bytes + filled, bytes, chunk);
                filled += chunk;

                if (filled < total)
                    TreskLuaScriptThreads::checkpoint (L);
            }

            lua_pushlstring (L, bytes, total);
            return 1;
        }
    }
}

//==============================================================================
void TreskLuaPatterns::install (lua_State* L)
{
    lua_getglobal (L, "string");

    if (! lua_istable (L, -1))
    {
        lua_pop (L, 1);
        return;
    }

    // 5.1's compatibility build has gfind as another name of gmatch.
    lua_getfield (L, -1, "gmatch");
    lua_getfield (L, -2, "gfind");
    const bool gfindIsGmatch = lua_isfunction (L, -1) && lua_rawequal (L, -1, -2);
    lua_pop (L, 2);

    const std::pair<const char*, lua_CFunction> functions[] { { "find", &treskPatterns::find },
                                                              { "match", &treskPatterns::match },
                                                              { "gmatch", &treskPatterns::gmatch },
                                                              { "gsub", &treskPatterns::gsub },
                                                              { "rep", &treskPatterns::rep } };

    for (auto& [name, function] : functions)
    {
        lua_pushcfunction (L, function);
        lua_setfield (L, -2, name);
    }

    if (gfindIsGmatch)
    {
        lua_getfield (L, -1, "gmatch");
        lua_setfield (L, -2, "gfind");
    }

    lua_pop (L, 1);
}
