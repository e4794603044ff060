#include "widgets/TreskComponentFactory.h"

#include "app/TreskLog.h"
#include "foundation/TreskIds.h"

#include <map>
#include <mutex>

namespace
{
    std::mutex registryLock;

    std::map<juce::String, TreskComponentFactory::Creator>& registry()
    {
        static std::map<juce::String, TreskComponentFactory::Creator> creators;
        return creators;
    }
}

void TreskComponentFactory::registerType (const juce::Identifier& uiType, Creator creator)
{
    std::lock_guard<std::mutex> lock (registryLock);
    registry()[uiType.toString()] = std::move (creator);
}

void TreskComponentFactory::unregisterType (const juce::Identifier& uiType)
{
    std::lock_guard<std::mutex> lock (registryLock);
    registry().erase (uiType.toString());
}

bool TreskComponentFactory::isRegistered (const juce::Identifier& uiType)
{
    std::lock_guard<std::mutex> lock (registryLock);
    return registry().count (uiType.toString()) > 0;
}

std::unique_ptr<TreskComponent> TreskComponentFactory::create (const juce::ValueTree& componentTree, TreskModulator& owner)
{
    const auto type = componentTree.getProperty (TreskIds::uiType).toString();
    Creator creator;

    {
        std::lock_guard<std::mutex> lock (registryLock);
        auto found = registry().find (type);
        if (found != registry().end())
            creator = found->second;
    }

    if (! creator)
    {
        TreskLog::log ("TreskComponentFactory::create unknown component type: \"" + type + "\"", TreskLog::Warn);
        return nullptr;
    }

    auto widget = creator (owner);
    if (widget != nullptr)
        widget->restoreState (componentTree);

    return widget;
}

std::unique_ptr<TreskComponent> createComponentFromTree (const juce::ValueTree& componentTree, TreskModulator& owner)
{
    return TreskComponentFactory::create (componentTree, owner);
}
