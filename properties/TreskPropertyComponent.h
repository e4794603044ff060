#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <memory>

#include "properties/TreskPropertyType.h"

class TreskPanel;

/** One row of a property panel: the property's label on the left and the
    editor its description asks for, the row's only child, on the right. The
    row's value writes the property through the panel's undo manager, one
    step for each edit; rows without a panel write without undo. */
class TreskPropertyComponent : public juce::PropertyComponent
{
public:
    /** The choice lists are read only while the row is built. */
    TreskPropertyComponent (const juce::Identifier& identifier, const juce::ValueTree& tree,
                            const juce::ValueTree& description, TreskPanel* panel,
                            const juce::StringArray* choiceNames, const juce::Array<juce::var>* choiceValues);
    ~TreskPropertyComponent() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    /** Lets the editor show the property again; nothing when the row has no
        editor of ours. */
    void refresh() override;

    /** Ends an edit still open in the row, keeping what was typed (a text
        field ends as on Return), and lets the editor write what it still
        holds back. Called before the row is deleted. */
    void commitPendingEdit();

    /** A small icon button: the first SVG text as its normal image and the
        second, when it parses, as the image while it is held down. */
    static std::unique_ptr<juce::DrawableButton> createDrawableButton (const juce::String& name,
                                                                       const juce::String& normalSvg,
                                                                       const juce::String& downSvg,
                                                                       const juce::MouseCursor& cursor);

    /** A row's icon button from a built-in SVG resource, with a pointing
        hand and the tooltip. */
    static std::unique_ptr<juce::DrawableButton> createIconButton (const juce::String& name, const char* svg,
                                                                   int svgSize, const juce::String& tooltip);

    const juce::String& getLabelText() const noexcept { return labelText; }
    const juce::String& getButtonText() const noexcept { return buttonText; }
    TreskPropertyType getType() const noexcept { return static_cast<TreskPropertyType> (type); }
    const juce::Identifier& getIdentifier() const noexcept { return identifier; }
    const juce::ValueTree& getDescription() const noexcept { return description; }
    TreskPanel* getPanel() const noexcept { return panel; }

    /** The property, bound for the editors; void for rows without a description. */
    juce::Value& getValue() noexcept { return value; }

    /** The choice lists the row made for itself (the canvas layers of
        `componentLayerUid`); null for every other row. */
    const juce::StringArray* getChoiceNames() const noexcept { return choiceNames; }
    const juce::Array<juce::var>* getChoiceValues() const noexcept { return choiceValues; }

    /** The editor's settings that rows take from the manager. */
    bool getImprovedLegibility() const noexcept { return legibility; }

private:
    std::unique_ptr<juce::Component> createPropertyChild();
    void addLayerChoices();

    juce::String labelText;
    juce::String buttonText;
    juce::ValueTree tree;
    const juce::Identifier identifier;
    juce::ValueTree description;
    juce::Font labelFont;
    int type = static_cast<int> (TreskPropertyType::UnknownProperty);
    TreskPanel* const panel;
    const juce::StringArray* choiceNames = nullptr;
    const juce::Array<juce::var>* choiceValues = nullptr;

    juce::Value value;
    bool legibility = false;
    std::unique_ptr<juce::StringArray> ownNames;
    std::unique_ptr<juce::Array<juce::var>> ownValues;

    JUCE_DECLARE_NON_COPYABLE (TreskPropertyComponent)
};
