/*
 * Registers the framework's URL for scripts, binding members directly where they fit and through
 * wrappers where a check or a choice of overload is needed. Both whole reads share openStream()
 * and pass the stream to LInputStream together with the script's name for the call. Launching asks
 * TreskLauncher first, and escaping is measured against the byte limit before it runs.
 */
#include "lua_api/LURL.h"

#include <luabind/luabind.hpp>

#include "foundation/TreskLauncher.h"
#include "lua_api/LInputStream.h"
#include "lua_api/TreskLuaCollector.h"
#include "lua_api/TreskLuaLimits.h"

bool LURL::launchInDefaultBrowser (const juce::URL& url)
{
    // The text that is checked is the very text that is opened, parameters included; a refused one
    // never reaches openUrl().
    const auto text = url.toString (true);
    return TreskLauncher::isAllowedUrl (text) && TreskLauncher::get().openUrl (text);
}

namespace URLMembers
{
    using juce::String;
    using juce::URL;

    String toString (const URL& url)   { return url.toString (true); }

    // A local file is opened directly, so usePost has no effect on it. The result may be null,
    // which both callers test before reading.
    std::unique_ptr<juce::InputStream> openStream (const URL& url, bool usePost)
    {
        if (url.isLocalFile())
            return url.getLocalFile().createInputStream();

        return url.createInputStream (URL::InputStreamOptions (usePost ? URL::ParameterHandling::inPostData
                                                                       : URL::ParameterHandling::inAddress));
    }

    String readEntireTextStream (const URL& url, bool usePost)
    {
        if (auto in = openStream (url, usePost))
            return LInputStream::readText (*in, "URL:readEntireTextStream");

        // A stream that could not be opened gives the same empty text as an empty resource;
        // readEntireBinaryStream() tells the two apart by its result.
        return {};
    }

    // Luabind supplies the lua_State itself, so a script passes only the block and the flag. When
    // no stream opens, the block is left as it was.
    bool readEntireBinaryStream (const URL& url, lua_State* L, juce::MemoryBlock& block, bool usePost)
    {
        auto in = openStream (url, usePost);
        if (in == nullptr)
            return false;

        TreskLuaCollector::made (L, (double) LInputStream::readInto (*in, block, -1, "URL:readEntireBinaryStream"));
        return true;
    }

    URL withPostText (const URL& url, const String& data)                { return url.withPOSTData (data); }
    URL withPostBlock (const URL& url, const juce::MemoryBlock& data)    { return url.withPOSTData (data); }

    // Every byte may become three.
    String addEscapeChars (const String& text, bool isParameter, bool roundBracketsAreLegal)
    {
        // The worst case is checked before any escaping is done: a text of 1000 bytes is held to
        // the limit as 3000, even if few of its characters need escaping. The product is taken in
        // double, so it cannot wrap round as an integer could.
        const auto bytes = (double) text.getNumBytesAsUTF8();
        TreskLuaLimits::checkBytes (3.0 * bytes, "URL:addEscapeChars", "length", bytes);
        return URL::addEscapeChars (text, isParameter, roundBracketsAreLegal);
    }
}

void LURL::wrapForLua (lua_State* L)
{
    using namespace luabind;
    using namespace URLMembers;

    TreskLuaArgs::installErrorHandler();

    module (L)
    [
        class_<URL> ("URL")
            .def (constructor<const String&>())
            .def ("toString", &URLMembers::toString)
            .def ("isWellFormed", &URL::isWellFormed)
            .def ("getDomain", &URL::getDomain)
            .def ("getSubPath", &URL::getSubPath)
            .def ("getScheme", &URL::getScheme)
            .def ("withNewSubPath", &URL::withNewSubPath)
            .def ("withParameter", &URL::withParameter)
            .def ("withFileToUpload", &URL::withFileToUpload)
            .def ("withPOSTData", &withPostText)
            .def ("withPOSTData", &withPostBlock)
            .def ("getPostData", &URL::getPostData)
            .def ("launchInDefaultBrowser", &LURL::launchInDefaultBrowser)
            .def ("readEntireTextStream", &URLMembers::readEntireTextStream)
            .def ("readEntireBinaryStream", &URLMembers::readEntireBinaryStream)
            // Plain functions, called with a dot on the class or an object.
            .def ("addEscapeChars", &URLMembers::addEscapeChars)
            .def ("removeEscapeChars", &URL::removeEscapeChars)
            .def ("isProbablyAWebsiteURL", &URL::isProbablyAWebsiteURL)
            .def ("isProbablyAnEmailAddress", &URL::isProbablyAnEmailAddress)
            .scope
            [
                def ("addEscapeChars", &URLMembers::addEscapeChars),
                def ("removeEscapeChars", &URL::removeEscapeChars),
                def ("isProbablyAWebsiteURL", &URL::isProbablyAWebsiteURL),
                def ("isProbablyAnEmailAddress", &URL::isProbablyAnEmailAddress)
            ]
    ];
}
