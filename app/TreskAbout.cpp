/*
 * Builds and lays out the program's about box, mostly at fixed pixel positions. The constructor
 * creates the components, adds rows about the active panel when the instance is in single mode,
 * and sets the size last, which makes resized() place everything. Panel data is read once, while
 * the box is built, so a later change to the panel doesn't show in it. The static functions at the
 * end turn build macros into the text for the libraries and the build time.
 */
#include "app/TreskAbout.h"

#include "foundation/TreskLauncher.h"
#include "foundation/TreskText.h"
#include "foundation/TreskIds.h"
#include "manager/TreskManager.h"
#include "panel/TreskPanel.h"

#include <BuiltInResources.h>
#include <boost/version.hpp>

extern "C"
{
#include <lua.h>
}

#ifndef TRESK_LUABIND_VERSION
 #define TRESK_LUABIND_VERSION "unknown"
#endif

namespace
{
    // The image starts transparent and stays so when the SVG can't be read, so the caller gets an
    // image of the asked size either way. Centred placement keeps the drawing's proportions.
    juce::Image renderLogo (int width, int height)
    {
        juce::Image image (juce::Image::ARGB, width, height, true);

        if (auto drawable = juce::Drawable::createFromImageData (BuiltInResources::TreskXLogovectorDEF_svg,
                                                                 (size_t) BuiltInResources::TreskXLogovectorDEF_svgSize))
        {
            juce::Graphics g (image);
            drawable->drawWithin (g, juce::Rectangle<float> ((float) width, (float) height),
                                  juce::RectanglePlacement::centred, 1.0f);
        }

        return image;
    }

    // One rendering serves the normal, hover and pressed states, which differ by opacity alone.
    // The sizes passed in match the bounds that resized() gives the buttons.
    std::unique_ptr<juce::ImageButton> makeLogoButton (const juce::String& name, int width, int height)
    {
        auto button = std::make_unique<juce::ImageButton> (name);
        const auto image = renderLogo (width, height);
        button->setImages (false, true, true, image, 1.0f, {}, image, 0.9f, {}, image, 0.8f, {});
        return button;
    }

    const char* const creditsText = "Written with the JUCE framework, Lua and LuaBind.\n"
                                    "Thanks to everyone who builds panels and reports faults.";

    const char* const descriptionText =
        "With TreskX, control any MIDI enabled hardware: synthesizers, drum machines, effects, samplers.\n"
        "Create custom user interfaces for your favorite MIDI devices.\n"
       #if JUCE_LINUX
        "Host your device as VST3 or LV2 plugins in your favorite DAW or as standalone software.";
       #else
        "Host your device as VST or AU plugins in your favorite DAW or as standalone software.";
       #endif

    const char* const noticeText =
        "JUCE framework; VST and Audio Units are trademarks of their owners.\n"
        "Fonts: DSEG (SIL OFL 1.1), DejaVu (Bitstream Vera licence).\n"
        "Icons: Adwaita icon theme (LGPL 3 or CC BY-SA 3.0 US).";
}

//==============================================================================
TreskAbout::TreskAbout (TreskManager& m) : owner (m)
{
    // Taken first because the label, text area and row helpers derive their colours from it. It
    // isn't looked up again, so a later look-and-feel change doesn't reach it.
    labelColour = getLookAndFeel().findColour (juce::Label::textColourId);

    logo = makeLogoButton ("logo", 170, 170);
    logo->setMouseCursor (juce::MouseCursor::PointingHandCursor);
    logo->addListener (this);
    addAndMakeVisible (*logo);

    secondLogo = makeLogoButton ("secondLogo", 170, 48);
    secondLogo->addListener (this);
    addAndMakeVisible (*secondLogo);

    // resized() places these four by index, labels[0] to labels[3], so a label added or moved here
    // needs the same change there.
    addLabel ("title", "TreskX", juce::Font (32.0f, juce::Font::bold), 1.0f);
    addLabel ("version", "Build version 5.6.34", juce::Font (14.0f), 204.0f / 255.0f);
    addLabel ("release", " Released on " + getBuildTime(), juce::Font (14.0f), 204.0f / 255.0f);
    addLabel ("libraries", getLibraryVersions(), juce::Font (12.0f), 0.8f);

    credits = &addTextArea ("credits", creditsText, 14.0f);
    description = &addTextArea ("description", descriptionText, 13.0f);
    notice = &addTextArea ("notice", noticeText, 10.0f);

    showsPanelPart = TreskManager::isSingleMode (owner.getInstanceMode());

    int height = programHeight;
    if (showsPanelPart)
    {
        fillPanelPart();
        // The full height has room for six rows: the last starts at 500, so the description runs
        // from 548 to 628 within 644. Each optional row left out takes 32 off: without Contact and
        // Donate the height is 580 and the description ends at 572.
        height = fullHeight;
        auto* panel = owner.getActivePanel();
        if (panel == nullptr || panel->getProperty (TreskIds::panelAuthorEmail).toString().isEmpty())
            height -= 32;
        if (panel == nullptr || panel->getProperty (TreskIds::panelAuthorDonateUrl).toString().isEmpty())
            height -= 32;
    }

    // Has to come last: the size change calls resized(), which uses the logos, labels and text
    // areas without null checks.
    setSize (600, height);
}

TreskAbout::~TreskAbout()
{
    logo->removeListener (this);
    secondLogo->removeListener (this);
}

juce::Label& TreskAbout::addLabel (const juce::String& name, const juce::String& text, juce::Font font, float alpha)
{
    auto* label = labels.add (new juce::Label (name, text));
    label->setFont (font);
    label->setJustificationType (juce::Justification::topLeft);
    label->setColour (juce::Label::textColourId, labelColour.withAlpha (alpha));
    addAndMakeVisible (label);
    return *label;
}

juce::TextEditor& TreskAbout::addTextArea (const juce::String& name, const juce::String& text, float fontHeight)
{
    auto* area = textAreas.add (new juce::TextEditor (name));
    area->setMultiLine (true, true);
    area->setReadOnly (true);
    area->setScrollbarsShown (false);
    area->setCaretVisible (false);
    area->setLineSpacing (1.1f);
    area->setColour (juce::TextEditor::backgroundColourId, juce::Colours::transparentBlack);
    area->setColour (juce::TextEditor::outlineColourId, juce::Colours::transparentBlack);
    area->setColour (juce::TextEditor::focusedOutlineColourId, juce::Colours::transparentBlack);
    area->setColour (juce::TextEditor::shadowColourId, juce::Colours::transparentBlack);
    // Colour and font have to be set before setText(), since the editor applies them to text as it
    // is inserted and doesn't restyle what it already holds.
    area->setColour (juce::TextEditor::textColourId, labelColour.withAlpha (0.6f));
    area->setFont (juce::Font (fontHeight));
    area->setText (text, false);
    addAndMakeVisible (area);
    return *area;
}

std::unique_ptr<juce::Component> TreskAbout::makeValue (const juce::String& text, bool bold)
{
    auto label = std::make_unique<juce::Label> (juce::String(), text);
    label->setFont (juce::Font (14.0f, bold ? juce::Font::bold : juce::Font::plain));
    label->setJustificationType (juce::Justification::centredLeft);
    label->setColour (juce::Label::textColourId, labelColour.withAlpha (0.7f));
    return label;
}

// The target is separate from the text because they can differ: a Contact row shows the bare
// address but opens it with "mailto:" in front.
std::unique_ptr<juce::Component> TreskAbout::makeLink (const juce::String& text, const juce::String& target)
{
    // No URL of its own: the framework would hand any scheme on; the launcher takes http, https and mailto only.
    auto link = std::make_unique<juce::HyperlinkButton> (text, juce::URL());
    link->setFont (juce::Font (14.0f), false, juce::Justification::centredLeft);
    link->setColour (juce::HyperlinkButton::textColourId,
                     getLookAndFeel().findColour (juce::PopupMenu::highlightedBackgroundColourId));
    // The target is captured by value, so the link doesn't need the panel later. It is checked at
    // the click, and one that isn't allowed does nothing.
    link->onClick = [target]
    {
        if (TreskLauncher::isAllowedUrl (target))
            TreskLauncher::get().openUrl (target);
    };
    return link;
}

// Takes ownership of the value, which must not be null. The order of calls is the order on screen.
void TreskAbout::addRow (const juce::String& captionText, std::unique_ptr<juce::Component> value, float captionAlpha)
{
    Row row;
    row.caption = std::make_unique<juce::Label> (juce::String(), captionText);
    row.caption->setFont (juce::Font (14.0f));
    row.caption->setJustificationType (juce::Justification::centredRight);
    row.caption->setColour (juce::Label::textColourId, labelColour.withAlpha (captionAlpha));
    row.value = std::move (value);
    row.value->setName (captionText);
    // The first row sits at 360, below the line that paint() draws at 340, and each later one is
    // 28 lower: 360, 388, 416.
    row.y = rows.empty() ? 360 : rows.back().y + rowStep;

    addAndMakeVisible (*row.caption);
    addAndMakeVisible (*row.value);
    rows.push_back (std::move (row));
}

// Without an active panel this adds nothing: rows stays empty and panelDescription null, which
// resized() allows for.
void TreskAbout::fillPanelPart()
{
    auto* panel = owner.getActivePanel();
    if (panel == nullptr)
        return;

    const auto text = [panel] (const juce::Identifier& id) { return panel->getProperty (id).toString(); };

    addRow ("Instance name", makeValue (text (TreskIds::name), true), 0.6f);
    addRow ("Version", makeValue (panel->getVersionString (false, false, "."), false), 0.6f);
    addRow ("URL", makeLink (text (TreskIds::panelAuthorUrl), text (TreskIds::panelAuthorUrl)), 0.6f);
    addRow ("Author", makeValue (text (TreskIds::panelAuthorName), false), 0.6f);

    // Contact and Donate appear only when filled in, by the same tests that the constructor uses
    // to shorten the box, so the two places have to change together.
    if (const auto email = text (TreskIds::panelAuthorEmail); email.isNotEmpty())
        addRow ("Contact", makeLink (email, "mailto:" + email), 0.7f);

    if (const auto donate = text (TreskIds::panelAuthorDonateUrl); donate.isNotEmpty())
        addRow ("Donate", makeLink (donate, donate), 0.7f);

    // A description too large for the editor shows by its start.
    panelDescription.reset (new TreskBoundedTextEditor ("panelDescription"));
    const auto description = text (TreskIds::panelAuthorDesc);
    // Wrapping is decided from the form of the text that is shown, and set before showText() puts
    // the text in.
    panelDescription->setMultiLine (true, TreskShownText::wrapsInBoundedWork (TreskShownText::of (description)));
    panelDescription->setReadOnly (true);
    panelDescription->setScrollbarsShown (false);
    panelDescription->setCaretVisible (false);
    panelDescription->setLineSpacing (1.1f);
    panelDescription->setColour (juce::TextEditor::backgroundColourId, juce::Colours::transparentBlack);
    panelDescription->setColour (juce::TextEditor::outlineColourId, juce::Colours::transparentBlack);
    panelDescription->setColour (juce::TextEditor::focusedOutlineColourId, juce::Colours::transparentBlack);
    panelDescription->setColour (juce::TextEditor::shadowColourId, juce::Colours::transparentBlack);
    panelDescription->setColour (juce::TextEditor::textColourId, labelColour.withAlpha (0.6f));
    panelDescription->showText (description);
    addAndMakeVisible (*panelDescription);
}

//==============================================================================
void TreskAbout::resized()
{
    const int width = getWidth();

    logo->setBounds (10, 10, 170, 170);
    labels[0]->setBounds (200, 10, 390, 32);
    labels[1]->setBounds (200, 52, 390, 18);
    labels[2]->setBounds (200, 70, 390, 18);
    labels[3]->setBounds (200, 88, 390, 18);
    credits->setBounds (204, 116, 390, 32);
    description->setBounds (10, 210, width - 20, 48);
    secondLogo->setBounds (10, 278, 170, 48);
    notice->setBounds (204, 278, 390, 48);

    for (auto& row : rows)
    {
        row.caption->setBounds (10, row.y, 170, 18);
        row.value->setBounds (200, row.y, 390, 18);
    }

    if (panelDescription != nullptr)
    {
        // The 48 counts from the top of the last row, not its bottom. At a width of 600 the editor
        // spans 12 to 588, the same margins as the line in paint().
        const int y = (rows.empty() ? 360 : rows.back().y) + 48;
        panelDescription->setBounds (juce::roundToInt (width * 0.02), y, juce::roundToInt (width * 0.96), 80);
    }
}

void TreskAbout::paint (juce::Graphics& g)
{
    g.fillAll (getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId));

    g.setColour (labelColour.withAlpha ((juce::uint8) 128));
    // A width of 24 or less would leave the line no positive length. In the multi-panel box, which
    // is 340 high, y 340 lies just below the bottom edge, so the line shows only in the taller box
    // with the panel part.
    if (getWidth() - 12 > 12)
        g.fillRect (12, 340, getWidth() - 24, 1);
    g.fillRect (190, 280, 1, 40);
}

//==============================================================================
juce::String TreskAbout::getLibraryVersions()
{
    const juce::String lua (LUA_RELEASE);
    // BOOST_VERSION packs three numbers into one: 108300 gives 108300 / 100000 = 1, 1083 % 1000 =
    // 83 and 108300 % 100 = 0, so "1.83.0".
    const auto boost = juce::String (BOOST_VERSION / 100000) + "." + juce::String (BOOST_VERSION / 100 % 1000)
                     + "." + juce::String (BOOST_VERSION % 100);

    return "JUCE " + juce::String (JUCE_MAJOR_VERSION) + "." + juce::String (JUCE_MINOR_VERSION) + "."
         + juce::String (JUCE_BUILDNUMBER)
         + " | " + lua
         + " | LuaBind " + juce::String (TRESK_LUABIND_VERSION)
         + " | Boost " + boost;
}

// The macros expand when this source file is compiled, so a build that reuses its object file
// keeps the earlier time.
juce::String TreskAbout::getBuildTime()
{
    return formatBuildTime (__DATE__, __TIME__);
}

juce::String TreskAbout::formatBuildTime (const juce::String& date, const juce::String& time)
{
    static const char* const months[] = { "Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec" };
    static const char* const days[] = { "Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat" };

    // The compiler pads a one-digit day with a blank, so "Nov  8 2025" splits with an empty token
    // in the middle; removing it leaves the three parts expected below.
    auto parts = juce::StringArray::fromTokens (date, " ", {});
    parts.removeEmptyStrings();
    if (parts.size() != 3)
        return date + " " + time;

    int month = 0;
    // The bound is tested before the array is read. "Nov" stops at 10, the zero-based month that
    // juce::Time takes; 12 means no match, and the input is then returned joined but otherwise
    // unchanged.
    while (month < 12 && parts[0] != months[month])
        ++month;

    const int day = juce::jlimit (1, 31, parts[1].getIntValue());
    const int year = juce::jlimit (1970, 9999, parts[2].getIntValue());
    if (month == 12)
        return date + " " + time;

    // Only the weekday is wanted, so the hour is fixed at noon, well away from midnight. 8
    // November 2025 gives 6, which is "Sat" in the table.
    const int weekday = juce::Time (year, month, day, 12, 0, 0, 0, true).getDayOfWeek();

    return juce::String (days[weekday]) + " " + months[month] + " "
         + juce::String (day).paddedLeft (' ', 2) + " " + time + " " + juce::String (year);
}
