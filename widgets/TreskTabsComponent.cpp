#include "widgets/TreskTabsComponent.h"

#include "foundation/TreskDialogs.h"
#include "foundation/TreskFontManager.h"
#include "foundation/TreskIds.h"
#include "foundation/TreskNumbers.h"
#include "foundation/TreskShownText.h"
#include "lua/TreskLuaManager.h"
#include "lua/TreskLuaMethodManager.h"
#include "modulators/TreskModulator.h"
#include "panel/TreskPanel.h"
#include "panel/TreskPanelResource.h"
#include "panel/TreskPanelResourceManager.h"
#include "panel_editor/TreskComponentSelection.h"
#include "panel_editor/TreskPanelCanvas.h"
#include "panel_editor/TreskPanelEditor.h"
#include "widgets/TreskColourIds.h"

#include <cmath>

namespace
{
    float tabsFiniteFloat (const juce::var& v)
    {
        return TreskNumbers::toFloat (v, 0.0f, -1.0e6f, 1.0e6f);
    }

    bool isTabTree (const juce::ValueTree& tree)
    {
        return tree.hasType (TreskIds::uiTabsTab);
    }
}

//==============================================================================
TreskTabsLF::TreskTabsLF (TreskTabsComponent& o) : owner (o) {}

void TreskTabsLF::fillTabButtonShape (juce::TabBarButton& button, juce::Graphics& g, const juce::Path& path, bool, bool)
{
    const bool front = button.isFrontTab();
    auto fill = button.getTabBackgroundColour();
    if (! front)
        fill = fill.withMultipliedAlpha (0.9f);

    g.setColour (fill);
    g.fillPath (path);

    auto outline = button.findColour (front ? juce::TabbedButtonBar::frontOutlineColourId
                                            : juce::TabbedButtonBar::tabOutlineColourId);
    if (! button.isEnabled())
        outline = outline.withMultipliedAlpha (0.5f);

    g.setColour (outline);
    g.strokePath (path, juce::PathStrokeType (owner.getTabOutline (front), juce::PathStrokeType::mitered,
                                              juce::PathStrokeType::butt));
}

void TreskTabsLF::drawTabButtonText (juce::TabBarButton& button, juce::Graphics& g, bool isMouseOver, bool isMouseDown)
{
    const auto area = button.getTextArea().toFloat();
    float length = area.getWidth(), depth = area.getHeight();

    const auto orientation = button.getTabbedButtonBar().getOrientation();
    if (button.getTabbedButtonBar().isVertical())
        std::swap (length, depth);

    const bool front = button.isFrontTab();
    auto font = owner.getTabFont (front);
    font.setUnderline (button.hasKeyboardFocus (false));

    juce::AffineTransform t;
    if (orientation == juce::TabbedButtonBar::TabsAtLeft)
        t = t.rotated (-juce::MathConstants<float>::halfPi).translated (area.getX(), area.getBottom());
    else if (orientation == juce::TabbedButtonBar::TabsAtRight)
        t = t.rotated (juce::MathConstants<float>::halfPi).translated (area.getRight(), area.getY());
    else
        t = t.translated (area.getX(), area.getY());

    auto specified = [this, &button] (int id) { return button.isColourSpecified (id) || isColourSpecified (id); };
    juce::Colour colour;

    if (front && specified (juce::TabbedButtonBar::frontTextColourId))
        colour = findColour (juce::TabbedButtonBar::frontTextColourId);
    else if (specified (juce::TabbedButtonBar::tabTextColourId))
        colour = findColour (juce::TabbedButtonBar::tabTextColourId);
    else
        colour = button.getTabBackgroundColour().contrasting();

    const float alpha = button.isEnabled() ? ((isMouseOver || isMouseDown) ? 1.0f : 0.8f) : 0.3f;

    g.setColour (colour.withMultipliedAlpha (alpha));
    g.setFont (font);
    g.addTransform (t);
    g.drawFittedText (button.getButtonText().trim(), 0, 0, (int) length, (int) depth, juce::Justification::centred,
                      juce::jmax (1, (int) depth / 12));
}

//==============================================================================
TreskTabsInternal::TreskTabsInternal (TreskTabsComponent& o)
    : juce::TabbedComponent (juce::TabbedButtonBar::TabsAtTop), owner (o)
{
    setName ("treskTabs");
}

void TreskTabsInternal::currentTabChanged (int newCurrentTabIndex, const juce::String&)
{
    owner.setProperty (TreskIds::uiTabsCurrentTab, newCurrentTabIndex, false);
}

//==============================================================================
TreskTabsContentComponent::TreskTabsContentComponent (const juce::ValueTree& tree, TreskTabsComponent& o)
    : tabTree (tree), owner (o)
{
    tabTree.addListener (this);
    loadBackgroundImage();
}

TreskTabsContentComponent::~TreskTabsContentComponent()
{
    tabTree.removeListener (this);
}

void TreskTabsContentComponent::loadBackgroundImage()
{
    auto& resources = owner.getOwnerPanel().getResourceManager();
    auto* resource = resources.getResource (tabTree.getProperty (TreskIds::uiTabsTabBackgroundImage).toString());
    backgroundImage = resource != nullptr ? resource->asImage() : juce::Image();
}

void TreskTabsContentComponent::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& id)
{
    if (tree != tabTree)
        return;

    if (id == TreskIds::uiTabsTabBackgroundImage)
        loadBackgroundImage();

    repaint();
}

void TreskTabsContentComponent::paint (juce::Graphics& g)
{
    using namespace TreskIds;
    g.fillAll (TreskComponent::colourFromText (tabTree.getProperty (uiTabsTabContentBackgroundColour).toString()));

    if (! backgroundImage.isValid())
        return;

    const float alpha = juce::jlimit (0.0f, 1.0f, tabsFiniteFloat (tabTree.getProperty (uiTabsTabBackgroundImageAlpha)) / 255.0f);
    const int layout = TreskComponent::toInt (tabTree.getProperty (uiTabsTabBackgroundImageLayout));

    if (layout == 8192)
    {
        g.setTiledImageFill (backgroundImage, 0, 0, alpha);
        g.fillRect (getLocalBounds());
    }
    else
    {
        g.setOpacity (alpha);
        g.drawImageWithin (backgroundImage, 0, 0, getWidth(), getHeight(), juce::RectanglePlacement (layout));
    }
}

//==============================================================================
TreskTabsComponent::TreskTabsComponent (TreskModulator& m)
    : TreskComponent (m),
      tabsLookAndFeel (*this),
      tabs (std::make_unique<TreskTabsInternal> (*this))
{
    using namespace TreskIds;
    owner.setProperty (modulatorVstExported, false, false);

    tabs->setLookAndFeel (&tabsLookAndFeel);
    addInternalComponent (tabs.get());

    auto set = [this] (const juce::Identifier& id, const juce::var& v) { componentTree.setProperty (id, v, nullptr); };
    const auto text = findColour (juce::TextButton::textColourOffId);
    const auto dimmed = juce::Colour ((juce::uint8) (text.getRed() * 0.8f), (juce::uint8) (text.getGreen() * 0.8f),
                                      (juce::uint8) (text.getBlue() * 0.8f), text.getAlpha());
    const auto font16 = getFontManager().getStringFromFont (juce::Font (16.0f));

    set (uiTabsCurrentTabChanged, "");
    set (uiTabsDepth, 24);
    set (uiTabsOutlineThickness, 1);
    set (uiTabsTabOutline, 0.5);
    set (uiTabsIndentThickness, 0);
    set (uiTabsOrientation, 0);
    set (uiTabsTabFont, font16);
    set (uiTabsTextTabColour, text.toString());
    set (uiTabsOutlineTabColour, text.brighter (0.2f).toString());
    set (uiTabsOutlineGlobalBackgroundColour, dimmed.toString());
    set (uiTabsOutlineGlobalColour, "0x00000000");
    set (uiTabsFrontTabOutline, 1.0);
    set (uiTabsFrontTabFont, font16);
    set (uiTabsFrontTabTextColour, text.toString());
    set (uiTabsFrontTabOutlineColour, text.brighter (0.5f).toString());
    set (uiTabsAddTab, false);
    set (uiTabsRemoveTab, false);

    setSize (256, 256);
}

TreskTabsComponent::~TreskTabsComponent()
{
    componentTree.removeListener (this);
    tabs->setLookAndFeel (nullptr);
    tabs.reset();
    currentTabChangedMethod = nullptr;
}

//==============================================================================
void TreskTabsComponent::setComponentValue (double newValue, bool sendChangeMessage)
{
    const int numTabs = tabs->getNumTabs();
    int index = 0;

    if (newValue < 0.0)
        index = newValue > -1.0 ? 0 : -1;
    else if (newValue < (double) numTabs)
        index = (int) newValue;

    tabs->setCurrentTabIndex (index, true);

    if (sendChangeMessage && std::isfinite (newValue) && newValue != owner.getModulatorValue())
        owner.getProcessor().setValueGeneric ({ newValue, changedByGUI }, false, false);
}

double TreskTabsComponent::getComponentValue()
{
    return (double) tabs->getCurrentTabIndex();
}

double TreskTabsComponent::getComponentMaxValue()
{
    return (double) (tabs->getNumTabs() - 1);
}

int TreskTabsComponent::getComponentMidiValue()
{
    return tabs->getCurrentTabIndex();
}

//==============================================================================
TreskTabsContentComponent* TreskTabsComponent::getTabContent (int tabIndex) const
{
    if (! juce::isPositiveAndBelow (tabIndex, tabs->getNumTabs()))
        return nullptr;

    return dynamic_cast<TreskTabsContentComponent*> (tabs->getTabContentComponent (tabIndex));
}

juce::Array<TreskComponent*> TreskTabsComponent::getOwnedChildren (int tabIndex) const
{
    juce::Array<TreskComponent*> members;

    if (auto* page = getTabContent (tabIndex))
        for (auto* child : page->getChildren())
            if (auto* widget = dynamic_cast<TreskComponent*> (child))
                members.add (widget);

    return members;
}

juce::Array<TreskComponent*> TreskTabsComponent::getOwnedChildren()
{
    juce::Array<TreskComponent*> members;

    for (int i = 0; i < tabs->getNumTabs(); ++i)
        members.addArray (getOwnedChildren (i));

    return members;
}

juce::ValueTree TreskTabsComponent::getTabTree (int tabIndex) const
{
    for (const auto& child : componentTree)
        if (isTabTree (child) && toInt (child.getProperty (TreskIds::uiTabsTabIndex)) == tabIndex)
            return child;

    return {};
}

juce::Font TreskTabsComponent::getTabFont (bool front)
{
    return getFontManager().getFontFromString (
        getProperty (front ? TreskIds::uiTabsFrontTabFont : TreskIds::uiTabsTabFont).toString());
}

float TreskTabsComponent::getTabOutline (bool front) const
{
    return juce::jmax (0.0f, tabsFiniteFloat (getProperty (front ? TreskIds::uiTabsFrontTabOutline : TreskIds::uiTabsTabOutline)));
}

TreskLuaMethod* TreskTabsComponent::getCurrentTabChangedMethod() const
{
    return currentTabChangedMethod.get();
}

//==============================================================================
void TreskTabsComponent::setOwned (TreskComponent* widget, int subIndex, bool own)
{
    if (! canHold (*this, widget))
        return;

    if (own)
    {
        // A group name left from earlier would pull it into that group again.
        if (widget->getProperty (TreskIds::componentGroupName).toString().isNotEmpty())
            widget->setOwnershipProperty (TreskIds::componentGroupName, "", true);

        widget->setOwnershipProperty (TreskIds::componentTabName, owner.getProperty (TreskIds::name), true);
        widget->setOwnershipProperty (TreskIds::componentTabId, subIndex, true);
        widget->setOwnershipProperty (TreskIds::componentGroupped, true, true);

        if (auto* page = getTabContent (subIndex))
        {
            if (widget->getParentComponent() != page)
            {
                widget->setVisible (true);
                page->addAndMakeVisible (widget);
            }
        }
        return;
    }

    releaseToCanvas (*widget, TreskIds::componentTabName);
}

void TreskTabsComponent::reclaimOwnedComponents()
{
    auto& panel = getOwnerPanel();
    const bool byName = toInt (panel.getProperty (TreskIds::panelScheme)) < 1;

    const auto name = owner.getProperty (TreskIds::name);

    for (auto* modulator : panel.findModulatorsWithProperty (TreskIds::componentTabName, name))
    {
        auto* widget = modulator->getComponent();
        if (widget != nullptr && widget->getProperty (TreskIds::componentTabName).toString() == name.toString()
            && (byName || (bool) widget->getProperty (TreskIds::componentGroupped)))
            setOwned (widget, toInt (widget->getProperty (TreskIds::componentTabId)), true);
    }
}

void TreskTabsComponent::modulatorNameChanged (const juce::String& newName)
{
    for (auto* member : getOwnedChildren())
        member->setProperty (TreskIds::componentTabName, newName, false);
}

void TreskTabsComponent::customLookAndFeelChanged (juce::LookAndFeel* lookAndFeel)
{
    propagateLookAndFeel (*this, lookAndFeel);
}

void TreskTabsComponent::reloadResources (juce::Array<TreskPanelResource*> resources)
{
    for (int i = 0; i < tabs->getNumTabs(); ++i)
        if (auto* page = getTabContent (i))
            for (auto* resource : resources)
                if (resource != nullptr
                    && resource->getName() == page->getTabTree().getProperty (TreskIds::uiTabsTabBackgroundImage).toString())
                {
                    page->loadBackgroundImage();
                    page->repaint();
                }
}

void TreskTabsComponent::itemDropped (const SourceDetails& details)
{
    adoptDroppedSelection (*this, details, tabs->getCurrentTabIndex(), juce::jmax (0, tabs->getTabBarDepth()));
}

void TreskTabsComponent::resized()
{
    TreskComponent::resized();

    if (! isRestoring())
        tabs->setBounds (getUsableRect());
}

//==============================================================================
void TreskTabsComponent::applyColours()
{
    using namespace TreskIds;
    auto colour = [this] (const juce::Identifier& id) { return colourFromText (getProperty (id).toString()); };

    tabs->setColour (juce::TabbedButtonBar::tabTextColourId, colour (uiTabsTextTabColour));
    tabs->setColour (juce::TabbedButtonBar::tabOutlineColourId, colour (uiTabsOutlineTabColour));
    tabs->setColour (juce::TabbedComponent::outlineColourId, colour (uiTabsOutlineGlobalBackgroundColour));
    tabs->setColour (juce::TabbedComponent::backgroundColourId, colour (uiTabsOutlineGlobalColour));
    tabs->setColour (juce::TabbedButtonBar::frontTextColourId, colour (uiTabsFrontTabTextColour));
    tabs->setColour (juce::TabbedButtonBar::frontOutlineColourId, colour (uiTabsFrontTabOutlineColour));
    repaint();
}

void TreskTabsComponent::tabsChanged()
{
    auto& panel = getOwnerPanel();
    if (! isRestoring() && ! panel.isRestoring())
        panel.setDirty (true);
}

void TreskTabsComponent::addTabFor (juce::ValueTree tabTree)
{
    using namespace TreskIds;
    const int n = tabs->getNumTabs();
    const auto background = findColour (juce::ResizableWindow::backgroundColourId).darker (0.1f).toString();

    auto fill = [&tabTree] (const juce::Identifier& id, const juce::var& v)
    {
        if (! tabTree.hasProperty (id))
            tabTree.setProperty (id, v, nullptr);
    };

    fill (uiTabsTabIndex, n);
    fill (uiTabsTabName, "Tab " + juce::String (n));
    fill (uiTabsTabContentBackgroundColour, background);
    fill (uiTabsTabBackgroundColour, background);
    fill (uiTabsTabBackgroundImage, "-- None");
    fill (uiTabsTabBackgroundImageLayout, 36);
    fill (uiTabsTabBackgroundImageAlpha, 255);

    auto name = TreskShownText::of (tabTree.getProperty (uiTabsTabName).toString());
    if (name.isEmpty())
        name = " ";   // the framework adds no tab without a name

    auto* page = new TreskTabsContentComponent (tabTree, *this);
    tabs->addTab (name, colourFromText (tabTree.getProperty (uiTabsTabBackgroundColour).toString()), page, true,
                  juce::jlimit (0, n, toInt (tabTree.getProperty (uiTabsTabIndex))));
    renumberTabs();
}

void TreskTabsComponent::renumberTabs()
{
    // Each tab tree and the widgets on its page follow the tab's place, so
    // later changes, removals and a reload address the right tab.
    for (int i = 0; i < tabs->getNumTabs(); ++i)
    {
        auto* page = getTabContent (i);
        if (page == nullptr)
            continue;

        auto tree = page->getTabTree();
        if (toInt (tree.getProperty (TreskIds::uiTabsTabIndex)) == i)
            continue;

        tree.setProperty (TreskIds::uiTabsTabIndex, i, nullptr);

        for (auto* member : getOwnedChildren (i))
            member->setProperty (TreskIds::componentTabId, i, false);
    }
}

void TreskTabsComponent::removeWithMembers (TreskComponent* widget)
{
    if (widget == nullptr)
        return;

    // A container's members go first, or they would be left without a parent.
    for (auto* member : widget->getOwnedChildren())
        removeWithMembers (member);

    auto& panel = getOwnerPanel();
    auto* editor = panel.getEditor (false);

    if (editor != nullptr)
        editor->getSelection().deselect (widget);

    panel.removeModulator (&widget->getOwner());

    if (editor != nullptr)
    {
        editor->getSelection().clearSelection();

        if (auto* canvas = editor->getCanvas())
            canvas->sendChangeMessage();
    }
}

void TreskTabsComponent::removeTabAt (int tabIndex)
{
    for (auto* member : getOwnedChildren (tabIndex))
        removeWithMembers (member);

    tabs->removeTab (tabIndex);
    renumberTabs();
}

void TreskTabsComponent::askToRemoveTab()
{
    juce::PopupMenu menu;
    const auto names = tabs->getTabNames();

    for (int i = 0; i < names.size(); ++i)
        menu.addItem (i + 1, names[i]);

    auto& dialogs = TreskDialogs::get();
    const int chosen = dialogs.showPopupMenu (menu);

    if (chosen > 0
        && dialogs.showOkCancelBox (juce::MessageBoxIconType::QuestionIcon, "Removing tab",
                                    "Are you sure you want to remove this tab? All child components in it will also be removed"))
    {
        auto tree = getTabTree (chosen - 1);

        if (tree.isValid())
        {
            componentTree.removeChild (tree, nullptr);
            tabsChanged();
        }
    }

    setProperty (TreskIds::uiTabsRemoveTab, false);
    refreshActiveSidebar();
}

//==============================================================================
void TreskTabsComponent::valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree& child)
{
    if (parent == componentTree && isTabTree (child))
        addTabFor (child);
}

void TreskTabsComponent::valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree& child, int)
{
    if (parent != componentTree || ! isTabTree (child))
        return;

    for (int i = 0; i < tabs->getNumTabs(); ++i)
        if (auto* page = getTabContent (i))
            if (page->getTabTree() == child)
                return removeTabAt (i);
}

void TreskTabsComponent::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& id)
{
    using namespace TreskIds;

    if (isTabTree (tree) && tree.getParent() == componentTree)
    {
        for (int i = 0; i < tabs->getNumTabs(); ++i)
        {
            auto* page = getTabContent (i);
            if (page == nullptr || page->getTabTree() != tree)
                continue;

            if (id == uiTabsTabName)
                tabs->setTabName (i, TreskShownText::of (tree.getProperty (id).toString()));
            else if (id == uiTabsTabBackgroundColour)
                tabs->setTabBackgroundColour (i, colourFromText (tree.getProperty (id).toString()));
        }

        if (! isRestoring())
            requestWork (workLayout);
        return;
    }

    if (tree != componentTree)
        return;

    const WorkBatch batch (*this);

    if (id == uiTabsOutlineThickness || id == uiTabsIndentThickness)
    {
        tabs->setOutline (juce::jlimit (0, 10000, toInt (getProperty (uiTabsOutlineThickness))));
        tabs->setIndent (juce::jlimit (0, 10000, toInt (getProperty (uiTabsIndentThickness))));
        repaint();
    }
    else if (id == uiTabsCurrentTabChanged)
    {
        const auto name = getProperty (id).toString();
        if (name.isEmpty())
            return;

        auto* lua = getOwnerPanel().getLuaManager();
        currentTabChangedMethod = lua != nullptr ? lua->getMethodManager().getMethod (name) : nullptr;
    }
    else if (id == uiTabsCurrentTab)
    {
        const int index = toInt (getProperty (id));
        if (tabs->getCurrentTabIndex() != index)
            tabs->setCurrentTabIndex (index, false);

        if (auto* method = currentTabChangedMethod.get())
            if (method->isValid())
                if (auto* lua = getOwnerPanel().getLuaManager())
                    lua->getMethodManager().call (method, &owner, index);
    }
    else if (id == uiTabsTextTabColour || id == uiTabsOutlineTabColour || id == uiTabsOutlineGlobalBackgroundColour
             || id == uiTabsOutlineGlobalColour || id == uiTabsFrontTabTextColour || id == uiTabsFrontTabOutlineColour)
    {
        applyColours();
    }
    else if (id == uiTabsFrontTabFont || id == uiTabsTabFont || id == uiTabsFrontTabOutline || id == uiTabsTabOutline)
    {
        tabs->setLookAndFeel (nullptr);
        tabs->setLookAndFeel (&tabsLookAndFeel);
    }
    else if (id == uiTabsDepth)
    {
        const int depth = juce::jlimit (0, 10000, toInt (getProperty (id)));
        if (tabs->getTabBarDepth() != depth)
            tabs->setTabBarDepth (depth);
    }
    else if (id == uiTabsOrientation)
    {
        tabs->setOrientation ((juce::TabbedButtonBar::Orientation) juce::jlimit (0, 3, toInt (getProperty (id))));
    }
    else if (id == uiTabsAddTab)
    {
        if (isRestoring())
            return;

        if ((bool) getProperty (id))
        {
            componentTree.appendChild (juce::ValueTree (uiTabsTab), nullptr);
            setProperty (uiTabsAddTab, false);
            refreshActiveSidebar();
            tabsChanged();
        }
    }
    else if (id == uiTabsRemoveTab)
    {
        if (isRestoring())
            return;

        if ((bool) getProperty (id))
            askToRemoveTab();
    }
    else
    {
        TreskComponent::valueTreePropertyChanged (tree, id);
        return;
    }

    if (! isRestoring())
        requestWork (workLayout);
}
