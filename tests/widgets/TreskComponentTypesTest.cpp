/*
 * Checks how names turn into objects: a saved type name into a widget class, a slider style name
 * into its number, and a look-and-feel or colour scheme name into a JUCE object. Widgets come from
 * the factory directly or from a saved tree, with the fixture's modulator as their owner, and the
 * factory's type questions are then asked of the result. Both loops that make widgets empty the
 * modulator's tree after each round, so no round sees what the one before left there. The
 * look-and-feel test needs no panel and is a plain TEST.
 */
#include "../panel/TreskPanelFixture.h"

#include "modulators/TreskModulator.h"
#include "widgets/TreskComponentFactory.h"
#include "widgets/TreskCustomComponent.h"
#include "widgets/TreskMidiKeyboard.h"
#include "widgets/TreskXYSurface.h"
#include "widgets/TreskLookAndFeelNames.h"

namespace
{
    class TreskComponentTypesTest : public TreskPanelTest
    {
    protected:
        void SetUp() override
        {
            TreskPanelTest::SetUp();
            panel = &makePanel();
            editorOf (*panel);
            modulator = std::make_unique<TreskModulator> (*panel);
        }

        void TearDown() override
        {
            // The modulator was built on a reference to the panel, so it goes before the base
            // class tears down.
            modulator.reset();
            TreskPanelTest::TearDown();
        }

        TreskPanel* panel = nullptr;
        std::unique_ptr<TreskModulator> modulator;
    };

    // A cast to a reference throws std::bad_cast when the object is no V4 look and feel, so a
    // wrong class fails the test instead of yielding a scheme.
    juce::LookAndFeel_V4::ColourScheme schemeOf (juce::LookAndFeel& l)
    {
        return dynamic_cast<juce::LookAndFeel_V4&> (l).getCurrentColourScheme();
    }
}

TEST_F (TreskComponentTypesTest, FactoryMakesEachTypeAndKeepsTheSavedTree)
{
    enum Made { custom, keyboard, surface };
    struct Case
    {
        juce::String type;
        Made made;
        juce::Identifier typeName;   // what getComponentTypeName answers
    };

    // uiNone and an unknown name both fall back to the custom component, and getComponentTypeName
    // then reports the class that was made, not the name that was asked for.
    std::vector<Case> cases {
        { "uiCustomComponent", custom, TreskIds::uiCustomComponent },
        { "uiNone", custom, TreskIds::uiCustomComponent },
        { "uiNoSuchType", custom, TreskIds::uiCustomComponent },
        { "uiMidiKeyboard", keyboard, TreskIds::uiMidiKeyboard },
        { "uiXYSurface", surface, TreskIds::uiXYSurface },
    };

    // Every row of the table makes the class of its own type.
    for (auto& type : TreskComponentFactory::getComponentTypes())
    {
        auto probe = TreskComponentFactory::createComponent (type, *modulator);
        EXPECT_EQ (TreskComponentFactory::getComponentTypeName (probe.get()), type) << type.toString();
        probe.reset();
        modulator->getObjectTree().removeAllChildren (nullptr);
    }

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.type);
        juce::ValueTree saved (TreskIds::component);
        saved.setProperty (TreskIds::uiType, c.type, nullptr);
        saved.setProperty (TreskIds::componentVisibleName, "Saved", nullptr);
        // No row makes a slider, so this property and the child below stand for saved data that
        // has to survive whatever class is made.
        saved.setProperty ("uiSliderStyle", "LinearBar", nullptr);
        saved.appendChild (juce::ValueTree ("inner"), nullptr);

        auto widget = createComponentFromTree (saved, *modulator);
        ASSERT_NE (widget, nullptr);
        EXPECT_EQ (TreskComponentFactory::getComponentTypeName (widget.get()), c.typeName);

        switch (c.made)
        {
            case custom:   EXPECT_NE (dynamic_cast<TreskCustomComponent*> (widget.get()), nullptr); break;
            case keyboard: EXPECT_NE (dynamic_cast<TreskMidiKeyboard*> (widget.get()), nullptr); break;
            case surface:  EXPECT_NE (dynamic_cast<TreskXYSurface*> (widget.get()), nullptr); break;
        }

        // The type questions: each class answers for its own type only.
        const juce::Identifier asked (c.typeName.toString());
        EXPECT_TRUE (TreskComponentFactory::isOfType (widget.get(), asked));
        // The asked type is one of these five, so each row checks four refusals.
        for (auto* other : { &TreskIds::uiSlider, &TreskIds::uiCustomComponent, &TreskIds::uiMidiKeyboard,
                             &TreskIds::uiXYSurface, &TreskIds::uiGroup })
            if (*other != asked)
                EXPECT_FALSE (TreskComponentFactory::isOfType (widget.get(), *other)) << other->toString();

        // Every property and child comes back as saved, so the panel saves it unchanged.
        for (int i = 0; i < saved.getNumProperties(); ++i)
        {
            const auto name = saved.getPropertyName (i);
            EXPECT_EQ (widget->getProperty (name), saved.getProperty (name)) << name.toString();
        }
        ASSERT_EQ (widget->getObjectTree().getNumChildren(), 1);
        EXPECT_TRUE (widget->getObjectTree().getChild (0).isEquivalentTo (saved.getChild (0)));
        modulator->getObjectTree().removeAllChildren (nullptr);
    }

    EXPECT_EQ (TreskComponentFactory::getComponentTypeName (nullptr), TreskIds::uiNone);
    EXPECT_FALSE (TreskComponentFactory::isOfType (nullptr, TreskIds::uiCustomComponent));
    // A tree without a uiType, or an invalid tree, gives no widget at all. That differs from an
    // unknown type name, which gives a custom component.
    EXPECT_EQ (createComponentFromTree (juce::ValueTree (TreskIds::component), *modulator), nullptr);
    EXPECT_EQ (createComponentFromTree ({}, *modulator), nullptr);

    auto made = TreskComponentFactory::createComponent (TreskIds::uiNone, *modulator);
    EXPECT_NE (dynamic_cast<TreskCustomComponent*> (made.get()), nullptr);
    EXPECT_EQ (TreskComponentFactory::getComponentTypeName (made.get()), TreskIds::uiCustomComponent);
}

TEST_F (TreskComponentTypesTest, TypeQuestions)
{
    const juce::Array<juce::Identifier> statics { TreskIds::uiArrow, TreskIds::uiGroup, TreskIds::uiTabs,
                                                  TreskIds::uiImage, TreskIds::uiLCDLabel, TreskIds::uiLabel,
                                                  TreskIds::uiNone, TreskIds::uiProgressBar };

    auto types = TreskComponentFactory::getComponentTypes();
    EXPECT_EQ (types.size(), 22);
    types.add (TreskIds::uiNone);
    types.add ("uiNoSuchType");

    int numStatic = 0;
    for (auto& type : types)
    {
        EXPECT_EQ (TreskComponentFactory::isStaticComponentType (type), statics.contains (type)) << type.toString();
        // The total comes to 8 only if seven static types are in the table once each and the
        // appended uiNone adds the eighth. The table itself has no uiNone row, because the test
        // above requires every row to report its own type.
        numStatic += TreskComponentFactory::isStaticComponentType (type) ? 1 : 0;
    }
    EXPECT_EQ (numStatic, 8);
    EXPECT_FALSE (TreskComponentFactory::isStaticComponentType (TreskIds::uiSlider));

    TreskCustomComponent holder (*modulator);
    juce::Label child;
    holder.addInternalComponent (&child);
    // Having a child inside does not make a component a container.
    EXPECT_FALSE (TreskComponentFactory::isGrouppingComponent (&holder));
    holder.removeChildComponent (&child);

    // The order is that of juce::Slider::SliderStyle, so the index in this array is the expected
    // enum value, for example 4 for Rotary.
    const char* names[] = { "LinearHorizontal", "LinearVertical", "LinearBar", "LinearBarVertical", "Rotary",
                            "RotaryHorizontalDrag", "RotaryVerticalDrag", "RotaryHorizontalVerticalDrag",
                            "IncDecButtons", "TwoValueHorizontal", "TwoValueVertical", "ThreeValueHorizontal",
                            "ThreeValueVertical" };
    for (int i = 0; i < 13; ++i)
        EXPECT_EQ (TreskComponentFactory::sliderStyleFromName (names[i]), i) << names[i];

    // The match is case sensitive: "rotary" is not Rotary (4) but an unknown name, and unknown or
    // empty names give 6, RotaryVerticalDrag.
    EXPECT_EQ (TreskComponentFactory::sliderStyleFromName ("rotary"), 6);
    EXPECT_EQ (TreskComponentFactory::sliderStyleFromName (""), 6);
}

TEST (TreskLookAndFeelNames, NamesGiveTheFrameworkClassesAndSchemes)
{
    EXPECT_NE (dynamic_cast<juce::LookAndFeel_V1*> (lookAndFeelFromName ("V1").get()), nullptr);
    EXPECT_NE (dynamic_cast<juce::LookAndFeel_V2*> (lookAndFeelFromName ("V2").get()), nullptr);
    auto v3 = lookAndFeelFromName ("V3");
    EXPECT_NE (dynamic_cast<juce::LookAndFeel_V3*> (v3.get()), nullptr);
    // LookAndFeel_V4 derives from LookAndFeel_V3, so the cast above would accept a V4 object as
    // well; this line rules that out.
    EXPECT_EQ (dynamic_cast<juce::LookAndFeel_V4*> (v3.get()), nullptr);

    const auto light = juce::LookAndFeel_V4::getLightColourScheme();
    const auto dark = juce::LookAndFeel_V4::getDarkColourScheme();

    struct Case { const char* name; juce::LookAndFeel_V4::ColourScheme scheme; };
    // Names must match exactly. The trailing space in "Light " and the small v in "v4 Dark" make
    // them unknown, and an unknown or empty name gives V4 with the light scheme.
    for (auto& c : { Case { "V4", light }, Case { "Light ", light }, Case { "v4 Dark", light },
                     Case { "Default", light }, Case { "", light }, Case { "V4 Dark", dark }, Case { "Dark", dark } })
    {
        auto l = lookAndFeelFromName (c.name);
        ASSERT_NE (dynamic_cast<juce::LookAndFeel_V4*> (l.get()), nullptr) << c.name;
        EXPECT_TRUE (schemeOf (*l) == c.scheme) << c.name;
    }

    auto yam = lookAndFeelFromName ("V4 YamDX");
    const auto scheme = schemeOf (*yam);
    using UI = juce::LookAndFeel_V4::ColourScheme::UIColour;
    EXPECT_EQ (scheme.getUIColour (UI::defaultText).getARGB(), 0xfffffbedu);
    EXPECT_EQ (scheme.getUIColour (UI::menuText).getARGB(), 0xfffffdf2u);
    // The label colour equals the scheme's default text, so the scheme has reached the colour
    // table that widgets read and is not merely stored.
    EXPECT_EQ (yam->findColour (juce::Label::textColourId).getARGB(), 0xfffffbedu);

    // This lookup has its own set of names: "V4 Dark" gives the dark scheme as a look and feel but
    // is unknown here and falls back to light.
    EXPECT_TRUE (colourSchemeFromName ("V4 Dark") == light);
    EXPECT_TRUE (colourSchemeFromName ("Dark") == dark);
    EXPECT_TRUE (colourSchemeFromName ("Light") == light);
    EXPECT_TRUE (colourSchemeFromName ("Grey") == juce::LookAndFeel_V4::getGreyColourScheme());
    EXPECT_TRUE (colourSchemeFromName ("Midnight") == juce::LookAndFeel_V4::getMidnightColourScheme());
    EXPECT_EQ (getColourSchemeNames().size(), 14);
}
