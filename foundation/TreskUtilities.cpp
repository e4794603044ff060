#include "foundation/TreskUtilities.h"

#include <cstdlib>
#include <limits>
#include <cstdio>
#include <cstring>
#include <unistd.h>

int TreskXmlLimits::nestingDepth (const juce::String& xml, int limit)
{
    auto p = xml.getCharPointer();
    int depth = 0, deepest = 0;

    auto skipPast = [&p] (const char* terminator)
    {
        const int n = (int) std::strlen (terminator);
        while (! p.isEmpty())
        {
            if (p.compareUpTo (juce::CharPointer_ASCII (terminator), n) == 0)
            {
                p += n;
                return;
            }
            ++p;
        }
    };

    while (! p.isEmpty())
    {
        if (*p != '<')
        {
            ++p;
            continue;
        }

        ++p;

        if (p.compareUpTo (juce::CharPointer_ASCII ("!--"), 3) == 0)   { skipPast ("-->"); continue; }
        if (p.compareUpTo (juce::CharPointer_ASCII ("![CDATA["), 8) == 0) { skipPast ("]]>"); continue; }
        if (*p == '?' || *p == '!')                                    { skipPast (">"); continue; }

        const bool closing = *p == '/';
        bool selfClosing = false;
        juce::juce_wchar quote = 0;
        juce::juce_wchar previous = 0;

        while (! p.isEmpty())
        {
            const auto c = *p;
            ++p;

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
                return -1;
            deepest = juce::jmax (deepest, depth);
        }
        else
        {
            deepest = juce::jmax (deepest, depth + 1);
        }
    }

    return deepest;
}

juce::ValueTree valueTreeFromXmlString (const juce::String& xml)
{
    if (xml.isEmpty() || xml.length() > TreskXmlLimits::maxTextLength || TreskXmlLimits::nestingDepth (xml) < 0)
        return {};

    if (auto element = juce::XmlDocument::parse (xml))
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

namespace
{
    juce::File temporarySibling (const juce::File& target)
    {
        for (;;)
        {
            const auto name = ".tresk-" + juce::String::toHexString (juce::Random::getSystemRandom().nextInt64()) + ".tmp";
        auto temp = TreskFiles::childOf (target.getParentDirectory(), name);
            if (! temp.exists())
                return temp;
        }
    }

    bool renameInto (const juce::File& temp, const juce::File& target)
    {
        if (std::rename (temp.getFullPathName().toRawUTF8(), target.getFullPathName().toRawUTF8()) == 0)
            return true;

        temp.deleteFile();
        return false;
    }
}

bool TreskFiles::replaceWithData (const juce::File& target, const void* data, size_t numBytes)
{
    if (target.getFullPathName().isEmpty() || ! target.getParentDirectory().isDirectory())
        return false;

    const auto temp = temporarySibling (target);
    bool written = false;
    {
        juce::FileOutputStream out (temp);
        written = out.openedOk() && out.write (data, numBytes);
        out.flush();
        written = written && out.getStatus().wasOk();
    }

    if (! written)
    {
        temp.deleteFile();
        return false;
    }

    return renameInto (temp, target);
}

bool TreskFiles::copyReplacing (const juce::File& source, const juce::File& target)
{
    if (source == target)
        return true;

    if (! source.existsAsFile() || target.getFullPathName().isEmpty() || ! target.getParentDirectory().isDirectory())
        return false;

    const auto temp = temporarySibling (target);
    if (! source.copyFileTo (temp))
    {
        temp.deleteFile();
        return false;
    }

    return renameInto (temp, target);
}

bool TreskFiles::hasWriteAccess (const juce::File& file)
{
    const auto path = file.getFullPathName();
    if (path.isEmpty())
        return false;

    if (file.exists())
        return ::access (path.toRawUTF8(), W_OK) == 0;

    return file.getParentDirectory().isDirectory() && hasWriteAccess (file.getParentDirectory());
}
