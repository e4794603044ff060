/*
 * Hosts one content component under a menu bar and acts as that bar's model, passing its questions
 * and selections on to the content. setContent links the two both ways: the container keeps a safe
 * pointer and the content is told its container, a link that is undone on replacement and in the
 * destructor. resized shares out the area and is also called directly by setContent, as a new
 * content need not change the container's size.
 */
#include "app/TreskChildWindowContainer.h"

#include "foundation/TreskChildWindowContent.h"

TreskChildWindowContainer::TreskChildWindowContainer (TreskWindowManager* o)
    : owner (o)
{
    menuBar = std::make_unique<juce::MenuBarComponent> (this);
    addAndMakeVisible (menuBar.get());
    setSize (600, 400);
}

TreskChildWindowContainer::~TreskChildWindowContainer()
{
    // The bar unregisters from this model as it goes.
    menuBar.reset();

    if (content != nullptr)
        content->setContainer (nullptr);
}

void TreskChildWindowContainer::setContent (TreskChildWindowContent* newContent)
{
    if (newContent != nullptr)
    {
        // Setting the same content again skips the detaching but still gets a new bar.
        if (content != nullptr && content != newContent)
        {
            removeChildComponent (content);
            content->setContainer (nullptr);
        }

        content = newContent;

        // content is assigned first, so the new bar asks the right component for its names.
        menuBar.reset();
        menuBar = std::make_unique<juce::MenuBarComponent> (this);
        addAndMakeVisible (menuBar.get());

        addAndMakeVisible (content);
        content->setContainer (this);
    }

    resized();
}

void TreskChildWindowContainer::resized()
{
    if (content == nullptr)
        return;

    if (! content->getMenuBarNames().isEmpty())
    {
        menuBar->setBounds (0, 0, getWidth(), menuBarHeight);
        menuBar->setVisible (true);
        content->setBounds (0, menuBarHeight, getWidth(), getHeight() - menuBarHeight);
    }
    else
    {
        // The content covers the bar.
        content->setBounds (getLocalBounds());
    }
}

void TreskChildWindowContainer::paint (juce::Graphics& g)
{
    g.fillAll (getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId));
}

juce::StringArray TreskChildWindowContainer::getMenuBarNames()
{
    if (content != nullptr)
    {
        const auto names = content->getMenuBarNames();
        if (! names.isEmpty())
            return names;
    }

    return { "File" };
}

bool TreskChildWindowContainer::hasUsableItems (const juce::PopupMenu& menu)
{
    // A menu of separators alone counts as empty.
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        if (! it.getItem().isSeparator)
            return true;

    return false;
}

juce::PopupMenu TreskChildWindowContainer::getMenuForIndex (int topLevelMenuIndex, const juce::String& menuName)
{
    // The menu is built twice, once to test it and once to return it, so the content's
    // getMenuForIndex must give the same result on repeated calls.
    if (content != nullptr && hasUsableItems (content->getMenuForIndex (topLevelMenuIndex, menuName)))
        return content->getMenuForIndex (topLevelMenuIndex, menuName);

    juce::PopupMenu fallback;

    // Only the first title has the fallback item; other indexes get an empty menu.
    if (topLevelMenuIndex == 0)
        fallback.addItem (closeItemId, "Close", false);

    return fallback;
}

void TreskChildWindowContainer::menuItemSelected (int menuItemID, int topLevelMenuIndex)
{
    if (content != nullptr)
        content->menuItemSelected (menuItemID, topLevelMenuIndex);
}
