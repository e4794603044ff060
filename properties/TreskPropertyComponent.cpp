/*
 * Builds one row of a property panel: it binds a property of a ValueTree to a juce::Value, turns
 * the type named in the description into one editor component and adds that as the row's child.
 * This happens in the constructor, in an order that matters: binding, label, type, layer choices,
 * height and then the editor, which is built from the earlier results. Later calls such as
 * resized, refresh and commitPendingEdit reach the editor as child 0 and do nothing when there is
 * none. Two static functions make icon buttons, which editors use as well.
 */
#include "properties/TreskPropertyComponent.h"

#include "foundation/TreskIds.h"
#include "foundation/TreskNumbers.h"
#include "manager/TreskManager.h"
#include "panel/TreskPanel.h"
#include "panel/TreskPanelUndoManager.h"
#include "panel_editor/TreskPanelCanvas.h"
#include "panel_editor/TreskPanelCanvasLayer.h"
#include "properties/TreskBooleanPropertyComponent.h"
#include "properties/TreskButtonPropertyComponent.h"
#include "properties/TreskButtonTextPropertyComponent.h"
#include "properties/TreskChoicePropertyComponent.h"
#include "properties/TreskColourPropertyComponent.h"
#include "properties/TreskExpressionProperty.h"
#include "properties/TreskFileProperty.h"
#include "properties/TreskFontPropertyComponent.h"
#include "properties/TreskIdDescriptions.h"
#include "properties/TreskLuaMethodProperty.h"
#include "properties/TreskModulatorListProperty.h"
#include "properties/TreskMultiMidiPropertyComponent.h"
#include "properties/TreskPropertyChild.h"
#include "properties/TreskPropertyValueSource.h"
#include "properties/TreskReadOnlyProperty.h"
#include "properties/TreskSliderPropertyComponent.h"
#include "properties/TreskSysExPropertyComponent.h"
#include "properties/TreskTextPropertyComponent.h"
#include "properties/TreskTimestampProperty.h"
#include "properties/TreskUnknownPropertyComponent.h"

#include <cmath>

namespace
{
    // The height of a row whose type is unknown; other types get theirs in createPropertyChild.
    constexpr int defaultRowHeight = 25;
    // The base height for rows without a panel, which have no manager settings to read.
    constexpr int defaultBaseHeight = 36;

    /** A row's height as a multiple of the base height, in hundredths. */
    int heightFactor (TreskPropertyType type)
    {
        switch (type)
        {
            // With a base height of 36 the factors 270, 178 and 356 give 97, 64 and 128 pixels;
            // 100 gives the base height itself.
            case TreskPropertyType::MultiLine:      return 270;
            case TreskPropertyType::MultiLineSmall: return 178;
            case TreskPropertyType::MultiMidi:      return 356;
            case TreskPropertyType::Expression:     return 178;
            default:                                return 100;
        }
    }
}

TreskPropertyComponent::TreskPropertyComponent (const juce::Identifier& id, const juce::ValueTree& t,
                                                const juce::ValueTree& desc, TreskPanel* p,
                                                const juce::StringArray* names, const juce::Array<juce::var>* values)
    : juce::PropertyComponent (id.toString(), defaultRowHeight),
      tree (t),
      identifier (id),
      description (desc),
      labelFont (14.0f),
      panel (p),
      choiceNames (names),
      choiceValues (values)
{
    if (description.isValid())
    {
        // release hands the editor to the row, whose destructor deletes it. A null result leaves
        // the row without a child.
        if (auto child = createPropertyChild())
            addAndMakeVisible (child.release());
    }
    else
    {
        // No value is bound on this path, so the editor is given the tree itself.
        addAndMakeVisible (new TreskUnknownPropertyComponent (identifier, tree));
        labelText = identifier.toString();
        type = static_cast<int> (TreskPropertyType::UnknownProperty);
    }

    // The given lists belong to the caller and die with the construction.
    choiceNames = ownNames.get();
    choiceValues = ownValues.get();
}

TreskPropertyComponent::~TreskPropertyComponent()
{
    // A juce::Component does not delete its children, so the editor has to be deleted here. The
    // members it was built from, such as value and tree, still exist at this point.
    deleteAllChildren();
}

void TreskPropertyComponent::addLayerChoices()
{
    ownNames = std::make_unique<juce::StringArray>();
    ownValues = std::make_unique<juce::Array<juce::var>>();
    // Set before the test for a canvas, so that a layer row without one offers empty lists and not
    // the caller's.
    choiceNames = ownNames.get();
    choiceValues = ownValues.get();

    // The canvas exists only once the panel's editor does; nothing is made here.
    auto* canvas = panel != nullptr ? panel->getExistingCanvas() : nullptr;
    if (canvas == nullptr)
        return;

    for (int i = 0; i < canvas->getNumLayers(); ++i)
    {
        // Name and uid are added together, so an index means the same layer in both lists even
        // when a null layer is skipped.
        if (auto* layer = canvas->getLayerFromArray (i))
        {
            ownNames->add (layer->getProperty (TreskIds::uiPanelCanvasLayerName).toString());
            ownValues->add (layer->getProperty (TreskIds::uiPanelCanvasLayerUid).toString());
        }
    }
}

std::unique_ptr<juce::Component> TreskPropertyComponent::createPropertyChild()
{
    auto* undoManager = panel != nullptr ? panel->getUndoManager() : nullptr;
    // Bound before an editor is made: copies of a juce::Value share its source, so what an editor
    // writes through its copy arrives at the property. Without a panel the undo manager passed on
    // is null.
    value.referTo (juce::Value (new TreskPropertyValueSource (tree, identifier, undoManager)));

    if (panel != nullptr && (bool) panel->getProperty (TreskIds::panelPropertyDisplayIDs))
        labelText = identifier.toString();
    else
        labelText = description.getProperty (TreskIdDescriptions::text).toString();

    const auto kind = TreskIdDescriptions::propertyTypeFromString (description.getProperty (TreskIds::type).toString());
    type = static_cast<int> (kind);

    // Has to run before the lists are copied below, since it points choiceNames and choiceValues
    // at the canvas layers.
    if (identifier == TreskIds::componentLayerUid)
        addLayerChoices();

    int baseHeight = defaultBaseHeight;
    if (panel != nullptr)
    {
        // Both settings are read once, while the row is built; a later change in the manager's
        // tree does not reach an existing row.
        const auto& settings = panel->getOwner().getManagerTree();
        baseHeight = TreskNumbers::toInt (settings.getProperty (TreskIds::treskPropertyLineheightBaseValue), defaultBaseHeight,
                                          1, 1000);
        legibility = (bool) settings.getProperty (TreskIds::treskPropertyLineImprovedLegibility, false);
    }

    if (kind == TreskPropertyType::ActionButtonText)
        buttonText = description.getProperty (TreskIdDescriptions::buttonText).toString();

    // nearbyint rounds halves to the even number in the default rounding mode: with a base of 25,
    // factor 178 gives 44.5 and so 44, while 270 gives 67.5 and so 68. An unknown type keeps the
    // height set by the constructor.
    if (kind != TreskPropertyType::UnknownProperty)
        setPreferredHeight ((int) std::nearbyint (baseHeight * heightFactor (kind) / 100.0));

    // The pointers may be null, in which case the choice editors get empty lists.
    const auto names = choiceNames != nullptr ? *choiceNames : juce::StringArray();
    const auto values = choiceValues != nullptr ? *choiceValues : juce::Array<juce::var>();
    // Only a missing attribute gives the fallback; one that is present but holds text without a
    // number reads as 0.
    const auto number = [this] (const juce::Identifier& attribute, double fallback)
    {
        return description.hasProperty (attribute) ? (double) description.getProperty (attribute) : fallback;
    };

    switch (kind)
    {
        case TreskPropertyType::Numeric:
            // A description without limits gives a range of 0 to 127 in steps of 1.
            return std::make_unique<TreskSliderPropertyComponent> (value, number (TreskIdDescriptions::min, 0.0),
                                                                   number (TreskIdDescriptions::max, 127.0),
                                                                   number (TreskIdDescriptions::step, 1.0),
                                                                   undoManager);
        case TreskPropertyType::Text:
            // The last argument is true for one property alone, panelCertificateWinPassCode; the
            // two multi-line types leave it at its default.
            return std::make_unique<TreskTextPropertyComponent> (value, 1024, false, legibility,
                                                                 identifier == TreskIds::panelCertificateWinPassCode);
        case TreskPropertyType::MultiLine:
            return std::make_unique<TreskTextPropertyComponent> (value, 32768, true, legibility);
        case TreskPropertyType::MultiLineSmall:
            return std::make_unique<TreskTextPropertyComponent> (value, 8192, true, legibility);
        case TreskPropertyType::Bool:
            return std::make_unique<TreskBooleanPropertyComponent> (value, description.getProperty (TreskIdDescriptions::defaults).toString());
        case TreskPropertyType::VarNumeric:
            // Both choice types use the same editor class; the last argument tells numeric values
            // from text.
            return std::make_unique<TreskChoicePropertyComponent> (value, names, values, true);
        case TreskPropertyType::VarText:
            return std::make_unique<TreskChoicePropertyComponent> (value, names, values, false);
        case TreskPropertyType::LuaMethod:
            return std::make_unique<TreskLuaMethodProperty> (value, identifier, panel);
        case TreskPropertyType::ActionButton:
            return std::make_unique<TreskButtonPropertyComponent> (value, labelText);
        case TreskPropertyType::ActionButtonText:
            return std::make_unique<TreskButtonTextPropertyComponent> (value, labelText, buttonText);
        case TreskPropertyType::Timestamp:
            return std::make_unique<TreskTimestampProperty> (value);
        case TreskPropertyType::Colour:
            return std::make_unique<TreskColourPropertyComponent> (value, undoManager);
        case TreskPropertyType::Font:
            return std::make_unique<TreskFontPropertyComponent> (value, panel);
        case TreskPropertyType::Expression:
            return std::make_unique<TreskExpressionProperty> (value);
        case TreskPropertyType::ReadOnly:
            // This editor gets the tree and the identifier instead of the bound value, as the one
            // for unknown properties does.
            return std::make_unique<TreskReadOnlyProperty> (identifier, tree, panel);
        case TreskPropertyType::FileProperty:
            return std::make_unique<TreskFileProperty> (value);

        case TreskPropertyType::MultiMidi:
            // This editor gives itself a size when it is made; resized replaces it with the row's
            // content area.
            return std::make_unique<TreskMultiMidiPropertyComponent> (value);
        case TreskPropertyType::SysEx:
            return std::make_unique<TreskSysExPropertyComponent> (value, tree, identifier, panel);
        case TreskPropertyType::ModulatorList:
            return std::make_unique<TreskModulatorListProperty> (value, panel);
        case TreskPropertyType::UnknownProperty:
            return std::make_unique<TreskUnknownPropertyComponent> (identifier, tree);
    }

    // The switch has no default, so a type without a case ends here, and the row then shows its
    // label with no editor.
    return {};
}

void TreskPropertyComponent::paint (juce::Graphics& g)
{
    auto& lf = getLookAndFeel();
    // The left edge of the content area is also the width of the label area.
    const auto content = lf.getPropertyComponentContentPosition (*this);

    // Only the label area: the editor covers the rest.
    lf.drawPropertyComponentBackground (g, content.getX(), getHeight(), *this);

    // With false the children do not count: the label is underlined while the mouse is over the
    // row itself, not over its editor.
    labelFont.setUnderline (isMouseOver (false));
    g.setFont (labelFont);
    g.setColour (findColour (juce::PropertyComponent::labelTextColourId));
    // Six pixels stay free on both sides: with the editor starting at 200, the text runs from 6 to
    // 194. It may wrap to two lines, and the scale of 1.0 keeps it from being squeezed, so a
    // longer label is cut short.
    g.drawFittedText (labelText, 6, 0, content.getX() - 12, getHeight(), juce::Justification::centredLeft, 2, 1.0f);
}

void TreskPropertyComponent::resized()
{
    if (auto* child = getChildComponent (0))
        child->setBounds (getLookAndFeel().getPropertyComponentContentPosition (*this));
}

void TreskPropertyComponent::refresh()
{
    // The cast gives null both for a missing child and for one that is not a TreskPropertyChild.
    if (auto* child = dynamic_cast<TreskPropertyChild*> (getChildComponent (0)))
        child->refresh();
}

void TreskPropertyComponent::commitPendingEdit()
{
    // Open labels are collected first and closed afterwards, because closing one may add or delete
    // children while the walk goes through the live child lists. The safe pointers turn null for
    // labels deleted in between.
    juce::Array<juce::Component::SafePointer<juce::Label>> editing;
    // A std::function, since the lambda calls itself. Labels may sit at any depth, such as the row
    // labels inside the list box of the multi-message editor.
    std::function<void (juce::Component&)> collect = [&] (juce::Component& c)
    {
        for (auto* child : c.getChildren())
        {
            if (auto* label = dynamic_cast<juce::Label*> (child); label != nullptr && label->isBeingEdited())
                editing.add (label);
            collect (*child);
        }
    };
    collect (*this);

    // Ending one edit may run listeners that change the row.
    const juce::Component::SafePointer<juce::Component> self (this);
    // hideEditor (false) keeps the typed text and tells the label's listeners. In the
    // multi-message editor this leads through labelTextChanged to storeMessages, so the value is
    // written before the row goes.
    for (auto& label : editing)
        if (label != nullptr)
            label->hideEditor (false);

    if (self == nullptr)
        return;

    // Comes last, because an edit ended above may have just given the editor something that it
    // still has to write.
    if (auto* child = dynamic_cast<TreskPropertyChild*> (getChildComponent (0)))
        child->commitPendingEdit();
}

std::unique_ptr<juce::DrawableButton> TreskPropertyComponent::createDrawableButton (const juce::String& name,
                                                                                    const juce::String& normalSvg,
                                                                                    const juce::String& downSvg,
                                                                                    const juce::MouseCursor& cursor)
{
    // Gives null for text that does not parse as XML, an empty text included.
    auto drawableOf = [] (const juce::String& svg) -> std::unique_ptr<juce::Drawable>
    {
        if (auto xml = juce::XmlDocument::parse (svg))
            return juce::Drawable::createFromSVG (*xml);

        return {};
    };

    const auto normal = drawableOf (normalSvg);
    const auto down = drawableOf (downSvg);

    // ImageFitted scales the picture to the button, so the bounds given later decide the size of
    // the icon.
    auto button = std::make_unique<juce::DrawableButton> (name, juce::DrawableButton::ImageFitted);
    // setImages copies the drawables, so the local ones may go when the function ends. It needs a
    // normal image, so the first SVG text has to parse; a null image for the held-down state is
    // allowed.
    button->setImages (normal.get(), nullptr, down.get());
    button->setMouseCursor (cursor);
    return button;
}

std::unique_ptr<juce::DrawableButton> TreskPropertyComponent::createIconButton (const juce::String& name,
                                                                                const char* svg, int svgSize,
                                                                                const juce::String& tooltip)
{
    // The size counts bytes, so the resource needs no terminating zero. The empty second text
    // gives no held-down image, and the button shows the normal one in that state too.
    auto button = createDrawableButton (name, juce::String::fromUTF8 (svg, svgSize), {},
                                        juce::MouseCursor::PointingHandCursor);
    button->setTooltip (tooltip);
    return button;
}
