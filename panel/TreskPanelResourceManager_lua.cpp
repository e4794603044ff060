// A panel's resources as scripts see them (the global "resources").

#include "panel/TreskPanelResourceManager.h"

#include <luabind/luabind.hpp>
#include <luabind/adopt_policy.hpp>
#include <luabind/dependency_policy.hpp>

#include "lua_api/LAudioFormatReader.h"
#include "lua_api/TreskLuaValues.h"
#include "lua_api/TreskLuaPopped.h"
#include "lua_api/TreskScriptXml.h"

#include <cmath>
#include <limits>

namespace { namespace scripted
{
    /** The resource at a script's index; none for NaN and numbers outside the list. */
    TreskPanelResource* getResourceAt (TreskPanelResourceManager& manager, double index)
    {
        // Script numbers arrive as doubles, so the range is tested before the cast: converting NaN
        // or a double too large for an int is undefined in C++. With 3 resources, 2.9 passes and
        // is cut to index 2, 3.0 gives nullptr, and -0.5 is refused although the cast would have
        // made it 0.
        if (std::isnan (index) || index < 0.0 || index >= (double) manager.getNumResources())
            return nullptr;

        return manager.getResource ((int) index);
    }

    // Registered under the same script name as getResourceAt; luabind picks between the two by
    // whether the script passes a string or a number.
    TreskPanelResource* getResourceNamed (TreskPanelResourceManager& manager, const juce::String& name)
    {
        return manager.getResource (name);
    }

    int getNumResources (const TreskPanelResourceManager& manager) { return manager.getNumResources(); }

    const juce::String asText (TreskPanelResource& resource) { return resource.asText(); }

    /** A copy: no script changes the bytes behind the resource's hash. */
    LMemoryBlock asData (TreskPanelResource& resource) { return TreskLuaValues::forLua (resource.asData()); }

    // Handed to Lua, which deletes them.
    luabind::object asXml (TreskPanelResource& resource, lua_State* L)
    {
        // The root goes onto the Lua stack and popTop takes it off again as the return value, so
        // nothing may be pushed between the two calls.
        TreskScriptXml::pushRoot (L, resource.asXml());
        return TreskLuaBind::popTop (L);
    }

    // release() gives up the unique_ptr's ownership. The adopt (result) policy on this method's
    // registration makes Lua the new owner; without it the stream would leak.
    juce::InputStream* createInputStream (TreskPanelResource& resource) { return resource.createInputStream().release(); }

    /** The resource's reader, as a handle that sees it go with the resource
        or to a waveform that takes it over. */
    luabind::object asAudioFormat (TreskPanelResource& resource, lua_State* L)
    {
        LAudioFormatReader::push (L, resource.asAudioFormat());
        return TreskLuaBind::popTop (L);
    }

    // These take the resource as their first argument, which lets luabind register them as
    // methods, and they return by value, so a script holds its own copy.
    juce::String getName (const TreskPanelResource& resource)      { return resource.getName(); }
    juce::File getFile (const TreskPanelResource& resource)        { return resource.getFile(); }
    int getType (const TreskPanelResource& resource)               { return resource.getType(); }
}}

// Binds both classes into the given Lua state. Resources come back as plain pointers that Lua does
// not delete; dependency (result, _1) makes each returned resource keep the script's manager
// object referenced while the script still holds the resource.
void TreskPanelResourceManager::wrapForLua (lua_State* L)
{
    using namespace luabind;

    module (L)
    [
        class_<TreskPanelResourceManager> ("TreskPanelResourceManager")
            .def ("getResource", &scripted::getResourceAt, dependency (result, _1))
            .def ("getResource", &scripted::getResourceNamed, dependency (result, _1))
            .def ("getNumResources", &scripted::getNumResources)
            .def ("getResourceIndex", &TreskPanelResourceManager::getResourceIndex)
            .def ("getResourceAsImage", &TreskPanelResourceManager::getResourceAsImage)
            .def ("getResourceAsFont", &TreskPanelResourceManager::getResourceAsFont),

        class_<TreskPanelResource> ("TreskPanelResource")
            .def ("asImage", &TreskPanelResource::asImage)
            .def ("asText", &scripted::asText)
            .def ("asFont", &TreskPanelResource::asFont)
            .def ("asXml", &scripted::asXml)
            .def ("asAudioFormat", &scripted::asAudioFormat)
            .def ("asData", &scripted::asData)
            .def ("getName", &scripted::getName)
            .def ("getSizeDouble", &TreskPanelResource::getSizeDouble)
            .def ("getHashCode", &TreskPanelResource::getHashCode)
            .def ("load", &TreskPanelResource::load)
            .def ("loadIfNeeded", &TreskPanelResource::loadIfNeeded)
            .def ("getType", &scripted::getType)
            .def ("getTypeDescription", &TreskPanelResource::getTypeDescription)
            .def ("getFile", &scripted::getFile)
            .def ("createInputStream", &scripted::createInputStream, adopt (result))
            .def ("asGzipText", &TreskPanelResource::asGzipText)
    ];
}
