#include "foundation/TreskUtilities.h"

#include <cstdlib>
#include <limits>
#include <cstdio>
#include <cstring>
#include <cerrno>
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
            bool selfClosing = false;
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
                    break;
                }

                previous = c;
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

int TreskXmlLimits::nestingDepth (const juce::String& xml, int limit)
{
    return scanXml (xml.toRawUTF8(), limit).deepest;
}

std::unique_ptr<juce::XmlElement> TreskXmlLimits::parse (const juce::String& xml, int limit, size_t maxLength)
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

    juce::XmlDocument document (text);
    return document.getDocumentElement();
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

    juce::String result;
    result.preallocateBytes (text.getNumBytesAsUTF8() + 8);

    for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
    {
        const auto c = *p;

        if (c >= 32 || c == 9 || c == 10 || c == 11 || c == 13)
            result << juce::String::charToString (c);
        else
            result << (useNames ? names[c] : " ");
    }

    return result;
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
