#include "lua_api/TreskLuaUi.h"

#include <mutex>
#include <stdexcept>
#include <unordered_set>

namespace
{
    std::mutex ownedLock;

    std::unordered_set<juce::Component*>& owned()
    {
        static std::unordered_set<juce::Component*> components;
        return components;
    }

    bool take (juce::Component* component)
    {
        const std::lock_guard<std::mutex> lock (ownedLock);
        return owned().erase (component) != 0;
    }
}

bool TreskLuaUi::onMessageThread()
{
    return juce::MessageManager::existsAndIsCurrentThread();
}

void TreskLuaUi::requireMessageThread()
{
    if (! onMessageThread())
    {
        TreskLuaArgs::installErrorHandler();
        throw TreskLuaArgumentError ("must be called on the message thread");
    }
}

const juce::String& TreskLuaUi::checked (const juce::String& text)
{
    requireMessageThread();
    return text;
}

void TreskLuaUi::unregisteredClass()
{
    throw std::runtime_error ("Trying to use unregistered class");
}

void TreskLuaUi::adopt (juce::Component* component)
{
    const std::lock_guard<std::mutex> lock (ownedLock);
    owned().insert (component);
}

bool TreskLuaUi::release (juce::Component* component)
{
    return component != nullptr && take (component);
}

bool TreskLuaUi::isOwnedByLua (const juce::Component* component)
{
    const std::lock_guard<std::mutex> lock (ownedLock);
    return owned().count (const_cast<juce::Component*> (component)) != 0;
}

void TreskLuaUi::dispose (juce::Component* component, const juce::Component::SafePointer<juce::Component>& watch)
{
    if (! take (component))
        return;

    // Only the message thread deletes components, so only there can the
    // watch tell whether something else already did.
    auto deleteIfAlive = [watch]
    {
        if (auto* alive = watch.getComponent())
            delete alive;
    };

    if (onMessageThread() || ! juce::MessageManager::callAsync (deleteIfAlive))
        deleteIfAlive();
}
