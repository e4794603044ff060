/*
 * Offers the widget types as a menu and draws popup menus in their own style. One static table
 * pairs menu ids with type identifiers: getAddComponentMenu turns it into sub-menus, and
 * getAddComponentMenuType searches the same table to turn a chosen id back into a type name, so a
 * new entry needs adding only there. The look overrides don't depend on the table.
 */
#include "panel_editor/TreskPopupMenuLook.h"

#include "foundation/TreskIds.h"

namespace
{
    struct TypeMenuItem
    {
        int id;
        // Only the address is kept, so the identifier is read when a menu is built or searched,
        // not when the table is made.
        const juce::Identifier* type;
    };

    struct TypeMenuGroup
    {
        const char* name;
        std::initializer_list<TypeMenuItem> items;
    };

    const std::initializer_list<TypeMenuGroup>& typeMenuGroups()
    {
        // Ids must stay unique across all groups, because the search stops at the first match. The
        // order here is the display order, so ids need not ascend: 14 follows 17.
        static const std::initializer_list<TypeMenuGroup> groups {
            { "Sliders", { { 11, &TreskIds::uiSlider }, { 12, &TreskIds::uiImageSlider },
                           { 13, &TreskIds::uiFixedSlider }, { 24, &TreskIds::uiFixedImageSlider } } },
            { "Buttons", { { 15, &TreskIds::uiToggleButton }, { 16, &TreskIds::uiButton },
                           { 17, &TreskIds::uiImageButton }, { 14, &TreskIds::uiCombo },
                           { 31, &TreskIds::uiHyperlink } } },
            { "Statics", { { 18, &TreskIds::uiLabel }, { 26, &TreskIds::uiLCDLabel },
                           { 20, &TreskIds::uiImage }, { 28, &TreskIds::uiArrow } } },
            { "Groups and views", { { 19, &TreskIds::uiGroup }, { 27, &TreskIds::uiTabs } } },
            { "Misc", { { 21, &TreskIds::uiMidiKeyboard }, { 29, &TreskIds::uiCustomComponent },
                        { 30, &TreskIds::uiWaveform }, { 32, &TreskIds::uiXYSurface },
                        { 33, &TreskIds::uiListBox }, { 34, &TreskIds::uiFileListBox },
                        { 35, &TreskIds::uiProgressBar } } }
        };
        return groups;
    }
}

juce::PopupMenu getAddComponentMenu (bool itemsEnabled)
{
    juce::PopupMenu menu;
    menu.addSectionHeader ("Add component");

    for (auto& group : typeMenuGroups())
    {
        juce::PopupMenu sub;
        for (auto& item : group.items)
            sub.addItem (item.id, item.type->toString(), itemsEnabled, false);

        menu.addSubMenu (group.name, sub, true);
    }

    return menu;
}

juce::String getAddComponentMenuType (int itemId)
{
    for (auto& group : typeMenuGroups())
        for (auto& item : group.items)
            if (item.id == itemId)
                return item.type->toString();

    // A dismissed menu reports 0, which no item uses, so it ends here too.
    return {};
}

//==============================================================================
juce::Path TreskPopupMenuLook::getTickShape (float height)
{
    auto p = juce::LookAndFeel_V2::getTickShape (height);
    // Proportions are kept: at height 10 the tick is centred in a 20 × 10 box, not stretched to
    // fill it.
    p.scaleToFit (0.0f, 0.0f, height * 2.0f, height, true);
    return p;
}

void TreskPopupMenuLook::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    g.fillAll (findColour (juce::PopupMenu::backgroundColourId));

    // The cast picks the overload taking alpha as a byte; the float one expects 0 to 1.
    g.setColour (findColour (juce::PopupMenu::textColourId).withAlpha ((juce::uint8) 178));
    g.drawRect (0, 0, width, height, 1);
}

void TreskPopupMenuLook::getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator,
                                                    int standardMenuItemHeight, int& idealWidth, int& idealHeight)
{
    if (isSeparator)
    {
        idealWidth = 50;
        idealHeight = standardMenuItemHeight > 0 ? standardMenuItemHeight / 2 : 10;
        return;
    }

    juce::Font font (14.0f);

    if (standardMenuItemHeight < 1)
    {
        // 14 × 1.8 = 25.2, rounded to 25.
        idealHeight = juce::roundToInt (14.0f * 1.8f);
    }
    else
    {
        idealHeight = standardMenuItemHeight;

        // The factor is 1 / 1.3, so the font shrinks for heights below 18.2: a height of 13 gives
        // a font of 10.
        if (14.0f > (float) standardMenuItemHeight * 0.7692308f)
            font.setHeight (juce::jlimit (0.1f, 10000.0f, (float) standardMenuItemHeight / 1.3f));
    }

    const auto firstLine = text.upToFirstOccurrenceOf ("\n", false, false);
    const int textWidth = (int) std::ceil (font.getStringWidthFloat (firstLine));

    idealWidth = (textWidth + idealHeight) * 2;
}
