/*
 * Pins the content of two XML documents compiled into the program, the property descriptions and
 * the MIDI vendor list, so that an edit to either shows up as a changed count, text or order. The
 * bytes become a string, the string is parsed into an element tree, and small helpers search that
 * tree and hand out pointers into it. Checks on line ends and section comments read the raw text
 * instead, because the parsed tree doesn't hold them. The tests share no state, and those that
 * need a tree parse their own. Several expected numbers depend on each other, so adding one entry
 * means updating more than one test.
 */
#include <gtest/gtest.h>
#include <juce_data_structures/juce_data_structures.h>

#include "BuiltInResources.h"
#include "foundation/TreskIds.h"

#include <map>
#include <set>

// The two compiled-in documents as the store reads them: their form, counts
// and the values that rows depend on.

namespace
{
    // The size is passed on so that reading ends at the embedded length and doesn't rely on a
    // terminating zero in the data.
    juce::String blockText (const char* data, int size)
    {
        return juce::String::fromUTF8 (data, size);
    }

    juce::String descriptionText() { return blockText (BuiltInResources::TreskIDs_xml, BuiltInResources::TreskIDs_xmlSize); }
    juce::String vendorText() { return blockText (BuiltInResources::TreskMIDIVendors_xml, BuiltInResources::TreskMIDIVendors_xmlSize); }

    // Returns a value, so it can't use an ASSERT macro, which leaves the function with a plain
    // return. A parse failure is recorded here as non-fatal and the null is handed on, which is
    // why callers assert on the result again before using it.
    std::unique_ptr<juce::XmlElement> parsed (const juce::String& text)
    {
        auto xml = juce::XmlDocument::parse (text);
        EXPECT_NE (xml, nullptr);
        return xml;
    }

    // Zero is refused along with bytes above 0x7f, because it could end the text early although
    // the size says that more follows. The cast matters where char is signed: 0xC3 would otherwise
    // read as -61 and pass the comparison.
    bool isPlainAscii (const char* data, int size)
    {
        for (int i = 0; i < size; ++i)
            if ((unsigned char) data[i] > 0x7f || data[i] == 0)
                return false;
        return true;
    }

    /** The id elements, in document order. */
    std::vector<juce::XmlElement*> idsOf (juce::XmlElement& root)
    {
        // The pointers belong to root, so the caller must keep the parsed document alive while
        // using them. Children with another tag, such as the constants element, are left out.
        std::vector<juce::XmlElement*> ids;
        for (auto* e : root.getChildIterator())
            if (e->hasTagName ("id"))
                ids.push_back (e);
        return ids;
    }

    // Gives the first entry in document order, or null when none has the name. When a name is
    // described twice, the later entry can't be reached this way and has to be found by walking
    // idsOf.
    juce::XmlElement* descriptionOf (juce::XmlElement& root, const juce::String& name)
    {
        for (auto* e : idsOf (root))
            if (e->getStringAttribute ("name") == name)
                return e;
        return nullptr;
    }

    // Names that the document describes but that have no identifier in TreskIds. They are matched
    // exactly against the name attributes, so each is spelled here just as it stands in the
    // document. Adding an identifier for one of them means removing it here and lowering the
    // expected 70.
    const char* const namesWithoutIdentifier[] =
    {
        "panelMidiOutputDevicePanelThread", "panelMidiNumPrograms", "panelMidiNumBanks", "panelMidiVstInput",
        "panelMidiVstOutput", "componentSnapSizeAllow", "componentBubbleRoundAngle",
        "componentBubbleBackgroundColour1", "componentBubbleBackgroundColour2",
        "componentBubbleBackgroundGradientType", "componentBubbleValueColour", "componentBubbleValueFont",
        "componentBubbleValueJustification", "componentBubbleNameColour", "componentBubbleNameFont",
        "componentBubbleNameJustification", "uiEnvelopeState", "uiEnvelopeInvertY", "uiEnvelopeDrawPointBounds",
        "uiEnvelopeLegendOverlay", "midiDevice", "midiDeviceName", "midiDeviceType", "midiDeviceIn",
        "midiDeviceOut", "midiDeviceOpened", "enabled", "treskInstanceIsResiazble", "treskVstFile", "treskAuFile",
        "treskAppFile", "treskMidiDeviceNumPrograms", "treskMidiDeviceNumBanks", "inherit", "program", "bank",
        "treskMidiDeviceManagerSavedGlobaly", "treskLuaBootstrapFile", "midiLibraryTreeState",
        "midiLibraryCanGetItem", "midiLibraryCanSendItem", "midiLibraryAllProgramsSupport",
        "midiLibrarySendSnapAfterPChg", "midiLibraryParameterIndexProperty", "midiLibraryMidiProgramChangeControl",
        "midiLibraryDefaultBankName", "midiLibraryDefaultProgramName", "midiLibraryDefaultSnapshotName",
        "midiLibraryCustomRequests", "trans", "transCap", "transModIdxProp", "transReqFormulaPrefix",
        "transReqFormulaSuffix", "transReqDataLen", "transRespFormulaPrefix", "transRespFormulaSuffix",
        "transRespDataLen", "transRespDataCheck", "transRespSizeCheck", "transConfFormulaPrefix",
        "transConfFormulaSuffix", "transConfDataLen", "transReqExists", "transRespExists", "transConfExists",
        "transRespNameLen", "transRespNameOffset", "transReqNameLen", "transReqNameOffset"
    };
}

TEST (TreskDescriptionDocument, FormIsPlainTextWithCrLfLinesTheDeclarationAndTheRoot)
{
    // Comes first and is fatal, since a zero byte could cut the text short and leave the later
    // checks judging a part of it.
    ASSERT_TRUE (isPlainAscii (BuiltInResources::TreskIDs_xml, BuiltInResources::TreskIDs_xmlSize));
    const auto text = descriptionText();

    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"));
    // Splitting at \n alone leaves the \r at the end of each piece, where it can be tested. The
    // empty last argument turns quote handling off, so attribute quotes can't hide a line break.
    const auto lines = juce::StringArray::fromTokens (text, "\n", "");
    // The last piece is what follows the final \n, so it has no line end to check. For
    // "a\r\nb\r\n" the pieces are "a\r", "b\r" and "", and the loop stops before the third.
    for (int i = 0; i < lines.size() - 1; ++i)
        ASSERT_TRUE (lines[i].endsWith ("\r")) << "line " << i + 1;

    auto root = parsed (text);
    ASSERT_NE (root, nullptr);
    EXPECT_TRUE (root->hasTagName ("treskIds"));
    // 799 id elements and one constants element make the 800 children. The constants element comes
    // last, which puts it at index 799.
    EXPECT_EQ (root->getNumChildElements(), 800);
    EXPECT_EQ (idsOf (*root).size(), 799u);
    ASSERT_NE (root->getChildElement (799), nullptr);
    EXPECT_TRUE (root->getChildElement (799)->hasTagName ("constants"));
}

// Works on the raw text because parsing drops the comments that mark the sections. The 34 expected
// numbers add up to 799, the id count of the form test, so a new entry raises one of them as well
// as that total.
TEST (TreskDescriptionDocument, SectionsFollowEachOtherWithTheirCounts)
{
    // Each XML comment opens a section; the id lines up to the next one are its entries.
    // The XY surface's group holds its point's saved position beside its 42.
    const std::vector<int> expected = { 23, 57, 41, 42, 53, 43, 1, 4, 22, 22, 20, 18, 2, 16, 3, 20, 9, 15, 27, 7, 29,
                                        12, 6, 43, 50, 3, 21, 34, 6, 1, 31, 37, 60, 21 };
    std::vector<int> counts;

    for (auto line : juce::StringArray::fromLines (descriptionText()))
    {
        // Indentation is removed so that the prefixes below can match. Counting goes by line, so
        // two entries written on one line would count as one.
        line = line.trim();
        if (line.startsWith ("<!--"))
            counts.push_back (0);
        else if (line.startsWith ("<id "))
        {
            // Fatal, because back() on an empty vector is undefined.
            ASSERT_FALSE (counts.empty()) << "an entry before the first section";
            ++counts.back();
        }
    }

    EXPECT_EQ (counts, expected);
}

// The expected counts add up to 799, one type for each entry. Keys compare exactly, case and
// spaces included, so "ReadOnly", "Readonly" and "Readonly " are three separate types in this
// tally.
TEST (TreskDescriptionDocument, TypeTextsAndHowManyEntriesUseEach)
{
    auto root = parsed (descriptionText());
    ASSERT_NE (root, nullptr);

    const std::map<juce::String, int> expected =
    {
        { "Bool", 152 }, { "Colour", 144 }, { "Numeric", 135 }, { "Text", 122 }, { "LuaMethod", 83 },
        { "VarNumeric", 40 }, { "VarText", 37 }, { "Font", 22 }, { "ReadOnly", 20 }, { "MultiLine", 10 },
        { "Expression", 7 }, { "SysEx", 7 }, { "MultiLineSmall", 5 }, { "FileProperty", 4 }, { "ActionButton", 4 },
        { "ModulatorList", 2 }, { "ActionButtonText", 1 }, { "Readonly ", 1 }, { "Readonly", 1 }, { "MultiMidi", 1 },
        { "Timestamp", 1 },
    };

    std::map<juce::String, int> counts;
    for (auto* e : idsOf (*root))
    {
        // Presence is tested on its own because getStringAttribute gives an empty string for a
        // missing attribute just as for an empty one.
        EXPECT_TRUE (e->hasAttribute ("name") && e->hasAttribute ("text") && e->hasAttribute ("type"));
        EXPECT_TRUE (e->getStringAttribute ("text").isNotEmpty()) << e->getStringAttribute ("name");
        // The first use of a type creates its count at zero. A type that the expected map lacks
        // therefore appears as an extra key and fails the comparison.
        ++counts[e->getStringAttribute ("type")];
    }

    EXPECT_EQ (counts, expected);
    EXPECT_EQ (descriptionOf (*root, "uiComboSelectedId")->getStringAttribute ("type"), "Readonly ");
    EXPECT_EQ (descriptionOf (*root, "uiComboSelectedIndex")->getStringAttribute ("type"), "Readonly");
}

TEST (TreskDescriptionDocument, NamesAreUniqueButOneAndAllButSeventyAreIdentifiers)
{
    auto root = parsed (descriptionText());
    ASSERT_NE (root, nullptr);

    std::set<juce::String> names;
    std::vector<juce::String> twice;
    // insert returns false as its second member when the name is already in the set, so twice gets
    // one item for each repeat. 799 entries with one repeat leave 798 names; a third use of the
    // same name would be listed again and fail.
    for (auto* e : idsOf (*root))
        if (! names.insert (e->getStringAttribute ("name")).second)
            twice.push_back (e->getStringAttribute ("name"));

    EXPECT_EQ (names.size(), 798u);
    EXPECT_EQ (twice, std::vector<juce::String> { "treskLogToFile" });

    std::set<juce::String> identifiers;
    for (int i = 0; i < TreskIds::count; ++i)
        identifiers.insert (TreskIds::getAll()[i]->toString());

    std::set<juce::String> withoutIdentifier;
    // The comparison runs one way, from the document to the identifiers. An identifier that no
    // entry describes goes unreported here.
    for (auto& name : names)
        if (identifiers.count (name) == 0)
            withoutIdentifier.insert (name);

    const std::set<juce::String> expected (std::begin (namesWithoutIdentifier), std::end (namesWithoutIdentifier));
    // A name listed twice in the array would collapse in the set, so the size is checked as well.
    // With 70 of the 798 names left over, 728 have an identifier.
    EXPECT_EQ (expected.size(), 70u);
    EXPECT_EQ (withoutIdentifier, expected);
}

TEST (TreskDescriptionDocument, OptionalAttributesSitWhereTheyBelong)
{
    auto root = parsed (descriptionText());
    ASSERT_NE (root, nullptr);

    std::map<juce::String, int> counts;
    std::map<juce::String, int> defaultsByType;
    for (auto* e : idsOf (*root))
    {
        for (auto* attribute : { "defaults", "min", "max", "int", "section", "buttonText" })
            if (e->hasAttribute (attribute))
                ++counts[attribute];

        if (e->hasAttribute ("defaults"))
            ++defaultsByType[e->getStringAttribute ("type")];

        // This checks the characters, not the form of the number. An exponent is refused, so a
        // step of one billionth has to be written as 0.000000001 and not as 1e-9.
        for (auto* number : { "min", "max", "int" })
            if (e->hasAttribute (number))
                EXPECT_TRUE (e->getStringAttribute (number).containsOnly ("-0123456789.")) << e->getStringAttribute ("name");
    }

    // 133 upper bounds against 115 lower ones mean that at least 18 entries have a max without a
    // min.
    EXPECT_EQ (counts, (std::map<juce::String, int> { { "defaults", 98 }, { "min", 115 }, { "max", 133 }, { "int", 92 },
                                                      { "section", 1 }, { "buttonText", 1 } }));
    // 39 + 38 + 21 gives the 98 defaults counted above, so no other type carries the attribute.
    EXPECT_EQ (defaultsByType, (std::map<juce::String, int> { { "Bool", 39 }, { "VarNumeric", 38 }, { "VarText", 21 } }));
    EXPECT_EQ (descriptionOf (*root, "modulatorCustomName")->getStringAttribute ("section"), "Modulator");
    EXPECT_EQ (descriptionOf (*root, "panelCertificateMacSelectId")->getStringAttribute ("buttonText"), "Click to select ID");
    EXPECT_EQ (descriptionOf (*root, "panelCertificateMacSelectId")->getStringAttribute ("type"), "ActionButtonText");
}

TEST (TreskDescriptionDocument, RangesAndChoicesOfSomeEntries)
{
    auto root = parsed (descriptionText());
    ASSERT_NE (root, nullptr);

    // Values are compared as text, so "10.00" and "10" differ although the number is the same. A
    // missing attribute reads as an empty string and fails too.
    struct Case { const char* name; const char* attribute; const char* value; };
    const Case cases[] =
    {
        { "modulatorGlobalVariable", "min", "-1" }, { "modulatorGlobalVariable", "max", "64" },
        { "uiPanelZoom", "min", "0.001" }, { "uiPanelZoom", "max", "10.00" }, { "uiPanelZoom", "int", "0.001" },
        { "uiSliderDoubleClickValue", "int", "0.000000001" }, { "treskFontSizeBaseValue", "max", "128.0" },
        { "treskPropertyLineheightBaseValue", "min", "24" }, { "treskPropertyLineheightBaseValue", "int", "1" },
        { "modulatorMin", "min", "-65536" },
        { "uiPanelBackgroundGradientType", "defaults", "@gradient" },
        { "modulatorMute", "defaults", "Mute/UnMute" }, { "uiPanelLock", "defaults", "unlocked/Locked" },
        { "panelPlugType", "defaults", "@plugType" },
        { "uiTabsOrientation", "defaults", "TabsAtTop=0,TabsAtBottom=1,TabsAtLef=2,TabsAtRight=3" },
        { "panelOSCProtocol", "defaults", "Default=0,UDP=1,UNIX/LOCAL=2,TCP=4" },
    };

    for (auto& c : cases)
    {
        auto* e = descriptionOf (*root, c.name);
        ASSERT_NE (e, nullptr) << c.name;
        EXPECT_EQ (e->getStringAttribute (c.attribute), c.value) << c.name << " " << c.attribute;
    }

    // No range on the numbers without one; the editor's own defaults apply.
    EXPECT_FALSE (descriptionOf (*root, "modulatorBaseValue")->hasAttribute ("int"));
    EXPECT_FALSE (descriptionOf (*root, "uiPanelImageAlpha")->hasAttribute ("min"));
}

TEST (TreskDescriptionDocument, ConstantsAndTheirItemCounts)
{
    auto root = parsed (descriptionText());
    ASSERT_NE (root, nullptr);
    auto* constants = root->getChildByName ("constants");
    ASSERT_NE (constants, nullptr);

    // Pairs in a vector rather than a map, so the order of the constants is checked together with
    // their item counts.
    const std::vector<std::pair<juce::String, int>> expected =
    {
        { "justification", 16 }, { "gradient", 4 }, { "imageLayout", 12 }, { "relativePosition", 5 },
        { "midiInputChannel", 17 }, { "midiOutputChannel", 16 }, { "mouseCursor", 11 }, { "imageEffect", 3 },
        { "dynamicContent", 5 }, { "lcdFonts", 10 }, { "internalFunctions", 3 }, { "componentlookandfeel", 18 },
        { "lookandfeelschemes", 17 }, { "lookandfeel", 4 }, { "colourSchemes", 5 }, { "treskColourSchemes", 14 },
        { "plugType", 18 },
    };

    std::vector<std::pair<juce::String, int>> found;
    for (auto* c : constants->getChildIterator())
    {
        EXPECT_TRUE (c->hasTagName ("const"));
        // Empty items count as well: a value of "a,b," would give 3, so a stray comma changes the
        // number.
        found.push_back ({ c->getStringAttribute ("name"),
                           juce::StringArray::fromTokens (c->getStringAttribute ("value"), ",", "").size() });
    }
    EXPECT_EQ (found, expected);

    // Every "@" names one of them.
    for (auto* e : idsOf (*root))
    {
        // Entries without defaults give an empty string and are passed over, as are literal lists
        // such as "Default=0,UDP=1". For "@gradient" the first character is cut off and "gradient"
        // is looked up.
        const auto defaults = e->getStringAttribute ("defaults");
        if (defaults.startsWith ("@"))
            EXPECT_NE (constants->getChildByAttribute ("name", defaults.substring (1)), nullptr) << defaults;
    }
}

TEST (TreskDescriptionDocument, QuotedLabelsStandWordForWord)
{
    auto root = parsed (descriptionText());
    ASSERT_NE (root, nullptr);

    // The lookup takes the first entry of a name, so the text given here for treskLogToFile
    // belongs to the earlier of its two entries.
    const std::vector<std::pair<const char*, const char*>> labels =
    {
        { "treskOverwriteResources", "Overwrite imported resources" },
        { "modulatorValue", "Current modulator value" },
        { "modulatorGlobalVariable", "Modulator attached to global variable" },
        { "uiPanelEditMode", "Edit Mode" },
        { "uiPanelZoom", "Canvas zoom ratio" },
        { "componentLayerUid", "Component layer name" },
        { "luaTreskSaveState", "Called when Tresk state is saved (DAW saves a project)" },
        { "luaAudioProcessBlock", "AUDIO: main process block for the audio/midi thread" },
        { "panelMidiPauseOut", "No MIDI output from panel" },
        { "panelMidiPauseIn", "No MIDI input to panel" },
        { "panelMidiMatchCacheSize", "Matched input messages cached" },
        { "modulatorIsStatic", "Modulator does not react to value changes" },
        { "modulatorLinkedToComponent", "Link to what type of MODULATOR property" },
        { "midiMessageType", "MIDI message type" },
        { "componentLabelJustification", "Name label justification" },
        { "uiTabsAddTab", "Add tab" },
        { "uiTabsRemoveTab", "Remove tab" },
        { "uiEnvelopeAddPoint", "Add point" },
        { "uiEnvelopeRemovePoint", "Remove point" },
        { "time", "Timestamp" },
        { "uiLuaConsoleInputRemoveAfterRun", "Clear console input after execute" },
        // The rows of the settings window.
        { "treskVersionSeparator", "Version field separator" },
        { "treskVersionCompressed", "Save versioned panels compressed" },
        { "treskAutoSave", "Autosave enabled" },
        { "treskAutoSaveInterval", "Autosave interval in seconds" },
        { "luaTreskRestoreState", "Called when Tresk is loaded (DAW opens a project)" },
        { "treskMidiMonInputBufferSize", "MIDI Mon input buffer size" },
        { "treskMidiMonOutputBufferSize", "MIDI Mon output buffer size" },
        { "treskNativeFileDialogs", "Use OS native file open/save dialogs (disable for Linux)" },
        { "treskNativeAlerts", "Use OS native dialog windows" },
        { "treskPropertyLineImprovedLegibility", "Improve legibility of property fields" },
        { "treskLookAndFeel", "Default lookAndFeel Version" },
        { "treskColourScheme", "Default lookAndFeel V4 colourScheme" },
        { "treskFontSizeBaseValue", "Base value for all font sizes (won't affect panel UI)" },
        { "treskScrollbarThickness", "Thickness for all scrollbars" },
        { "treskMenuBarHeight", "Menu bar height" },
        { "treskTabBarDepth", "Depth of all tab bars" },
        { "treskPropertyLineheightBaseValue", "Base value for property line height" },
        { "treskLogToFile", "Log everything to file" },
        { "treskWarningInBootstrapState", "Run modulator valueChange LUA callback in Bootstrap state" },
        { "treskLuaDebug", "Enable LUA debugging" },
        { "treskLuaDisabled", "LUA is disabled" },
        { "treskRecenetOpenedPanelFiles", "Recent opened Panel files" },
        { "treskLastBrowsedFileDirectory", "Last browsed file directory" },
        { "treskLastBrowsedResourceDir", "Last directory browsed for resources" },
    };

    for (auto& [name, text] : labels)
    {
        auto* e = descriptionOf (*root, name);
        ASSERT_NE (e, nullptr) << name;
        EXPECT_EQ (e->getStringAttribute ("text"), text) << name;
    }

    // The second entry of the one name described twice.
    int seen = 0;
    // The counter moves on a name match alone, since && skips the increment otherwise, and the
    // text is compared when it reaches 2. The check after the loop makes sure that there is a
    // second entry and no third.
    for (auto* e : idsOf (*root))
        if (e->getStringAttribute ("name") == "treskLogToFile" && ++seen == 2)
            EXPECT_EQ (e->getStringAttribute ("text"), "Log debug messages to a file");
    EXPECT_EQ (seen, 2);
}

TEST (TreskVendorDocument, ThreeByteIdsAscendThenOneByteIdsWithFiveTwice)
{
    ASSERT_TRUE (isPlainAscii (BuiltInResources::TreskMIDIVendors_xml, BuiltInResources::TreskMIDIVendors_xmlSize));
    const auto text = vendorText();
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"utf-8\" ?>"));

    auto root = parsed (text);
    ASSERT_NE (root, nullptr);
    EXPECT_TRUE (root->hasTagName ("vendors"));
    ASSERT_EQ (root->getNumChildElements(), 304);

    // Ids are sorted by length, six digits into longIds and anything else into shortIds, and both
    // keep document order. The 240 and 64 expected below make up the 304 children.
    std::vector<juce::String> longIds, shortIds;
    for (auto* v : root->getChildIterator())
    {
        EXPECT_TRUE (v->hasTagName ("vendor"));
        EXPECT_TRUE (v->getStringAttribute ("name").isNotEmpty());
        const auto id = v->getStringAttribute ("id");
        // Upper case is required because ids are compared as text further down, and a lower-case
        // "a" would sort after "F".
        EXPECT_TRUE (id.containsOnly ("0123456789ABCDEF")) << id;
        (id.length() == 6 ? longIds : shortIds).push_back (id);
        if (id.length() == 2)
            EXPECT_TRUE (id >= "01" && id <= "5F") << id;
    }

    // The three-byte block comes first, in ascending order.
    for (int i = 0; i < (int) longIds.size(); ++i)
    {
        // As many children from the start as there are six-digit ids must have six digits. A
        // shorter id among them would take one of those places and fail, which proves the block
        // unbroken.
        EXPECT_EQ (root->getChildElement (i)->getStringAttribute ("id").length(), 6);
        EXPECT_TRUE (longIds[(size_t) i].startsWith ("00"));
        // Strictly less, so a repeated id fails as well as one out of order. The first id has no
        // predecessor to compare with.
        if (i > 0)
            EXPECT_LT (longIds[(size_t) i - 1], longIds[(size_t) i]);
    }

    ASSERT_EQ (longIds.size(), 240u);
    EXPECT_EQ (longIds.front(), "000074");
    EXPECT_EQ (longIds.back(), "004003");

    ASSERT_EQ (shortIds.size(), 64u);
    std::map<juce::String, int> uses;
    for (auto& id : shortIds)
        ++uses[id];
    // The map is walked in ascending key order, so the list comes out sorted, whatever the order
    // in the document.
    std::vector<juce::String> twice;
    for (auto& [id, n] : uses)
        if (n == 2)
            twice.push_back (id);
    EXPECT_EQ (twice, (std::vector<juce::String> { "40", "41", "42", "43", "44" }));
    // 64 uses over 59 ids leave 5 extra, which the five doubled ids account for, so the other 54
    // occur once each. An id used three times is passed over by the n == 2 test but would upset
    // these sums.
    EXPECT_EQ (uses.size(), 59u);
    EXPECT_EQ (uses.begin()->first, "01");
    EXPECT_EQ (uses.rbegin()->first, "5F");
}
