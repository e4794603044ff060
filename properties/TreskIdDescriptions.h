#pragma once

#include <juce_data_structures/juce_data_structures.h>
#include <memory>
#include <vector>

#include "properties/TreskPropertyType.h"

class TreskPanel;
class TreskPropertyComponent;

/** The store of property descriptions: the compiled-in description document
    (label, type, range and choices of every property) and the MIDI
    manufacturer list, each kept as a property tree, and the factory of
    property rows. One per application, owned by the manager; read once at
    construction and never changed. Message thread only. */
class TreskIdDescriptions
{
public:
    /** Reads the compiled-in description document and manufacturer list. */
    TreskIdDescriptions();

    /** Reads the two documents from these texts. */
    TreskIdDescriptions (const juce::String& descriptionsXml, const juce::String& vendorsXml);

    ~TreskIdDescriptions();

    /** A new row for the property of that tree: labelled, typed and given
        choices by its description. The caller's lists, when not empty, take
        the place of the description's names or values (each on its own).
        Never null; the caller owns the row. */
    std::unique_ptr<TreskPropertyComponent> createPropertyComponent (const juce::Identifier& identifier,
                                                                     const juce::ValueTree& tree,
                                                                     TreskPanel* panel,
                                                                     const juce::StringArray* choiceNames = nullptr,
                                                                     const juce::Array<juce::var>* choiceValues = nullptr) const;

    /** The first description of that name; invalid when there is none. */
    juce::ValueTree getDescription (const juce::Identifier& identifier) const;

    /** The choice names and values of a description, item for item. */
    juce::StringArray getDefaultNames (const juce::ValueTree& description) const;
    juce::StringArray getDefaultValues (const juce::ValueTree& description) const;

    /** The lists a row of that description gets: the caller's names and
        values where given and not empty, else the description's own; every
        value as text. */
    void getChoiceLists (const juce::ValueTree& description,
                         const juce::StringArray* choiceNames, const juce::Array<juce::var>* choiceValues,
                         juce::StringArray& names, juce::Array<juce::var>& values) const;

    /** The type number of a type text; Text for anything unknown. */
    static TreskPropertyType propertyTypeFromString (const juce::String& typeText);

    /** The description document (type `treskIds`; an empty `tresk` tree when
        it did not parse), its `constants` child (invalid when absent) and the
        manufacturer list sorted by name (invalid when it did not parse). */
    const juce::ValueTree& getIdTree() const noexcept { return idTree; }
    const juce::ValueTree& getConstants() const noexcept { return constants; }
    const juce::ValueTree& getVendorTree() const noexcept { return vendorTree; }

    // Element and attribute names of the two documents.
    static const juce::Identifier treskIds, constantsTag, constTag, defaults, text, min, max, step,
                                  section, buttonText, vendors, vendor;

private:
    void read (const juce::String& descriptionsXml, const juce::String& vendorsXml);

    /** The items of a description's choice list, each split at "=". */
    void splitDefaults (const juce::ValueTree& description, juce::StringArray* names, juce::StringArray* values) const;

    juce::ValueTree idTree;
    std::vector<juce::Identifier> childNames;   // the `name` of each child of idTree, in order
    juce::ValueTree constants;
    juce::ValueTree vendorTree;

    JUCE_DECLARE_NON_COPYABLE (TreskIdDescriptions)
};
