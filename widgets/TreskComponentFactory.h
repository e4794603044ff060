#pragma once

#include <functional>
#include <memory>

#include "widgets/TreskComponent.h"

/** Makes widgets by their type name (the `uiType` of a saved widget tree)
    and answers the small questions about types. */
class TreskComponentFactory
{
public:
    using Creator = std::function<std::unique_ptr<TreskComponent> (TreskModulator&)>;

    /** A new widget of the type for the modulator; uiCustomComponent and
        any type outside the table (uiNone too) give the custom component. */
    static std::unique_ptr<TreskComponent> createComponent (const juce::Identifier& uiType, TreskModulator& owner);

    /** A new widget made from a saved widget tree and restored from it; none
        when the tree is invalid or has no uiType. */
    static std::unique_ptr<TreskComponent> createComponentFromTree (const juce::ValueTree& componentTree,
                                                                   TreskModulator& owner);

    /** The type of the widget's class; uiNone for anything else. */
    static juce::Identifier getComponentTypeName (const TreskComponent* widget);
    /** Whether the widget's class is the class of the type: a slider for
        uiSlider. */
    static bool isOfType (const TreskComponent* widget, const juce::Identifier& uiType);
    static bool isGrouppingComponent (const TreskComponent* widget);
    static bool isStaticComponentType (const juce::Identifier& uiType);

    /** The framework slider style of an exact style name; 6 otherwise. */
    static int sliderStyleFromName (const juce::String& name);
    static const juce::StringArray& getSliderStyleNames();

    /** The 22 widget types, in table order. */
    static const juce::Array<juce::Identifier>& getComponentTypes();

    /** Makes the named type with this maker instead (tests, and types built
        outside this library). */
    static void registerType (const juce::Identifier& uiType, Creator creator);
    static void unregisterType (const juce::Identifier& uiType);
    static bool isRegistered (const juce::Identifier& uiType);
};

/** A new widget made from a saved widget tree, or null. */
std::unique_ptr<TreskComponent> createComponentFromTree (const juce::ValueTree& componentTree, TreskModulator& owner);
