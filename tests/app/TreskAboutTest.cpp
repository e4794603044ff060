/*
 * Builds the about component against the test editor and checks its layout, texts, links and
 * painted separator lines. The panel tests fill a panel through authoredPanel() and set the
 * instance mode on the manager before they construct a TreskAbout. What it shows is then looked up
 * among its direct children by type together with text, name or position. A click arrives through
 * the message queue, so the link test empties that queue before it reads the addresses the
 * scripted launcher recorded. The build-time test needs no editor and calls a static function.
 */
#include "TreskEditorFixture.h"
#include "TreskHugeTexts.h"
#include "TreskScriptedLauncher.h"

#include "app/TreskAbout.h"

#include <regex>

namespace
{
    // Searches the direct children in child order, not deeper, and returns the first of type T
    // that the predicate accepts, or nullptr. T has to be written at the call, since it cannot be
    // deduced from a lambda.
    template <typename T>
    T* findChild (juce::Component& parent, const std::function<bool (T&)>& matches)
    {
        for (auto* child : parent.getChildren())
            if (auto* t = dynamic_cast<T*> (child); t != nullptr && matches (*t))
                return t;
        return nullptr;
    }

    juce::Label* labelWithText (juce::Component& parent, const juce::String& text)
    {
        return findChild<juce::Label> (parent, [&] (juce::Label& l) { return l.getText() == text; });
    }

    juce::Label* labelNamed (juce::Component& parent, const juce::String& name)
    {
        return findChild<juce::Label> (parent, [&] (juce::Label& l) { return l.getName() == name; });
    }
}

class TreskAboutTest : public TreskEditorTest
{
protected:
    // The launcher is reached through a static get(), so addresses recorded before this test began
    // would otherwise count in it.
    void SetUp() override
    {
        TreskEditorTest::SetUp();
        launcher().urls.clear();
    }

    // Casting to a reference throws std::bad_cast when another kind of launcher is installed, so a
    // test cannot go on without the recording one.
    static TreskScriptedLauncher& launcher() { return dynamic_cast<TreskScriptedLauncher&> (TreskLauncher::get()); }

    // Fills the author fields and version 1.4 of a newly opened panel; email and donate address
    // are parameters because an empty one removes its row and moves the description up.
    TreskPanel& authoredPanel (const juce::String& email, const juce::String& donate)
    {
        auto& panel = openPanel ("Poly Six").getPanel();
        panel.setProperty (TreskIds::panelAuthorName, "Ann Author");
        panel.setProperty (TreskIds::panelAuthorUrl, "https://a.example");
        panel.setProperty (TreskIds::panelAuthorEmail, email);
        panel.setProperty (TreskIds::panelAuthorDonateUrl, donate);
        panel.setProperty (TreskIds::panelAuthorDesc, "Made for the six-voice synth.");
        panel.setProperty (TreskIds::panelVersionMajor, 1);
        panel.setProperty (TreskIds::panelVersionMinor, 4);
        return panel;
    }

    /** The captions of the panel rows with their y, top down. */
    static std::vector<std::pair<juce::String, int>> panelRows (TreskAbout& about)
    {
        std::vector<std::pair<juce::String, int>> rows;
        // Nothing is sorted here: the rows come in child order, so comparing them with a list
        // written top down also checks the order in which the captions were added.
        for (auto* child : about.getChildren())
            if (auto* label = dynamic_cast<juce::Label*> (child); label != nullptr && child->getX() == 10)
                rows.emplace_back (label->getText(), label->getY());
        return rows;
    }
};

TEST_F (TreskAboutTest, HeightAndPanelRowsByModeAndAuthorFields)
{
    using Rows = std::vector<std::pair<juce::String, int>>;
    const Rows base { { "Instance name", 360 }, { "Version", 388 }, { "URL", 416 }, { "Author", 444 } };
    // Appends to a copy, so base stays as it is for the next case.
    auto plus = [base] (Rows more) { auto r = base; r.insert (r.end(), more.begin(), more.end()); return r; };

    struct Case { int mode; juce::String email, donate; int height; Rows rows; int descriptionY; };
    // Rows stand 28 pixels apart: 360, 388, 416, 444, then 472 and 500 for the optional ones. An
    // optional row moves the description by 28 (492, 520, 548) but adds 32 to the height (580,
    // 612, 644), so the space under the 80 pixel description grows from 8 to 12 to 16. With many
    // instances the panel part is absent, whatever the author fields hold.
    const Case cases[] = {
        { TreskManager::InstanceMulti,           "me@a.example", "https://d.example", 340, {}, -1 },
        { TreskManager::InstanceSingle,          "",             "",                  580, base, 492 },
        { TreskManager::InstanceSingle,          "me@a.example", "",                  612, plus ({ { "Contact", 472 } }), 520 },
        { TreskManager::InstanceSingle,          "",             "https://d.example", 612, plus ({ { "Donate", 472 } }), 520 },
        { TreskManager::InstanceSingle,          "me@a.example", "https://d.example", 644,
          plus ({ { "Contact", 472 }, { "Donate", 500 } }), 548 },
        { TreskManager::InstanceSingleRestriced, "",             "",                  580, base, 492 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.mode) + " " + c.email + " " + c.donate);
        // Closes the panel of the case before, so that its author fields cannot show up in this
        // one.
        closeAll();
        authoredPanel (c.email, c.donate);
        manager().setInstanceMode (c.mode);

        TreskAbout about (manager());
        EXPECT_EQ (about.getWidth(), 600);
        EXPECT_EQ (about.getHeight(), c.height);

        auto rows = panelRows (about);
        EXPECT_EQ (rows, c.rows);

        auto* description = findChild<juce::TextEditor> (about, [] (juce::TextEditor& t)
                                                         { return t.getText() == "Made for the six-voice synth."; });
        // A negative y marks the case without a panel part: the description has to be absent, and
        // the checks below would have nothing to look at.
        if (c.descriptionY < 0)
        {
            EXPECT_EQ (description, nullptr);
            continue;
        }
        ASSERT_NE (description, nullptr);
        // 12 + 576 leaves a margin of 12 on the right of the 600 pixel width, equal to the one on
        // the left.
        EXPECT_EQ (description->getBounds(), juce::Rectangle<int> (12, c.descriptionY, 576, 80));
        EXPECT_TRUE (description->isReadOnly());

        ASSERT_NE (labelWithText (about, "Poly Six"), nullptr);
        EXPECT_TRUE (labelWithText (about, "Poly Six")->getFont().isBold());
        // The value has the y of its "Author" caption, so the two stand in one row.
        EXPECT_EQ (labelWithText (about, "Ann Author")->getY(), 444);
    }
}

TEST_F (TreskAboutTest, ProgramPartNamesTheProgramItsBuildAndItsLibraries)
{
    TreskAbout about (manager());

    auto* title = labelNamed (about, "title");
    ASSERT_NE (title, nullptr);
    EXPECT_EQ (title->getText(), "TreskX");
    // The title starts at 200 and ends at 590, 10 pixels short of the component's right edge.
    EXPECT_EQ (title->getBounds(), juce::Rectangle<int> (200, 10, 390, 32));
    EXPECT_TRUE (title->getFont().isBold());
    EXPECT_EQ (title->getFont().getHeight(), 32.0f);

    EXPECT_EQ (labelNamed (about, "version")->getText(), "Build version 5.6.34");
    EXPECT_EQ (labelNamed (about, "version")->getBounds(), juce::Rectangle<int> (200, 52, 390, 18));

    // regex_match needs the whole text to fit, including the blank at its start. The day is two
    // characters wide, padded with a blank as in "Nov  8".
    const auto release = labelNamed (about, "release")->getText().toStdString();
    EXPECT_TRUE (std::regex_match (release, std::regex (" Released on [A-Z][a-z]{2} [A-Z][a-z]{2} [ 123][0-9] "
                                                        "[0-2][0-9]:[0-5][0-9]:[0-6][0-9] 2[0-9]{3}")))
        << release;

    // What this build really links (Debian 12), not another build's numbers.
    EXPECT_EQ (labelNamed (about, "libraries")->getText(), "JUCE 7.0.5 | Lua 5.1.5 | LuaBind 0.9.1 | Boost 1.74.0");
    // Asks the linked framework itself, so that changing the framework fails here until the
    // expected caption is changed too.
    EXPECT_TRUE (juce::SystemStats::getJUCEVersion().endsWith ("7.0.5"));

    // The plug-in formats this platform's build makes.
    auto* description = findChild<juce::TextEditor> (about, [] (juce::TextEditor& t) { return t.getName() == "description"; });
    ASSERT_NE (description, nullptr);
    // Compares the text after the last line break, which leaves the lines before it free to
    // change.
    EXPECT_EQ (description->getText().fromLastOccurrenceOf ("\n", false, false),
               "Host your device as VST3 or LV2 plugins in your favorite DAW or as standalone software.");
}

TEST_F (TreskAboutTest, ThePanelsDescriptionWrapsUnlessAWordOfItWouldTakeLong)
{
    // The framework breaks a word wider than the editor in time that grows
    // with the square of the word: past the bound the text shows unwrapped.
    struct Case { juce::String text; bool wraps; };
    // The bound applies to the longest word, not to the text: 400 words of four letters wrap
    // although they make 2000 characters, and so does one word of 1024. At 1025 wrapping stops,
    // and in the last case one long word stops it for the short word beside it too.
    const Case cases[] =
    {
        { juce::String::repeatedString ("word ", 400),   true },
        { juce::String::repeatedString ("x", 1024),      true },
        { juce::String::repeatedString ("x", 1025),      false },
        { "short " + juce::String::repeatedString ("x", 60000), false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text.length());
        closeAll();
        authoredPanel ("", "").setProperty (TreskIds::panelAuthorDesc, c.text);
        manager().setInstanceMode (TreskManager::InstanceSingle);

        TreskAbout about (manager());
        auto* description = findChild<juce::TextEditor> (about, [] (juce::TextEditor& t) { return t.getName() == "panelDescription"; });
        ASSERT_NE (description, nullptr);
        EXPECT_EQ (description->getText(), c.text);
        // Unwrapped text without line breaks is one line high, so more than two font heights can
        // only come from wrapping.
        EXPECT_EQ (description->getTextHeight() > 2 * description->getFont().getHeight(), c.wraps);
    }
}

TEST_F (TreskAboutTest, ThePanelsDescriptionShowsWithinTheFrameworksBounds)
{
    // Unwrapped (its words are too long to break), the text was one
    // line 31 million pixels wide: the description shows its start.
    for (const auto& c : TreskHugeTexts::cases())
    {
        SCOPED_TRACE (c.name);
        closeAll();
        authoredPanel ("", "").setProperty (TreskIds::panelAuthorDesc, c.text);
        manager().setInstanceMode (TreskManager::InstanceSingle);

        TreskAbout about (manager());
        about.setSize (600, 500);
        auto* description = findChild<juce::TextEditor> (about, [] (juce::TextEditor& t) { return t.getName() == "panelDescription"; });
        ASSERT_NE (description, nullptr);
        // Compares two truth values: the full text has to be there exactly when the case is marked
        // whole, and has to differ when it is not. A failure then does not print the huge text.
        EXPECT_TRUE ((description->getText() == c.text) == c.whole);
        TreskHugeTexts::expectBounded (*description);
        TreskHugeTexts::painted (about);
    }
}

TEST (TreskAboutBuildTime, CompilerDateInTheLongForm)
{
    struct Case { const char* date; const char* time; const char* expected; };
    // The compiler's date has no weekday, so it has to be worked out: 29 February 2024 gives
    // "Thu". Days below ten keep their padding blank, as in "Nov  8".
    const Case cases[] = {
        { "Nov  8 2025", "22:44:56", "Sat Nov  8 22:44:56 2025" },
        { "Dec 19 2026", "09:54:29", "Sat Dec 19 09:54:29 2026" },
        { "Feb 29 2024", "00:00:00", "Thu Feb 29 00:00:00 2024" },
        { "Jan  1 2030", "23:59:59", "Tue Jan  1 23:59:59 2030" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (TreskAbout::formatBuildTime (c.date, c.time), juce::String (c.expected));
}

TEST_F (TreskAboutTest, TheVersionIsMajorDotMinorWhateverTheSeparatorAndName)
{
    manager().setInstanceMode (TreskManager::InstanceSingle);
    auto& panel = authoredPanel ("", "");
    // A version name is set so that the expected "1.4" also proves that the name is left out.
    panel.setProperty (TreskIds::panelVersionName, "beta");

    for (const auto* separator : { ".", "_" })
    {
        SCOPED_TRACE (separator);
        settings().setProperty (TreskIds::treskVersionSeparator, separator, nullptr);
        TreskAbout about (manager());
        // Found by position, since its text is what is being tested: 388 is the y of the "Version"
        // row and 200 the x of its value.
        auto* version = findChild<juce::Label> (about, [] (juce::Label& l) { return l.getY() == 388 && l.getX() == 200; });
        ASSERT_NE (version, nullptr);
        EXPECT_EQ (version->getText(), "1.4");
    }
}

TEST_F (TreskAboutTest, LinksOpenThroughTheLauncherAndOnlyWebAndMail)
{
    manager().setInstanceMode (TreskManager::InstanceSingle);
    auto& panel = authoredPanel ("me@a.example", "https://d.example");

    {
        TreskAbout about (manager());
        for (const auto* name : { "URL", "Contact", "Donate" })
        {
            auto* link = findChild<juce::HyperlinkButton> (about, [&] (juce::HyperlinkButton& b) { return b.getName() == name; });
            ASSERT_NE (link, nullptr) << name;
            link->triggerClick();
        }
        // triggerClick() only posts the click; it has to be delivered while the component still
        // exists, hence before the scope ends.
        emptyMessageQueue();
    }
    EXPECT_EQ (launcher().urls, juce::StringArray ({ "https://a.example", "mailto:me@a.example", "https://d.example" }));

    launcher().urls.clear();
    // The component built next reads the changed address: it still shows it as the button's text,
    // but a click on it must reach the launcher with nothing.
    panel.setProperty (TreskIds::panelAuthorUrl, "file:///etc/passwd");
    {
        TreskAbout about (manager());
        auto* link = findChild<juce::HyperlinkButton> (about, [] (juce::HyperlinkButton& b) { return b.getName() == "URL"; });
        ASSERT_NE (link, nullptr);
        EXPECT_EQ (link->getButtonText(), "file:///etc/passwd");
        link->triggerClick();
        emptyMessageQueue();
    }
    EXPECT_TRUE (launcher().urls.isEmpty());
}

TEST_F (TreskAboutTest, SeparatorLinesInTheHalfTransparentLabelColour)
{
    manager().setInstanceMode (TreskManager::InstanceSingle);
    authoredPanel ("", "");
    TreskAbout about (manager());

    const auto image = about.createComponentSnapshot (about.getLocalBounds());
    const auto background = about.getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId);
    const auto line = background.overlaidWith (about.getLookAndFeel().findColour (juce::Label::textColourId)
                                                   .withAlpha ((juce::uint8) 128));
    // Were the two colours equal, the pixel checks below would pass with no line drawn at all.
    ASSERT_FALSE (line == background);

    // Allows a difference of 2 in each channel for rounding when the half-transparent colour is
    // blended.
    const auto near = [] (juce::Colour a, juce::Colour b)
    {
        return std::abs (a.getRed() - b.getRed()) <= 2 && std::abs (a.getGreen() - b.getGreen()) <= 2
            && std::abs (a.getBlue() - b.getBlue()) <= 2;
    };

    struct Case { int x, y; bool onLine; };
    // The horizontal line covers x 12 to 587 at y 340, which is 576 pixels, and the vertical one y
    // 280 to 319 at x 190, which is 40. The points off the lines lie one pixel past the ends or
    // beside them, so a line that is shifted, too long or too thick on a probed side fails.
    const Case cases[] = {
        { 12, 340, true }, { 300, 340, true }, { 587, 340, true },
        { 11, 340, false }, { 588, 340, false }, { 300, 339, false }, { 300, 341, false },
        { 190, 280, true }, { 190, 319, true }, { 190, 279, false }, { 190, 320, false }, { 189, 300, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.x) + "," + juce::String (c.y));
        const auto pixel = image.getPixelAt (c.x, c.y);
        EXPECT_TRUE (near (pixel, c.onLine ? line : background)) << pixel.toDisplayString (true);
    }
}
