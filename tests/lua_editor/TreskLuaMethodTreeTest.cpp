/*
 * Works the script editor's method tree through the calls a user's clicks, keys and drops would
 * cause, then compares the panel's value tree, the rows and the open tabs. Dialogs are scripted: a
 * test queues answers, texts, choices or file sets, runs the action, and reads the recorded
 * questions afterwards. Some actions rebuild the rows at once and others later through the message
 * loop, so checks on rows may first have to pump messages. Rows are found by path, such as
 * "/LUA/Drums/kick", while nodes and methods are followed by uuid or reference.
 */
#include "TreskLuaMethodEditorFixture.h"
#include "../lua/TreskLuaTestSupport.h"

/** The script editor's method tree, on the panel's real methods tree: the
    rows' answers, the menus and dialogs, sorting and dragging. */
class TreskLuaMethodTreeTest : public TreskLuaMethodEditorTest
{
protected:
    void SetUp() override
    {
        TreskLuaMethodEditorTest::SetUp();
        panel->setProperty (TreskIds::panelFilePath, home.getChildFile ("p/Drums.panel").getFullPathName());
        lua = panel->getLuaDirectory();

        // A panel may start with groups of its own; these tests want an empty tree.
        auto tree = root();
        // The first child is taken again each time, because a removal shifts the others down. Both
        // branches remove a child, so the loop ends with an empty root.
        while (tree.getNumChildren() > 0)
        {
            auto child = tree.getChild (0);
            if (child.hasType (TreskIds::luaMethodGroup))
                methods().removeGroup (child);
            else
                methods().removeMethod (juce::Uuid (child.getProperty (TreskIds::uuid).toString()));
        }

        // The rows still show the removed nodes until this rebuild. The records are cleared so
        // that a test counts only its own dialogs.
        scriptEditor->rebuildTree();
        dialogs().records.clear();
    }

    juce::ValueTree root() { return methods().getManagerTree(); }

    // An invalid group stands for the top level. The node is fetched back by name, so a test
    // should give its methods distinct names.
    juce::ValueTree method (const juce::String& name, const juce::String& code, juce::ValueTree group = {})
    {
        methods().addMethod (group, name, code, {}, juce::Uuid::null(), false);
        return methods().getMethod (name)->getMethodTree();
    }

    // Writes a file of exactly this many bytes, so that the size shown in the row is known. The
    // new node is read back as the parent's last child, which relies on additions going to the
    // end.
    juce::ValueTree fileMethod (const juce::String& fileName, int bytes, juce::ValueTree group = {})
    {
        const auto file = lua.getChildFile (fileName);
        // The directory is created first because the Lua folder, or a subfolder in the file name,
        // may not exist yet.
        EXPECT_TRUE (file.getParentDirectory().createDirectory());
        EXPECT_TRUE (file.replaceWithText (juce::String::repeatedString ("-", bytes)));
        methods().addMethodFromFile (group, file.getFullPathName(), juce::Uuid::null());
        auto parent = group.isValid() ? group : root();
        return parent.getChild (parent.getNumChildren() - 1);
    }

    juce::ValueTree group (const juce::String& name, juce::ValueTree parent = {})
    {
        // A default-constructed juce::Uuid is a fresh random one. Passing it in lets the group be
        // found again even if another group has the same name.
        const juce::Uuid uuid;
        methods().addGroup (name, parent.isValid() ? juce::Uuid (parent[TreskIds::uuid].toString()) : juce::Uuid::null(),
                            uuid);
        return methods().getGroupByUuid (uuid);
    }

    /** The names of the node's children, "|"-joined. */
    static juce::String namesOf (const juce::ValueTree& node)
    {
        juce::StringArray names;
        // Brackets tell groups from methods, as in "[Deep]|Item2|item10". The two kinds keep their
        // name under different properties, and grandchildren are not listed.
        for (const auto& child : node)
            names.add (child.hasType (TreskIds::luaMethodGroup) ? "[" + child[TreskIds::name].toString() + "]"
                                                                : child[TreskIds::luaMethodName].toString());
        return names.joinIntoString ("|");
    }

    // Gives null if no row has this path, which is also the case while a pending rebuild has not
    // yet caught up with the tree. A rebuild replaces the items, so look a row up again instead of
    // keeping the pointer.
    TreskValueTreeEditorItem* item (const juce::String& path)
    {
        return dynamic_cast<TreskValueTreeEditorItem*> (scriptEditor->getMethodTree().findItemFromIdentifierString (path));
    }

    juce::MouseEvent click (juce::ModifierKeys mods, int clicks = 1)
    {
        const auto now = juce::Time::getCurrentTime();
        // Only the modifiers and the click count carry meaning here; the position is left at the
        // origin.
        return { juce::Desktop::getInstance().getMainMouseSource(), {}, mods,
                 juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                 juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                 juce::MouseInputSource::defaultTiltY, scriptEditor.get(), scriptEditor.get(), now, {}, now, clicks, false };
    }

    /** Right-clicks the node and answers the menu with the id. */
    void rightClick (juce::ValueTree node, int menuAnswer)
    {
        // The menu is the first to ask, so its answer goes in front of those already queued: with
        // { 1 } queued and menu answer 2, the menu gets 2 and the question after it gets 1.
        dialogs().answers.push_front (menuAnswer);
        scriptEditor->itemClicked (click (juce::ModifierKeys::rightButtonModifier), node);
    }

    // Searches from the newest record back and gives null if there is none of this kind. The
    // pointer leads into the records, so it must not be used after they are cleared.
    const TreskScriptedDialogs::Record* lastOf (const juce::String& kind)
    {
        for (auto it = dialogs().records.rbegin(); it != dialogs().records.rend(); ++it)
            if (it->kind == kind)
                return &*it;
        return nullptr;
    }

    // The state is compared with the "-" written by forgetSavedState(): if the text is still "-",
    // nothing has been saved since.
    juce::String savedState() { return scriptEditor->getCustomState()[TreskIds::luaMethodEditor].toString(); }
    void forgetSavedState() { scriptEditor->getCustomState().setProperty (TreskIds::luaMethodEditor, "-", nullptr); }

    juce::File lua;
};

TEST_F (TreskLuaMethodTreeTest, RowsShowNamesSizesFontsAndIcons)
{
    auto drums = group ("Drums");
    method ("k1", "a = 1", drums);
    method ("k2", "b = 1", drums);
    method ("k3", "c = 1", drums);
    auto one = method ("one", "x");
    // A lone "x" is not a complete Lua statement, so the flag is set by hand to get the name in
    // black. One character also covers the singular "1 byte".
    one.setProperty (TreskIds::luaMethodValid, true, nullptr);
    auto twelve = method ("twelve", "x = = 1 -- 1");   // does not compile
    // Two dashes and 2046 letters make 2048 bytes, shown as "2.0 KB".
    auto big = method ("big", "--" + juce::String::repeatedString ("x", 2046));
    auto onFile = fileMethod ("onFile.lua", 5);
    auto lost = fileMethod ("lost.lua", 3);
    // The node stays in the tree without its file, which gives the row 0 bytes and the "circle"
    // icon.
    ASSERT_TRUE (panel->getLuaMethodSourceFile (lost).deleteFile());
    auto odd = fileMethod ("odd.lua", 3);
    // The source is changed to a value that is neither the tree nor a file. The row then shows 0
    // bytes as for a missing file, but upright instead of italic.
    odd.setProperty (TreskIds::luaMethodSource, 2, nullptr);
    // A node of a foreign type still has to get a name, an icon and a height, with no text runs at
    // all.
    const juce::ValueTree other ("somethingElse");

    // One run of the row's text: the parts of a case are listed in the order in which they appear.
    struct Part { juce::String text; float height; bool bold, italic; juce::uint32 colour; };
    struct Case
    {
        juce::ValueTree node;
        juce::String uniqueName;
        std::vector<Part> parts;
        juce::String icon;
        bool renamable;
    };

    // The size line repeats the colour of the name in a lighter shade: black becomes 2a2a2a and
    // red becomes ff2a2a. Italic marks the size of a method kept in a file. Among these nodes, the
    // group and the methods whose code is in the tree can be renamed, while the root, the file
    // methods and the foreign node can't.
    const Case cases[] = {
        { root(), "LUA", { { "LUA", 12.0f, true, false, 0xff000000 } }, "openFolder", false },
        { drums, "Drums", { { "Drums", 14.0f, false, false, 0xff000000 }, { " [3]", 10.0f, false, false, 0xff555555 } },
          "folder", true },
        { one, "one", { { "one\n", 12.0f, false, false, 0xff000000 }, { "1 byte", 10.0f, false, false, 0xff2a2a2a } },
          "gear", true },
        { twelve, "twelve", { { "twelve\n", 12.0f, false, false, 0xffff0000 },
                              { "12 bytes", 10.0f, false, false, 0xffff2a2a } }, "gear", true },
        { big, "big", { { "big\n", 12.0f, false, false, 0xff000000 }, { "2.0 KB", 10.0f, false, false, 0xff2a2a2a } },
          "gear", true },
        { onFile, "onFile", { { "onFile\n", 12.0f, false, false, 0xff000000 },
                              { "5 bytes", 10.0f, false, true, 0xff2a2a2a } }, "document", false },
        { lost, "lost", { { "lost\n", 12.0f, false, false, 0xff000000 }, { "0 bytes", 10.0f, false, true, 0xff2a2a2a } },
          "circle", false },
        { odd, "odd", { { "odd\n", 12.0f, false, false, 0xff000000 }, { "0 bytes", 10.0f, false, false, 0xff2a2a2a } },
          "circle", false },
        { other, "Unknown", {}, "circle", false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.uniqueName.toStdString());
        EXPECT_EQ (scriptEditor->getUniqueName (c.node), c.uniqueName);
        EXPECT_EQ (scriptEditor->getIconName (c.node), c.icon);
        EXPECT_NE (scriptEditor->getIconForItem (c.node), nullptr);
        EXPECT_EQ (scriptEditor->canBeRenamed (c.node), c.renamable);
        EXPECT_EQ (scriptEditor->getItemHeight (c.node), 32);
        EXPECT_TRUE (scriptEditor->canBeSelected (c.node));

        const auto text = scriptEditor->getAttributedStringForItem (c.node);
        // This has to stop the test on a mismatch, because the loop below indexes the expected
        // parts by the actual number of runs.
        ASSERT_EQ (text.getNumAttributes(), (int) c.parts.size());
        for (int i = 0; i < text.getNumAttributes(); ++i)
        {
            const auto& a = text.getAttribute (i);
            const auto& p = c.parts[(size_t) i];
            EXPECT_EQ (text.getText().substring (a.range.getStart(), a.range.getEnd()), p.text);
            EXPECT_FLOAT_EQ (a.font.getHeight(), p.height) << p.text;
            EXPECT_EQ (a.font.isBold(), p.bold) << p.text;
            EXPECT_EQ (a.font.isItalic(), p.italic) << p.text;
            EXPECT_EQ (a.colour, juce::Colour (p.colour)) << p.text;
        }
    }

    // This font is a separate answer from the runs checked above: for "Drums" it is bold, although
    // the run that draws the name is not.
    EXPECT_TRUE (scriptEditor->getFontForItem (drums).isBold());
    EXPECT_FLOAT_EQ (scriptEditor->getFontForItem (root()).getHeight(), 14.0f);
    EXPECT_FALSE (scriptEditor->getFontForItem (one).isBold());
    EXPECT_FLOAT_EQ (scriptEditor->getFontForItem (one).getHeight(), 12.0f);

    // The rows draw: the open tree's snapshot shows the red name of the broken method.
    scriptEditor->rebuildTree();
    auto& tree = scriptEditor->getMethodTree();
    tree.getRootItem()->setOpen (true);
    // The condition is never true, so this simply pumps messages for the full 50 ms.
    pumpUntil ([] { return false; }, 50);   // the rows are laid out asynchronously
    const auto image = tree.createComponentSnapshot (tree.getLocalBounds(), false, 1.0f);
    bool redSeen = false;
    for (int y = 0; y < image.getHeight() && ! redSeen; ++y)
        for (int x = 0; x < image.getWidth() && ! redSeen; ++x)
        {
            const auto pixel = image.getPixelAt (x, y);
            // The limits leave room for smoothed glyph edges. The size line's ff2a2a passes too,
            // with green and blue at 42, and is equally a sign of the broken method.
            redSeen = pixel.getRed() > 200 && pixel.getGreen() < 80 && pixel.getBlue() < 80;
        }
    EXPECT_TRUE (redSeen);
}

TEST_F (TreskLuaMethodTreeTest, MenusOfRootGroupAndMethod)
{
    auto drums = group ("Drums");
    auto foo = method ("foo", "x = 1");
    auto lost = fileMethod ("lost.lua", 3);
    ASSERT_TRUE (panel->getLuaMethodSourceFile (lost).deleteFile());

    // Turns the last menu into one string: "-" for a separator, angle brackets around a header,
    // and otherwise the id, an "(off)" mark if disabled, and the text.
    auto itemsOf = [this]
    {
        juce::StringArray items;
        for (juce::PopupMenu::MenuItemIterator it (dialogs().lastMenu); it.next();)
        {
            const auto& i = it.getItem();
            items.add (i.isSeparator ? juce::String ("-")
                       : i.isSectionHeader ? "<" + i.text + ">"
                       : juce::String (i.itemID) + (i.isEnabled ? " " : " (off) ") + i.text);
        }
        return items.joinIntoString ("|");
    };

    struct Case { juce::ValueTree node; const char* items; };
    // An id has a meaning only together with the kind of node: 4 converts to files on the root but
    // removes a group on a group, and 2 adds files on a group but removes a method on a method.
    const Case cases[] = {
        { root(), "<Group operations>|1 Add method|2 Add files|3 Add group|-|4 Convert to files...|-|6 Sort by name|7 Sort by size" },
        { drums, "<Group operations>|1 Add method|2 Add files|3 Add group|-|4 Remove group|5 Rename group|-|6 Sort by name|7 Sort by size" },
        { foo, "<Method foo>|-|2 Remove method" },
        { lost, "<Method lost>|12 (off) Locate file on disk|-|2 Remove method" },
    };

    for (const auto& c : cases)
    {
        dialogs().records.clear();
        // Answer 0 dismisses the menu, so the tree stays the same for the next case.
        rightClick (c.node, 0);
        ASSERT_EQ (dialogs().count ("menu"), 1);
        EXPECT_EQ (itemsOf(), c.items);

        // A left click opens no menu.
        auto node = c.node;
        scriptEditor->itemClicked (click (juce::ModifierKeys::leftButtonModifier), node);
        // The records were not cleared after the right click, so a count that is still 1 means the
        // left click added no menu.
        EXPECT_EQ (dialogs().count ("menu"), 1);
    }

    // Choosing "Locate file on disk" does nothing.
    const auto before = namesOf (root());
    rightClick (lost, 12);
    EXPECT_EQ (namesOf (root()), before);
}

TEST_F (TreskLuaMethodTreeTest, RemovingAMethodAsksThenClosesItsTab)
{
    auto foo = method ("foo", "x = 1");
    method ("bar", "y = 1");
    scriptEditor->openMethod ("foo");
    scriptEditor->openMethod ("bar");
    ASSERT_EQ (tabs().getNumTabs(), 2);

    // Only the menu has an answer queued. The question that follows finds none and counts as
    // declined.
    rightClick (foo, 2);   // "No"
    auto* question = lastOf ("okCancel");
    ASSERT_NE (question, nullptr);
    EXPECT_EQ (question->title, "Are you sure?");
    EXPECT_EQ (question->message, "Delete the selected method?");
    EXPECT_EQ (question->buttons, juce::StringArray ({ "Yes", "No" }));
    EXPECT_EQ (namesOf (root()), "foo|bar");
    EXPECT_EQ (tabs().getNumTabs(), 2);

    // "Yes" closes the tab, even a modified one, and removes the method.
    scriptEditor->findCodeEditorForMethod (*methods().getMethod ("foo"))->getCodeComponent().insertTextAtCaret ("z");
    // The menu takes 2 and the question takes 1. No further answer is queued, so a second question
    // about the unsaved text would be declined and the tab would stay open.
    dialogs().answers = { 1 };
    rightClick (foo, 2);
    EXPECT_EQ (namesOf (root()), "bar");
    EXPECT_EQ (methods().getMethod ("foo"), nullptr);
    ASSERT_EQ (tabs().getNumTabs(), 1);
    EXPECT_EQ (title (0), "bar");
    // This removal rebuilds the rows through the message loop, so the check has to pump until both
    // rows are as expected.
    EXPECT_TRUE (pumpUntil ([this] { return item ("/LUA/foo") == nullptr && item ("/LUA/bar") != nullptr; }));
}

TEST_F (TreskLuaMethodTreeTest, AddNewMethodChecksTheNameAndUsesTheTemplate)
{
    auto drums = group ("Drums");

    struct Case { const char* name; bool added; };
    // Rejected are a leading digit, a hyphen, an empty name and a reserved word of Lua. A leading
    // underscore, and digits after the first character, are accepted.
    const Case cases[] = { { "9lives", false }, { "my-method", false }, { "", false }, { "end", false },
                           { "_init", true },   { "x9", true },         { "Method_2", true } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        dialogs().records.clear();
        // Every case presses "OK", so a missing method is due to the name check and not to a
        // cancelled dialog.
        dialogs().answers = { 1 };
        dialogs().texts = { c.name };
        forgetSavedState();
        scriptEditor->addMethodDialog (drums);

        auto* question = lastOf ("text");
        ASSERT_NE (question, nullptr);
        EXPECT_EQ (question->title, "Add new method");
        EXPECT_EQ (question->fieldName, "methodName");
        EXPECT_EQ (question->fieldLabel, "Method name");
        EXPECT_EQ (question->initialText, "myNewMethod");
        EXPECT_EQ (question->buttons, juce::StringArray ({ "OK", "Cancel" }));
        EXPECT_EQ (question->choiceName, "templateList");
        EXPECT_EQ (question->choiceLabel, "Initialize from template");

        auto* warning = lastOf ("async");
        // Exactly one of the two happens: a warning, or a new method.
        EXPECT_EQ (warning != nullptr, ! c.added);
        if (warning != nullptr)
        {
            EXPECT_EQ (warning->title, "WARNING");
            EXPECT_EQ (warning->message, "Invalid method name, please correct");
        }

        auto* added = methods().getMethod (c.name);
        EXPECT_EQ (added != nullptr, c.added);
        if (added != nullptr)
        {
            EXPECT_EQ (added->getMethodTree().getParent(), drums);
            // No choice is queued, so the list stays at its first entry and the method gets the
            // code for "-- None".
            EXPECT_EQ (added->getMethodTree()[TreskIds::luaMethodCode].toString(),
                       methods().getDefaultMethodCode (c.name, "-- None"));
        }

        // This holds for the rejected names as well: the dialog saves the state whether or not a
        // method was added.
        EXPECT_NE (savedState(), "-");
    }

    EXPECT_EQ (namesOf (drums), "_init|x9|Method_2");

    // The list offers "-- None", then every template; a chosen one gives its code.
    const auto templates = methods().getTemplateList();
    // Entry 1 is read below, so the list needs at least one real template after "-- None".
    ASSERT_GT (templates.size(), 1);
    EXPECT_EQ (templates[0], "-- None");
    dialogs().answers = { 1 };
    dialogs().texts = { "fromTemplate" };
    // The choice is an index into the list, so 1 picks templates[1].
    dialogs().choices = { 1 };
    auto top = root();
    scriptEditor->addMethodDialog (top);
    EXPECT_EQ (lastOf ("text")->choiceItems, templates);
    auto* fromTemplate = methods().getMethod ("fromTemplate");
    ASSERT_NE (fromTemplate, nullptr);
    EXPECT_EQ (fromTemplate->getMethodTree().getParent(), root());
    EXPECT_EQ (fromTemplate->getMethodTree()[TreskIds::luaMethodCode].toString(),
               methods().getDefaultMethodCode ("fromTemplate", templates[1]));
    // The two codes have to differ, or the check above would pass even if the choice were ignored.
    EXPECT_NE (methods().getDefaultMethodCode ("fromTemplate", templates[1]),
               methods().getDefaultMethodCode ("fromTemplate", "-- None"));

    // Cancel adds nothing but still rebuilds and saves.
    dialogs().answers = { 0 };
    dialogs().texts = { "cancelled" };
    forgetSavedState();
    scriptEditor->addMethodDialog (top);
    EXPECT_EQ (methods().getMethod ("cancelled"), nullptr);
    EXPECT_NE (savedState(), "-");
    EXPECT_NE (item ("/LUA/fromTemplate"), nullptr);   // rebuilt at once
}

TEST_F (TreskLuaMethodTreeTest, AddFilesSkipsNamesTakenInTheGroup)
{
    auto drums = group ("Drums");
    // The folder has the group's name and lies in the Lua directory, which is where the chooser is
    // expected to start for this group.
    const auto folder = lua.getChildFile ("Drums");
    ASSERT_TRUE (folder.createDirectory());
    const auto a = folder.getChildFile ("a.lua");
    const auto aText = folder.getChildFile ("a.txt");
    // This file lies outside the Lua directory, and it is accepted all the same.
    const auto b = home.getChildFile ("elsewhere/b.txt");
    ASSERT_TRUE (a.replaceWithText ("a = 1"));
    ASSERT_TRUE (aText.replaceWithText ("a = 2"));
    ASSERT_TRUE (b.create() && b.replaceWithText ("b = 1"));

    panel->getOwner().getManagerTree().setProperty (TreskIds::treskNativeFileDialogs, true, nullptr);
    // One set answers one chooser. Both "a.lua" and "a.txt" lead to the name "a", so the order
    // decides which of them gets in.
    dialogs().fileSets = { { a, aText, b } };
    scriptEditor->addFiles (drums);

    auto* chooser = lastOf ("openMultiple");
    ASSERT_NE (chooser, nullptr);
    EXPECT_EQ (chooser->title, "Select LUA files");
    EXPECT_EQ (chooser->initialFile, folder);
    EXPECT_EQ (chooser->patterns, "*.lua;*.txt");
    EXPECT_TRUE (chooser->nativeDialog);
    EXPECT_EQ (namesOf (drums), "a|b");
    EXPECT_EQ ((int) drums.getChild (0)[TreskIds::luaMethodSource], 1);
    // The resolved file shows that the first "a" won, which the name alone could not tell.
    EXPECT_EQ (panel->getLuaMethodSourceFile (drums.getChild (0)), a);

    auto* warning = lastOf ("async");
    ASSERT_NE (warning, nullptr);
    EXPECT_EQ (warning->title, "Add Files");
    EXPECT_EQ (warning->message, "A method named 'a' already exists in this group, file will be ignored.");
    EXPECT_EQ (dialogs().count ("async"), 1);

    // The same name in another group is no clash; a group without a folder
    // keeps the last folder; a cancelled chooser still rebuilds and saves.
    auto other = group ("Other");
    dialogs().fileSets = { { aText } };
    scriptEditor->addFiles (other);
    EXPECT_EQ (lastOf ("openMultiple")->initialFile, folder);
    EXPECT_EQ (namesOf (other), "a");

    forgetSavedState();
    auto top = root();
    // No file set is left, so the chooser counts as cancelled. For the root it starts in the Lua
    // directory itself and not in the last folder used.
    scriptEditor->addFiles (top);
    EXPECT_EQ (lastOf ("openMultiple")->initialFile, lua);
    EXPECT_NE (savedState(), "-");
    // The row is there without pumping, so the rebuild belongs to the call itself.
    EXPECT_NE (item ("/LUA/Other/a"), nullptr);
}

TEST_F (TreskLuaMethodTreeTest, GroupsAreAddedRenamedAndRemoved)
{
    auto top = root();

    // "Add new group" under the root and under a group.
    dialogs().answers = { 1 };
    scriptEditor->addGroupDialog (top);
    auto* question = lastOf ("text");
    ASSERT_NE (question, nullptr);
    EXPECT_EQ (question->title, "Add new group");
    EXPECT_EQ (question->fieldName, "groupName");
    EXPECT_EQ (question->fieldLabel, "Group name");
    EXPECT_EQ (question->initialText, "New Group");
    EXPECT_TRUE (question->choiceItems.isEmpty());
    ASSERT_EQ (namesOf (root()), "[New Group]");
    auto outer = root().getChild (0);

    dialogs().answers = { 1 };
    dialogs().texts = { "Drums" };
    scriptEditor->addGroupDialog (outer);
    ASSERT_EQ (namesOf (outer), "[Drums]");
    auto drums = outer.getChild (0);

    // The queue for texts is empty here too. The unchanged group shows that "Cancel" discards the
    // suggested name.
    dialogs().answers = { 0 };
    scriptEditor->addGroupDialog (outer);
    EXPECT_EQ (namesOf (outer), "[Drums]");

    // "Rename group" sets the name; Cancel keeps it; both save.
    dialogs().answers = { 1 };
    dialogs().texts = { "Kit" };
    forgetSavedState();
    scriptEditor->renameGroupDialog (outer);
    EXPECT_EQ (lastOf ("text")->title, "Rename group");
    EXPECT_EQ (lastOf ("text")->initialText, "New Group");
    EXPECT_EQ (outer[TreskIds::name].toString(), "Kit");
    EXPECT_NE (savedState(), "-");
    // The new path is found without pumping, so a rename rebuilds the rows before it returns.
    EXPECT_NE (item ("/LUA/Kit"), nullptr);

    dialogs().answers = { 0 };
    dialogs().texts = { "Ignored" };
    forgetSavedState();
    scriptEditor->renameGroupDialog (outer);
    EXPECT_EQ (outer[TreskIds::name].toString(), "Kit");
    EXPECT_NE (savedState(), "-");

    // A group with methods asks; "No" keeps it.
    method ("kick", "k = 1", drums);
    method ("snare", "s = 1", drums);
    dialogs().records.clear();
    dialogs().answers = { 0 };
    scriptEditor->removeGroup (drums);
    ASSERT_NE (lastOf ("okCancel"), nullptr);
    EXPECT_EQ (lastOf ("okCancel")->title, "Are you sure?");
    EXPECT_EQ (lastOf ("okCancel")->message, "Remove group: Drums ?");
    EXPECT_EQ (namesOf (drums), "kick|snare");

    // A modified open method asks the tab question: "No" keeps the group and the tab.
    scriptEditor->openMethod ("snare");
    scriptEditor->openMethod ("kick");
    scriptEditor->findCodeEditorForMethod (*methods().getMethod ("snare"))->getCodeComponent().insertTextAtCaret ("x");
    dialogs().records.clear();
    // Two questions come in a fixed order: first whether to remove the group, then whether to lose
    // unsaved text. The second "No" has to undo the first "Yes", so no tab may close and no node
    // may go before both are answered.
    dialogs().answers = { 1, 0 };
    scriptEditor->removeGroup (drums);
    EXPECT_EQ (dialogs().count ("okCancel"), 2);
    EXPECT_EQ (lastOf ("okCancel")->message, "There might be some unsaved changes, are you sure?");
    EXPECT_EQ (namesOf (outer), "[Drums]");
    EXPECT_EQ (namesOf (drums), "kick|snare");
    // Even the unmodified "kick" keeps its tab: a refusal leaves all tabs of the group open, not
    // just the modified one.
    ASSERT_EQ (tabs().getNumTabs(), 2);
    EXPECT_EQ (title (0), "snare*");

    // "Yes" to both: the tabs close, then the group goes.
    dialogs().answers = { 1, 1 };
    scriptEditor->removeGroup (drums);
    EXPECT_EQ (tabs().getNumTabs(), 0);
    EXPECT_EQ (namesOf (outer), "");
    EXPECT_EQ (methods().getMethod ("kick"), nullptr);

    // An empty group goes at once.
    dialogs().records.clear();
    // Its only child has just been removed, so the group is empty and no question is asked.
    scriptEditor->removeGroup (outer);
    EXPECT_EQ (dialogs().count ("okCancel"), 0);
    EXPECT_EQ (namesOf (root()), "");
}

TEST_F (TreskLuaMethodTreeTest, SortingReordersTheTopLevelOnly)
{
    // The methods and the group are added out of order, so the sort has something to move.
    method ("item10", "a = 1");
    auto deep = group ("Deep");
    auto inner = group ("Inner", deep);
    method ("zeta", "z = 1", deep);
    method ("alpha", "a = 2", deep);
    method ("Item2", "b = 1");

    // The menu is opened on a nested group, yet the top level is sorted. The group comes first,
    // then the methods without regard to case and with numbers by value: "Item2" before "item10".
    rightClick (inner, 6);
    EXPECT_EQ (namesOf (root()), "[Deep]|Item2|item10");
    EXPECT_EQ (namesOf (deep), "[Inner]|zeta|alpha");

    // By size: a 2 KB file method before a 100-character method, groups last.
    auto top = root();
    fileMethod ("large.lua", 2048);
    // Two dashes and 98 letters make the 100 characters. The other two methods have 5 characters
    // each.
    method ("hundred", "--" + juce::String::repeatedString ("h", 98));
    rightClick (top, 7);
    const auto order = juce::StringArray::fromTokens (namesOf (root()), "|", {});
    ASSERT_EQ (order.size(), 5);
    // Sizes are compared across both kinds of method: 2048 bytes in a file, then 100 in the tree.
    // "Item2" and "item10" are equal in size, so places 2 and 3 are left unchecked.
    EXPECT_EQ (order[0], "large");
    EXPECT_EQ (order[1], "hundred");
    EXPECT_EQ (order[4], "[Deep]");
    EXPECT_EQ (namesOf (deep), "[Inner]|zeta|alpha");
    EXPECT_TRUE (pumpUntil ([this] { return item ("/LUA/large") != nullptr; }));
}

TEST_F (TreskLuaMethodTreeTest, DraggingMovesMethodsIntoGroups)
{
    auto foo = method ("foo", "f = 1");
    method ("bar", "b = 1");
    method ("baz", "z = 1");
    auto target = group ("Target");
    method ("inside", "i = 1", target);
    auto outer = group ("Outer");
    auto child = group ("Child", outer);
    // The rows are looked up by path next, so they must match the nodes just added.
    scriptEditor->rebuildTree();

    auto& tree = scriptEditor->getMethodTree();
    auto* fooItem = item ("/LUA/foo");
    ASSERT_NE (fooItem, nullptr);
    // The second argument clears any other selection, so the description holds this one row.
    fooItem->setSelected (true, true);
    // Only there to fill the parameter. The description comes from the selected rows, as the empty
    // array shows.
    juce::Array<juce::ValueTree> unused;
    EXPECT_EQ (scriptEditor->getDragSourceDescription (unused).toString(), "/LUA/foo;");

    // Selected baz then bar: the description and the move keep that order.
    item ("/LUA/baz")->setSelected (true, true);
    // Here the second argument is false, which adds "bar" to the selection and keeps "baz".
    item ("/LUA/bar")->setSelected (true, false);
    const auto description = scriptEditor->getDragSourceDescription (unused);
    EXPECT_EQ (description.toString(), "/LUA/bar;/LUA/baz;");   // the tree's order of selected items
    EXPECT_TRUE (scriptEditor->isInterestedInDragSource (target, { description, &tree, {} }));
    EXPECT_TRUE (scriptEditor->isInterestedInDragSource (root(), { description, &tree, {} }));
    // A method can't take children, so its row refuses the drop that a group and the root accept.
    EXPECT_FALSE (scriptEditor->isInterestedInDragSource (foo, { description, &tree, {} }));

    // A drop at another index does nothing; at index 0 the rows are appended.
    scriptEditor->itemDropped (target, { description, &tree, {} }, 2);
    EXPECT_EQ (namesOf (target), "inside");
    // "/LUA/gone" leads to no row. It is passed over, and the paths before it are still moved.
    scriptEditor->itemDropped (target, { description.toString() + "/LUA/gone;", &tree, {} }, 0);
    EXPECT_EQ (namesOf (target), "inside|bar|baz");
    EXPECT_EQ (namesOf (root()), "foo|[Target]|[Outer]");
    // The methods are still found by name after the move, so the manager has not lost them along
    // with their old place in the tree.
    EXPECT_NE (methods().getMethod ("bar"), nullptr);

    // A group dropped onto its own child, or onto itself, stays where it is.
    const auto before = namesOf (root()) + "/" + namesOf (outer);
    // Moving a group below itself would cut the branch off from the root, so both drops have to
    // leave the tree as it is.
    scriptEditor->itemDropped (child, { "/LUA/Outer;", &tree, {} }, 0);
    scriptEditor->itemDropped (outer, { "/LUA/Outer;", &tree, {} }, 0);
    EXPECT_EQ (namesOf (root()) + "/" + namesOf (outer), before);
    EXPECT_EQ (child.getParent(), outer);

    // The asynchronous rebuild keeps the openness and the scroll position.
    tree.setSize (200, 100);
    item ("/LUA/Target")->setOpen (true);
    item ("/LUA/Outer")->setOpen (true);
    tree.getViewport()->setViewPosition (0, 64);
    // The position is read back instead of assumed, because a viewport limits it to what the
    // content allows.
    const auto scroll = tree.getViewport()->getViewPositionY();
    scriptEditor->itemDropped (target, { "/LUA/foo;", &tree, {} }, 0);
    // Wait for the new row first; before the rebuild, the checks below would look at the old items
    // and prove nothing.
    ASSERT_TRUE (pumpUntil ([this] { return item ("/LUA/Target/foo") != nullptr; }));
    EXPECT_TRUE (item ("/LUA/Target")->isOpen());
    EXPECT_TRUE (item ("/LUA/Outer")->isOpen());
    EXPECT_EQ (tree.getViewport()->getViewPositionY(), scroll);
}

// Each road changes where a method is or what it is called while its tab holds an unsaved edit.
// Afterwards the method object, its editor and its tab have to belong together as before, and
// saving has to reach the method.
TEST_F (TreskLuaMethodTreeTest, AnOpenTabFollowsItsMethodWhenItIsMovedOrRenamed)
{
    enum class Start { top, inGroup };
    struct Road
    {
        const char* what;
        Start start;
        // Gets the method's name, the group made for the road, a second group, and a group inside
        // that second one. The method starts in the first group, or at the top level for
        // Start::top.
        std::function<void (const juce::String& m, juce::ValueTree g, juce::ValueTree other, juce::ValueTree sub)> act;
        bool renamesMethod;
    };

    auto& tree = scriptEditor->getMethodTree();
    // Index 0 is the one that the drop accepts here; another index would be ignored and the road
    // would change nothing.
    auto drop = [&] (juce::ValueTree target, const juce::String& path) { scriptEditor->itemDropped (target, { path, &tree, {} }, 0); };
    auto pathIn = [] (juce::ValueTree g) { return "/LUA/" + g[TreskIds::name].toString() + "/"; };

    // The paths are built when a road runs, because the names carry its number. In round 3, for
    // example, the drop lists "/LUA/G3/k3;/LUA/G3/m3;", with "k3" derived from "m3".
    const Road roads[] = {
        { "dragged into a group", Start::top,
          [&] (auto& m, auto g, auto, auto) { drop (g, "/LUA/" + m + ";"); }, false },
        { "dragged out to the top level", Start::inGroup,
          [&] (auto& m, auto g, auto, auto) { drop (root(), pathIn (g) + m + ";"); }, false },
        { "dragged into a nested group", Start::inGroup,
          [&] (auto& m, auto g, auto, auto sub) { drop (sub, pathIn (g) + m + ";"); }, false },
        { "dragged with another method", Start::inGroup,
          [&] (auto& m, auto g, auto other, auto) { drop (other, pathIn (g) + "k" + m.substring (1) + ";" + pathIn (g) + m + ";"); }, false },
        { "its group dragged into another", Start::inGroup,
          [&] (auto&, auto g, auto other, auto) { drop (other, "/LUA/" + g[TreskIds::name].toString() + ";"); }, false },
        { "renamed with F2", Start::inGroup,
          [&] (auto& m, auto g, auto, auto)
          {
              dialogs().answers = { 1 };
              dialogs().texts = { m + "x" };
              // The key goes to the row itself, so the rows have to be rebuilt before the road
              // runs or the path would not be found.
              item (pathIn (g) + m)->keyPressed (juce::KeyPress (juce::KeyPress::F2Key));
          }, true },
        { "its group renamed", Start::inGroup,
          [&] (auto&, auto g, auto, auto)
          {
              dialogs().answers = { 1 };
              dialogs().texts = { g[TreskIds::name].toString() + "x" };
              scriptEditor->renameGroupDialog (g);
          }, false },
    };

    int n = 0;
    for (const auto& road : roads)
    {
        SCOPED_TRACE (road.what);
        // The number is used for the method before it is raised, so method and groups share it:
        // "m0", "G0", "O0", "S0". What earlier roads made stays in the tree, which is why each
        // name has to be new.
        const auto m = "m" + juce::String (n), suffix = juce::String (n++);
        auto g = group ("G" + suffix);
        auto other = group ("O" + suffix);
        auto sub = group ("S" + suffix, other);
        method ("k" + suffix, "k = 1", g);   // a neighbour, dragged along by one road
        // An invalid tree as the group puts the method at the top level.
        method (m, "function " + m + "() return 1 end", road.start == Start::top ? juce::ValueTree() : g);
        scriptEditor->rebuildTree();

        // A weak reference turns null if the method is deleted. With a plain pointer, a method
        // that was deleted and created anew could go unnoticed.
        juce::WeakReference<TreskLuaMethod> opened (scriptEditor->openMethod (m));
        ASSERT_NE (opened.get(), nullptr);
        auto* codeEditor = scriptEditor->getCurrentEditor();
        ASSERT_NE (codeEditor, nullptr);
        const int tabCount = tabs().getNumTabs();
        const auto uuid = opened->getMethodTree()[TreskIds::uuid].toString();
        // The edit is left unsaved: the editor now returns 2 while the method's stored code still
        // returns 1. This difference shows later whether the save arrived.
        codeEditor->getDocument().replaceAllContent ("function " + m + "() return 2 end");

        road.act (m, g, other, sub);
        const auto name = road.renamesMethod ? m + "x" : m;

        // The same method object, still linked both ways, the edit unsaved.
        ASSERT_NE (opened.get(), nullptr);
        EXPECT_EQ (methods().getMethod (name), opened.get());
        // The uuid was read before the move, so this also shows that the method kept its identity
        // and not just its object.
        EXPECT_EQ (methods().getMethodByUuid (juce::Uuid (uuid)), opened.get());
        EXPECT_EQ (codeEditor->getMethod(), opened.get());
        // The cast makes both sides pointers to the same base, the type through which the method
        // refers to its editor.
        EXPECT_EQ (opened->getCodeEditor(), static_cast<TreskLuaCodeSource*> (codeEditor));
        EXPECT_EQ (textOf (*codeEditor), "function " + m + "() return 2 end");
        // The title may follow through the message loop, so the check pumps. The "*" shows that
        // the edit is still unsaved under the new name.
        EXPECT_TRUE (pumpUntil ([&] { return title (tabs().getCurrentTabIndex()) == name + "*"; }))
            << title (tabs().getCurrentTabIndex());

        // Opening it again selects its tab; saving reaches the method.
        EXPECT_EQ (scriptEditor->openMethod (name), opened.get());
        // The tab count taken before the move has to stand, or the open tab was not recognised as
        // belonging to this method.
        EXPECT_EQ (tabs().getNumTabs(), tabCount);
        EXPECT_EQ (scriptEditor->getCurrentEditor(), codeEditor);
        codeEditor->saveAndCompileDocument();
        EXPECT_EQ (opened->getMethodTree()[TreskIds::luaMethodCode].toString(), "function " + m + "() return 2 end");
        EXPECT_EQ (title (tabs().getCurrentTabIndex()), name);
        // The call uses the old name even after a rename, because renaming a method leaves the
        // function name in its text alone. The result 2 shows that the edited code was compiled.
        EXPECT_EQ (evalLua (*panel->getLuaManager(), (m + "()").toStdString()), "2");
        scriptEditor->saveState();
        // The saved state refers to the open method by its uuid, so it holds good after a move or
        // a rename.
        EXPECT_TRUE (savedState().contains (uuid));
    }
}

TEST_F (TreskLuaMethodTreeTest, F2RenamesMethodsAndGroups)
{
    method ("oldName", "x = 1");
    group ("Drums");
    scriptEditor->openMethod ("oldName");
    scriptEditor->rebuildTree();

    struct Case { const char* path; const char* answer; const char* name; bool warned; };
    // The order matters: the rejected "9x" leaves "oldName" in place, and the second case finds
    // the row by that path.
    const Case cases[] = {
        { "/LUA/oldName", "9x", "oldName", true },
        { "/LUA/oldName", "newName", "newName", false },
        { "/LUA/Drums", "Kit", "Kit", false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.answer);
        dialogs().records.clear();
        auto* row = item (c.path);
        ASSERT_NE (row, nullptr);
        // The node is taken before the key is pressed, because the rename may replace the row. The
        // node itself stays the same.
        auto node = row->getNode();
        dialogs().answers = { 1 };
        dialogs().texts = { c.answer };
        row->keyPressed (juce::KeyPress (juce::KeyPress::F2Key));

        EXPECT_EQ (scriptEditor->getUniqueName (node), c.name);
        EXPECT_EQ (lastOf ("async") != nullptr, c.warned);
        if (c.warned)
            EXPECT_EQ (lastOf ("async")->message, "Invalid method name, please correct");
        // A method keeps its name under luaMethodName. A rename that wrote to the groups' property
        // instead would leave a stray entry here.
        if (node.hasType (TreskIds::luaMethod))
            EXPECT_FALSE (node.hasProperty (TreskIds::name));
        // Gives a pending rebuild time to finish, so the next case looks its path up in the new
        // rows.
        pumpUntil ([] { return false; }, 50);
    }

    EXPECT_TRUE (pumpUntil ([this] { return title (0) == "newName"; }));
    EXPECT_NE (methods().getMethod ("newName"), nullptr);
}

// The tree stays usable while a script waits in the debugger: removing the
// method that waits (or its group) takes it out of the tree at once; its
// object lasts until the call has returned, so an error raised after the
// wait is reported on a live method.
TEST_F (TreskLuaMethodTreeTest, AMethodRemovedWhileItWaitsLastsUntilItsCallReturns)
{
    std::function<void()> whileScriptWaits;
    // The script function gets the address of this variable, not a copy, so each case can put in
    // its own action later. The variable has to live as long as the script can call it.
    registerTestStep (*panel->getLuaManager(), "scriptWaits", &whileScriptWaits);

    struct Case { const char* name; bool asGroup; };
    const Case cases[] = { { "the method", false }, { "its group", true } };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto holder = group ("Holder");
        // The assignment after the wait proves that the script went on, and the error after it has
        // to be reported on a method already out of the tree.
        auto waiting = method ("waiting", "function waiting() scriptWaits() after = 1 error('boom') end", holder);
        // The pointer is fetched beforehand, since the name leads nowhere once the method has been
        // removed.
        auto* object = methods().getMethod ("waiting");
        ASSERT_NE (object, nullptr);
        const int count = methods().getNumMethods();
        scriptEditor->rebuildTree();

        whileScriptWaits = [&]
        {
            // What the debugger's wait does around its modal loop.
            methods().beginDebuggerWait();
            // One "Yes" is enough in both cases: no tab is open, so there is no question about
            // unsaved text.
            dialogs().answers = { 1 };
            if (c.asGroup)
                scriptEditor->removeGroup (holder);
            else
                scriptEditor->removeMethodDialog (waiting);
            methods().endDebuggerWait();

            // The name is gone while the call is still running, so no other code can find the
            // method by it.
            EXPECT_EQ (methods().getMethod ("waiting"), nullptr);
        };

        dialogs().records.clear();
        // The call fails because of the raised error, not because of the removal.
        EXPECT_FALSE (methods().call (object));
        whileScriptWaits = nullptr;

        EXPECT_EQ (evalLua (*panel->getLuaManager(), "after"), "1");
        // Exactly one method fewer: the object that was kept for the call has been let go once the
        // call returned.
        EXPECT_EQ (methods().getNumMethods(), count - 1);
        EXPECT_FALSE (waiting.getParent().isValid());
        EXPECT_TRUE (methods().getLastError().contains ("boom"));
        EXPECT_NE (lastOf ("modal"), nullptr);   // the error box of the failed call
        // The global would otherwise still be 1 in the second case, and its check would pass
        // without the script having run on.
        ASSERT_TRUE (panel->getLuaManager()->runCode ("after = nil"));

        // The group is already gone in one case. In the other it is removed here, so that the next
        // round starts without a "Holder".
        if (c.asGroup)
            EXPECT_FALSE (holder.getParent().isValid());
        else
            methods().removeGroup (holder);
    }
}

// After each kind of edit the panel has to know that it has changes, show this in its title, and
// ask before it closes. Edits without effect, and a restore, must not do so.
TEST_F (TreskLuaMethodTreeTest, EveryEditOfTheTreeIsAChangeToSave)
{
    auto kit = group ("Kit");
    method ("inKit", "k = 1", kit);
    method ("zeta", "z = 1");
    method ("alpha", "a = 1");
    scriptEditor->rebuildTree();

    // An edit together with a check that it took place, so that a change to save can't be reported
    // for an edit that did nothing.
    struct Case
    {
        const char* name;
        std::function<void()> edit;
        std::function<bool()> done;
    };

    // The cases build on each other and can't be reordered freely: "alpha" goes first, "zeta"
    // becomes "omega" and "Kit" becomes "Drums", and the sort then expects exactly
    // "[Drums]|omega". Removing the group comes last and takes "inKit" with it.
    const Case cases[] = {
        { "remove method",
          [this] { dialogs().answers = { 1 }; rightClick (methods().getMethod ("alpha")->getMethodTree(), 2); },
          [this] { return methods().getMethod ("alpha") == nullptr; } },
        { "rename method (F2)",
          [this]
          {
              dialogs().answers = { 1 };
              dialogs().texts = { "omega" };
              item ("/LUA/zeta")->keyPressed (juce::KeyPress (juce::KeyPress::F2Key));
          },
          [this] { return methods().getMethod ("omega") != nullptr; } },
        { "rename group",
          [this, &kit]
          {
              dialogs().answers = { 1 };
              dialogs().texts = { "Drums" };
              // Menu entry 5 of a group renames it; the answer and the text queued above go to the
              // dialog that follows.
              rightClick (kit, 5);
          },
          [&kit] { return kit[TreskIds::name].toString() == "Drums"; } },
        { "sort by name",
          [this] { rightClick (root(), 6); },
          [this] { return namesOf (root()) == "[Drums]|omega"; } },
        { "remove group",
          [this, &kit] { dialogs().answers = { 1 }; rightClick (kit, 4); },
          [this] { return methods().getMethod ("inKit") == nullptr && ! namesOf (root()).contains ("["); } },
    };

    // The group goes last, so the sort has something to reorder.
    root().moveChild (0, root().getNumChildren() - 1, nullptr);

    const auto name = panel->getProperty (TreskIds::name).toString();

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);

        // As a save leaves it.
        panel->setDirty (false);
        // The history is cleared along with the flag, so nothing from the previous edit can count
        // as a change. The two assertions below confirm the starting point.
        panel->getUndoManager()->clearUndoHistory();
        panel->updatePanelWindowTitle();
        ASSERT_FALSE (panel->hasChangesToSave());
        ASSERT_EQ (panel->getPanelWindowTitle(), name);

        c.edit();
        EXPECT_TRUE (c.done());
        EXPECT_TRUE (panel->hasChangesToSave());
        EXPECT_EQ (panel->getPanelWindowTitle(), name + "*");

        // Closing asks; Cancel keeps the panel for the next edit.
        const int asked = dialogs().count ("saveDiscardCancel");
        dialogs().answers = { TreskDialogs::cancel };
        invoke (0x3015);
        EXPECT_EQ (dialogs().count ("saveDiscardCancel"), asked + 1);
        ASSERT_EQ (manager().getNumPanels(), 1);
        // Lets posted work finish, then rebuilds at once, because the next edit may look up a row
        // by its path.
        pumpUntil ([] { return false; }, 20);
        scriptEditor->rebuildTree();
    }

    // An edit that changes nothing leaves nothing to save: a second sort, a
    // rename to the same name.
    panel->setDirty (false);
    panel->updatePanelWindowTitle();
    // The top level holds "omega" alone by now, so sorting it moves nothing.
    rightClick (root(), 6);
    // The same name counts as a success although nothing is written, while a group node outside
    // the tree is refused in the next line.
    EXPECT_TRUE (methods().renameMethod (methods().getMethod ("omega")->getMethodTree(), "omega"));
    EXPECT_FALSE (methods().renameGroup (juce::ValueTree (TreskIds::luaMethodGroup), "Loose"));
    EXPECT_FALSE (panel->hasChangesToSave());

    // Nor does a restore, which goes through the same operations.
    juce::ValueTree saved (TreskIds::luaManagerMethods);
    // The flag is on for the whole of the removal and the restore. These are the same calls that
    // mark the panel as changed above, so the flag is what keeps them from doing so here.
    panel->setRestoreState (true);
    methods().removeMethod (methods().getMethod ("omega")->getUuid());
    methods().restoreState (saved);
    panel->setRestoreState (false);
    EXPECT_FALSE (panel->hasChangesToSave());
}

TEST_F (TreskLuaMethodTreeTest, AddFilesNamesAndChecksOneWay)
{
    // On this system a backslash is part of a file name.
    const auto a = lua.getChildFile ("a.lua");
    // The name is a single one, "x\a.lua". If the backslash were taken for a separator, the method
    // would be called "a" and clash with the next file.
    const auto slashed = lua.getChildFile ("x\\a.lua");
    const auto twice = lua.getChildFile ("b.c.lua");
    for (const auto& f : { a, slashed, twice })
        ASSERT_TRUE (f.create() && f.replaceWithText ("-- " + f.getFileName()));

    auto top = root();
    dialogs().fileSets = { { slashed, a, twice } };
    scriptEditor->addFiles (top);
    // Only the last extension is dropped, so "b.c.lua" becomes "b.c". The methods stand in the
    // order of the chosen files.
    EXPECT_EQ (namesOf (root()), "x\\a|a|b.c");
    EXPECT_EQ (dialogs().count ("async"), 0);

    // The same files again: each name is found taken, whatever its form.
    dialogs().fileSets = { { a, slashed, twice } };
    scriptEditor->addFiles (top);
    EXPECT_EQ (namesOf (root()), "x\\a|a|b.c");
    // One warning for each file, in the order given, so the last one names "b.c". The names must
    // be formed for this check as they were when the methods were added.
    EXPECT_EQ (dialogs().count ("async"), 3);
    EXPECT_EQ (lastOf ("async")->message, "A method named 'b.c' already exists in this group, file will be ignored.");
}
