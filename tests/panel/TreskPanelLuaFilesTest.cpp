/*
 * Checks how a panel's Lua methods move between code held in the panel tree and files in its Lua
 * folder. Converting writes a file for each method that still holds code and leaves a relative
 * path in the tree, while loading goes the other way and puts file contents into a copy of the
 * tree. Between the two stands the rule for paths: one read from a panel file has to stay inside
 * the Lua folder, and one the user gave in this session may point elsewhere. The fixture gives the
 * panel a file path first, since its Lua folder lies beside that file.
 */
#include "TreskPanelFilesFixture.h"

class TreskPanelLuaFilesTest : public TreskPanelFilesTest
{
protected:
    void SetUp() override
    {
        TreskPanelFilesTest::SetUp();
        panel = &makePanel ("Drums");
        panel->setProperty (TreskIds::panelFilePath, home.getChildFile ("p/Drums.panel").getFullPathName());
        lua = home.getChildFile ("p/Drums/lua");
        methods = &panel->getLuaManager()->getMethodManager();
    }

    // Adds a method and returns its tree, found as the last child of its parent because new
    // methods are appended. Without a valid group, the parent is the manager's own tree.
    juce::ValueTree add (const juce::String& name, const juce::String& code, juce::ValueTree group = {})
    {
        methods->addMethod (group, name, code, {}, juce::Uuid(), false);
        auto parent = group.isValid() ? group : methods->getManagerTree();
        return parent.getChild (parent.getNumChildren() - 1);
    }

    juce::ValueTree addGroup (const juce::String& name)
    {
        // A default-constructed Uuid is a new random one, so the group can be looked up by it
        // afterwards. The null Uuid passed as parent puts the group at the top level.
        const juce::Uuid uuid;
        methods->addGroup (name, juce::Uuid::null(), uuid);
        return methods->getGroupByUuid (uuid);
    }

    // Reads the bytes as they are, so that line endings can be compared exactly.
    static juce::String raw (const juce::File& file)
    {
        return bytesOf (file).toString();
    }

    // Neither pointer owns anything: the fixture holds the panel, and the method manager is
    // reached through the panel.
    TreskPanel* panel = nullptr;
    TreskLuaMethodManager* methods = nullptr;
    juce::File lua;
};

TEST_F (TreskPanelLuaFilesTest, ConvertingWritesOneFilePerMethod)
{
    // A lone line feed is written to the file as a carriage return and line feed; the next method
    // already has both and must not get a second carriage return.
    auto first = add ("m", "x\ny");
    auto second = add ("m", "p\r\nq");
    // For a repeated name that ends in a digit, the number comes after an underscore: the second
    // m1 becomes m1_2, where the second m becomes m2.
    auto digitA = add ("m1", "1");
    auto digitB = add ("m1", "2");
    auto group = addGroup ("G");
    auto grouped = add ("g", "in group", group);

    write ("p/Drums/lua/keep.lua", "kept");
    auto kept = add ("keep", "");
    // Turns this one by hand into a method that already lives in a file: source 1, a path and no
    // code. Converting must keep both its path and the contents of keep.lua.
    kept.setProperty (TreskIds::luaMethodSource, 1, nullptr);
    kept.setProperty (TreskIds::luaMethodSourcePath, "keep.lua", nullptr);
    kept.removeProperty (TreskIds::luaMethodCode, nullptr);

    ASSERT_EQ (panel->convertLuaMethodsToFiles (lua.getFullPathName()), "");

    struct Case { juce::ValueTree method; const char* name; const char* path; const char* bytes; };
    const Case cases[] = {
        { first,   "m",    "m.lua",      "x\r\ny" },
        { second,  "m2",   "m2.lua",     "p\r\nq" },
        { digitA,  "m1",   "m1.lua",     "1" },
        { digitB,  "m1_2", "m1_2.lua",   "2" },
        { grouped, "g",    "G\\g.lua",   "in group" },
        { kept,    "keep", "keep.lua",   "kept" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (c.method[TreskIds::luaMethodName].toString(), c.name);
        EXPECT_EQ (c.method[TreskIds::luaMethodSourcePath].toString(), c.path);
        EXPECT_EQ ((int) c.method[TreskIds::luaMethodSource], 1);
        EXPECT_FALSE (c.method.hasProperty (TreskIds::luaMethodCode));

        const auto file = panel->getLuaMethodSourceFile (c.method);
        // The tree stores backslashes between folders, so the expected path is changed to slashes
        // before it is compared: G\g.lua means G/g.lua here.
        EXPECT_EQ (file, lua.getChildFile (juce::String (c.path).replaceCharacter ('\\', '/')));
        EXPECT_EQ (raw (file), c.bytes);
    }

    EXPECT_EQ (panel->getLuaMethodGroupDirectory (group), lua.getChildFile ("G"));

    // A second conversion leaves the files of file methods alone.
    lua.getChildFile ("m.lua").replaceWithText ("edited");
    ASSERT_EQ (panel->convertLuaMethodsToFiles (lua.getFullPathName()), "");
    EXPECT_EQ (raw (lua.getChildFile ("m.lua")), "edited");
    // Five files written and keep.lua make six, so the second conversion added none under new
    // names.
    EXPECT_EQ (lua.findChildFiles (juce::File::findFiles, true, "*.lua").size(), 6);
}

TEST_F (TreskPanelLuaFilesTest, ConversionErrorsTouchNothingAfterThem)
{
    add ("fine", "code");
    // A deep copy, because a plain ValueTree would refer to the same data and change along with
    // it.
    const auto before = methods->getManagerTree().createCopy();

    // An ordinary file sits where the folder should be created, so the conversion fails before it
    // touches the method.
    const auto blocker = write ("blocker", "a file");
    EXPECT_EQ (panel->convertLuaMethodsToFiles (blocker.getFullPathName()),
               "Convert to files can't create directory (a file with that name already exists): " + blocker.getFullPathName());
    EXPECT_TRUE (methods->getManagerTree().isEquivalentTo (before));

    struct Case { const char* method; const char* group; const char* error; };
    const Case cases[] = {
        { "..",  nullptr, "Method name is not a valid file name" },
        { "a/b", nullptr, "Method name is not a valid file name" },
        { "a\\b", nullptr, "Method name is not a valid file name" },
        { "ok",  "..",    "Method group name is not a valid folder name" },
        { "ok",  "x/y",   "Method group name is not a valid folder name" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.method + juce::String ("/") + (c.group != nullptr ? c.group : ""));
        // A new panel for each case, so that a bad name from an earlier case can't cause the error
        // expected here.
        auto& other = makePanel ("Other");
        other.setProperty (TreskIds::panelFilePath, home.getChildFile ("o/Other.panel").getFullPathName());
        auto& otherMethods = other.getLuaManager()->getMethodManager();

        juce::ValueTree group;
        if (c.group != nullptr)
        {
            const juce::Uuid uuid;
            otherMethods.addGroup (c.group, juce::Uuid::null(), uuid);
            group = otherMethods.getGroupByUuid (uuid);
        }

        otherMethods.addMethod (group, c.method, "code", {}, juce::Uuid(), false);
        EXPECT_EQ (other.convertLuaMethodsToFiles (other.getLuaDirectory().getFullPathName()), c.error);
        // The refused method leaves no Lua file anywhere under the folder, not even outside the
        // panel's own Lua folder.
        EXPECT_EQ (home.getChildFile ("o").findChildFiles (juce::File::findFiles, true, "*.lua").size(), 0);
        EXPECT_FALSE (home.getChildFile ("o/Other").getSiblingFile ("x").exists());
    }
}

TEST_F (TreskPanelLuaFilesTest, MethodFilesStayInsideTheLuaFolder)
{
    const auto outside = write ("elsewhere/x.lua", "outside code");
    write ("p/Drums/lua/G/g.lua", "group code");

    // An empty File as the expected value means that the path is refused.
    struct Case { const char* path; juce::File expected; };
    const Case cases[] = {
        { "G\\g.lua",          lua.getChildFile ("G/g.lua") },
        { "G/g.lua",           lua.getChildFile ("G/g.lua") },
        { "..\\x.lua",         {} },
        { "G/../../x.lua",     {} },
        { "~/x.lua",           {} },
        { "C:\\x.lua",         {} },
        { "\\x.lua",           {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.path);
        juce::ValueTree method (TreskIds::luaMethod);
        method.setProperty (TreskIds::luaMethodSourcePath, c.path, nullptr);
        EXPECT_EQ (panel->getLuaMethodSourceFile (method), c.expected);
    }

    // A path the user gave in this session is followed; the same kind of path
    // coming from a panel file is not.
    const juce::Uuid userUuid;
    // Registers a file outside the Lua folder under a known Uuid, which is how the method is found
    // again in the copied tree.
    methods->addMethodFromFile ({}, outside.getFullPathName(), userUuid);

    // Loading rewrites the tree it is given, so it gets a deep copy and the panel's own methods
    // stay as they are.
    auto copy = panel->getObjectTree().createCopy();
    auto copiedMethods = copy.getChildWithName (TreskIds::luaManager).getChildWithName (TreskIds::luaManagerMethods);

    // Builds a method as a panel file would hold it. The returned ValueTree shares its data with
    // the node in the copy, so the checks below see what loading did to it.
    auto fromFile = [&] (const juce::String& name, const juce::String& path)
    {
        juce::ValueTree method (TreskIds::luaMethod);
        method.setProperty (TreskIds::luaMethodName, name, nullptr);
        method.setProperty (TreskIds::luaMethodSource, 1, nullptr);
        method.setProperty (TreskIds::luaMethodSourcePath, path, nullptr);
        method.setProperty (TreskIds::uuid, juce::Uuid().toString(), nullptr);
        copiedMethods.appendChild (method, nullptr);
        return method;
    };

    auto relative = fromFile ("g", "G\\g.lua");
    auto slashed = fromFile ("g2", "G/g.lua");
    auto escaping = fromFile ("x", "..\\x.lua");
    // This names the same file as the user's method but under another Uuid, so the path alone must
    // not be enough to have it read.
    auto absolute = fromFile ("abs", outside.getFullPathName());
    auto user = copiedMethods.getChildWithProperty (TreskIds::uuid, userUuid.toString());
    ASSERT_TRUE (user.isValid());

    panel->loadLuaMethodsFromFiles (lua, copy);

    // An inlined method has source 0, no path and the file's contents as its code.
    for (auto& inlined : { std::make_pair (relative, "group code"), std::make_pair (slashed, "group code"),
                           std::make_pair (user, "outside code") })
    {
        EXPECT_EQ ((int) inlined.first[TreskIds::luaMethodSource], 0);
        EXPECT_FALSE (inlined.first.hasProperty (TreskIds::luaMethodSourcePath));
        EXPECT_EQ (inlined.first[TreskIds::luaMethodCode].toString(), inlined.second);
    }

    // A refused method stays a file method without code, rather than turning into an empty inline
    // one.
    for (auto& refused : { escaping, absolute })
    {
        EXPECT_EQ ((int) refused[TreskIds::luaMethodSource], 1);
        EXPECT_FALSE (refused.hasProperty (TreskIds::luaMethodCode));
    }

    // The panel itself keeps its file methods.
    EXPECT_EQ ((int) methods->getMethodByUuid (userUuid)->getMethodTree()[TreskIds::luaMethodSource], 1);
}
