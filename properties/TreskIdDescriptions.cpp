/*
 * Loads two XML documents into property trees and answers questions about a property from its
 * description there. Construction goes through read(), which parses both texts and builds the list
 * of names that getDescription() searches. createPropertyComponent() ties the rest together: it
 * finds the description, lets getChoiceLists() settle the names and values, and hands all of it to
 * a new row. A description's own choices come out of splitDefaults(), which also follows a
 * reference to a shared list under the constants child.
 */
#include "properties/TreskIdDescriptions.h"

#include "BuiltInResources.h"
#include "foundation/TreskIds.h"
#include "properties/TreskPropertyComponent.h"
#include "properties/TreskTreeNameComparator.h"

// Built during static initialisation, whose order across source files is not fixed. A store must
// therefore not be a static object elsewhere, as read() could run before these names exist.
const juce::Identifier TreskIdDescriptions::treskIds ("treskIds");
const juce::Identifier TreskIdDescriptions::constantsTag ("constants");
const juce::Identifier TreskIdDescriptions::constTag ("const");
const juce::Identifier TreskIdDescriptions::defaults ("defaults");
const juce::Identifier TreskIdDescriptions::text ("text");
const juce::Identifier TreskIdDescriptions::min ("min");
const juce::Identifier TreskIdDescriptions::max ("max");
const juce::Identifier TreskIdDescriptions::step ("int");
const juce::Identifier TreskIdDescriptions::section ("section");
const juce::Identifier TreskIdDescriptions::buttonText ("buttonText");
const juce::Identifier TreskIdDescriptions::vendors ("vendors");
const juce::Identifier TreskIdDescriptions::vendor ("vendor");

namespace
{
    /** The whole block, one character per byte. */
    juce::String textOf (const char* data, int size)
    {
        return juce::String::fromUTF8 (data, size);
    }

    juce::ValueTree parse (const juce::String& xml)
    {
        if (auto element = juce::XmlDocument::parse (xml))
            return juce::ValueTree::fromXml (*element);

        return {};
    }
}

TreskIdDescriptions::TreskIdDescriptions()
{
    read (textOf (BuiltInResources::TreskIDs_xml, BuiltInResources::TreskIDs_xmlSize),
          textOf (BuiltInResources::TreskMIDIVendors_xml, BuiltInResources::TreskMIDIVendors_xmlSize));
}

TreskIdDescriptions::TreskIdDescriptions (const juce::String& descriptionsXml, const juce::String& vendorsXml)
{
    read (descriptionsXml, vendorsXml);
}

TreskIdDescriptions::~TreskIdDescriptions()
{
    // Trees are reference-counted handles, so a description that a caller still holds outlives the
    // store.
    vendorTree = {};
    childNames.clear();
    constants = {};
    idTree = {};
}

void TreskIdDescriptions::read (const juce::String& descriptionsXml, const juce::String& vendorsXml)
{
    idTree = juce::ValueTree (TreskIds::tresk);

    auto descriptions = parse (descriptionsXml);
    if (descriptions.isValid())
        idTree = descriptions;

    // The names as identifiers, so that the search compares pooled names.
    for (const auto& child : idTree)
    {
        const auto name = child.getProperty (TreskIds::name).toString();
        // A child without a name still takes a slot, because position i here has to mean child i
        // of idTree; skipping it would shift the later lookups by one. An Identifier must not be
        // made from an empty text, hence the null one.
        childNames.push_back (name.isNotEmpty() ? juce::Identifier (name) : juce::Identifier());
    }

    constants = idTree.getChildWithName (constantsTag);

    vendorTree = parse (vendorsXml);
    if (vendorTree.isValid())
    {
        TreskTreeNameComparator comparator;
        // No undo manager is involved, and the sort is not asked to be stable: equal names may end
        // up in either order.
        vendorTree.sort (comparator, nullptr, false);
    }
}

juce::ValueTree TreskIdDescriptions::getDescription (const juce::Identifier& identifier) const
{
    // About 800 children, searched in order each time a row is made.
    for (size_t i = 0; i < childNames.size(); ++i)
        if (childNames[i] == identifier)
            return idTree.getChild ((int) i);

    return {};
}

// A list is written in place or as "@name", which stands for the value of the first constant of
// that name. A constant "yesNo" with the value "No=0,Yes=1" gives the names No and Yes and the
// values 0 and 1. An unknown constant gives no items, and an "@" inside a constant's value is not
// followed.
void TreskIdDescriptions::splitDefaults (const juce::ValueTree& description, juce::StringArray* names,
                                         juce::StringArray* values) const
{
    auto list = description.getProperty (defaults).toString();

    if (list.startsWithChar ('@'))
    {
        const auto constantName = list.fromFirstOccurrenceOf ("@", false, false);
        list = {};

        for (const auto& constant : constants)
        {
            if (constant.hasType (constTag) && constant.getProperty (TreskIds::name).toString() == constantName)
            {
                list = constant.getProperty (TreskIds::value).toString();
                break;
            }
        }
    }

    juce::StringArray items;
    items.addTokens (list, ",", "'\"");

    for (const auto& item : items)
    {
        juce::StringArray parts;
        parts.addTokens (item, "=", "'\"");

        // An item that does not split into exactly two parts serves whole as both name and value:
        // "Off" gives Off and Off. Each item adds one entry to each requested list, which keeps a
        // name and its value at the same index.
        const bool pair = parts.size() == 2;
        if (names != nullptr)
            names->add (pair ? parts[0] : item);
        if (values != nullptr)
            values->add (pair ? parts[1] : item);
    }
}

juce::StringArray TreskIdDescriptions::getDefaultNames (const juce::ValueTree& description) const
{
    juce::StringArray names;
    splitDefaults (description, &names, nullptr);
    return names;
}

juce::StringArray TreskIdDescriptions::getDefaultValues (const juce::ValueTree& description) const
{
    juce::StringArray values;
    splitDefaults (description, nullptr, &values);
    return values;
}

TreskPropertyType TreskIdDescriptions::propertyTypeFromString (const juce::String& typeText)
{
    // The position becomes the enumerator's number, so the order must match TreskPropertyType:
    // "Bool" gives 4. The comparison is case-sensitive, so "bool" ends up as Text.
    static const char* const typeTexts[] =
    {
        "Numeric", "Text", "MultiLine", "MultiLineSmall", "Bool", "VarNumeric", "VarText", "Colour", "Font",
        "MultiMidi", "SysEx", "LuaMethod", "ActionButton", "ActionButtonText", "Expression", "UnknownProperty",
        "ReadOnly", "FileProperty", "Timestamp", "ModulatorList"
    };

    for (int i = 0; i < (int) juce::numElementsInArray (typeTexts); ++i)
        if (typeText == typeTexts[i])
            return static_cast<TreskPropertyType> (i);

    return TreskPropertyType::Text;
}

void TreskIdDescriptions::getChoiceLists (const juce::ValueTree& description,
                                          const juce::StringArray* choiceNames, const juce::Array<juce::var>* choiceValues,
                                          juce::StringArray& names, juce::Array<juce::var>& values) const
{
    if (choiceNames != nullptr && ! choiceNames->isEmpty())
        names = *choiceNames;
    else
        names = getDefaultNames (description);

    // Values are texts, whatever they look like.
    values.clearQuick();
    // The output is already emptied here, so a caller must not pass one array as both choiceValues
    // and values. The number 1 comes out as the text "1".
    if (choiceValues != nullptr && ! choiceValues->isEmpty())
    {
        for (const auto& v : *choiceValues)
            values.add (v.toString());
    }
    else
    {
        for (const auto& v : getDefaultValues (description))
            values.add (v);
    }
}

std::unique_ptr<TreskPropertyComponent> TreskIdDescriptions::createPropertyComponent (
    const juce::Identifier& identifier, const juce::ValueTree& tree, TreskPanel* panel,
    const juce::StringArray* choiceNames, const juce::Array<juce::var>* choiceValues) const
{
    // A property without a description gives an invalid tree here and still gets a row, with
    // whatever choices the caller passed. The two lists are locals, so the row may read them
    // through these pointers only while it is being constructed.
    const auto description = getDescription (identifier);

    juce::StringArray names;
    juce::Array<juce::var> values;
    getChoiceLists (description, choiceNames, choiceValues, names, values);

    return std::make_unique<TreskPropertyComponent> (identifier, tree, description, panel, &names, &values);
}
