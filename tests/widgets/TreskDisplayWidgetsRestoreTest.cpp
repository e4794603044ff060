// The text and display widgets as the factory makes them: their defaults,
// and a restore that sets each inner component up once.
#include "TreskWidgetFixture.h"

#include "panel/TreskPanelResourceManager.h"
#include "widgets/TreskArrow.h"
#include "widgets/TreskHyperlink.h"
#include "widgets/TreskImage.h"
#include "widgets/TreskLCDLabel.h"
#include "widgets/TreskLabel.h"
#include "widgets/TreskProgressBar.h"

#include <map>

using TreskDisplayWidgetsRestoreTest = TreskWidgetTest;

// Each case builds a modulator, sets two of its flags by hand and then puts a widget of the type
// into it through replaceComponent, so the checks see what the widget changed. The five display
// types turn the modulator static and take it out of the export; the hyperlink leaves both flags
// as they were.
TEST_F (TreskDisplayWidgetsRestoreTest, EachTypeStartsWithItsSizeAndLeavesOrMakesItsModulatorStatic)
{
    // makesStatic serves two checks: it is the static flag expected afterwards, and its negation
    // is the expected export flag. The size and the text are what a widget has when its saved tree
    // names nothing but its type.
    struct Case { const juce::Identifier* type; int w, h; bool makesStatic; const char* text; };
    const Case cases[] = {
        { &TreskIds::uiLabel,       88,  24,  true,  "Label text" },
        { &TreskIds::uiLCDLabel,    96,  32,  true,  "Label text" },
        { &TreskIds::uiImage,       128, 128, true,  "" },
        { &TreskIds::uiArrow,       32,  96,  true,  "" },
        { &TreskIds::uiProgressBar, 128, 32,  true,  "" },
        { &TreskIds::uiHyperlink,   128, 48,  false, "False" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.type->toString());

        // The flags a modulator had before its widget was made.
        TreskComponentFactory::unregisterType (*c.type);   // the fixture's test widget
        auto* m = panel->createNewModulator (*c.type);
        // Both flags start at the opposite of what a static widget leaves behind. A label has to
        // turn false/true into true/false, while the hyperlink's false/true must come through
        // untouched, so a widget that writes nothing and one that writes are told apart.
        m->setProperty (TreskIds::modulatorIsStatic, false);
        m->setProperty (TreskIds::modulatorVstExported, true);
        m->replaceComponent (savedWidget (*c.type));
        auto* widget = m->getComponent();
        // An ASSERT, because the lines below dereference the widget; a failure here ends the test,
        // with the traced type name in its message.
        ASSERT_NE (widget, nullptr);

        EXPECT_EQ (TreskComponentFactory::getComponentTypeName (widget), *c.type);
        EXPECT_TRUE (TreskComponentFactory::isOfType (widget, *c.type));
        // The counterpart of the check above: isOfType has to refuse another type as well, or an
        // answer that is always true would pass.
        EXPECT_FALSE (TreskComponentFactory::isOfType (widget, TreskIds::uiCustomComponent));
        EXPECT_EQ (widget->getWidth(), c.w);
        EXPECT_EQ (widget->getHeight(), c.h);
        EXPECT_EQ ((bool) m->getProperty (TreskIds::modulatorIsStatic), c.makesStatic);
        EXPECT_EQ ((bool) m->getProperty (TreskIds::modulatorVstExported), ! c.makesStatic);
        EXPECT_EQ (widget->getComponentText(), c.text);

        // The label properties are checked for the two label types alone; the other four rows have
        // no expectations for them.
        if (*c.type == TreskIds::uiLabel || *c.type == TreskIds::uiLCDLabel)
        {
            EXPECT_EQ (widget->getProperty (TreskIds::uiLabelText).toString(), "Label text");
            EXPECT_EQ (widget->getProperty (TreskIds::uiLabelDisplayFormat).toString(), "%n(%N) = %v(%h)");
            EXPECT_EQ (widget->getProperty (TreskIds::uiLabelChangedCbk).toString(), "-- None");
            EXPECT_EQ ((int) widget->getProperty (TreskIds::uiLabelInputMaxLength), 1024);
        }
    }
}

TEST_F (TreskDisplayWidgetsRestoreTest, ASavedWidgetComesBackWithItsProperties)
{
    // Three properties are saved and the rest left out, so the test can tell restored values from
    // a new label's own. The font string carries the height 20 and the bold style that are checked
    // on the inner label.
    const auto saved = savedWidget (TreskIds::uiLabel, { { TreskIds::uiLabelText, "Saved" },
                                                         { TreskIds::uiLabelFont, "<Sans-Serif>;20;1;0;0;0;1;0" },
                                                         { TreskIds::uiLabelTextColour, "ff040506" } });
    // The cast is to a reference, so a widget of another class throws std::bad_cast here instead
    // of giving a null pointer to the lines below.
    auto& label = dynamic_cast<TreskLabel&> (makeWidgetFromTree (saved));
    EXPECT_EQ (label.getOwnedLabel().getText(), "Saved");
    EXPECT_FLOAT_EQ (label.getOwnedLabel().getFont().getHeight(), 20.0f);
    EXPECT_TRUE (label.getOwnedLabel().getFont().isBold());
    EXPECT_EQ (label.getOwnedLabel().findColour (juce::Label::textColourId).getARGB(), 0xff040506u);

    // What a fresh label writes stays where the saved tree is silent.
    EXPECT_EQ (label.getProperty (TreskIds::uiLabelDisplayFormat).toString(), "%n(%N) = %v(%h)");
}

//==============================================================================
namespace
{
    /** A widget that records the work it does, piece by piece. */
    template <class Widget>
    class Counted : public Widget
    {
    public:
        using Widget::Widget;

        // Each set bit from 8 to 31 counts as one piece, then the call goes on to the widget,
        // which does the work. A mask of 0x300 adds one to pieces 8 and 9; a mask of 0x01 adds
        // nothing. A call made inside Widget's constructor is not counted, since virtual calls
        // there don't reach this class yet.
        void performWork (juce::uint32 work) override
        {
            // Bits 0 to 7 are passed on but not counted. The shifted 1 is unsigned because bit 31
            // would not fit a signed int.
            for (int bit = 8; bit < 32; ++bit)
                if ((work & (1u << bit)) != 0)
                    ++done[bit];
            Widget::performWork (work);
        }

        // A piece gets an entry the first time it is asked for, so empty() means that no piece was
        // done and size() is the number of different pieces, however often they ran.
        std::map<int, int> done;   // the widget's own work bits
    };

    using SavedDisplayProperties = std::initializer_list<std::pair<juce::Identifier, juce::var>>;

    /** One type: its saved tree with every property of its own set, what its
        inner component shows before and after the restore, and a colour to
        edit later. */
    struct RestoreRow
    {
        const char* name;
        const juce::Identifier* type;
        // An initializer_list doesn't own its elements. Their array lives as long as the row that
        // was initialised in place, so a row copied out of the table must not outlive the table.
        SavedDisplayProperties saved;
        // Takes the factory's place for this test, since the widget has to be the counting
        // subclass and not the plain one.
        std::function<std::unique_ptr<TreskComponent> (TreskModulator&)> make;
        // Reaches the counters through the base class. It must be made from the same Widget as
        // make, or the cast inside throws.
        std::function<std::map<int, int>& (TreskComponent&)> done;
        std::function<void (TreskComponent&)> beforeRestore, afterRestore;
        // The property edited after the restore. The image row saves no colour of its own, so it
        // uses the colour of the name label.
        juce::Identifier colour;
        const char* newColour;
        // Keeps the row from passing with nothing counted: the loop that wants every count to be 1
        // also succeeds on an empty map. The arrow's 0 asks for no piece at all.
        int ownPiecesAtLeast;
    };

    template <class Widget>
    std::function<std::unique_ptr<TreskComponent> (TreskModulator&)> maker()
    {
        return [] (TreskModulator& m) { return std::make_unique<Counted<Widget>> (m); };
    }

    // The return type is written out on purpose. Without it the lambda would return a copy of the
    // map, and clearing or reading that copy would say nothing about the widget.
    template <class Widget>
    std::function<std::map<int, int>& (TreskComponent&)> counts()
    {
        return [] (TreskComponent& w) -> std::map<int, int>& { return dynamic_cast<Counted<Widget>&> (w).done; };
    }

    // findColour falls back to the look-and-feel when the component has no colour of its own, so
    // the checks for a colour not set yet ask isColourSpecified instead.
    juce::uint32 argb (const juce::Component& c, int id) { return c.findColour (id).getARGB(); }
}

// Restoring a tree with every property set does each piece of a widget's
// work once, at the end: the inner component shows nothing of the saved
// tree before, all of it after; a later colour edit does that piece alone.
// Neither leaves an undo step or an unsaved change.
TEST_F (TreskDisplayWidgetsRestoreTest, ARestoredWidgetSetsItsInnerComponentUpOnce)
{
    {
        // The picture for the image row, red all over. It has to be a resource of the panel before
        // that row is restored, because the saved tree names it "pic", the file's name without its
        // extension.
        juce::Image picture (juce::Image::ARGB, 4, 4, true);
        picture.clear (picture.getBounds(), juce::Colours::red);
        juce::MemoryOutputStream out;
        juce::PNGImageFormat().writeImageToStream (picture, out);
        auto file = home.getChildFile ("src/pic.png");
        file.getParentDirectory().createDirectory();
        ASSERT_TRUE (file.replaceWithData (out.getData(), out.getDataSize()));
        ASSERT_TRUE (panel->getResourceManager().addResource (file).wasOk());
    }

    using namespace TreskIds;

    const RestoreRow rows[] = {
        { "label", &uiLabel,
          { { uiLabelBgColour, "ff010203" }, { uiLabelTextColour, "ff040506" }, { uiLabelOutline, 2 },
            { uiLabelOutlineColour, "ff070809" }, { uiLabelJustification, "topLeft" }, { uiLabelFitFont, true },
            { uiLabelFont, "<Sans-Serif>;20;1;0;0;0;1;0" }, { uiLabelText, "Saved" }, { uiLabelDisplaysAllValues, true },
            { uiLabelDisplayFormat, "%n" }, { uiLabelInputHighlightTextColour, "ff111111" },
            { uiLabelInputHighlightColour, "ff222222" }, { uiLabelEditOnSingleClick, true },
            { uiLabelEditOnDoubleClick, true }, { uiLabelEditFocusDiscardsChanges, false },
            { uiLabelInputAllowedChars, "abc" }, { uiLabelInputMaxLength, 7 }, { uiLabelChangedCbk, "-- None" } },
          maker<TreskLabel>(), counts<TreskLabel>(),
          [] (TreskComponent& w)
          {
              // The small "l" matters: a new widget's text property is "Label text", so finding
              // "label text" shows that not even the defaults have reached the inner label yet.
              auto& inner = dynamic_cast<TreskLabel&> (w).getOwnedLabel();
              EXPECT_EQ (inner.getText(), "label text");
              EXPECT_FLOAT_EQ (inner.getFont().getHeight(), 15.0f);
              EXPECT_FALSE (inner.isColourSpecified (juce::Label::textColourId));
          },
          [] (TreskComponent& w)
          {
              auto& inner = dynamic_cast<TreskLabel&> (w).getOwnedLabel();
              EXPECT_EQ (inner.getText(), "Saved");
              EXPECT_TRUE (inner.getFont().isBold());
              // With uiLabelFitFont on, the saved height of 20 gives way to one taken from the
              // label's height: 24 * 0.95 = 22.8. The bold style of the saved font stays.
              EXPECT_FLOAT_EQ (inner.getFont().getHeight(), 24.0f * 0.95f);
              EXPECT_EQ (argb (inner, juce::Label::backgroundColourId), 0xff010203u);
              EXPECT_EQ (argb (inner, juce::Label::textColourId), 0xff040506u);
              // The one saved text colour goes to two places, the label and the editor that opens
              // in it, so both colour ids are checked.
              EXPECT_EQ (argb (inner, juce::TextEditor::textColourId), 0xff040506u);
              EXPECT_EQ (argb (inner, juce::Label::outlineColourId), 0xff070809u);
              EXPECT_EQ (argb (inner, juce::TextEditor::highlightColourId), 0xff222222u);
              EXPECT_EQ (argb (inner, juce::TextEditor::highlightedTextColourId), 0xff111111u);
              EXPECT_EQ (inner.getBorderSize(), juce::BorderSize<int> (2));
              EXPECT_EQ (inner.getJustificationType(), juce::Justification (juce::Justification::topLeft));
              EXPECT_TRUE (inner.isEditableOnSingleClick());
              EXPECT_TRUE (inner.isEditableOnDoubleClick());
              EXPECT_FALSE (inner.doesLossOfFocusDiscardChanges());
          },
          uiLabelTextColour, "ff0000aa", 4 },

        { "LCD label", &uiLCDLabel,
          { { uiLabelBgColour, "ff010203" }, { uiLabelTextColour, "ff040506" }, { uiLabelOutline, 2 },
            { uiLabelOutlineColour, "ff070809" }, { uiLabelJustification, "topLeft" }, { uiLabelFitFont, false },
            { uiLCDLabelFont, 3 }, { uiLCDLabelFontHeight, 30 }, { uiLabelText, "Saved" },
            { uiLabelDisplaysAllValues, true }, { uiLabelDisplayFormat, "%n" },
            { uiLabelInputHighlightTextColour, "ff111111" }, { uiLabelInputHighlightColour, "ff222222" },
            { uiLabelEditOnSingleClick, true }, { uiLabelEditOnDoubleClick, true },
            { uiLabelEditFocusDiscardsChanges, false }, { uiLabelInputAllowedChars, "abc" },
            { uiLabelInputMaxLength, 7 }, { uiLabelChangedCbk, "-- None" } },
          maker<TreskLCDLabel>(), counts<TreskLCDLabel>(),
          [] (TreskComponent& w)
          {
              auto& inner = dynamic_cast<TreskLCDLabel&> (w).getOwnedLabel();
              EXPECT_EQ (inner.getText(), "LCD TEST");
              EXPECT_FLOAT_EQ (inner.getFont().getHeight(), 16.0f);
              EXPECT_NE (inner.getFont().getTypefaceName(), TreskFontManager::getBuiltInFont (5).getTypefaceName());
          },
          [] (TreskComponent& w)
          {
              auto& inner = dynamic_cast<TreskLCDLabel&> (w).getOwnedLabel();
              EXPECT_EQ (inner.getText(), "Saved");
              EXPECT_EQ (inner.getFont().getTypefaceName(), TreskFontManager::getBuiltInFont (3).getTypefaceName());
              // uiLabelFitFont is off in this row, so the saved height of 30 is used as it is,
              // although the typeface is picked by its number, 3.
              EXPECT_FLOAT_EQ (inner.getFont().getHeight(), 30.0f);
              EXPECT_EQ (argb (inner, juce::Label::textColourId), 0xff040506u);
              EXPECT_EQ (argb (inner, juce::TextEditor::highlightColourId), 0xff222222u);
              // Unlike the plain label, the LCD label doesn't hand the saved background to its
              // inner label, whose background stays fully transparent.
              EXPECT_EQ (argb (inner, juce::Label::backgroundColourId), 0u);
              EXPECT_EQ (inner.getJustificationType(), juce::Justification (juce::Justification::topLeft));
              EXPECT_TRUE (inner.isEditableOnSingleClick());
          },
          uiLabelTextColour, "ff0000aa", 4 },

        { "image", &uiImage, { { uiImageResource, "pic" } },
          maker<TreskImage>(), counts<TreskImage>(),
          [] (TreskComponent& w) { EXPECT_FALSE (dynamic_cast<TreskImage&> (w).getImage().isValid()); },
          [] (TreskComponent& w)
          {
              auto& image = dynamic_cast<TreskImage&> (w).getImage();
              // An ASSERT inside a lambda leaves the lambda and not the test, so the row's
              // counters are still checked after a failure here.
              ASSERT_TRUE (image.isValid());
              EXPECT_EQ (image.getPixelAt (1, 1).getARGB(), 0xffff0000u);
          },
          componentLabelColour, "ff0000aa", 1 },

        { "arrow", &uiArrow,
          { { uiArrowColour, "ff0000ff" }, { uiArrowLineThickness, 4 }, { uiArrowHeadWidth, 12 },
            { uiArrowHeadHeight, 20 }, { uiArrowOrientation, 2 }, { uiArrowRotation, 45 }, { uiArrowStokeThickness, 3 } },
          maker<TreskArrow>(), counts<TreskArrow>(),
          [] (TreskComponent&) {},
          [] (TreskComponent& w)
          {
              auto& arrow = dynamic_cast<TreskArrow&> (w);
              EXPECT_FALSE (arrow.getArrowPath().isEmpty());
              // The saved rotation of 45 is what makes the transform differ from the identity.
              EXPECT_FALSE (arrow.getArrowTransform().isIdentity());
          },
          uiArrowColour, "ff0000aa", 0 },

        { "progress bar", &uiProgressBar,
          { { uiProgressBarForegroundColour, "ff102030" }, { uiProgressBarBackgroundColour, "ff405060" },
            { uiProgressBarDisplayPercent, false } },
          maker<TreskProgressBar>(), counts<TreskProgressBar>(),
          [] (TreskComponent& w)
          {
              auto& bar = dynamic_cast<TreskProgressBar&> (w).getOwnedProgressBar();
              EXPECT_FALSE (bar.isColourSpecified (juce::ProgressBar::foregroundColourId));
              EXPECT_FALSE (bar.isColourSpecified (juce::ProgressBar::backgroundColourId));
          },
          [] (TreskComponent& w)
          {
              auto& bar = dynamic_cast<TreskProgressBar&> (w).getOwnedProgressBar();
              EXPECT_EQ (argb (bar, juce::ProgressBar::foregroundColourId), 0xff102030u);
              EXPECT_EQ (argb (bar, juce::ProgressBar::backgroundColourId), 0xff405060u);
          },
          uiProgressBarForegroundColour, "ff0000aa", 2 },

        { "hyperlink", &uiHyperlink,
          { { uiButtonContent, "A=1\nB=2\nC=3" }, { uiHyperlinkColour, "ff0a0b0c" },
            { uiHyperlinkFont, "<Sans-Serif>;20;0;1;0;0;1;0" }, { uiHyperlinkFitTextToSize, false },
            { uiHyperlinkTextJustification, "left" }, { uiHyperlinkOpensUrl, true },
            { uiHyperlinkUrl, "https://example.org/saved" } },
          maker<TreskHyperlink>(), counts<TreskHyperlink>(),
          [] (TreskComponent& w)
          {
              auto& button = dynamic_cast<TreskHyperlink&> (w).getOwnedButton();
              EXPECT_EQ (button.getTooltip(), "");
              EXPECT_FALSE (button.isColourSpecified (juce::HyperlinkButton::textColourId));
              EXPECT_EQ (dynamic_cast<TreskHyperlink&> (w).getValueMap().getMap().size(), 0);
          },
          [] (TreskComponent& w)
          {
              auto& link = dynamic_cast<TreskHyperlink&> (w);
              auto& button = link.getOwnedButton();
              // The content has three lines of name and value. The button shows the name of the
              // first, and the highest modulator value is 2 because the entries are counted from
              // 0, not taken from the values 1 to 3.
              EXPECT_EQ (button.getButtonText(), "A");
              EXPECT_EQ (link.getValueMap().getMap().size(), 3);
              EXPECT_EQ (button.getTooltip(), "https://example.org/saved");
              EXPECT_EQ (argb (button, juce::HyperlinkButton::textColourId), 0xff0a0b0cu);
              EXPECT_EQ (link.getOwner().getMaxModulatorValue(), 2.0);
          },
          uiHyperlinkColour, "ff0000aa", 4 },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        // Read before the modulator is made, so the comparison at the end of the row covers making
        // it, the restore and the colour edit together.
        const int changesBefore = panel->getChangeCounter();

        auto* m = panel->createNewModulator (*row.type);
        auto made = row.make (*m);
        // The plain pointer is taken before the move, which leaves made empty. The modulator owns
        // the widget from then on, and the reference to the counters stays valid as long as the
        // widget does.
        auto* widget = made.get();
        m->setComponent (std::move (made));
        auto& done = row.done (*widget);

        EXPECT_TRUE (done.empty()) << "work done before the restore";
        row.beforeRestore (*widget);

        widget->restoreState (savedWidget (*row.type, row.saved));
        row.afterRestore (*widget);

        for (auto& [bit, times] : done)
            EXPECT_EQ (times, 1) << "piece " << bit;
        EXPECT_GE ((int) done.size(), row.ownPiecesAtLeast);

        // Without this the edit would add to the restore's counts, and a piece done once more
        // would read as 2.
        done.clear();
        widget->setProperty (row.colour, row.newColour);
        // At most one and not exactly one, as an edit may be handled without any of the bits that
        // are counted.
        EXPECT_LE ((int) done.size(), 1) << "a colour edit did more than its piece";
        for (auto& [bit, times] : done)
            EXPECT_EQ (times, 1) << "piece " << bit;

        EXPECT_TRUE (undoHistoryIsEmpty());
        EXPECT_EQ (panel->getChangeCounter(), changesBefore);
    }
}
