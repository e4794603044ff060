/*
 * Assembles the sidebar from a filter box and three tabbed pages, and keeps the tab colours in
 * step with the current page, the look and feel and the size. The tab component owns the pages, so
 * they are looked up by type when needed instead of being stored. Construction runs in a fixed
 * order: tabs, pages, filter box (which is given the General page) and finally the size, which
 * triggers the first layout.
 */
#include "panel_editor/TreskPanelProperties.h"

#include "foundation/TreskIds.h"
#include "foundation/TreskNumbers.h"
#include "manager/TreskManager.h"
#include "panel_editor/TreskPanelComponentProperties.h"
#include "panel_editor/TreskPanelEditor.h"
#include "panel_editor/TreskPanelFindProperty.h"
#include "panel_editor/TreskPanelResourceEditor.h"
#include "panel_editor/TreskPanelUtilities.h"

namespace
{
    /** The tabbed area; a change of page colours the tabs again. */
    class SidebarTabs : public juce::TabbedComponent
    {
    public:
        explicit SidebarTabs (std::function<void()> pageChanged)
            : juce::TabbedComponent (juce::TabbedButtonBar::TabsAtRight), onPageChanged (std::move (pageChanged)) {}

        void currentTabChanged (int, const juce::String&) override
        {
            if (onPageChanged)
                onPageChanged();
        }

    private:
        std::function<void()> onPageChanged;
    };
}

TreskPanelProperties::TreskPanelProperties (TreskPanelEditor& e) : editor (e)
{
    setName ("Properties");

    // Adding the first tab selects it and runs this callback while the constructor is still at
    // work. Until findProperty exists the call does nothing; the first resized then colours the
    // tabs.
    tabs = std::make_unique<SidebarTabs> ([this] { if (tabs != nullptr && findProperty != nullptr) setTabColours(); });
    addAndMakeVisible (*tabs);
    tabs->setTabBarDepth (getTabBarDepth());
    tabs->setOutline (1);
    tabs->repaint();

    const auto tabColour = getLookAndFeel().findColour (juce::TabbedComponent::backgroundColourId);
    // The last argument hands the page to the tab component, which deletes it.
    tabs->addTab ("General", tabColour, new TreskPanelComponentProperties (editor), true);
    tabs->addTab ("Resources", tabColour, new TreskPanelResourceEditor (editor), true);
    tabs->addTab ("Utility", tabColour, new TreskPanelUtilities (editor), true);

    setTabBarColours();

    findProperty = std::make_unique<TreskPanelFindProperty> (editor, getGeneralPage());
    addAndMakeVisible (*findProperty);

    // Must stay last: it calls resized, which uses both tabs and findProperty.
    setSize (216, 364);
}

TreskPanelProperties::~TreskPanelProperties()
{
    // The General page leaves the manager's listeners while it still exists; tabs.reset below
    // deletes it.
    if (auto* general = dynamic_cast<TreskPanelComponentProperties*> (tabs->getTabContentComponent (0)))
        editor.getManager().removeManagerListener (general);

    tabs.reset();
    findProperty.reset();
}

template <typename Page>
Page* TreskPanelProperties::findPage() const
{
    // The first page of the wanted type wins, whatever its position.
    for (int i = 0; i < tabs->getNumTabs(); ++i)
        if (auto* page = dynamic_cast<Page*> (tabs->getTabContentComponent (i)))
            return page;

    return nullptr;
}

TreskPanelComponentProperties* TreskPanelProperties::getGeneralPage() const { return findPage<TreskPanelComponentProperties>(); }
TreskPanelResourceEditor* TreskPanelProperties::getResourcePage() const { return findPage<TreskPanelResourceEditor>(); }
TreskPanelUtilities* TreskPanelProperties::getUtilityPage() const { return findPage<TreskPanelUtilities>(); }

void TreskPanelProperties::refreshAll()
{
    ++numRefreshes;

    for (int i = 0; i < tabs->getNumTabs(); ++i)
        if (auto* page = dynamic_cast<TreskPanelComponentProperties*> (tabs->getTabContentComponent (i)))
            page->refresh();
}

void TreskPanelProperties::setTabsAtLeft (bool atLeft)
{
    tabs->setOrientation (atLeft ? juce::TabbedButtonBar::TabsAtLeft : juce::TabbedButtonBar::TabsAtRight);
}

int TreskPanelProperties::getTabBarDepth() const
{
    return TreskNumbers::toInt (editor.getManager().getManagerTree().getProperty (TreskIds::treskTabBarDepth), 0, 0,
                                TreskNumbers::maxPixels);
}

//==============================================================================
void TreskPanelProperties::resized()
{
    const int depth = getTabBarDepth();
    // The depth is read again at each layout, so a changed setting takes effect with the next
    // resize.
    tabs->setTabBarDepth (depth);

    findProperty->setBounds (0, 0, getWidth() - depth, 32);
    tabs->setBounds (0, 32, getWidth(), getHeight() - 32);

    setTabColours();
    repaint();
}

void TreskPanelProperties::lookAndFeelChanged()
{
    setTabBarColours();
    setTabColours();
    repaint();
}

void TreskPanelProperties::setTabBarColours()
{
    auto& bar = tabs->getTabbedButtonBar();
    const auto text = findColour (juce::Label::textColourId);

    bar.setColour (juce::TabbedButtonBar::frontTextColourId, text);
    // An alpha of 153 out of 255 shows the text of the tabs at the back at 60 percent.
    bar.setColour (juce::TabbedButtonBar::tabTextColourId, text.withAlpha ((juce::uint8) 153));
    bar.setColour (juce::TabbedButtonBar::tabOutlineColourId, findColour (juce::Slider::textBoxOutlineColourId));
}

void TreskPanelProperties::setTabColours()
{
    auto& look = getLookAndFeel();
    // Asking a look and feel for a colour it does not specify trips an assertion, so this is
    // tested first and black steps in.
    const auto background = look.isColourSpecified (juce::TabbedComponent::backgroundColourId)
                              ? look.findColour (juce::TabbedComponent::backgroundColourId)
                              : juce::Colour (0xff000000);

    // The current tab gets a fixed light grey under "V3"; otherwise its colour is derived from the
    // background, so it stands out on dark and light themes alike.
    const auto current = editor.getProperty (TreskIds::uiPanelLookAndFeel).toString() == "V3"
                           ? juce::Colour (0xffcccccc)
                           : background.contrasting (0.2f);

    for (int i = 0; i < tabs->getNumTabs(); ++i)
    {
        const auto colour = i == tabs->getCurrentTabIndex() ? current : background;
        // Tabs that already have their colour are left alone, which spares repaints during
        // resizing.
        if (tabs->getTabBackgroundColour (i) != colour)
            tabs->setTabBackgroundColour (i, colour);
    }
}
