/*
 * Exercises the store of a panel's Lua methods: filling in templates, adding, replacing,
 * restoring, moving and removing methods and groups. The checks compare views of one state, namely
 * the method objects, the value tree behind them and the globals in the Lua state. Trees built by
 * hand play the part of saved panels and go through restoreState, and the global `order` records
 * which code was compiled and in what sequence. Copies of a juce::ValueTree share one node, so a
 * handle kept by a test follows later changes in the store.
 */
#include "TreskLuaMethodFixture.h"

#include "TreskTestCodeSource.h"

#include "lua/TreskLuaMethodMover.h"

namespace
{
    /** The method objects whose tree carries the uuid text. */
    int countWithUuid (TreskLuaMethodManager& methods, const juce::String& uuid)
    {
        // Scans the objects one by one, because a lookup by uuid returns a single method and could
        // not reveal duplicates.
        int n = 0;
        for (int i = 0; i < methods.getNumMethods(); ++i)
            if (methods.getMethodByIndex (i)->getMethodTree().getProperty (TreskIds::uuid).toString() == uuid)
                ++n;
        return n;
    }

    juce::ValueTree storedMethod (const juce::String& name, const juce::String& code, const juce::String& uuid)
    {
        // Source 0 goes with code kept in the tree; methods read from a file have 1 and a path.
        // The valid flag is stored as false, so a method that is valid after a restore owes that
        // to its compile.
        juce::ValueTree m (TreskIds::luaMethod);
        m.setProperty (TreskIds::luaMethodName, name, nullptr);
        m.setProperty (TreskIds::luaMethodCode, code, nullptr);
        m.setProperty (TreskIds::luaMethodSource, 0, nullptr);
        m.setProperty (TreskIds::luaMethodValid, false, nullptr);
        m.setProperty (TreskIds::uuid, uuid, nullptr);
        return m;
    }

    juce::ValueTree savedGroup (const juce::String& name, const juce::String& uuid)
    {
        juce::ValueTree g (TreskIds::luaMethodGroup);
        g.setProperty (TreskIds::name, name, nullptr);
        g.setProperty (TreskIds::uuid, uuid, nullptr);
        return g;
    }

    // A one-digit n gives the 32 hex digits of a uuid: 31 zeros followed by the digit.
    juce::String uuidOf (int n) { return juce::String::repeatedString ("0", 31) + juce::String (n); }

    /** Code that notes its compile in the global `order`. */
    juce::String noting (const juce::String& name)
    {
        // The first line stands outside the function, so it runs when the chunk is loaded and not
        // when the function is called. Loading A and then B leaves "A,B,"; the "or ''" covers the
        // first load, when `order` is still nil.
        return "order = (order or '') .. '" + name + ",'\nfunction " + name + "() end";
    }
}

TEST_F (TreskLuaMethodTest, TemplatesFillNewMethods)
{
    // "-- None" and an empty property name both lead to the bare skeleton.
    EXPECT_EQ (methods().getDefaultMethodCode ("n", "-- None"), "function n()\n\t-- Your method code here\nend");
    EXPECT_EQ (methods().getDefaultMethodCode ("n", ""), "function n()\n\t-- Your method code here\nend");

    const auto code = methods().getDefaultMethodCode ("onValue", "luaModulatorValueChange");
    EXPECT_TRUE (code.startsWith ("--"));
    EXPECT_TRUE (code.endsWith ("\nend"));
    // A linked property brings its own parameter list, and the method's name takes the place of
    // the __method_name placeholder.
    EXPECT_TRUE (code.contains ("\nonValue = function(--[[ TreskModulator --]] mod, --[[ number --]] value, --[[ number --]] source)\n"));
    EXPECT_FALSE (code.contains ("__method_name"));
    for (auto& line : juce::StringArray::fromLines (code))
        EXPECT_EQ (line, line.trim());

    const auto list = methods().getTemplateList();
    ASSERT_EQ (list.size(), 67);
    EXPECT_EQ (list[0], "-- None");
    EXPECT_EQ (list[1], "luaModulatorValueChange");
    EXPECT_EQ (list[66], "LookAndFeel");
}

TEST_F (TreskLuaMethodTest, EveryTextTemplateCompilesToItsFunction)
{
    const auto list = methods().getTemplateList();
    // With 67 entries i runs from 1 to 65, which leaves out "-- None" at the front and
    // "LookAndFeel" at the end.
    for (int i = 1; i < list.size() - 1; ++i)
    {
        const auto name = "t" + juce::String (i);
        // Empty code together with a linked property makes addMethod fill in the template. The
        // names t1, t2 and so on keep each type check from finding the function of an earlier
        // template.
        auto& m = add (name, {}, list[i]);
        EXPECT_TRUE (m.isValid()) << list[i] << ": " << m.getCompileReport().getText();
        EXPECT_EQ (eval ("type(" + name.toStdString() + ")"), "function") << list[i];
    }
}

TEST_F (TreskLuaMethodTest, MissingTemplateLogsAnErrorAndLeavesTheCodeEmpty)
{
    TreskLog log;
    TreskLogCapture capture (log);
    auto& dialogs = TreskScriptedDialogs::get();
    dialogs.records.clear();

    auto& m = add ("m", {}, "luaTransProcess");
    EXPECT_EQ (m.getMethodTree().getProperty (TreskIds::luaMethodCode).toString(), "");

    // Logged when the method is added, and again whenever its code is asked for.
    ASSERT_TRUE (pumpUntil ([&] { return countLogged (capture, TreskLog::Error) > 0; }));
    // The number of entries is left open, so the matching ones are compared with all errors: equal
    // counts mean that no other error was logged.
    EXPECT_EQ (countLogged (capture, TreskLog::Error,
                            "TreskLuaMethodManager::getTemplateForProperty failed to find template for this method "
                            "\"m\" propertyName \"luaTransProcess\""),
               countLogged (capture, TreskLog::Error));
    ASSERT_TRUE (pumpUntil ([&] { return dialogs.count ("modal") > 0; }));
    for (auto& r : dialogs.records)
        EXPECT_EQ (r.title, "WARNING");
}

TEST_F (TreskLuaMethodTest, MethodNamesAndFileNames)
{
    // valid: the stored-name check; usable: what a new method may be called.
    struct NameCase { const char* name; bool valid, usable; };
    // The two checks differ for the empty name and for Lua's keywords, which pass as stored names
    // but cannot name a new method. Lua is case sensitive, so "End" is usable, and "endx" merely
    // starts like a keyword.
    const NameCase names[] = { { "1abc", false, false }, { "a b", false, false }, { "a-b", false, false },
                               { "_a1", true, true },    { "abc", true, true },    { "", true, false },
                               { "end", true, false },   { "while", true, false }, { "End", true, true },
                               { "endx", true, true } };
    for (auto& c : names)
    {
        EXPECT_EQ (TreskLuaMethodManager::isValidMethodName (c.name), c.valid) << c.name;
        EXPECT_EQ (TreskLuaMethodManager::isUsableMethodName (c.name), c.usable) << c.name;
    }

    struct PathCase { const char* path; const char* name; };
    // Only the extension of the last path part is dropped, so the dot in "y.z" plays no role. A
    // backslash belongs to the name, and ".lua" stays whole because nothing precedes its dot.
    const PathCase paths[] = { { "/x/y.z/myScript.lua", "myScript" }, { "/x/y.z/myScript", "myScript" },
                               { "/x/y.z/a\\b.lua", "a\\b" }, { "/x/.lua", ".lua" } };
    for (auto& c : paths)
    {
        methods().addMethodFromFile ({}, c.path, {});
        auto& tree = methods().getMethodByIndex (methods().getNumMethods() - 1)->getMethodTree();
        EXPECT_EQ (tree.getProperty (TreskIds::luaMethodName).toString(), c.name) << c.path;
        EXPECT_EQ (tree.getProperty (TreskIds::luaMethodSourcePath).toString(), c.path);
        EXPECT_EQ ((int) tree.getProperty (TreskIds::luaMethodSource), 1);
    }

    // A file within the lua folder is stored relative to that folder, whereas the paths above lie
    // outside it and were kept in full.
    const auto inside = luaFolder.getChildFile ("sub").getChildFile ("in.lua");
    ASSERT_TRUE (inside.create());
    methods().addMethodFromFile ({}, inside.getFullPathName(), {});
    EXPECT_EQ (methods().getMethod ("in")->getMethodTree().getProperty (TreskIds::luaMethodSourcePath).toString(), "sub/in.lua");
}

TEST_F (TreskLuaMethodTest, ReplacingAndRemoving)
{
    // With false as the last argument a second method with the same uuid is added beside the
    // first.
    const juce::Uuid same;
    methods().addMethod ({}, "twice", "function twice() end", {}, same, false);
    methods().addMethod ({}, "twice", "function twice() end", {}, same, false);
    EXPECT_EQ (countWithUuid (methods(), same.toString()), 2);
    EXPECT_EQ (methods().getManagerTree().getNumChildren(), 2);

    // With true the second call replaces the first method, so the tree grows by one child, from 2
    // to 3.
    const juce::Uuid other;
    methods().addMethod ({}, "once", "function once() end", {}, other, true);
    methods().addMethod ({}, "once", "function once() end", {}, other, true);
    EXPECT_EQ (countWithUuid (methods(), other.toString()), 1);
    EXPECT_EQ (methods().getManagerTree().getNumChildren(), 3);

    // A group with three methods and a sub-group with one more.
    const juce::Uuid groupUuid, subUuid;
    // The null uuid as parent means the top level. S is placed in G through G's uuid, so G has to
    // exist first.
    methods().addGroup ("G", juce::Uuid::null(), groupUuid);
    methods().addGroup ("S", groupUuid, subUuid);
    auto group = methods().getGroupByUuid (groupUuid);
    ASSERT_TRUE (group.isValid());
    EXPECT_EQ (methods().getGroupByName ("G"), group);
    for (auto* name : { "a", "b", "c" })
        methods().addMethod (group, name, "function " + juce::String (name) + "() end", {}, {}, false);
    methods().addMethod (methods().getGroupByUuid (subUuid), "d", "function d() end", {}, {}, false);
    // Two called "twice", one "once", three in G and one in S.
    ASSERT_EQ (methods().getNumMethods(), 7);

    juce::WeakReference<TreskLuaMethod> inSubGroup (methods().getMethod ("d"));
    // Takes the sub-group along: the weak reference to d becomes null, and the functions of all
    // four methods vanish from the Lua state as well. Of the 7 methods 3 remain.
    methods().removeGroup (group);
    EXPECT_EQ (methods().getNumMethods(), 3);
    EXPECT_EQ (inSubGroup.get(), nullptr);
    for (auto* name : { "a", "b", "c", "d" })
        EXPECT_EQ (eval (std::string ("type(") + name + ")"), "nil") << name;
    EXPECT_FALSE (methods().getGroupByUuid (groupUuid).isValid());

    // An unknown uuid removes nothing, and an unknown parent adds nothing.
    methods().removeMethod (juce::Uuid());
    EXPECT_EQ (methods().getNumMethods(), 3);
    const auto children = methods().getManagerTree().getNumChildren();
    // The random uuid belongs to no group, in contrast to the null uuid, which would have put the
    // group at the top level.
    methods().addGroup ("Orphan", juce::Uuid(), juce::Uuid());
    EXPECT_EQ (methods().getManagerTree().getNumChildren(), children);
    EXPECT_TRUE (methods().addBuiltInGroup());
    EXPECT_FALSE (methods().addBuiltInGroup());
}

TEST_F (TreskLuaMethodTest, AddingMarksThePanelDirtyUnlessRestoring)
{
    for (bool restoring : { false, true })
    {
        panel->setRestoreState (restoring);
        // Cleared in each pass, or the flag set by the first pass would still be there in the
        // second, where it must stay false.
        panel->setProperty (TreskIds::panelIsDirty, false);
        add (restoring ? "whileRestoring" : "afterLoad");
        EXPECT_EQ ((bool) panel->getProperty (TreskIds::panelIsDirty), ! restoring);
    }
}

TEST_F (TreskLuaMethodTest, RestoreKeepsGroupsOrderAndIgnoresSavedValidity)
{
    juce::ValueTree saved (TreskIds::luaManagerMethods);
    // The groups are handles on shared nodes, so children appended after outer has joined saved
    // still end up inside it. The layout is A, Outer (B, Inner (C), D), E.
    auto outer = savedGroup ("Outer", uuidOf (7));
    auto inner = savedGroup ("Inner", uuidOf (8));
    saved.appendChild (storedMethod ("A", noting ("A"), uuidOf (11)), nullptr);
    saved.appendChild (outer, nullptr);
    outer.appendChild (storedMethod ("B", noting ("B"), uuidOf (12)), nullptr);
    outer.appendChild (inner, nullptr);
    inner.appendChild (storedMethod ("C", noting ("C"), uuidOf (13)), nullptr);
    outer.appendChild (storedMethod ("D", noting ("D"), uuidOf (14)), nullptr);
    saved.appendChild (storedMethod ("E", noting ("E"), uuidOf (15)), nullptr);

    methods().restoreState (saved);

    // Methods compile depth first in the order of the tree: C inside Inner comes before D, which
    // follows Inner in Outer.
    EXPECT_EQ (eval ("order"), "A,B,C,D,E,");
    auto restoredOuter = methods().getGroupByUuid (juce::Uuid (uuidOf (7)));
    auto restoredInner = methods().getGroupByUuid (juce::Uuid (uuidOf (8)));
    ASSERT_TRUE (restoredInner.isValid());
    EXPECT_EQ (restoredInner.getParent(), restoredOuter);
    EXPECT_EQ (restoredOuter.getParent(), methods().getManagerTree());

    struct Where { const char* name; juce::ValueTree parent; };
    for (auto& w : { Where { "A", methods().getManagerTree() }, Where { "B", restoredOuter }, Where { "C", restoredInner },
                     Where { "D", restoredOuter }, Where { "E", methods().getManagerTree() } })
    {
        auto* m = methods().getMethod (w.name);
        ASSERT_NE (m, nullptr) << w.name;
        EXPECT_EQ (m->getMethodTree().getParent(), w.parent) << w.name;
        EXPECT_TRUE (m->isValid()) << w.name;
    }
}

TEST_F (TreskLuaMethodTest, RestoredSourcePathsStayInTheLuaFolder)
{
    // The folder is home/p/lua, so evil.lua lies two levels above it, up.lua one level above and
    // fine.lua inside. Each file sets a global of its own when it runs, which shows whether it was
    // read.
    const auto outside = home.getChildFile ("evil.lua");
    const auto above = luaFolder.getParentDirectory().getChildFile ("up.lua");
    const auto inside = luaFolder.getChildFile ("fine.lua");
    const juce::String before = "reached_%s = true\nfunction %s() end\n";
    for (auto& f : { outside, above, inside })
        ASSERT_TRUE (f.replaceWithText (before.replace ("%s", f.getFileNameWithoutExtension()), false, false, "\n"));

    juce::ValueTree saved (TreskIds::luaManagerMethods);
    for (auto& path : { outside.getFullPathName(), juce::String ("../up.lua"), juce::String ("fine.lua") })
    {
        // No name is stored. The lookups by "evil", "up" and "fine" further down rely on the name
        // being taken from the source path.
        juce::ValueTree m (TreskIds::luaMethod);
        m.setProperty (TreskIds::luaMethodSource, 1, nullptr);
        m.setProperty (TreskIds::luaMethodSourcePath, path, nullptr);
        m.setProperty (TreskIds::uuid, juce::Uuid().toString(), nullptr);
        saved.appendChild (m, nullptr);
    }

    methods().restoreState (saved);

    EXPECT_EQ (eval ("reached_evil"), "nil");
    EXPECT_EQ (eval ("reached_up"), "nil");
    EXPECT_EQ (eval ("reached_fine"), "true");

    for (auto* name : { "evil", "up" })
    {
        // A refused path does not drop the method: it exists under its name but with empty code.
        auto* m = methods().getMethod (name);
        ASSERT_NE (m, nullptr) << name;
        EXPECT_EQ (m->getCode(), "");
        TreskTestCodeSource editor (*m);
        // Gives the save something that differs from the file, so the unchanged files below show
        // that nothing was written outside the folder.
        editor.getDocument().replaceAllContent ("written = true");
        m->saveCode (false);
    }

    EXPECT_EQ (outside.loadFileAsString(), before.replace ("%s", "evil"));
    EXPECT_EQ (above.loadFileAsString(), before.replace ("%s", "up"));
    // The refused path stays in the tree just as it was saved.
    EXPECT_EQ (methods().getMethod ("up")->getMethodTree().getProperty (TreskIds::luaMethodSourcePath).toString(), "../up.lua");
    EXPECT_EQ (methods().getMethod ("fine")->getMethodTree().getProperty (TreskIds::luaMethodSourcePath).toString(), "fine.lua");
}

TEST_F (TreskLuaMethodTest, UtilitiesReplaceTheirSavedCopies)
{
    EXPECT_EQ (methods().getNumUtilities(), 6);
    // Valid indices are 0 to 5, and 6 is the first one past the end. It yields fallback values for
    // name, code and uuid.
    EXPECT_EQ (methods().getUtilityName (6), "UNKNOWN");
    EXPECT_EQ (methods().getUtilityCode (6), "-- No code for utility index 6");
    EXPECT_EQ (methods().getUtilityUuid (6), "");
    EXPECT_FALSE (methods().isUtilityAlwaysUpdate (6));

    juce::ValueTree saved (TreskIds::luaManagerMethods);
    auto builtIn = savedGroup ("Built-In", juce::Uuid().toString());
    saved.appendChild (builtIn, nullptr);
    // Utility i carries the uuid with the digit i + 1, so these old copies collide with the
    // current utilities.
    for (int i = 0; i < 6; ++i)
        builtIn.appendChild (storedMethod (methods().getUtilityName (i), "-- old", uuidOf (i + 1)), nullptr);

    juce::ValueTree savedManager (TreskIds::luaManager);
    savedManager.appendChild (saved, nullptr);
    // Goes through the Lua manager and not straight to the methods as the other restores do, so
    // the saved methods are wrapped in a manager tree.
    lua().restoreState (savedManager);

    for (int i = 0; i < 6; ++i)
    {
        // One object per uuid means that the old copy was replaced and not joined by a second one.
        EXPECT_EQ (countWithUuid (methods(), uuidOf (i + 1)), 1) << i;
        auto* m = methods().getMethodByUuid (juce::Uuid (uuidOf (i + 1)));
        ASSERT_NE (m, nullptr);
        // The code is compared in trimmed form, as the method does not keep the outer white space.
        EXPECT_EQ (m->getCode(), methods().getUtilityCode (i).trim()) << i;
        EXPECT_EQ (m->getMethodTree().getParent(), methods().getGroupByName ("Built-In"));
        EXPECT_TRUE (m->isValid()) << m->getCompileReport().getText();
    }
    EXPECT_EQ (methods().getNumMethods(), 6);
}

TEST_F (TreskLuaMethodTest, UtilitiesWorkAfterALoad)
{
    TreskLog log;
    TreskLogCapture capture (log);
    // An empty state is enough: the utilities are installed even if nothing was saved.
    lua().restoreState ({});

    const auto dashes = juce::String::repeatedString ("-", 65).toStdString();
    // rfind with position 0 can match only at the very start, so a result of 0 means that the text
    // begins with this heading.
    EXPECT_EQ (eval ("how()").rfind ("Available classes:\n\n" + dashes + "\n", 0), 0u);
    EXPECT_NE (eval ("what(panel)").find ("Object type [TreskPanel]\n" + dashes + "\n\nMembers:\n"), std::string::npos);
    EXPECT_EQ (eval ("json.decode(json.encode({1,2}))[2] == 2"), "true");
    // Lua receives 'q"\n', that is q, a quote and a line break. The encoder must escape both of
    // the last two, and json.null must appear as null inside the array.
    EXPECT_EQ (eval ("json.encode({a={true,false,json.null},b='q\"\\n'})"), "{\"a\":[true,false,null],\"b\":\"q\\\"\\n\"}");
    EXPECT_EQ (eval ("json.decode('{\"x\":[1.5,\"\\\\u00e9\",null]}').x[1]"), "1.5");
    EXPECT_EQ (eval ("type(inspect({}))"), "string");
    EXPECT_EQ (eval ("inspect({1,'a',k={x=2}})"), "{\n  1,\n  \"a\",\n  k = {\n    x = 2\n  }\n}");
    EXPECT_EQ (eval ("type(pause)"), "function");

    capture.messages.clear();
    // The outer parentheses cut a Lua call to exactly one value, so a function that returns
    // nothing gives nil. The escape \7 is the BEL character, which the log shows as [BEL].
    EXPECT_EQ (eval ("(console('a\\7b'))"), "nil");
    ASSERT_TRUE (pumpUntil ([&] { return countLogged (capture, TreskLog::Lua, "a[BEL]b") > 0; }));

    // Every load runs the utilities again, without harm.
    lua().restoreState ({});
    EXPECT_EQ (methods().getNumMethods(), 6);
    EXPECT_EQ (eval ("json.decode('[3]')[1]"), "3");
}

TEST_F (TreskLuaMethodTest, MovedNodesKeepTheirMethodObjects)
{
    const juce::Uuid aUuid, bUuid, cUuid;
    methods().addGroup ("A", juce::Uuid::null(), aUuid);
    methods().addGroup ("B", juce::Uuid::null(), bUuid);
    methods().addGroup ("C", bUuid, cUuid);
    auto a = methods().getGroupByUuid (aUuid), b = methods().getGroupByUuid (bUuid), c = methods().getGroupByUuid (cUuid);
    // The start is x at the top level, y in A, and C in B.
    auto& root = methods().getManagerTree();
    methods().addMethod ({}, "x", noting ("x"), {}, {}, false);
    methods().addMethod (a, "y", noting ("y"), {}, {}, false);
    auto x = methods().getMethod ("x")->getMethodTree(), y = methods().getMethod ("y")->getMethodTree();

    juce::WeakReference<TreskLuaMethod> xMethod (methods().getMethod ("x")), yMethod (methods().getMethod ("y"));
    TreskTestCodeSource editor (*xMethod.get());
    // Naming the method in the panel property links the callback to its object; the loop checks
    // that this link survives each move.
    panel->setProperty (TreskIds::luaPanelSaved, "x");
    ASSERT_EQ (panel->luaPanelSavedCbk.get(), xMethod.get());
    // Taken after both compiles, so any further compile during the moves would make `order`
    // longer.
    const auto compiled = eval ("order");

    juce::ValueTree foreignGroup (TreskIds::luaMethodGroup), foreignMethod (TreskIds::luaMethod);
    foreignGroup.appendChild (foreignMethod, nullptr);

    struct Move { const char* what; juce::ValueTree node, target; bool moves; };
    // The rows build on each other: x goes to A, then to C, then back to the top level, after
    // which A moves into C and takes y with it. The refused moves start from that layout.
    const Move moves[] = {
        { "a method into a group", x, a, true },
        { "a method into a nested group", x, c, true },
        { "a method to the top level", x, root, true },
        { "a group holding a method", a, c, true },
        { "a group into itself", b, b, false },
        { "a group into its own sub-group", b, c, false },
        { "the root", root, a, false },
        { "onto a method", x, y, false },
        { "into a tree of no manager", x, foreignGroup, false },
        { "a method of no manager", foreignMethod, a, false },
    };

    // A user's move happens on a loaded panel, never while one is restored.
    panel->setRestoreState (false);

    for (const auto& m : moves)
    {
        SCOPED_TRACE (m.what);
        auto node = m.node;
        const auto parentBefore = node.getParent();
        // Reset for each row, so that the flag afterwards tells about this move alone.
        panel->setDirty (false);

        EXPECT_EQ (TreskLuaMethodMover::move (methods(), node, m.target), m.moves);
        // A refused move leaves the node under its former parent.
        EXPECT_EQ (node.getParent(), m.moves ? m.target : parentBefore);
        EXPECT_EQ (panel->isDirty(), m.moves);

        // The same objects, linked as before, and nothing compiled again.
        EXPECT_EQ (methods().getNumMethods(), 2);
        ASSERT_NE (xMethod.get(), nullptr);
        ASSERT_NE (yMethod.get(), nullptr);
        EXPECT_EQ (methods().getMethod ("x"), xMethod.get());
        EXPECT_EQ (methods().getMethod ("y"), yMethod.get());
        EXPECT_EQ (xMethod->getMethodTree(), x);
        EXPECT_EQ (xMethod->getCodeEditor(), &editor);
        EXPECT_EQ (panel->luaPanelSavedCbk.get(), xMethod.get());
        EXPECT_EQ (eval ("order"), compiled);
    }

    // Saving after the moves stores the code; removal still deletes.
    editor.getDocument().replaceAllContent ("function x() return 7 end");
    // The editor opened before the moves still feeds the same object. Saving with true also brings
    // the new code into the Lua state, where x() now returns 7.
    EXPECT_TRUE (xMethod->saveCode (true));
    EXPECT_EQ (x[TreskIds::luaMethodCode].toString(), "function x() return 7 end");
    EXPECT_EQ (eval ("x()"), "7");
    // Taking the node out of the tree is enough to delete the method object; no call to the
    // manager is needed. Only y is left.
    root.removeChild (x, nullptr);
    EXPECT_EQ (xMethod.get(), nullptr);
    EXPECT_EQ (methods().getNumMethods(), 1);
}

TEST_F (TreskLuaMethodTest, AMovedMethodWithARefusedSourceStaysRefused)
{
    const auto outside = home.getChildFile ("evil.lua");
    // Lies outside the lua folder, so restoring must neither run it nor load its text.
    ASSERT_TRUE (outside.replaceWithText ("reached_evil = true\nfunction evil() end\n", false, false, "\n"));

    juce::ValueTree saved (TreskIds::luaManagerMethods);
    juce::ValueTree m (TreskIds::luaMethod);
    m.setProperty (TreskIds::luaMethodSource, 1, nullptr);
    m.setProperty (TreskIds::luaMethodSourcePath, outside.getFullPathName(), nullptr);
    m.setProperty (TreskIds::uuid, juce::Uuid().toString(), nullptr);
    saved.appendChild (m, nullptr);
    methods().restoreState (saved);

    const juce::Uuid groupUuid;
    methods().addGroup ("G", juce::Uuid::null(), groupUuid);
    auto* method = methods().getMethod ("evil");
    ASSERT_NE (method, nullptr);
    auto tree = method->getMethodTree();
    ASSERT_TRUE (TreskLuaMethodMover::move (methods(), tree, methods().getGroupByUuid (groupUuid)));

    // The refusal goes along with the method into the group; a move gives it no second chance to
    // read the file.
    EXPECT_TRUE (methods().isSourceRefused (tree));
    EXPECT_EQ (methods().getMethod ("evil"), method);
    EXPECT_EQ (method->getCode(), "");
    EXPECT_EQ (eval ("reached_evil"), "nil");
    TreskTestCodeSource editor (*method);
    editor.getDocument().replaceAllContent ("written = true");
    // The save reports failure, and the file keeps the content written at the start.
    EXPECT_FALSE (method->saveCode (false));
    EXPECT_EQ (outside.loadFileAsString(), "reached_evil = true\nfunction evil() end\n");
}
