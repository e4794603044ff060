// The label and the LCD label: the display of changed modulators, editing in
// place, the script members and the changed method, and their painting.
#include "TreskWidgetFixture.h"

#include "TreskHugeTexts.h"

#include "lua/TreskLuaMethod.h"
#include "modulators/TreskModulatorProcessor.h"
#include "widgets/TreskLCDLabel.h"
#include "widgets/TreskLabel.h"

namespace
{
    /** Both label types through one face, so a table can run over both. */
    struct AnyLabel
    {
        // Both references, and the functions below, lead to a widget that goes with its modulator,
        // so an AnyLabel must not be used after removeModulator.
        TreskComponent& widget;
        juce::Label& inner;
        std::function<void (const juce::String&)> setText, appendText;
        std::function<TreskLuaMethod*()> changedMethod;
    };

    /** Records the modulators the panel reports as changed. */
    struct ModulatorChangeRecorder : public TreskPanel::Listener
    {
        // Listens from construction to destruction, so a recorder must be destroyed before its
        // panel.
        explicit ModulatorChangeRecorder (TreskPanel& p) : panel (p) { panel.addPanelListener (this); }
        ~ModulatorChangeRecorder() override { panel.removePanelListener (this); }

        void modulatorChanged (TreskModulator* m) override { changed.push_back (m); }

        // Counts the reports for one modulator, so changes of others on the same panel do not
        // disturb the number.
        int count (TreskModulator* m) const { return (int) std::count (changed.begin(), changed.end(), m); }

        TreskPanel& panel;
        std::vector<TreskModulator*> changed;
    };
}

class TreskLabelTest : public TreskWidgetTest
{
protected:
    using Saved = std::initializer_list<std::pair<juce::Identifier, juce::var>>;

    // Builds the widget and wraps it. A type other than uiLabel is taken to be the LCD label.
    // Since w is a reference, capturing it by reference binds the lambdas to the widget itself,
    // and they stay valid after this method returns.
    AnyLabel makeLabel (const juce::Identifier& type, Saved saved = {})
    {
        if (type == TreskIds::uiLabel)
        {
            auto& w = makeWidgetWithoutMessageAs<TreskLabel> (type, saved);
            return { w, w.getOwnedLabel(), [&w] (const juce::String& t) { w.setText (t); },
                     [&w] (const juce::String& t) { w.appendText (t); }, [&w] { return w.getChangedMethod(); } };
        }

        auto& w = makeWidgetWithoutMessageAs<TreskLCDLabel> (type, saved);
        return { w, w.getOwnedLabel(), [&w] (const juce::String& t) { w.setText (t); },
                 [&w] (const juce::String& t) { w.appendText (t); }, [&w] { return w.getChangedMethod(); } };
    }

    /** A slider "cutoff" shown as "Cutoff", sending CC 74. */
    TreskSlider& makeCutoff (Saved extra = {})
    {
        // The two names differ in their first letter alone, which lets a test tell which of them a
        // display format has used.
        auto& slider = makeSlider (extra);
        slider.getOwner().setProperty (TreskIds::name, "cutoff");
        slider.setProperty (TreskIds::componentVisibleName, "Cutoff");
        return slider;
    }

    /** Moves the modulator's value as the user would and waits until the
        panel has told its listeners. */
    void moveTo (TreskSlider& slider, double value)
    {
        auto& m = slider.getOwner();
        // The value does not reach the modulator and its listeners within this call. The wait
        // therefore needs both conditions: the property holds the new value, and the processor has
        // no update left to deliver. The exact comparison suits the whole numbers used here.
        slider.setComponentValue (value, true);
        EXPECT_TRUE (pumpUntil ([&] { return (double) m.getProperty (TreskIds::modulatorValue) == value
                                             && ! m.getProcessor().isUpdatePending(); }, 3000));
    }

    /** Opens the label's editor, puts the text into it and ends the edit
        with the key, waiting until the editor has handed its key on.
        Without a display the editor never has the focus, so the text goes
        in without the change message that would end the edit as a focus
        loss. */
    static void typeInto (juce::Label& label, const juce::String& text,
                          juce::KeyPress key = juce::KeyPress (juce::KeyPress::returnKey))
    {
        label.showEditor();
        auto* editor = label.getCurrentTextEditor();
        // ASSERT_NE leaves this helper and not the calling test, and it needs a function that
        // returns void.
        ASSERT_NE (editor, nullptr);
        editor->setText (text, false);
        // The key goes straight to the editor, as no window delivers one here. JUCE's editor posts
        // a message for Return and Escape, so the label closes its editor once messages are
        // pumped.
        editor->keyPressed (key);
        EXPECT_TRUE (pumpUntil ([&] { return label.getCurrentTextEditor() == nullptr; }, 3000));
    }

    static juce::String pointerOf (TreskComponent& w)
    {
        // Gives the address as a signed 64-bit decimal text, the form in which callsOf returns the
        // recorded widget argument. The address is that of the TreskComponent part, which can
        // differ from that of the whole object under multiple inheritance.
        return juce::String ((juce::int64) (juce::pointer_sized_int) &w);
    }

    /** The (widget, text) arguments of each recorded call of the method. */
    std::vector<std::pair<juce::String, juce::String>> callsOf (TreskLuaMethod* method)
    {
        // Keeps the order of the calls and leaves out those of other methods, so a test can
        // compare the whole list at once.
        std::vector<std::pair<juce::String, juce::String>> calls;
        for (auto& c : scriptCalls)
            if (c.first == method)
                calls.push_back ({ c.second[0].toString(), c.second[1].toString() });
        return calls;
    }
};

namespace
{
    // Holds pointers because an address can be taken even before the identifiers are constructed,
    // while a copy made during static initialisation could read them too early.
    const juce::Identifier* const labelTypes[] = { &TreskIds::uiLabel, &TreskIds::uiLCDLabel };
}

//==============================================================================
// The display of changed modulators

TEST_F (TreskLabelTest, ALabelShowsEveryChangedModulatorInItsFormatUntilTheDisplayIsOff)
{
    // Created before the labels, so that the name in uiLabelChangedCbk finds a method to bind; the
    // ASSERT below confirms the binding.
    auto* method = scriptMethod ("onText");

    for (auto* type : labelTypes)
    {
        SCOPED_TRACE (type->toString());
        auto& cutoff = makeCutoff();
        auto& hidden = makeSlider ({ { TreskIds::componentExcludedFromLabelDisplay, true } });
        auto label = makeLabel (*type, { { TreskIds::uiLabelDisplaysAllValues, true },
                                          { TreskIds::uiLabelChangedCbk, "onText" } });
        ASSERT_EQ (label.changedMethod(), method);
        // Recording starts once the label is built, so the list checked at the end of the round
        // holds nothing from its creation.
        recordScriptCalls();

        moveTo (cutoff, 64);
        // The default format gives the name, the visible name, the value and the value in hex: 64
        // is 4 * 16, hence 40.
        EXPECT_EQ (label.inner.getText(), "cutoff(Cutoff) = 64(40)");

        // An excluded widget's modulator never shows.
        moveTo (hidden, 90);
        EXPECT_EQ (label.inner.getText(), "cutoff(Cutoff) = 64(40)");

        label.widget.setProperty (TreskIds::uiLabelDisplayFormat, "%N is %h");
        moveTo (cutoff, 100);
        // %N stands for the visible name and %h for the hex value. The 64 here is the new value
        // 100, as 6 * 16 + 4, and not the earlier decimal 64.
        EXPECT_EQ (label.inner.getText(), "Cutoff is 64");

        label.widget.setProperty (TreskIds::uiLabelDisplaysAllValues, false);
        moveTo (cutoff, 3);
        // Switching the display off leaves the last shown text standing; it neither follows the
        // move to 3 nor goes back to the saved text.
        EXPECT_EQ (label.inner.getText(), "Cutoff is 64");
        // A displayed modulator changes what the inner label shows and not the text property,
        // which still holds its default. That is why the changed method is not told of it either.
        EXPECT_EQ (label.widget.getProperty (TreskIds::uiLabelText).toString(), "Label text");
        EXPECT_TRUE (callsOf (method).empty());

        // The next round builds its own three widgets, so these go and the call list is emptied.
        panel->removeModulator (&label.widget.getOwner());
        panel->removeModulator (&cutoff.getOwner());
        panel->removeModulator (&hidden.getOwner());
        scriptCalls.clear();
    }
}

// A displaying label that is deleted leaves no listener behind: the next
// change reaches no freed object (AddressSanitizer reports it otherwise).
TEST_F (TreskLabelTest, ADeletedDisplayingLabelIsToldOfNothing)
{
    // Shared by both rounds. The first leaves it at 11, so the move to 10 is a real change in the
    // second round as well.
    auto& cutoff = makeCutoff();

    for (auto* type : labelTypes)
    {
        SCOPED_TRACE (type->toString());
        auto label = makeLabel (*type, { { TreskIds::uiLabelDisplaysAllValues, true } });
        moveTo (cutoff, 10);
        // The hex part is in small letters and has no leading zero: 10 gives a.
        EXPECT_EQ (label.inner.getText(), "cutoff(Cutoff) = 10(a)");

        panel->removeModulator (&label.widget.getOwner());
        // The move is itself the check: moveTo returns after the panel has told its listeners, so
        // a listener left behind would have been called by then.
        moveTo (cutoff, 11);
    }
}

//==============================================================================
// Editing

TEST_F (TreskLabelTest, ReturnCommitsAnEditAndEscapeDiscardsIt)
{
    // Connects the loopback so that sentEvents can show that editing a label sends no MIDI.
    connectLoopback();
    auto* method = scriptMethod ("onText");

    for (auto* type : labelTypes)
    {
        SCOPED_TRACE (type->toString());
        auto label = makeLabel (*type, { { TreskIds::uiLabelEditOnDoubleClick, true },
                                         { TreskIds::uiLabelChangedCbk, "onText" } });
        auto& m = label.widget.getOwner();
        // Made anew in each round, so the counts start at 0 for each label type.
        ModulatorChangeRecorder changes (*panel);
        recordScriptCalls();

        const bool handsValue = *type == TreskIds::uiLabel;
        // Kept for the LCD label, whose modulator value must be the same after the edits; the
        // other label's value must end at 0.
        const double before = m.getModulatorValue();
        int edits = 0;

        // Two edits are needed: after the first the value is 0 already, so the second shows that
        // the change is reported even when the number stays the same.
        for (auto text : { "Hello", "World" })
        {
            typeInto (label.inner, text);
            ++edits;

            EXPECT_EQ (label.widget.getProperty (TreskIds::uiLabelText).toString(), text);
            EXPECT_EQ (label.inner.getText(), text);

            // The label hands 0 over each time, forced: the second time too,
            // though the value is 0 already. The LCD label hands nothing.
            if (handsValue)
                EXPECT_TRUE (pumpUntil ([&] { return changes.count (&m) == edits; }, 3000));
            else
                EXPECT_FALSE (m.getProcessor().isUpdatePending());
        }

        // One call for each commit, with the widget and its full text, in the order of the edits.
        EXPECT_EQ (callsOf (method), (std::vector<std::pair<juce::String, juce::String>> {
                                         { pointerOf (label.widget), "Hello" }, { pointerOf (label.widget), "World" } }));
        EXPECT_EQ (m.getModulatorValue(), handsValue ? 0.0 : before);

        // Escape must bring back the last committed text, World, and not the text from before both
        // edits.
        typeInto (label.inner, "Gone", juce::KeyPress (juce::KeyPress::escapeKey));
        EXPECT_EQ (label.inner.getText(), "World");
        EXPECT_EQ (label.widget.getProperty (TreskIds::uiLabelText).toString(), "World");
        // Still the two calls from the commits. With no update pending either, the discarded edit
        // has left no trace in the script or in the modulator.
        EXPECT_EQ (callsOf (method).size(), 2u);
        EXPECT_FALSE (m.getProcessor().isUpdatePending());
        EXPECT_TRUE (sentEvents().isEmpty()) << sentEvents().joinIntoString (" ");

        panel->removeModulator (&m);
        scriptCalls.clear();
    }
}

TEST_F (TreskLabelTest, OnlyTheLabelsEditorLimitsWhatIsTyped)
{
    struct Case { const juce::Identifier* type; const char* typed; const char* allowed; int maxLength; const char* result; };
    // Characters that are not allowed go before the length is cut: 12a345 becomes 12345 and then
    // 123 at a limit of 3, where cutting first would leave 12. An empty list allows every
    // character, and limits of 0 and -5 cut nothing off here. The LCD label applies neither
    // setting.
    const Case cases[] = {
        { &TreskIds::uiLabel,    "12a345", "0123456789", 3,    "123" },
        { &TreskIds::uiLabel,    "12a345", "",           0,    "12a345" },
        { &TreskIds::uiLabel,    "abcdef", "",           4,    "abcd" },
        { &TreskIds::uiLabel,    "12a345", "0123456789", 1024, "12345" },
        { &TreskIds::uiLabel,    "12a345", "0123456789", -5,   "12345" },
        { &TreskIds::uiLCDLabel, "12a345", "0123456789", 3,    "12a345" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.type->toString() + " " + c.allowed + " " + juce::String (c.maxLength));
        auto label = makeLabel (*c.type, { { TreskIds::uiLabelInputAllowedChars, c.allowed },
                                           { TreskIds::uiLabelInputMaxLength, c.maxLength } });
        // Opened directly and not through typeInto, because the text must be read while the editor
        // is still open.
        label.inner.showEditor();
        auto* editor = label.inner.getCurrentTextEditor();
        ASSERT_NE (editor, nullptr);

        // Typed over the whole text, which the editor starts with selected.
        editor->insertTextAtCaret (c.typed);
        // insertTextAtCaret sends text through the editor's input filter, as typing does; setText
        // would go past it and the limits would not show.
        EXPECT_EQ (editor->getText(), c.result);

        // True discards the edit, so nothing is committed to a label that is about to be removed.
        label.inner.hideEditor (true);
        panel->removeModulator (&label.widget.getOwner());
    }
}

// The editor writes in the label's own font and colours.
TEST_F (TreskLabelTest, TheLabelsEditorTakesTheLabelsFontAndColours)
{
    // In the font text the second field is the height, 21, and the 1 after it makes the font bold,
    // as the checks below confirm.
    auto& label = makeWidgetWithoutMessageAs<TreskLabel> (TreskIds::uiLabel, {
        { TreskIds::uiLabelFont, "<Sans-Serif>;21;1;0;0;0;1;0" },
        { TreskIds::uiLabelTextColour, "ff112233" },
        { TreskIds::uiLabelInputHighlightColour, "ff445566" },
        { TreskIds::uiLabelInputHighlightTextColour, "ff778899" } });

    label.getOwnedLabel().showEditor();
    auto* editor = label.getOwnedLabel().getCurrentTextEditor();
    ASSERT_NE (editor, nullptr);
    EXPECT_FLOAT_EQ (editor->getFont().getHeight(), 21.0f);
    EXPECT_TRUE (editor->getFont().isBold());
    EXPECT_EQ (editor->findColour (juce::TextEditor::textColourId).getARGB(), 0xff112233u);
    EXPECT_EQ (editor->findColour (juce::TextEditor::highlightColourId).getARGB(), 0xff445566u);
    EXPECT_EQ (editor->findColour (juce::TextEditor::highlightedTextColourId).getARGB(), 0xff778899u);
    // An ARGB of 0 is fully transparent, so the label's own background stays visible behind the
    // text being edited.
    EXPECT_EQ (editor->findColour (juce::TextEditor::backgroundColourId).getARGB(), 0u);
    EXPECT_EQ (editor->getName(), "treskLabel");
}

//==============================================================================
// Script members and the changed method

TEST_F (TreskLabelTest, SetAndAppendTellTheChangedMethodEachTimeTheTextChanges)
{
    auto* method = scriptMethod ("onText");

    for (auto* type : labelTypes)
    {
        SCOPED_TRACE (type->toString());
        auto label = makeLabel (*type, { { TreskIds::uiLabelChangedCbk, "onText" } });
        // Needed in each round, because the round before ends with the method marked as failed.
        // The recording is started again for the same reason: its observer is taken away at the
        // end of the round.
        method->setValid (true);
        recordScriptCalls();

        label.setText ("A");
        // The method is given the whole new text, AB, and not the appended part.
        label.appendText ("B");
        EXPECT_EQ (label.widget.getProperty (TreskIds::uiLabelText).toString(), "AB");
        EXPECT_EQ (label.widget.getComponentText(), "AB");

        label.setText ("AB");   // no change
        // The general component member takes the same path as setText, so it is expected to tell
        // the method too.
        label.widget.setComponentText ("C");

        const auto self = pointerOf (label.widget);
        // Four texts were set or appended and three calls are listed after the first: the repeated
        // AB is missing, since it changed nothing.
        EXPECT_EQ (callsOf (method), (std::vector<std::pair<juce::String, juce::String>> {
                                         { self, "A" }, { self, "AB" }, { self, "C" } }));

        // The empty text keeps the method, "-- None" unbinds it.
        label.widget.setProperty (TreskIds::uiLabelChangedCbk, "");
        EXPECT_EQ (label.changedMethod(), method);
        label.widget.setProperty (TreskIds::uiLabelChangedCbk, "-- None");
        EXPECT_EQ (label.changedMethod(), nullptr);
        // The text does change here, so the count staying at 3 is due to the missing binding
        // alone.
        label.setText ("D");
        EXPECT_EQ (callsOf (method).size(), 3u);

        // A method that failed is not called.
        label.widget.setProperty (TreskIds::uiLabelChangedCbk, "onText");
        // The method is bound again first, which leaves its failed state as the one reason why the
        // next text makes no call.
        method->setValid (false);
        label.setText ("E");
        EXPECT_EQ (callsOf (method).size(), 3u);

        // With the text at E the value members still give 1, so the text is not read as a number.
        EXPECT_EQ (label.widget.getComponentValue(), 1.0);
        EXPECT_EQ (label.widget.getComponentMaxValue(), 1.0);
        EXPECT_EQ (label.widget.getComponentMidiValue(), 1);

        panel->removeModulator (&label.widget.getOwner());
        // Removes the observer before the next round installs one through recordScriptCalls.
        panel->getLuaManager()->getMethodManager().callObserver = nullptr;
        scriptCalls.clear();
    }
}

TEST_F (TreskLabelTest, ARestoredTextTellsTheChangedMethodOnceAtLoad)
{
    auto* method = scriptMethod ("onText");
    method->setValid (true);
    // Recording must run before the labels are made, because the call under test happens while the
    // saved properties are applied.
    recordScriptCalls();

    for (auto* type : labelTypes)
    {
        SCOPED_TRACE (type->toString());

        // A saved text of its own: one call, with the text, once all the
        // properties are in (the method is named after the text).
        auto label = makeLabel (*type, { { TreskIds::uiLabelText, "Saved" }, { TreskIds::uiLabelChangedCbk, "onText" } });
        const auto self = pointerOf (label.widget);
        EXPECT_EQ (callsOf (method), (std::vector<std::pair<juce::String, juce::String>> { { self, "Saved" } }));
        EXPECT_EQ (label.inner.getText(), "Saved");
        // Emptied here so that the check on the second label sees its calls alone.
        scriptCalls.clear();

        // The text a new label shows already: nothing changes, nothing is told.
        auto plain = makeLabel (*type, { { TreskIds::uiLabelText, "Label text" }, { TreskIds::uiLabelChangedCbk, "onText" } });
        EXPECT_TRUE (callsOf (method).empty());

        panel->removeModulator (&label.widget.getOwner());
        panel->removeModulator (&plain.widget.getOwner());
        scriptCalls.clear();
    }

    panel->getLuaManager()->getMethodManager().callObserver = nullptr;
}

//==============================================================================
// Painting

TEST_F (TreskLabelTest, TheLabelFillsInsideItsOutlineOnlyWhereThereIsRoom)
{
    // A negative x means that there is no such point. For outlined the check is then skipped; for
    // filled the whole picture must be free of green.
    struct Case { int w, h, outline; juce::Point<int> outlined, filled; };
    // An outline of 3 takes 6 pixels from each dimension: at 40 x 20 a fill of 34 x 14 remains,
    // which holds the point (20, 10). With no outline the fill reaches the corner (0, 0).
    const Case cases[] = {
        { 5, 20, 3, { 2, 10 }, { -1, -1 } },   // 6 is not less than 5: no fill
        { 40, 20, 3, { 1, 1 }, { 20, 10 } },
        { 40, 20, 0, { -1, -1 }, { 0, 0 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.w) + "x" + juce::String (c.h) + " outline " + juce::String (c.outline));
        auto& label = makeWidgetWithoutMessageAs<TreskLabel> (TreskIds::uiLabel, {
            { TreskIds::componentLabelVisible, false }, { TreskIds::uiLabelOutline, c.outline },
            { TreskIds::uiLabelBgColour, "ff00ff00" }, { TreskIds::uiLabelOutlineColour, "ffff0000" } });
        label.setSize (c.w, c.h);

        // The widget's own painting, behind the inner label.
        juce::Image image (juce::Image::ARGB, c.w, c.h, true);
        {
            // The Graphics object ends with this block, before the pixels are read, so that
            // drawing is complete for image types that finish it late. Calling paint directly
            // leaves out the child components.
            juce::Graphics g (image);
            label.paint (g);
        }

        // Counts exact matches over the whole picture, since a single test point could miss a
        // narrow strip of fill.
        int green = 0;
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x)
                green += image.getPixelAt (x, y).getARGB() == 0xff00ff00u ? 1 : 0;

        if (c.filled.x < 0)
            EXPECT_EQ (green, 0);
        else
            EXPECT_EQ (image.getPixelAt (c.filled.x, c.filled.y).getARGB(), 0xff00ff00u);

        if (c.outlined.x >= 0)
            EXPECT_EQ (image.getPixelAt (c.outlined.x, c.outlined.y).getARGB(), 0xffff0000u);

        // The inner label keeps its text clear of the outline by a border of the same thickness on
        // all four sides.
        EXPECT_EQ (label.getOwnedLabel().getBorderSize(), juce::BorderSize<int> (c.outline));
        panel->removeModulator (&label.getOwner());
    }
}

TEST_F (TreskLabelTest, AFittedFontFollowsTheWholeWidgetsHeight)
{
    for (auto* type : labelTypes)
    {
        SCOPED_TRACE (type->toString());
        auto label = makeLabel (*type, { { TreskIds::uiLabelFitFont, true } });
        label.widget.setSize (88, 40);
        // The font is 0.95 of the widget's full height: 40 gives 38. Taken from the inner label,
        // which is 26 high, it would be 24.7.
        EXPECT_FLOAT_EQ (label.inner.getFont().getHeight(), 38.0f);
        // The inner label starts 14 pixels down and gets the rest of the height, 40 - 14 = 26,
        // over the full width.
        EXPECT_EQ (label.inner.getBounds(), juce::Rectangle<int> (0, 14, 88, 26));

        label.widget.setProperty (TreskIds::uiLabelFitFont, false);
        label.widget.setSize (88, 60);
        // At a height of 60 a fitted font would be 0.95 * 60 = 57, so any other height shows that
        // the font has stopped following the widget.
        EXPECT_NE (label.inner.getFont().getHeight(), 57.0f);
        panel->removeModulator (&label.widget.getOwner());
    }
}

TEST_F (TreskLabelTest, TheLCDLabelDrawsItsTextInABuiltInFontOnARoundedPanel)
{
    auto& lcd = makeWidgetWithoutMessageAs<TreskLCDLabel> (TreskIds::uiLCDLabel, { { TreskIds::componentLabelVisible, false } });
    auto& inner = lcd.getOwnedLabel();

    // These checks fix what a new LCD label looks like with its saved properties left out: size,
    // text, font number 5 at a height of 18, and the green of its characters.
    EXPECT_EQ (lcd.getBounds().getWidth(), 96);
    EXPECT_EQ (lcd.getBounds().getHeight(), 32);
    EXPECT_EQ (inner.getText(), "Label text");
    EXPECT_EQ (inner.getFont().getTypefaceName(), TreskFontManager::getBuiltInFont (5).getTypefaceName());
    EXPECT_FLOAT_EQ (inner.getFont().getHeight(), 18.0f);
    EXPECT_EQ (inner.findColour (juce::Label::textColourId).getARGB(), 0xff56c312u);

    auto image = snapshotOf (lcd);
    EXPECT_EQ (image.getPixelAt (0, 0).getAlpha(), 0);          // outside the rounded corner
    // A point near the left edge at half height, away from the rounded corners, where the black
    // panel shows.
    EXPECT_EQ (image.getPixelAt (3, 16).getARGB(), 0xff000000u);

    lcd.setProperty (TreskIds::uiLabelText, "88");
    image = snapshotOf (lcd);
    bool green = false;
    // Stops at the first hit. A near match is enough, because smoothed character edges blend the
    // text colour with the black behind it.
    for (int y = 0; y < image.getHeight() && ! green; ++y)
        for (int x = 0; x < image.getWidth() && ! green; ++x)
            green = isNear (image.getPixelAt (x, y), juce::Colour (0xff56c312));
    EXPECT_TRUE (green);

    // A white outline 2 thick along the edge; the fill moves in by 2.
    lcd.setProperty (TreskIds::uiLabelOutline, 2);
    lcd.setProperty (TreskIds::uiLabelOutlineColour, "0xffffffff");
    image = snapshotOf (lcd);
    // The line runs centred on the edge, so 1 of its 2 pixels falls inside the picture: pixel 0 is
    // white, pixel 1 is a clear gap, and the fill begins at pixel 2, which makes pixel 3 black.
    EXPECT_TRUE (isNear (image.getPixelAt (0, 16), juce::Colours::white)) << image.getPixelAt (0, 16).toString();
    EXPECT_EQ (image.getPixelAt (1, 16).getAlpha(), 0) << image.getPixelAt (1, 16).toString();
    EXPECT_EQ (image.getPixelAt (3, 16).getARGB(), 0xff000000u);
    EXPECT_TRUE (isNear (image.getPixelAt (48, 0), juce::Colours::white)) << image.getPixelAt (48, 0).toString();
}

TEST_F (TreskLabelTest, TheLCDFontIsTheBuiltInFontOfItsNumberAtAHeightWithinLimits)
{
    auto& lcd = makeWidgetWithoutMessageAs<TreskLCDLabel> (TreskIds::uiLCDLabel);
    auto& inner = lcd.getOwnedLabel();

    // The numbers 0 to 10 each name a built-in font; changing the number must leave the height
    // alone.
    for (int index = 0; index <= 10; ++index)
    {
        lcd.setProperty (TreskIds::uiLCDLabelFont, index);
        EXPECT_EQ (inner.getFont().getTypefaceName(), TreskFontManager::getBuiltInFont (index).getTypefaceName()) << index;
        EXPECT_FLOAT_EQ (inner.getFont().getHeight(), 18.0f) << index;
    }

    // A number the font manager does not know gives its empty font, at the height.
    for (int index : { 11, -1 })
    {
        lcd.setProperty (TreskIds::uiLCDLabelFont, index);
        EXPECT_EQ (inner.getFont().getTypefaceName(), juce::Font().getTypefaceName()) << index;
        EXPECT_FLOAT_EQ (inner.getFont().getHeight(), 18.0f) << index;
    }

    // The height is a juce::var because the property accepts numbers as well as text, and the
    // table holds both.
    struct Case { juce::var height; float expected; };
    // Heights are held between 0.1 and 10000, so 20000 comes down and -3 goes up. A text without a
    // finite number, such as 1e400, which is beyond a double, gives the default of 18 and not the
    // height before it, which was 0.1.
    const Case cases[] = {
        { 0, 0.1f }, { 20000, 10000.0f }, { 24.5, 24.5f }, { -3, 0.1f }, { "nan", 18.0f }, { "1e400", 18.0f },
    };

    // The loop above ends on an unknown font number, so a known one is set again before the font
    // name is checked along with each height.
    lcd.setProperty (TreskIds::uiLCDLabelFont, 1);
    for (const auto& c : cases)
    {
        lcd.setProperty (TreskIds::uiLCDLabelFontHeight, c.height);
        EXPECT_FLOAT_EQ (inner.getFont().getHeight(), c.expected) << c.height.toString();
        EXPECT_EQ (inner.getFont().getTypefaceName(), TreskFontManager::getBuiltInFont (1).getTypefaceName());
    }
}

//==============================================================================
// Texts that the editor does not take whole

TEST_F (TreskLabelTest, TheEditorOpensReadOnlyOnTheStartOfATextItDoesNotLayOutInBoundsAndTheTextStaysWhole)
{
    // A text too long for the editor, or one that at the label's font of
    // 10,000 pixels passes the framework's drawing range (the glyphs of a
    // line are drawn however far outside; 2,000 of them reach 14 million
    // pixels), shows by its start, read-only; the label's text stays whole.
    const auto huge = TreskHugeTexts::issueText();
    const auto wide = TreskHugeTexts::words (1, 2000);
    struct Case { const char* name; const juce::Identifier* type; juce::String text; const char* font; bool whole; };
    // The same 2,000 characters are cut at 10,000 pixels and whole at 14, and three characters are
    // whole at 10,000. So neither length nor font height decides alone; it is the space that the
    // text takes when laid out.
    const Case cases[] = {
        { "the issue's text", &TreskIds::uiLabel, huge, nullptr, false },
        { "the issue's text", &TreskIds::uiLCDLabel, huge, nullptr, false },
        { "2,000 characters at 10,000 pixels", &TreskIds::uiLabel, wide, "<Sans-Serif>;10000;0;0;0;0;1;0", false },
        { "2,000 characters at 10,000 pixels", &TreskIds::uiLCDLabel, wide, "10000", false },
        { "2,000 characters at 14 pixels", &TreskIds::uiLabel, wide, nullptr, true },
        { "a short text at 10,000 pixels", &TreskIds::uiLCDLabel, "LCD", "10000", true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.type->toString() + ", " + c.name);
        const bool lcd = *c.type == TreskIds::uiLCDLabel;
        auto label = makeLabel (*c.type, { { TreskIds::uiLabelEditOnSingleClick, true },
                                           { TreskIds::uiLabelInputMaxLength, 8192 } });
        // The plain label takes its height from the second field of a font text, the LCD label
        // from a property of its own. A null font keeps the default.
        if (c.font != nullptr)
            label.widget.setProperty (lcd ? TreskIds::uiLCDLabelFontHeight : TreskIds::uiLabelFont, c.font);
        label.setText (c.text);
        // Delivers what the text change has queued before the editor opens, so that no older
        // message arrives during the edit.
        drainMessages();

        label.inner.showEditor();
        auto* editor = label.inner.getCurrentTextEditor();
        ASSERT_NE (editor, nullptr);
        EXPECT_EQ (editor->isReadOnly(), ! c.whole);
        // A whole text must match exactly and stay editable. For a shortened one the last shown
        // character is dropped before comparing, so it may be a mark that is not part of the text.
        if (c.whole)
            EXPECT_EQ (editor->getText(), c.text);
        else
            EXPECT_TRUE (c.text.startsWith (editor->getText().dropLastCharacters (1)));

        TreskHugeTexts::expectBounded (*editor);
        TreskHugeTexts::painted (label.widget);

        // Return matters most for the shortened cases: the editor holds just the start of the
        // text, and committing that would lose the rest.
        editor->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
        EXPECT_TRUE (pumpUntil ([&] { return label.inner.getCurrentTextEditor() == nullptr; }, 3000));
        // Compared inside EXPECT_TRUE, which keeps a failure from printing the whole huge text.
        EXPECT_TRUE (label.widget.getProperty (TreskIds::uiLabelText).toString() == c.text);
        EXPECT_TRUE (label.widget.getComponentText() == c.text);

        panel->removeModulator (&label.widget.getOwner());
    }
}

TEST_F (TreskLabelTest, WhatIsTypedOrPastedStopsWhereTheEditorWouldPassItsBounds)
{
    // Typed into a text the editor takes: at 10,000 pixels a character is
    // some 6,000 pixels wide, and the 8,192 characters the label allows
    // would pass the framework's drawing range 6 times.
    const auto pasted = TreskHugeTexts::words (1, 8192);

    for (auto* type : labelTypes)
    {
        SCOPED_TRACE (type->toString());
        const bool lcd = *type == TreskIds::uiLCDLabel;
        // The label's own limit is set as high as the pasted length, 8192, to leave room for the
        // editor's bounds to act first.
        auto label = makeLabel (*type, { { TreskIds::uiLabelInputMaxLength, 8192 } });
        label.widget.setProperty (lcd ? TreskIds::uiLCDLabelFontHeight : TreskIds::uiLabelFont,
                                  lcd ? "10000" : "<Sans-Serif>;10000;0;0;0;0;1;0");
        label.setText ("ab");
        drainMessages();

        label.inner.showEditor();
        auto* editor = label.inner.getCurrentTextEditor();
        ASSERT_NE (editor, nullptr);
        ASSERT_FALSE (editor->isReadOnly());
        // Places the caret between a and b, so the checks can tell whether the text on both sides
        // of it survives the paste.
        editor->setCaretPosition (1);
        editor->insertTextAtCaret (pasted);

        const auto text = editor->getText();
        // Some of the paste must go in and some must be left out: refusing it whole would leave a
        // length of 2.
        EXPECT_GT (text.length(), 2);
        EXPECT_LT (text.length(), 2 + pasted.length());
        // The kept part of the paste sits at the caret, and the cut falls on the pasted text: the
        // b that stood behind the caret is still at the end.
        EXPECT_TRUE (text.startsWith ("aw") && text.endsWith ("wb"));
        TreskHugeTexts::expectBounded (*editor);
        TreskHugeTexts::painted (label.widget);

        // Once full, a key adds nothing; the edit is taken as it stands
        // (without a display the editor has no focus, and a change message
        // would end the edit as a focus loss: it ends before that).
        editor->insertTextAtCaret ("w");
        EXPECT_EQ (editor->getText(), text);
        // False commits the edit at once, without a key or a message, so the property must now
        // equal what the editor showed.
        label.inner.hideEditor (false);
        EXPECT_EQ (label.widget.getProperty (TreskIds::uiLabelText).toString(), text);

        panel->removeModulator (&label.widget.getOwner());
    }
}
