#include "widgets/TreskComponentFactory.h"

#include "foundation/TreskIds.h"
#include "widgets/TreskCustomComponent.h"
#include "widgets/TreskFileListBox.h"
#include "widgets/TreskGroup.h"
#include "widgets/TreskSlider.h"
#include "widgets/TreskTabsComponent.h"
#include "widgets/TreskWaveform.h"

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

    TreskComponentFactory::Creator registeredCreator (const juce::Identifier& uiType)
    {
        std::lock_guard<std::mutex> lock (registryLock);
        auto found = registry().find (uiType.toString());
        return found != registry().end() ? found->second : TreskComponentFactory::Creator();
    }
}

const juce::Array<juce::Identifier>& TreskComponentFactory::getComponentTypes()
{
    static const juce::Array<juce::Identifier> types {
        TreskIds::uiImageSlider, TreskIds::uiSlider, TreskIds::uiFixedSlider, TreskIds::uiFixedImageSlider,
        TreskIds::uiCombo, TreskIds::uiToggleButton, TreskIds::uiButton, TreskIds::uiImageButton,
        TreskIds::uiLabel, TreskIds::uiLCDLabel, TreskIds::uiGroup, TreskIds::uiImage,
        TreskIds::uiMidiKeyboard, TreskIds::uiCustomComponent, TreskIds::uiTabs, TreskIds::uiArrow,
        TreskIds::uiWaveform, TreskIds::uiHyperlink, TreskIds::uiXYSurface, TreskIds::uiListBox,
        TreskIds::uiFileListBox, TreskIds::uiProgressBar
    };
    return types;
}

std::unique_ptr<TreskComponent> TreskComponentFactory::createComponent (const juce::Identifier& uiType, TreskModulator& owner)
{
    if (auto creator = registeredCreator (uiType))
        if (auto widget = creator (owner))
            return widget;

    if (uiType == TreskIds::uiSlider)
        return std::make_unique<TreskSlider> (owner);
    if (uiType == TreskIds::uiGroup)
        return std::make_unique<TreskGroup> (owner);
    if (uiType == TreskIds::uiTabs)
        return std::make_unique<TreskTabsComponent> (owner);
    if (uiType == TreskIds::uiFileListBox)
        return std::make_unique<TreskFileListBox> (owner);
    if (uiType == TreskIds::uiWaveform)
        return std::make_unique<TreskWaveform> (owner);

    // The other rows of the table make the stand-in until their class is built; it
    // keeps the type so the panel saves and reloads unchanged.
    auto widget = std::make_unique<TreskCustomComponent> (owner);
    const bool known = getComponentTypes().contains (uiType);
    widget->getObjectTree().setProperty (TreskIds::uiType,
                                         (known ? uiType : TreskIds::uiCustomComponent).toString(), nullptr);
    return widget;
}

std::unique_ptr<TreskComponent> TreskComponentFactory::createComponentFromTree (const juce::ValueTree& componentTree,
                                                                               TreskModulator& owner)
{
    if (! componentTree.isValid() || ! componentTree.hasProperty (TreskIds::uiType))
        return nullptr;

    auto widget = createComponent (juce::Identifier (componentTree.getProperty (TreskIds::uiType).toString()), owner);
    widget->restoreState (componentTree);
    return widget;
}

juce::Identifier TreskComponentFactory::getComponentTypeName (const TreskComponent* widget)
{
    if (dynamic_cast<const TreskSlider*> (widget) != nullptr)
        return TreskIds::uiSlider;
    if (dynamic_cast<const TreskGroup*> (widget) != nullptr)
        return TreskIds::uiGroup;
    if (dynamic_cast<const TreskTabsComponent*> (widget) != nullptr)
        return TreskIds::uiTabs;
    if (dynamic_cast<const TreskFileListBox*> (widget) != nullptr)
        return TreskIds::uiFileListBox;
    if (dynamic_cast<const TreskWaveform*> (widget) != nullptr)
        return TreskIds::uiWaveform;
    if (dynamic_cast<const TreskCustomComponent*> (widget) != nullptr)
        return TreskIds::uiCustomComponent;

    return TreskIds::uiNone;
}

bool TreskComponentFactory::isOfType (const TreskComponent* widget, const juce::Identifier& uiType)
{
    if (widget == nullptr)
        return false;

    if (dynamic_cast<const TreskSlider*> (widget) != nullptr)
        return uiType == TreskIds::uiSlider;
    if (dynamic_cast<const TreskGroup*> (widget) != nullptr)
        return uiType == TreskIds::uiGroup;
    if (dynamic_cast<const TreskTabsComponent*> (widget) != nullptr)
        return uiType == TreskIds::uiTabs;
    if (dynamic_cast<const TreskFileListBox*> (widget) != nullptr)
        return uiType == TreskIds::uiFileListBox;
    if (dynamic_cast<const TreskWaveform*> (widget) != nullptr)
        return uiType == TreskIds::uiWaveform;

    if (auto* standIn = dynamic_cast<const TreskCustomComponent*> (widget))
        return uiType != TreskIds::uiSlider && uiType != TreskIds::uiGroup && uiType != TreskIds::uiTabs
            && standIn->getProperty (TreskIds::uiType).toString() == uiType.toString();

    return false;
}

bool TreskComponentFactory::isGrouppingComponent (const TreskComponent* widget)
{
    const auto type = getComponentTypeName (widget);
    return type == TreskIds::uiTabs || type == TreskIds::uiGroup;
}

bool TreskComponentFactory::isStaticComponentType (const juce::Identifier& t)
{
    return t == TreskIds::uiArrow || t == TreskIds::uiGroup || t == TreskIds::uiTabs || t == TreskIds::uiImage
        || t == TreskIds::uiLCDLabel || t == TreskIds::uiLabel || t == TreskIds::uiNone || t == TreskIds::uiProgressBar;
}

const juce::StringArray& TreskComponentFactory::getSliderStyleNames()
{
    static const juce::StringArray names {
        "LinearHorizontal", "LinearVertical", "LinearBar", "LinearBarVertical", "Rotary",
        "RotaryHorizontalDrag", "RotaryVerticalDrag", "RotaryHorizontalVerticalDrag", "IncDecButtons",
        "TwoValueHorizontal", "TwoValueVertical", "ThreeValueHorizontal", "ThreeValueVertical"
    };
    return names;
}

int TreskComponentFactory::sliderStyleFromName (const juce::String& name)
{
    const int index = getSliderStyleNames().indexOf (name, false);
    return index >= 0 ? index : 6;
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

std::unique_ptr<TreskComponent> createComponentFromTree (const juce::ValueTree& componentTree, TreskModulator& owner)
{
    return TreskComponentFactory::createComponentFromTree (componentTree, owner);
}
