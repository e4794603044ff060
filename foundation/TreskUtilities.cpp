#include "foundation/TreskUtilities.h"

#include <cstdlib>
#include <limits>
#include <cstdio>
#include <cstring>
#include <cerrno>
#include <string>
#include <string_view>
#include <unordered_map>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "foundation/TreskFileWriter.h"
#include "foundation/TreskText.h"

namespace
{
    struct XmlScan
    {
        int deepest = 0;                  // -1: the limit was reached
        bool laterInstruction = false;    // a processing instruction after the declaration
        bool cutTag = false;              // the text ends inside a tag
    };

    // Walks the bytes: every markup character is ASCII, so the walk needs no
    // decoding and never passes the terminating zero.
    XmlScan scanXml (const char* text, int limit)
    {
        XmlScan result;
        const char* p = text;
        int depth = 0;

        auto startsWith = [&p] (const char* prefix) { return std::strncmp (p, prefix, std::strlen (prefix)) == 0; };

        auto skipPast = [&p] (const char* terminator)
        {
            const auto* found = std::strstr (p, terminator);
            p = found != nullptr ? found + std::strlen (terminator) : p + std::strlen (p);
        };

        // The declaration may only come first (after a byte-order mark and blanks).
        if (startsWith ("\xef\xbb\xbf"))
            p += 3;
        while (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n')
            ++p;
        if (startsWith ("<?xml") && (p[5] == '?' || p[5] == ' ' || p[5] == '\t' || p[5] == '\r' || p[5] == '\n'))
            skipPast ("?>");

        // Anywhere after it, whatever surrounds it ("<<?" included).
        result.laterInstruction = std::strstr (p, "<?") != nullptr;

        while (*p != 0)
        {
            if (*p != '<')
            {
                ++p;
                continue;
            }

            ++p;

            if (startsWith ("!--"))       { skipPast ("-->"); continue; }
            if (startsWith ("![CDATA["))  { skipPast ("]]>"); continue; }
            if (*p == '?')                { result.laterInstruction = true; skipPast (">"); continue; }
            if (*p == '!')                { skipPast (">"); continue; }

            const bool closing = *p == '/';
            bool selfClosing = false, ended = false;
            char quote = 0, previous = 0;

            while (*p != 0)
            {
                const char c = *p++;

                if (quote != 0)
                {
                    if (c == quote)
                        quote = 0;
                }
                else if (c == '"' || c == '\'')
                {
                    quote = c;
                }
                else if (c == '>')
                {
                    selfClosing = previous == '/';
                    ended = true;
                    break;
                }

                previous = c;
            }

            if (! ended)
            {
                result.cutTag = true;
                break;
            }

            if (closing)
            {
                depth = juce::jmax (0, depth - 1);
            }
            else if (! selfClosing)
            {
                if (++depth >= limit)
                {
                    result.deepest = -1;
                    return result;
                }

                result.deepest = juce::jmax (result.deepest, depth);
            }
            else
            {
                result.deepest = juce::jmax (result.deepest, depth + 1);
            }
        }

        return result;
    }

    // True when the text stops inside a hexadecimal character reference
    // ("&#x" and up to eight digits): the framework's parser steps over the
    // character that ends such a reference, here the terminating zero.
    bool endsInsideHexReference (const char* text, size_t length)
    {
        const auto* end = text + length;
        const auto* amp = end;

        while (amp != text && *(amp - 1) != '&' && end - amp <= 10)
            --amp;

        if (amp == text || *(amp - 1) != '&')
            return false;

        const auto* p = amp;

        if (end - p < 2 || p[0] != '#' || (p[1] != 'x' && p[1] != 'X'))
            return false;

        p += 2;

        if (end - p > 8)
            return false;

        for (; p < end; ++p)
            if (juce::CharacterFunctions::getHexDigitValue ((juce::juce_wchar) (unsigned char) *p) < 0)
                return false;

        return true;
    }
}

namespace
{
    // The framework's parser replaces every reference to an entity declared
    // in the document type by the entity's text, each time it meets one,
    // after looking the name up through every word of the declaration; text
    // that begins with "<" is read as elements again. A few bytes can so ask
    // for gigabytes, and an entity whose text refers to itself recurses
    // without end. What follows reads the document type as the parser does.

    bool isBreak (char c) noexcept  { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; }

    /** The words of a declaration as the framework's StringArray::addTokens
        splits them (at each blank outside double quotes, empty words
        included), handed one by one to the visitor as byte ranges. Break
        and quote characters are ASCII, so bytes tell them apart. */
    template <typename Visitor>
    void forEachWord (std::string_view text, Visitor&& visit)
    {
        if (text.empty())
            return;

        size_t start = 0;
        bool quoted = false;

        for (size_t i = 0;; ++i)
        {
            if (i == text.size())
            {
                visit (text.substr (start));
                return;
            }

            const char c = text[i];

            if (! quoted && isBreak (c))
            {
                visit (text.substr (start, i - start));
                start = i + 1;
            }
            else if (c == '"')
            {
                quoted = ! quoted;
            }
        }
    }

    juce::String stringOf (std::string_view bytes)
    {
        return juce::String::fromUTF8 (bytes.data(), (int) bytes.size());
    }

    bool isEntityKeyword (std::string_view word)
    {
        // The keyword is ASCII; only words that start like it are compared
        // as the framework compares them.
        return word.size() >= 2 && word[0] == '<' && word[1] == '!' && word.size() <= 32
                && stringOf (word).equalsIgnoreCase ("<!entity");
    }

    /** The text of the document type as the parser keeps it: found after
        blanks, comments and processing instructions (the declaration is
        one) as "<!DOCTYPE", up to the ">" that closes it. Empty when there
        is none, or when it never closes (which the parser refuses). */
    juce::String documentTypeOf (const juce::String& text)
    {
        auto p = text.getCharPointer();

        for (;;)
        {
            p.incrementToEndOfWhitespace();

            if (p[0] == '<' && p[1] == '!' && p[2] == '-' && p[3] == '-')
            {
                p += 4;
                const auto close = p.indexOf (juce::CharPointer_ASCII ("-->"));
                if (close < 0)
                    return {};
                p += close + 3;
                continue;
            }

            if (p[0] == '<' && p[1] == '?')
            {
                p += 2;
                const auto close = p.indexOf (juce::CharPointer_ASCII ("?>"));
                if (close < 0)
                    return {};
                p += close + 2;
                continue;
            }

            break;
        }

        if (juce::CharacterFunctions::compareUpTo (p, juce::CharPointer_ASCII ("<!DOCTYPE"), 9) != 0)
            return {};

        p += 9;
        const auto start = p;

        for (int open = 1; open > 0;)
        {
            const auto c = p.getAndAdvance();

            if (c == 0)
                return {};

            if (c == '<')
                ++open;
            else if (c == '>')
                --open;
        }

        return juce::String (start, p - 1).trim();
    }

    /** The entity each reference names: the five predefined ones and
        character references are read in place, every other "&" up to the
        next ";" is looked up. Counted over the whole text, markup and
        comments included, which can only add. */
    template <typename Visitor>
    void forEachLookedUpName (const char* text, Visitor&& visit)
    {
        auto startsWithIgnoringCase = [] (const char* p, const char* word)
        {
            for (; *word != 0; ++p, ++word)
                if (juce::CharacterFunctions::toLowerCase ((juce::juce_wchar) (unsigned char) *p) != *word)
                    return false;
            return true;
        };

        for (const char* p = std::strchr (text, '&'); p != nullptr; p = std::strchr (p, '&'))
        {
            ++p;

            if (*p == '#' || startsWithIgnoringCase (p, "amp;") || startsWithIgnoringCase (p, "quot;")
                 || startsWithIgnoringCase (p, "apos;") || startsWithIgnoringCase (p, "lt;")
                 || startsWithIgnoringCase (p, "gt;"))
                continue;

            const char* end = std::strchr (p, ';');

            // The parser stops at a reference that never ends.
            if (end == nullptr)
                return;

            visit (std::string_view (p, (size_t) (end - p)));
            p = end + 1;
        }
    }

    /** An entity the document type declares, as the parser finds it. */
    struct Entity
    {
        juce::String value;
        double bytes = 0.0;
        bool checked = false;
        const char* refusal = nullptr;
    };

    /** The entities of a document type: the first declaration of each name,
        keyed by views of the declarations. */
    struct EntityTable
    {
        juce::String declarations;
        std::unordered_map<std::string_view, Entity> entities;

        bool lookUp (const juce::String& name, juce::String& text) const
        {
            const auto found = entities.find (std::string_view (name.toRawUTF8(), name.getNumBytesAsUTF8()));
            if (found == entities.end())
                return false;

            text = found->second.value;
            return true;
        }
    };

    /** Fills the table with the entities the parser will find, when the text
        refers to any. */
    juce::String refusedEntities (const juce::String& text, int depthLimit, size_t maxLength, EntityTable& table)
    {
        const auto* bytes = text.toRawUTF8();
        size_t numReferences = 0;
        forEachLookedUpName (bytes, [&] (std::string_view) { ++numReferences; });

        if (numReferences == 0)
            return {};

        auto type = documentTypeOf (text);

        // Without a document type each name stands for itself.
        if (type.isEmpty())
            return {};

        type = type.trimCharactersAtEnd (">");

        // An outside declaration names a file, which a text has none to read from.
        {
            std::string_view last, beforeLast;
            forEachWord ({ type.toRawUTF8(), type.getNumBytesAsUTF8() }, [&] (std::string_view w)
            {
                beforeLast = last;
                last = w;
            });

            if (stringOf (beforeLast).equalsIgnoreCase ("system") && stringOf (last).isQuotedString())
                return {};
        }

        auto& declarations = table.declarations;
        const auto open = type.indexOfChar ('[');

        if (open > 0)
        {
            const auto close = type.lastIndexOfChar (']');
            if (close > open)
                declarations = type.substring (open + 1, close);
        }

        const std::string_view words (declarations.toRawUTF8(), declarations.getNumBytesAsUTF8());
        size_t numWords = 0;
        bool parameters = false;

        forEachWord (words, [&] (std::string_view w)
        {
            ++numWords;
            parameters = parameters || (! w.empty() && w.front() == '%' && w.back() == ';');
        });

        if (parameters)
            return "its document type uses parameter entities";

        // Each lookup walks the words of the declaration.
        if ((double) numReferences * (double) numWords > (double) maxLength)
            return "its entity references would take more than " + juce::String ((juce::int64) maxLength)
                    + " lookups";

        // The first declaration of a name is the one the parser finds; each
        // is looked at once, when a reference first uses it.
        auto& entities = table.entities;
        {
            std::string_view previous, name;
            bool named = false;

            forEachWord (words, [&] (std::string_view w)
            {
                if (named)
                    entities.emplace (name, Entity { stringOf (w).trimCharactersAtEnd (">").trim().unquoted() });

                named = isEntityKeyword (previous) && entities.find (w) == entities.end();
                name = w;
                previous = w;
            });

            if (named)
                entities.emplace (name, Entity());
        }

        double expanded = (double) text.getNumBytesAsUTF8();
        const char* refusal = nullptr;

        forEachLookedUpName (bytes, [&] (std::string_view name)
        {
            if (refusal != nullptr || expanded > (double) maxLength)
                return;

            const auto found = entities.find (name);

            if (found == entities.end())
            {
                expanded += (double) name.size();
                return;
            }

            auto& entity = found->second;

            if (! entity.checked)
            {
                entity.checked = true;
                entity.bytes = (double) entity.value.getNumBytesAsUTF8();

                if (entity.value.containsChar ('&'))
                    entity.refusal = "an entity it uses refers to other entities";
                else if (TreskXmlLimits::nestingDepth (entity.value, depthLimit) < 0)
                    entity.refusal = "an entity it uses nests elements too deeply";
            }

            refusal = entity.refusal;
            expanded += entity.bytes;
        });

        if (refusal != nullptr)
            return refusal;

        if (expanded > (double) maxLength)
            return "its entities would expand to more than " + juce::String ((juce::int64) maxLength) + " bytes";

        return {};
    }
}

int TreskXmlLimits::nestingDepth (const juce::String& xml, int limit)
{
    return scanXml (xml.toRawUTF8(), limit).deepest;
}

std::unique_ptr<juce::XmlElement> TreskXmlLimits::parse (const juce::String& xml, int limit, size_t maxLength)
{
    return parse (xml, limit, maxLength, TreskXmlReader::Decoding::whereCheaper);
}

std::unique_ptr<juce::XmlElement> TreskXmlLimits::parse (const juce::String& xml, int limit, size_t maxLength,
                                                         TreskXmlReader::Decoding decoding)
{
    if (xml.isEmpty() || xml.getNumBytesAsUTF8() > maxLength)
        return {};

    const auto text = TreskText::valid (xml);
    const auto scan = scanXml (text.toRawUTF8(), limit);

    // The framework's parser can loop for ever on a processing instruction
    // followed by text inside an element; a panel never holds one.
    if (scan.deepest < 0 || scan.laterInstruction)
        return {};

    if (endsInsideHexReference (text.toRawUTF8(), text.getNumBytesAsUTF8()))
        return {};

    // The parser takes a text cut inside the root's start tag ("<a") for a
    // whole element.
    if (scan.cutTag)
        return {};

    EntityTable entities;
    if (refusedEntities (text, limit, maxLength, entities).isNotEmpty())
        return {};

    return TreskXmlReader::read (text, [&entities] (const juce::String& name, juce::String& value)
                                 { return entities.lookUp (name, value); },
                                 decoding);
}

juce::String TreskXmlLimits::entityRefusal (const juce::String& xml, int limit, size_t maxLength)
{
    if (xml.isEmpty() || xml.getNumBytesAsUTF8() > maxLength)
        return {};

    EntityTable entities;
    return refusedEntities (TreskText::valid (xml), limit, maxLength, entities);
}

juce::ValueTree valueTreeFromXmlString (const juce::String& xml)
{
    if (auto element = TreskXmlLimits::parse (xml))
        return juce::ValueTree::fromXml (*element);

    return {};
}

juce::String makeSafeString (const juce::String& text, bool useNames)
{
    static const char* const names[32] =
    {
        "[NUL]", "[SOH]", "[STX]", "[ETX]", "[EOT]", "[ENQ]", "[ACK]", "[BEL]",
        "[BS]",  "[HT]",  "[LF]",  "[VT]",  "[FF]",  "[CR]",  "[SO]",  "[SI]",
        "[DLE]", "[DC1]", "[DC2]", "[DC3]", "[DC4]", "[NAK]", "[SYN]", "[ETB]",
        "[CAN]", "[EM]",  "[SUB]", "[ESC]", "[FS]",  "[GS]",  "[RS]",  "[US]"
    };

    // A control character is one byte of the UTF-8 text: every byte of a
    // longer sequence is 0x80 or above, so the bytes are walked undecoded.
    auto kept = [] (unsigned char c) { return c >= 32 || c == 9 || c == 10 || c == 11 || c == 13; };

    const char* const bytes = text.toRawUTF8();
    const size_t size = text.getNumBytesAsUTF8();

    size_t first = 0;
    while (first < size && kept ((unsigned char) bytes[first]))
        ++first;

    if (first == size)
        return text;

    // Built in one buffer: the framework's text grows by exactly each
    // append and copies itself every time, which is quadratic in the length.
    std::string result;
    result.reserve (size + 8);
    result.append (bytes, first);

    for (size_t i = first; i < size; ++i)
    {
        const auto c = (unsigned char) bytes[i];

        if (kept (c))
            result += (char) c;
        else
            result += useNames ? names[c] : " ";
    }

    return juce::String (juce::CharPointer_UTF8 (result.data()), juce::CharPointer_UTF8 (result.data() + result.size()));
}

juce::String generateRandomId()
{
    static const char alphabet[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";

    juce::String id;
    for (int i = 0; i < 4; ++i)
        id << juce::String::charToString (alphabet[std::rand() % 62]);

    return id;
}

juce::String generateUid (const juce::String&)
{
    juce::Random random (juce::Time::getHighResolutionTicks());

    juce::BigInteger value;
    value.setBitRangeAsInt (0, 32, (juce::uint32) random.nextInt());
    value.setBitRangeAsInt (32, 32, (juce::uint32) random.nextInt());

    return value.toMemoryBlock().toBase64Encoding();
}

bool decodeBase64 (const juce::String& text, juce::MemoryBlock& result)
{
    const int dot = text.indexOfChar ('.');
    if (dot < 0 || dot > 18 || ! text.substring (0, dot).containsOnly ("0123456789"))
        return false;

    const auto count = text.substring (0, dot).getLargeIntValue();
    const auto characters = (juce::int64) (text.length() - dot - 1);
    if (count > characters * 6 / 8 || count > std::numeric_limits<int>::max())
        return false;

    return result.fromBase64Encoding (text);
}

void restoreProperties (const juce::ValueTree& source, juce::ValueTree destination, const juce::String& prefix)
{
    if (! destination.isValid() || ! source.isValid())
        return;

    for (int i = source.getNumProperties(); --i >= 0;)
    {
        const auto name = source.getPropertyName (i);

        if (prefix.isEmpty() || name.toString().startsWith (prefix))
            destination.setProperty (name, source.getProperty (name), nullptr);
    }
}

bool TreskFiles::isSafeName (const juce::String& name)
{
    if (name.isEmpty() || name == "." || name == ".." || name.getNumBytesAsUTF8() > 255)
        return false;

    for (auto p = name.getCharPointer(); ! p.isEmpty(); ++p)
    {
        const auto c = *p;
        if (c == '/' || c == '\\' || c < 32 || (c >= 0x7f && c < 0xa0))
            return false;
    }

    return true;
}

juce::File TreskFiles::childOf (const juce::File& folder, const juce::String& name)
{
    if (folder.getFullPathName().isEmpty())
        return {};

    return juce::File (juce::File::addTrailingSeparator (folder.getFullPathName()) + name);
}

juce::File TreskFiles::temporaryFileFor (const juce::File& target)
{
    const auto name = "." + target.getFileName() + ".tresk-save";
    if (name.getNumBytesAsUTF8() <= 255)
        return childOf (target.getParentDirectory(), name);

    return childOf (target.getParentDirectory(),
                    ".tresk-" + juce::String::toHexString (target.getFileName().hashCode64()) + ".tresk-save");
}

namespace
{
    constexpr size_t writeChunk = 1 << 20;

    /** The save under way: the temporary file is opened, filled, synced and
        renamed over the target; whatever fails on the way removes it again. */
    class SaveInProgress
    {
    public:
        SaveInProgress (const juce::File& t, int mode)
            : writer (TreskFileWriter::get()), target (t), temp (TreskFiles::temporaryFileFor (t))
        {
            // A file left by an interrupted save goes; the new one is always
            // our own (O_EXCL), never a link someone left in its place.
            const auto* path = temp.getFullPathName().toRawUTF8();
            ::unlink (path);
            fd = ::open (path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                         mode >= 0 ? (mode_t) mode : (mode_t) 0666);
            created = fd >= 0;

            // A given mode (or the replaced file's) holds whatever the umask says.
            if (fd >= 0 && mode >= 0 && ::fchmod (fd, (mode_t) mode) != 0)
            {
                ::close (fd);
                fd = -1;
            }
        }

        ~SaveInProgress()
        {
            if (fd >= 0)
                ::close (fd);

            if (created && ! done)
                ::unlink (temp.getFullPathName().toRawUTF8());
        }

        bool write (const void* data, size_t numBytes)
        {
            auto* p = static_cast<const char*> (data);

            while (fd >= 0 && numBytes > 0)
            {
                const auto n = writer.write (fd, p, juce::jmin (numBytes, writeChunk));

                if (n < 0 && errno == EINTR)
                    continue;

                if (n <= 0)
                    return false;

                p += n;
                numBytes -= (size_t) n;
            }

            return fd >= 0;
        }

        bool finish()
        {
            if (fd < 0 || writer.sync (fd) != 0)
                return false;

            const int closed = ::close (fd);
            fd = -1;

            if (closed != 0)
                return false;

            if (writer.rename (temp.getFullPathName().toRawUTF8(), target.getFullPathName().toRawUTF8()) != 0)
                return false;

            done = true;

            // The rename itself lasts once the folder is on the disk too.
            const int folder = ::open (target.getParentDirectory().getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            if (folder >= 0)
            {
                writer.sync (folder);
                ::close (folder);
            }

            return true;
        }

    private:
        TreskFileWriter& writer;
        juce::File target, temp;
        int fd = -1;
        bool created = false, done = false;
    };

    /** The mode the saved file takes: the given one, else the one of the
        file it replaces; -1 for a new file (0666 less the umask). */
    int modeFor (const juce::File& target, int mode)
    {
        if (mode >= 0)
            return mode & 07777;

        struct stat info {};
        if (::stat (target.getFullPathName().toRawUTF8(), &info) == 0 && S_ISREG (info.st_mode))
            return (int) (info.st_mode & 07777);

        return -1;
    }

    bool canReplace (const juce::File& target)
    {
        return target.getFullPathName().isNotEmpty() && target.getParentDirectory().isDirectory()
            && ! target.isDirectory();
    }
}

bool TreskFiles::replaceWithData (const juce::File& target, const void* data, size_t numBytes, int mode)
{
    if (! canReplace (target))
        return false;

    SaveInProgress save (target, modeFor (target, mode));
    return save.write (data, numBytes) && save.finish();
}

bool TreskFiles::copyReplacing (const juce::File& source, const juce::File& target)
{
    if (source == target)
        return true;

    if (! source.existsAsFile() || ! canReplace (target))
        return false;

    juce::FileInputStream in (source);
    if (! in.openedOk())
        return false;

    SaveInProgress save (target, modeFor (target, -1));
    juce::HeapBlock<char> buffer (writeChunk);
    const auto expected = source.getSize();
    juce::int64 copied = 0;

    for (;;)
    {
        const int n = in.read (buffer.get(), (int) writeChunk);
        if (n < 0)
            return false;
        if (n == 0)
            break;
        if (! save.write (buffer.get(), (size_t) n))
            return false;
        copied += n;
    }

    // A source that changed size while it was read gives no copy.
    return in.isExhausted() && copied == expected && save.finish();
}

bool TreskFiles::hasWriteAccess (const juce::File& file)
{
    return TreskFileWriter::get().hasWriteAccess (file);
}
