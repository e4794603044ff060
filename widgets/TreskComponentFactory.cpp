/*
 * Maps widget type names to widget classes in both directions, and builds widgets from a name or a
 * saved tree. createComponentFromTree reads the tree's uiType, has createComponent build the
 * widget and then restores the saved state into it; createComponent asks a table of registered
 * creators before its own chain of built-in types. The way back, from a widget to its type name,
 * goes by the object's class through dynamic_cast and consults neither the table nor the widget's
 * tree. The table is shared by the whole program and guarded by one mutex, which is released
 * before a creator runs.
 */
#include "widgets/TreskComponentFactory.h"

#include "foundation/TreskIds.h"
#include "widgets/TreskArrow.h"
#include "widgets/TreskButton.h"
#include "widgets/TreskCombo.h"
#include "widgets/TreskCustomComponent.h"
#include "widgets/TreskFileListBox.h"
#include "widgets/TreskFixedImageSlider.h"
#include "widgets/TreskFixedSlider.h"
#include "widgets/TreskGroup.h"
#include "widgets/TreskHyperlink.h"
#include "widgets/TreskImage.h"
#include "widgets/TreskImageButton.h"
#include "widgets/TreskImageSlider.h"
#include "widgets/TreskLabel.h"
#include "widgets/TreskLCDLabel.h"
#include "widgets/TreskListBox.h"
#include "widgets/TreskMidiKeyboard.h"
#include "widgets/TreskProgressBar.h"
#include "widgets/TreskSlider.h"
#include "widgets/TreskTabsComponent.h"
#include "widgets/TreskToggleButton.h"
#include "widgets/TreskWaveform.h"
#include "widgets/TreskXYSurface.h"

#include <map>
#include <mutex>

namespace
{
    // Guards the table in registry(). It is not recursive, so code that holds it must not call
    // registerType, unregisterType, isRegistered or createComponent, each of which locks it.
    std::mutex registryLock;

    // Takes no lock itself: each caller holds registryLock for as long as it uses the returned
    // reference.
    std::map<juce::String, TreskComponentFactory::Creator>& registry()
    {
        // Built on the first call, so a registration made while another source file's globals are
        // being initialised already finds a usable table.
        static std::map<juce::String, TreskComponentFactory::Creator> creators;
        return creators;
    }

    // Returns a copy of the creator, or an empty one when the type has no entry. The copy lets the
    // lock go before the creator is called, so a creator may itself build widgets or register
    // types without deadlock, and an unregisterType on another thread cannot destroy it while it
    // runs.
    TreskComponentFactory::Creator registeredCreator (const juce::Identifier& uiType)
    {
        std::lock_guard<std::mutex> lock (registryLock);
        auto found = registry().find (uiType.toString());
        return found != registry().end() ? found->second : TreskComponentFactory::Creator();
    }
}

// The built-in types only: names added through registerType do not appear here, and neither does
// uiNone. The list is built once and the reference stays valid until the program ends.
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

// Does not return null: a name that neither the table nor the chain knows still gives a widget.
// createComponentFromTree relies on this and uses the result unchecked.
std::unique_ptr<TreskComponent> TreskComponentFactory::createComponent (const juce::Identifier& uiType, TreskModulator& owner)
{
    // Registered creators come first, so one registered under uiSlider replaces the built-in
    // slider. A creator that returns null declines, and the built-in chain then decides as if
    // nothing were registered.
    if (auto creator = registeredCreator (uiType))
        if (auto widget = creator (owner))
            return widget;

    // A new built-in type needs a branch here, an entry in getComponentTypes and a test in both
    // getComponentTypeName and isOfType. Leaving out the branch raises no error: the name then
    // yields a TreskCustomComponent.
    if (uiType == TreskIds::uiSlider)
        return std::make_unique<TreskSlider> (owner);
    if (uiType == TreskIds::uiCombo)
        return std::make_unique<TreskCombo> (owner);
    if (uiType == TreskIds::uiFixedSlider)
        return std::make_unique<TreskFixedSlider> (owner);
    if (uiType == TreskIds::uiImageSlider)
        return std::make_unique<TreskImageSlider> (owner);
    if (uiType == TreskIds::uiFixedImageSlider)
        return std::make_unique<TreskFixedImageSlider> (owner);
    if (uiType == TreskIds::uiToggleButton)
        return std::make_unique<TreskToggleButton> (owner);
    if (uiType == TreskIds::uiButton)
        return std::make_unique<TreskButton> (owner);
    if (uiType == TreskIds::uiImageButton)
        return std::make_unique<TreskImageButton> (owner);
    if (uiType == TreskIds::uiGroup)
        return std::make_unique<TreskGroup> (owner);
    if (uiType == TreskIds::uiTabs)
        return std::make_unique<TreskTabsComponent> (owner);
    if (uiType == TreskIds::uiMidiKeyboard)
        return std::make_unique<TreskMidiKeyboard> (owner);
    if (uiType == TreskIds::uiXYSurface)
        return std::make_unique<TreskXYSurface> (owner);
    if (uiType == TreskIds::uiLabel)
        return std::make_unique<TreskLabel> (owner);
    if (uiType == TreskIds::uiLCDLabel)
        return std::make_unique<TreskLCDLabel> (owner);
    if (uiType == TreskIds::uiImage)
        return std::make_unique<TreskImage> (owner);
    if (uiType == TreskIds::uiArrow)
        return std::make_unique<TreskArrow> (owner);
    if (uiType == TreskIds::uiHyperlink)
        return std::make_unique<TreskHyperlink> (owner);
    if (uiType == TreskIds::uiProgressBar)
        return std::make_unique<TreskProgressBar> (owner);
    if (uiType == TreskIds::uiListBox)
        return std::make_unique<TreskListBox> (owner);
    if (uiType == TreskIds::uiFileListBox)
        return std::make_unique<TreskFileListBox> (owner);
    if (uiType == TreskIds::uiWaveform)
        return std::make_unique<TreskWaveform> (owner);

    // Any other type, one this program does not know included, is a custom
    // component: it keeps and saves the tree's properties like any widget.
    return std::make_unique<TreskCustomComponent> (owner);
}

std::unique_ptr<TreskComponent> TreskComponentFactory::createComponentFromTree (const juce::ValueTree& componentTree,
                                                                               TreskModulator& owner)
{
    // Null means the tree describes no widget, so callers must check for it. Only the presence of
    // uiType is tested; an unknown value passes and ends as a custom component.
    if (! componentTree.isValid() || ! componentTree.hasProperty (TreskIds::uiType))
        return nullptr;

    auto widget = createComponent (juce::Identifier (componentTree.getProperty (TreskIds::uiType).toString()), owner);
    // Restoring waits until the widget is fully constructed because restoreState is virtual:
    // called from the base constructor it would not reach a widget's own override. Its end also
    // does the work that was only recorded during construction.
    widget->restoreState (componentTree);
    return widget;
}

// Names the widget by its class, not by the uiType it was created from: a widget built for an
// unknown type reports uiCustomComponent. A registered widget reports the listed class it derives
// from, if there is one.
juce::Identifier TreskComponentFactory::getComponentTypeName (const TreskComponent* widget)
{
    // The first match wins and dynamic_cast also accepts subclasses, so a listed class that
    // derives from another listed one has to be tested before it.
    if (dynamic_cast<const TreskSlider*> (widget) != nullptr)
        return TreskIds::uiSlider;
    if (dynamic_cast<const TreskCombo*> (widget) != nullptr)
        return TreskIds::uiCombo;
    if (dynamic_cast<const TreskFixedSlider*> (widget) != nullptr)
        return TreskIds::uiFixedSlider;
    if (dynamic_cast<const TreskImageSlider*> (widget) != nullptr)
        return TreskIds::uiImageSlider;
    if (dynamic_cast<const TreskFixedImageSlider*> (widget) != nullptr)
        return TreskIds::uiFixedImageSlider;
    if (dynamic_cast<const TreskToggleButton*> (widget) != nullptr)
        return TreskIds::uiToggleButton;
    if (dynamic_cast<const TreskButton*> (widget) != nullptr)
        return TreskIds::uiButton;
    if (dynamic_cast<const TreskImageButton*> (widget) != nullptr)
        return TreskIds::uiImageButton;
    if (dynamic_cast<const TreskGroup*> (widget) != nullptr)
        return TreskIds::uiGroup;
    if (dynamic_cast<const TreskTabsComponent*> (widget) != nullptr)
        return TreskIds::uiTabs;
    if (dynamic_cast<const TreskMidiKeyboard*> (widget) != nullptr)
        return TreskIds::uiMidiKeyboard;
    if (dynamic_cast<const TreskXYSurface*> (widget) != nullptr)
        return TreskIds::uiXYSurface;
    if (dynamic_cast<const TreskLabel*> (widget) != nullptr)
        return TreskIds::uiLabel;
    if (dynamic_cast<const TreskLCDLabel*> (widget) != nullptr)
        return TreskIds::uiLCDLabel;
    if (dynamic_cast<const TreskImage*> (widget) != nullptr)
        return TreskIds::uiImage;
    if (dynamic_cast<const TreskArrow*> (widget) != nullptr)
        return TreskIds::uiArrow;
    if (dynamic_cast<const TreskHyperlink*> (widget) != nullptr)
        return TreskIds::uiHyperlink;
    if (dynamic_cast<const TreskProgressBar*> (widget) != nullptr)
        return TreskIds::uiProgressBar;
    if (dynamic_cast<const TreskListBox*> (widget) != nullptr)
        return TreskIds::uiListBox;
    if (dynamic_cast<const TreskFileListBox*> (widget) != nullptr)
        return TreskIds::uiFileListBox;
    if (dynamic_cast<const TreskWaveform*> (widget) != nullptr)
        return TreskIds::uiWaveform;
    if (dynamic_cast<const TreskCustomComponent*> (widget) != nullptr)
        return TreskIds::uiCustomComponent;

    // Reached by a null widget, since dynamic_cast of null gives null, and by a registered widget
    // that derives from none of the classes above.
    return TreskIds::uiNone;
}

// The first class that matches settles the answer, and later ones are not tried. A registered
// subclass of TreskSlider is therefore of type uiSlider, and asking for the name it was registered
// under gives false.
bool TreskComponentFactory::isOfType (const TreskComponent* widget, const juce::Identifier& uiType)
{
    // Null is of no type, not even uiNone, although getComponentTypeName gives uiNone for it.
    if (widget == nullptr)
        return false;

    if (dynamic_cast<const TreskSlider*> (widget) != nullptr)
        return uiType == TreskIds::uiSlider;
    if (dynamic_cast<const TreskCombo*> (widget) != nullptr)
        return uiType == TreskIds::uiCombo;
    if (dynamic_cast<const TreskFixedSlider*> (widget) != nullptr)
        return uiType == TreskIds::uiFixedSlider;
    if (dynamic_cast<const TreskImageSlider*> (widget) != nullptr)
        return uiType == TreskIds::uiImageSlider;
    if (dynamic_cast<const TreskFixedImageSlider*> (widget) != nullptr)
        return uiType == TreskIds::uiFixedImageSlider;
    if (dynamic_cast<const TreskToggleButton*> (widget) != nullptr)
        return uiType == TreskIds::uiToggleButton;
    if (dynamic_cast<const TreskButton*> (widget) != nullptr)
        return uiType == TreskIds::uiButton;
    if (dynamic_cast<const TreskImageButton*> (widget) != nullptr)
        return uiType == TreskIds::uiImageButton;
    if (dynamic_cast<const TreskGroup*> (widget) != nullptr)
        return uiType == TreskIds::uiGroup;
    if (dynamic_cast<const TreskTabsComponent*> (widget) != nullptr)
        return uiType == TreskIds::uiTabs;
    if (dynamic_cast<const TreskMidiKeyboard*> (widget) != nullptr)
        return uiType == TreskIds::uiMidiKeyboard;
    if (dynamic_cast<const TreskXYSurface*> (widget) != nullptr)
        return uiType == TreskIds::uiXYSurface;
    if (dynamic_cast<const TreskCustomComponent*> (widget) != nullptr)
        return uiType == TreskIds::uiCustomComponent;
    if (dynamic_cast<const TreskLabel*> (widget) != nullptr)
        return uiType == TreskIds::uiLabel;
    if (dynamic_cast<const TreskLCDLabel*> (widget) != nullptr)
        return uiType == TreskIds::uiLCDLabel;
    if (dynamic_cast<const TreskImage*> (widget) != nullptr)
        return uiType == TreskIds::uiImage;
    if (dynamic_cast<const TreskArrow*> (widget) != nullptr)
        return uiType == TreskIds::uiArrow;
    if (dynamic_cast<const TreskHyperlink*> (widget) != nullptr)
        return uiType == TreskIds::uiHyperlink;
    if (dynamic_cast<const TreskProgressBar*> (widget) != nullptr)
        return uiType == TreskIds::uiProgressBar;
    if (dynamic_cast<const TreskListBox*> (widget) != nullptr)
        return uiType == TreskIds::uiListBox;
    if (dynamic_cast<const TreskFileListBox*> (widget) != nullptr)
        return uiType == TreskIds::uiFileListBox;
    if (dynamic_cast<const TreskWaveform*> (widget) != nullptr)
        return uiType == TreskIds::uiWaveform;

    return false;
}

// Null is accepted and gives false, because its type name is uiNone.
bool TreskComponentFactory::isGrouppingComponent (const TreskComponent* widget)
{
    const auto type = getComponentTypeName (widget);
    return type == TreskIds::uiTabs || type == TreskIds::uiGroup;
}

// Judges the name alone, without a widget. uiNone counts as static, so the name
// getComponentTypeName gives for null passes; names missing from the list, registered ones
// included, do not.
bool TreskComponentFactory::isStaticComponentType (const juce::Identifier& t)
{
    return t == TreskIds::uiArrow || t == TreskIds::uiGroup || t == TreskIds::uiTabs || t == TreskIds::uiImage
        || t == TreskIds::uiLCDLabel || t == TreskIds::uiLabel || t == TreskIds::uiNone || t == TreskIds::uiProgressBar;
}

// The order is part of the contract: sliderStyleFromName returns positions in this list, and they
// follow the order of juce::Slider::SliderStyle. Inserting or moving a name changes the style that
// every later name selects.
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
    // The comparison is case-sensitive: "Rotary" gives 4, while "rotary" is not found.
    const int index = getSliderStyleNames().indexOf (name, false);
    // An unknown or empty name falls back to 6, the position of RotaryVerticalDrag, so the result
    // stays within 0 to 12.
    return index >= 0 ? index : 6;
}

// A second registration under the same name replaces the first. An empty creator still counts for
// isRegistered, but createComponent passes over it.
void TreskComponentFactory::registerType (const juce::Identifier& uiType, Creator creator)
{
    std::lock_guard<std::mutex> lock (registryLock);
    registry()[uiType.toString()] = std::move (creator);
}

// An unknown name is ignored. A creation that has already copied the creator still goes ahead, so
// whatever the creator refers to may be used shortly after this returns. A built-in type that had
// been replaced is built by the chain again.
void TreskComponentFactory::unregisterType (const juce::Identifier& uiType)
{
    std::lock_guard<std::mutex> lock (registryLock);
    registry().erase (uiType.toString());
}

// Asks the table only, so a built-in type gives false unless a creator was registered under its
// name. Another thread may change the answer as soon as the lock is released.
bool TreskComponentFactory::isRegistered (const juce::Identifier& uiType)
{
    std::lock_guard<std::mutex> lock (registryLock);
    return registry().count (uiType.toString()) > 0;
}

std::unique_ptr<TreskComponent> createComponentFromTree (const juce::ValueTree& componentTree, TreskModulator& owner)
{
    // The class name is needed here: unqualified, the call would find this function again and
    // recurse without end.
    return TreskComponentFactory::createComponentFromTree (componentTree, owner);
}
