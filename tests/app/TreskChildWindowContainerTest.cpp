/*
 * Checks how a container lays out its content below an optional menu bar, which menu it hands out
 * for each index, and how a new content takes the place of the old one. The test content holds its
 * menus as plain data and records what the container passes back. The last test checks the size a
 * modal dialog gives a component with a zero side; it runs on the shared scripted dialogs, which
 * return queued answers and record each call. That object outlives a case, so its records are
 * cleared before each one.
 */
#include "TreskTestHarness.h"
#include "TreskScriptedDialogs.h"
#include "TreskTestWindowContent.h"

#include "app/TreskChildWindowContainer.h"
#include "app/TreskManagerWindowManager.h"

namespace
{
    // juce::PopupMenu::Item has no equality of its own, so the checked fields are copied into this
    // type and a whole menu, order included, is compared in one step.
    struct MenuItem
    {
        int id;
        juce::String text;
        bool enabled;

        bool operator== (const MenuItem& other) const
        {
            return id == other.id && text == other.text && enabled == other.enabled;
        }
    };

    // Reads the top level only, as the iterator does not enter submenus unless told to. A
    // separator gets the text "-", which sets it apart from an item with an empty text.
    std::vector<MenuItem> menuItemsOf (const juce::PopupMenu& menu)
    {
        std::vector<MenuItem> items;
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
            items.push_back ({ it.getItem().itemID, it.getItem().isSeparator ? "-" : it.getItem().text,
                               it.getItem().isEnabled });
        return items;
    }
}

TEST (TreskChildWindowContainer, MenuBarAboveAContentWithMenusElseTheContentFillsIt)
{
    // An empty bar rectangle marks a case that skips the bar checks. With menus the bar takes 24
    // pixels and the content the rest: 400 - 24 = 376, and 300 - 24 = 276 after the resize.
    struct Case { juce::StringArray names; juce::Rectangle<int> bar, content, barResized, contentResized; };
    const Case cases[] = {
        { { "File", "Edit" }, { 0, 0, 600, 24 }, { 0, 24, 600, 376 }, { 0, 0, 500, 24 }, { 0, 24, 500, 276 } },
        { {},                 {},                { 0, 0, 600, 400 },  {},                { 0, 0, 500, 300 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.names.joinIntoString (","));
        TreskChildWindowContainer container (nullptr);
        EXPECT_EQ (container.getBounds(), juce::Rectangle<int> (0, 0, 600, 400));

        TreskTestWindowContent content;
        content.menuNames = c.names;
        container.setContent (&content);

        EXPECT_EQ (content.getContainer(), &container);
        EXPECT_EQ (content.getParentComponent(), &container);
        EXPECT_TRUE (content.isVisible());
        // Nothing has been resized since the content was set, so setContent itself must do the
        // layout.
        EXPECT_EQ (content.getBounds(), c.content);
        if (! c.bar.isEmpty())
        {
            EXPECT_EQ (container.getMenuBar()->getBounds(), c.bar);
            EXPECT_TRUE (container.getMenuBar()->isVisible());
        }

        container.setSize (500, 300);
        EXPECT_EQ (content.getBounds(), c.contentResized);
        if (! c.barResized.isEmpty())
            EXPECT_EQ (container.getMenuBar()->getBounds(), c.barResized);
    }
}

TEST (TreskChildWindowContainer, ContentWithoutMenusGetsADisabledCloseUnderFile)
{
    TreskChildWindowContainer container (nullptr);

    // Before a content is set, and with a content that names no menus.
    for (bool withContent : { false, true })
    {
        TreskTestWindowContent content;
        if (withContent)
            container.setContent (&content);

        EXPECT_EQ (container.getMenuBarNames(), juce::StringArray ("File"));
        EXPECT_EQ (menuItemsOf (container.getMenuForIndex (0, "File")), (std::vector<MenuItem> { { 1, "Close", false } }));
        EXPECT_TRUE (menuItemsOf (container.getMenuForIndex (1, "Edit")).empty());

        if (withContent)
        {
            container.setContent (nullptr);   // lays out only; the content stays
            EXPECT_EQ (container.getContent(), &content);
            container.setContent (&content);
        }
    }
}

TEST (TreskChildWindowContainer, AMenuOfSeparatorsFallsBackOnlyForItsOwnIndex)
{
    TreskChildWindowContainer container (nullptr);
    TreskTestWindowContent content;
    content.menuNames = { "File", "View", "Help" };

    // addSeparator drops leading separators; a content may still hand some over.
    juce::PopupMenu separators;
    juce::PopupMenu::Item separator;
    separator.isSeparator = true;
    separators.addItem (separator);
    separators.addItem (separator);
    juce::PopupMenu view;
    // Here a real item follows the separator, so the menu counts as filled and is handed on
    // unchanged.
    view.addItem (separator);
    view.addItem (7, "Zoom");
    content.menus[0] = separators;
    content.menus[1] = view;
    // The same menu as at index 0, so a different result can only come from the index: 0 gets
    // Close, 2 stays empty.
    content.menus[2] = separators;
    container.setContent (&content);

    EXPECT_EQ (container.getMenuBarNames(), content.menuNames);
    EXPECT_EQ (menuItemsOf (container.getMenuForIndex (0, "File")), (std::vector<MenuItem> { { 1, "Close", false } }));
    EXPECT_EQ (menuItemsOf (container.getMenuForIndex (1, "View")),
               (std::vector<MenuItem> { { 0, "-", true }, { 7, "Zoom", true } }));
    EXPECT_TRUE (menuItemsOf (container.getMenuForIndex (2, "Help")).empty());

    container.menuItemSelected (7, 1);
    EXPECT_EQ (content.selected, (std::vector<std::pair<int, int>> { { 7, 1 } }));
}

TEST (TreskChildWindowContainer, ANewContentReplacesTheOldOneUnderANewMenuBar)
{
    TreskChildWindowContainer container (nullptr);
    TreskTestWindowContent first, second;
    first.menuNames = { "File" };
    container.setContent (&first);

    container.setContent (&second);
    ASSERT_NE (container.getMenuBar(), nullptr);
    EXPECT_EQ (container.getMenuBar()->getParentComponent(), &container);
    EXPECT_EQ (container.getNumChildComponents(), 2);   // one bar, one content
    EXPECT_EQ (container.getContent(), &second);
    // The old content must lose both links, or it would still point at a container that no longer
    // shows it.
    EXPECT_EQ (first.getParentComponent(), nullptr);
    EXPECT_EQ (first.getContainer(), nullptr);
    // The second content names no menus, so the bar exists but takes no room from it.
    EXPECT_EQ (second.getBounds(), container.getLocalBounds());
}

//==============================================================================
TEST (TreskModalDialog, ZeroSidesBecome400By500BeforeTheDialogsShowIt)
{
    // Each zero side is replaced on its own: 300 x 0 becomes 300 x 500, while 250 x 150 stays as
    // it is.
    struct Case { int width, height; bool resizable; int answer; int expectedWidth, expectedHeight; };
    const Case cases[] = {
        { 0,   0,   true,  1, 400, 500 },
        { 300, 0,   false, 0, 300, 500 },
        { 0,   200, false, 3, 400, 200 },
        { 250, 150, true,  0, 250, 150 },
    };

    auto& dialogs = TreskScriptedDialogs::get();

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.width) + " x " + juce::String (c.height));
        dialogs.records.clear();
        dialogs.answers = { c.answer };

        juce::Component component;
        component.setBounds (10, 20, c.width, c.height);
        juce::Rectangle<int> boundsWhileShown;
        // Runs while the dialog counts as open, so it proves the size was set before showing and
        // not after the call. It refers to locals of this pass and is therefore reset right after
        // the call.
        dialogs.onModal = [&] (const TreskScriptedDialogs::Record&) { boundsWhileShown = component.getBounds(); };

        EXPECT_EQ (TreskManagerWindowManager::showModalDialog ("Settings", &component, c.resizable, nullptr), c.answer);
        dialogs.onModal = nullptr;

        ASSERT_EQ (dialogs.records.size(), 1u);
        const auto& r = dialogs.records[0];
        EXPECT_EQ (r.kind, "component");
        EXPECT_EQ (r.title, "Settings");
        EXPECT_EQ (r.componentSize, juce::Point<int> (c.expectedWidth, c.expectedHeight));
        EXPECT_EQ (r.resizable, c.resizable);
        EXPECT_EQ (boundsWhileShown, juce::Rectangle<int> (10, 20, c.expectedWidth, c.expectedHeight));
    }

    dialogs.records.clear();
    EXPECT_EQ (TreskManagerWindowManager::showModalDialog ("Nothing", nullptr, false, nullptr), 0);
    EXPECT_TRUE (dialogs.records.empty());
}
