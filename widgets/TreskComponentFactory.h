#pragma once

#include <functional>
#include <memory>

#include "widgets/TreskComponent.h"

/** Makes widgets by their type name (the `uiType` of a saved widget tree). */
class TreskComponentFactory
{
public:
    using Creator = std::function<std::unique_ptr<TreskComponent> (TreskModulator&)>;

    /** Registers (or replaces) the maker of one widget type. */
    static void registerType (const juce::Identifier& uiType, Creator creator);
    static void unregisterType (const juce::Identifier& uiType);
    static bool isRegistered (const juce::Identifier& uiType);

    /** A new widget of the tree's type for the modulator, restored from the
        tree; null for an unknown type. */
    static std::unique_ptr<TreskComponent> create (const juce::ValueTree& componentTree, TreskModulator& owner);
};

/** A new widget made from a saved widget tree, or null. */
std::unique_ptr<TreskComponent> createComponentFromTree (const juce::ValueTree& componentTree, TreskModulator& owner);
