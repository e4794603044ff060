#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The look of the canvas's context menus: the classic tick, a framed
    background and items sized from a font of 14. */
class TreskPopupMenuLook : public juce::LookAndFeel_V4
{
public:
    /** The classic tick, fitted centred into (0, 0, 2 × height, height). */
    juce::Path getTickShape (float height) override;

    /** The background colour with a one-pixel frame in the text colour at
        alpha 178. */
    void drawPopupMenuBackground (juce::Graphics& g, int width, int height) override;

    /** A separator is 50 wide and half the standard height high (10 without
        one); an item is as high as the standard height (25 without one) and
        twice its first line's width plus its height wide. */
    void getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int standardMenuItemHeight,
                                    int& idealWidth, int& idealHeight) override;
};

/** The widget types by group under the header "Add component": each item's
    text is the type name, its id the type's fixed menu id (11 to 35). The
    sub-menus are always enabled; the items as asked, never ticked. */
juce::PopupMenu getAddComponentMenu (bool itemsEnabled);

/** The type name of the item with that id in the type menu; empty when none. */
juce::String getAddComponentMenuType (int itemId);
