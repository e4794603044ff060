/*
 * Exports the modulator list as HTML, CSV and XML (kinds 10, 11 and 12) and compares the files
 * left in the temporary folder with the expected text. A test changes modulators, columns or panel
 * properties, calls exportList and reads the file back. Opening goes to a scripted launcher that
 * records the paths, and errors go to a captured log. Both have to be in place before the first
 * export and outlive the list.
 */
#include "TreskModulatorListFixture.h"

#include "TreskFailingFileWriter.h"
#include "TreskScriptedDialogs.h"
#include "foundation/TreskHostEnvironment.h"

/** Exports of the list of "Drums" into the test's temporary folder, opened
    through a recording launcher. */
class TreskModulatorListExportTest : public TreskModulatorListTest
{
protected:
    void SetUp() override
    {
        TreskModulatorListTest::SetUp();
        // Ownership passes to the override on the next line; this raw pointer is kept for looking
        // at the records and is good until launcherOverride is reset.
        launcher = new TreskScriptedLauncher();
        launcherOverride = std::make_unique<TreskLauncher::ScopedOverride> (std::unique_ptr<TreskLauncher> (launcher));
        log = std::make_unique<TreskLog> (false);
        capture = std::make_unique<TreskLogCapture> (*log);
    }

    void TearDown() override
    {
        // The list goes first, while the launcher and the log it may use still exist; the capture
        // goes before the log it was built on.
        madeList.reset();
        launcherOverride.reset();
        capture.reset();
        log.reset();
        TreskModulatorListTest::TearDown();
    }

    /** Only osc2 is left, with the columns name, uiType and vstIndex. */
    void oneModulator (bool hideVstIndex)
    {
        for (auto* m : { osc10, cutoff, logo })
            panel->removeModulator (m);
        showColumns ({ "name", "uiType", "vstIndex" });
        // Hiding keeps the column in the header, which is where the kinds differ: HTML leaves a
        // hidden column out, CSV still writes it.
        if (hideVstIndex)
            header().setColumnVisible (idOf ("vstIndex"), false);
    }

    static juce::File temp() { return juce::File (juce::SystemStats::getEnvironmentVariable ("TMPDIR", {})); }

    juce::String exported (int kind, const juce::String& name)
    {
        list().exportList (kind);
        // A missing file reads as empty text, so an export that wrote nothing shows up as a
        // mismatch in the caller, provided no earlier export left a file of that name.
        return temp().getChildFile (name).loadFileAsString();
    }

    juce::StringArray errors()
    {
        const juce::String marker ("-- sync");
        TreskLog::log (marker);
        // The marker is logged last, so once it is the newest captured message the errors before
        // it have arrived too.
        pumpUntil ([&] { return ! capture->messages.empty() && capture->messages.back().message == marker; });
        juce::StringArray texts;
        for (auto& m : capture->messages)
            if (m.level == TreskLog::Error)
                texts.add (m.message);
        return texts;
    }

    TreskScriptedLauncher* launcher = nullptr;
    std::unique_ptr<TreskLauncher::ScopedOverride> launcherOverride;
    std::unique_ptr<TreskLog> log;
    std::unique_ptr<TreskLogCapture> capture;
};

//==============================================================================
TEST_F (TreskModulatorListExportTest, HtmlShowsTheVisibleColumnsWithEveryTextEscaped)
{
    oneModulator (true);
    const juce::String expected =
        "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01//EN\" \"http://www.w3.org/TR/html4/strict.dtd\">\r\n"
        "<HTML>\r\n\t<HEAD>\r\n\t\t<TITLE>\r\n\t\t\tModulator list for Drums\r\n\t\t</TITLE>\r\n\t</HEAD>\r\n\r\n"
        "<BODY>\r\n<table>\r\n\t<tr>\r\n\t\t<th>name</th>\r\n\t\t<th>uiType</th>\r\n\t</tr>\r\n"
        "\t<tr>\r\n\t\t<td>osc2</td>\r\n\t\t<td>uiSlider</td>\r\n\t</tr>\r\n</table>\r\n\r\n</BODY>";
    EXPECT_EQ (exported (10, "drums01.modlist.html"), expected);

    // The name holds <, >, & and a double quote. Each has to be escaped once: a second pass would
    // turn &lt; into &amp;lt;.
    osc2->setProperty (TreskIds::name, "<b>&\"x");
    panel->setProperty (TreskIds::name, "<i>Drums</i>");
    const auto text = exported (10, "drums01.modlist.html");
    EXPECT_TRUE (text.contains ("<td>&lt;b&gt;&amp;&quot;x</td>")) << text;
    EXPECT_TRUE (text.contains ("Modulator list for &lt;i&gt;Drums&lt;/i&gt;\r\n")) << text;
    EXPECT_FALSE (text.contains ("<b>"));

    // With no modulators: the title and an empty header row.
    panel->removeModulator (osc2);
    EXPECT_TRUE (exported (10, "drums01.modlist.html").contains ("<table>\r\n\t<tr>\r\n\t</tr>\r\n</table>"));
}

TEST_F (TreskModulatorListExportTest, CsvQuotesEveryFieldAndNoLineEndsInTheDelimiter)
{
    struct Case { const char* what; const char* delimiter; juce::String osc2Name; juce::String text; };
    // A quote inside a field is doubled and the field then quoted, so "q" becomes """q""". A
    // delimiter that is empty or holds a quote falls back to the comma, and one of two characters
    // is used whole.
    const Case cases[] = {
        { "plain", ",", "osc2", "\"name\",\"uiType\",\"vstIndex\"\r\n\"osc2\",\"uiSlider\",\"0\"\r\n" },
        { "semicolon", ";", "osc2", "\"name\";\"uiType\";\"vstIndex\"\r\n\"osc2\";\"uiSlider\";\"0\"\r\n" },
        { "inner quotes", ",", "say \"hi\"", "\"name\",\"uiType\",\"vstIndex\"\r\n\"say \"\"hi\"\"\",\"uiSlider\",\"0\"\r\n" },
        { "already quoted", ",", "\"q\"", "\"name\",\"uiType\",\"vstIndex\"\r\n\"\"\"q\"\"\",\"uiSlider\",\"0\"\r\n" },
        { "empty name", ",", "", "\"name\",\"uiType\",\"vstIndex\"\r\n\"\",\"uiSlider\",\"0\"\r\n" },
        // A delimiter that would run the fields together or break the quoting.
        { "empty delimiter", "", "osc2", "\"name\",\"uiType\",\"vstIndex\"\r\n\"osc2\",\"uiSlider\",\"0\"\r\n" },
        { "quote delimiter", "\"", "osc2", "\"name\",\"uiType\",\"vstIndex\"\r\n\"osc2\",\"uiSlider\",\"0\"\r\n" },
        { "delimiter with a quote", ";\"", "osc2", "\"name\",\"uiType\",\"vstIndex\"\r\n\"osc2\",\"uiSlider\",\"0\"\r\n" },
        { "two characters", "; ", "osc2", "\"name\"; \"uiType\"; \"vstIndex\"\r\n\"osc2\"; \"uiSlider\"; \"0\"\r\n" },
    };

    oneModulator (true);   // hidden columns are exported too
    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        panel->setProperty (TreskIds::panelModulatorListCsvDelimiter, c.delimiter);
        osc2->getObjectTree().setProperty (TreskIds::name, c.osc2Name, nullptr);
        EXPECT_EQ (exported (11, "drums01.modlist.txt"), c.text);
    }

    // Two rows: one line each, none ending in the delimiter.
    panel->setProperty (TreskIds::panelModulatorListCsvDelimiter, ",");
    slider ("osc5", 5);
    list().refreshList();
    // The file ends in a line break, which leaves an empty last line here; the check passes over
    // it.
    for (auto& line : juce::StringArray::fromLines (exported (11, "drums01.modlist.txt")))
        if (line.isNotEmpty())
            EXPECT_TRUE (line.endsWithChar ('"')) << line;

    // Counts down because a removal shifts the modulators after it to lower indices.
    for (int i = panel->getNumModulators(); --i >= 0;)
        panel->removeModulator (panel->getModulatorIfPresent (i));
    // With no modulators the header fields go too, although the columns are still set: one bare
    // line break is left.
    EXPECT_EQ (exported (11, "drums01.modlist.txt"), "\r\n");
}

TEST_F (TreskModulatorListExportTest, XmlUsesThePanelsTagsWhenTheyAreNames)
{
    showColumns ({ "uiType", "name" });
    struct Case { const char* root; const char* modulator; const char* rootSeen; const char* modulatorSeen; };
    // A space, an angle bracket or a leading digit is not allowed in an XML name, nor is empty
    // text; such tags give way to the default ones, so the file still parses.
    const Case cases[] = {
        { "myList", "mod", "myList", "mod" },
        { "a b", "<x>", "treskModulatorList", "treskModulator" },
        { "", "1st", "treskModulatorList", "treskModulator" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.root);
        panel->setProperty (TreskIds::panelModulatorListXmlRoot, c.root);
        panel->setProperty (TreskIds::panelModulatorListXmlModulator, c.modulator);

        const auto text = exported (12, "drums01.modlist.xml");
        EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n")) << text;
        auto xml = juce::parseXML (text);
        ASSERT_NE (xml, nullptr);
        EXPECT_EQ (xml->getTagName(), c.rootSeen);
        ASSERT_EQ (xml->getNumChildElements(), 4);

        const char* names[] = { "osc2", "osc10", "Cutoff", "Logo" };
        for (int i = 0; i < 4; ++i)
        {
            auto* element = xml->getChildElement (i);
            EXPECT_EQ (element->getTagName(), c.modulatorSeen);
            ASSERT_EQ (element->getNumAttributes(), 2);
            // Attributes follow the column order set above, uiType before name, while the elements
            // follow the rows.
            EXPECT_EQ (element->getAttributeName (0), "uiType");
            EXPECT_EQ (element->getAttributeName (1), "name");
            EXPECT_EQ (element->getAttributeValue (1), names[i]);
        }
    }
}

TEST_F (TreskModulatorListExportTest, FilesAreNamedByTheUidInTheTemporaryFolderAndOpened)
{
    struct Case { const char* uid; int kind; const char* file; };
    // The uid becomes part of a file name, so one with a slash, or none at all, is replaced by
    // "panel".
    const Case cases[] = {
        { "drums01", 10, "drums01.modlist.html" },
        { "drums01", 11, "drums01.modlist.txt" },
        { "drums01", 12, "drums01.modlist.xml" },
        { "../x", 10, "panel.modlist.html" },
        { "a/b", 11, "panel.modlist.txt" },
        { "", 12, "panel.modlist.xml" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.uid);
        panel->setProperty (TreskIds::panelUID, c.uid);
        launcher->documents.clear();
        list().exportList (c.kind);

        const auto file = temp().getChildFile (c.file);
        EXPECT_TRUE (file.existsAsFile());
        EXPECT_EQ (launcher->documents, juce::StringArray (file.getFullPathName()));
        EXPECT_TRUE (launcher->urls.isEmpty());
    }

    // This is where ../x would have landed if it had been taken as a path: one folder above the
    // temporary one.
    EXPECT_FALSE (temp().getParentDirectory().getChildFile ("x.modlist.html").exists());

    // A second export replaces the first; other kinds do nothing.
    panel->setProperty (TreskIds::panelUID, "drums01");
    list().exportList (11);
    panel->removeModulator (logo);
    list().exportList (11);
    EXPECT_FALSE (temp().getChildFile ("drums01.modlist.txt").loadFileAsString().contains ("Logo"));

    launcher->documents.clear();
    // The numbers just outside the range 10 to 12.
    list().exportList (13);
    list().exportList (9);
    EXPECT_TRUE (launcher->documents.isEmpty());
}

TEST_F (TreskModulatorListExportTest, WithNoProgramForTheFileAnAlertNamesIt)
{
    auto& dialogs = dynamic_cast<TreskScriptedDialogs&> (TreskDialogs::get());
    dialogs.records.clear();

    // Opened: nothing to tell.
    list().exportList (11);
    EXPECT_TRUE (dialogs.records.empty());

    // The launcher still records the path it was asked to open, which gives the text the alert
    // must end in.
    launcher->noProgramForDocuments = true;
    for (auto kind : { 10, 11, 12 })
    {
        SCOPED_TRACE (kind);
        dialogs.records.clear();
        launcher->documents.clear();
        list().exportList (kind);

        ASSERT_EQ (launcher->documents.size(), 1);
        ASSERT_EQ (dialogs.records.size(), 1u);
        EXPECT_EQ (dialogs.records[0].kind, "async");
        EXPECT_EQ (dialogs.records[0].title, "Export list");
        EXPECT_TRUE (dialogs.records[0].message.endsWith ("\n" + launcher->documents[0])) << dialogs.records[0].message;
    }
}

TEST_F (TreskModulatorListExportTest, AFailedWriteIsLoggedLeavesTheOlderFileAndOpensNothing)
{
    list().exportList (12);
    const auto file = temp().getChildFile ("drums01.modlist.xml");
    const auto older = file.loadFileAsString();
    ASSERT_TRUE (older.contains ("osc10"));
    launcher->documents.clear();

    // Makes the new export differ from the older one; otherwise a file that was replaced would
    // look the same as one left alone.
    panel->removeModulator (osc10);
    {
        TreskFailingFileWriter::Scope writer;
        // The XML declaration alone is 38 characters, so the limit of 20 bytes is reached inside
        // the first line.
        writer->failAfterBytes = 20;
        list().exportList (12);
    }

    // Comparing whole arrays also shows that the failure is logged once and brings no second
    // error.
    EXPECT_EQ (errors(), juce::StringArray ("TreskPanelModulatorList::exportList can't write " + file.getFullPathName()));
    EXPECT_EQ (file.loadFileAsString(), older);
    EXPECT_TRUE (launcher->documents.isEmpty());
}
