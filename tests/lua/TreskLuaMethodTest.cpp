/*
 * Exercises the life of one script method: compiling, validity, saving, and release of its
 * function. Methods are added through the fixture, which leaves them compiled, and the tests then
 * compare the coloured compile report, the method's property tree and the Lua globals with each
 * other. Saving goes through a TreskTestCodeSource, which acts as the method's open editor while
 * it is in scope. The later tests cover targets that can't be written, garbage collection, and a
 * script that makes undeclared globals raise errors.
 */
#include "TreskLuaMethodFixture.h"

#include <luabind/luabind.hpp>
#include <regex>

#include "TreskTestCodeSource.h"

namespace
{
    // One stretch of report text with a single style, so that a whole report can be compared as a
    // list.
    struct ReportRun
    {
        juce::String text;
        bool bold;
        juce::uint32 argb;

        bool operator== (const ReportRun& o) const { return text == o.text && bold == o.bold && argb == o.argb; }
    };

    // Lets failed expectations print a run readably. Newlines are escaped to keep a run on one
    // line, and the stream is put back to decimal after the hex colour.
    std::ostream& operator<< (std::ostream& s, const ReportRun& r)
    {
        return s << "{\"" << r.text.replace ("\n", "\\n") << "\", " << r.bold << ", " << std::hex << r.argb << std::dec << "}";
    }

    // Flattens a report to its attributes in order. Each attribute's range picks its text, with
    // the end exclusive, so a change of font or colour starts a new run.
    std::vector<ReportRun> runsOf (const juce::AttributedString& report)
    {
        std::vector<ReportRun> runs;
        for (int i = 0; i < report.getNumAttributes(); ++i)
        {
            const auto& a = report.getAttribute (i);
            runs.push_back ({ report.getText().substring (a.range.getStart(), a.range.getEnd()),
                              a.font.isBold(), a.colour.getARGB() });
        }
        return runs;
    }

    // Colours are ARGB, and the leading ff makes them fully opaque, as getARGB returns them.
    constexpr juce::uint32 black = 0xff000000, darkRed = 0xff8b0000;
}

TEST_F (TreskLuaMethodTest, CompileReportsInRunsAndTakesTheGlobalOfTheName)
{
    auto& f = add ("f", "function f() return 1 end");
    EXPECT_EQ (runsOf (f.getCompileReport()), (std::vector<ReportRun> { { "Compile: f - ", false, black }, { "OK\n", true, black } }));
    EXPECT_TRUE (f.isValid());
    {
        // The lock is held for as long as the Lua state or a function reference is touched
        // directly; the block ends before the next add.
        const TreskScriptLock::ScopedLockType sl (lua().getLock());
        auto* ref = f.getFunctionReference();
        ASSERT_NE (ref, nullptr);
        EXPECT_EQ (luabind::type (*ref), LUA_TFUNCTION);
        // Lua functions compare by identity, so this shows the reference is the very function
        // stored in the global f, not an equal copy.
        EXPECT_TRUE (*ref == luabind::object (luabind::globals (lua().getLuaState())["f"]));
    }

    // Defined under another name: compiles, but the reference is nil.
    auto& g = add ("g", "function f() return 1 end");
    EXPECT_TRUE (g.isValid());
    {
        const TreskScriptLock::ScopedLockType sl (lua().getLock());
        EXPECT_EQ (luabind::type (*g.getFunctionReference()), LUA_TNIL);
    }

    auto& h = add ("h", "function h(");
    const auto runs = runsOf (h.getCompileReport());
    // A failure adds a third run, the Lua error text, after the heading and the verdict. Only the
    // verdict is bold, while both it and the error are dark red.
    ASSERT_EQ (runs.size(), 3u);
    EXPECT_EQ (runs[0], (ReportRun { "Compile: h - ", false, black }));
    EXPECT_EQ (runs[1], (ReportRun { "FAILED\n", true, darkRed }));
    // The chunk is named after the method, so the error points to [string "h"], and the line
    // number counts from the start of the method's code.
    EXPECT_TRUE (runs[2].text.startsWith ("ERROR: [string \"h\"]:1:")) << runs[2];
    EXPECT_TRUE (runs[2].text.endsWith ("\n"));
    EXPECT_FALSE (runs[2].bold);
    EXPECT_EQ (runs[2].argb, darkRed);
    EXPECT_FALSE ((bool) h.getMethodTree().getProperty (TreskIds::luaMethodValid));
    EXPECT_FALSE (h.isValid());

    // Empty code without a linked property: the default code for the name.
    juce::ValueTree bare (TreskIds::luaMethod);
    bare.setProperty (TreskIds::luaMethodName, "bare", nullptr);
    // Appending the bare tree is enough: the manager makes and compiles the method in response, so
    // it can be looked up at once.
    methods().getManagerTree().appendChild (bare, nullptr);
    auto* defaulted = methods().getMethod ("bare");
    ASSERT_NE (defaulted, nullptr);
    EXPECT_TRUE (defaulted->isValid());
    EXPECT_EQ (defaulted->getCode(), "function bare()\n\t-- Your method code here\nend");
    EXPECT_EQ (eval ("type(bare)"), "function");

    // Disabled: the method keeps its validity.
    manager->getManagerTree().setProperty (TreskIds::treskLuaDisabled, true, nullptr);
    // compile returns false and the report says why, yet the valid flag set by the earlier
    // successful compile is left alone.
    EXPECT_FALSE (f.compile (f.getCode()));
    EXPECT_TRUE (f.getCompileReport().getText().endsWith ("FAILED lua is disabled\n"));
    EXPECT_TRUE ((bool) f.getMethodTree().getProperty (TreskIds::luaMethodValid));
    EXPECT_TRUE (f.isValid());
}

TEST_F (TreskLuaMethodTest, TopLevelStatementsRunAtEveryCompile)
{
    // Adding the method compiles it once, giving 1, and the two further compiles bring the counter
    // to 3. The global survives because recompiling does not reset the state.
    auto& m = add ("counted", "counter = (counter or 0) + 1\nfunction counted() end");
    EXPECT_EQ (eval ("counter"), "1");
    m.compile (m.getCode());
    m.compile (m.getCode());
    EXPECT_EQ (eval ("counter"), "3");
}

TEST_F (TreskLuaMethodTest, ValidFollowsTheTreeAndRemovalClearsTheGlobal)
{
    auto& m = add ("gone", "function gone() end");
    ASSERT_TRUE (m.isValid());
    // Validity is written to the tree directly, without setValid, to show that the object reads or
    // follows the property.
    m.getMethodTree().setProperty (TreskIds::luaMethodValid, false, nullptr);
    EXPECT_FALSE (m.isValid());
    m.getMethodTree().setProperty (TreskIds::luaMethodValid, true, nullptr);
    EXPECT_TRUE (m.isValid());

    juce::WeakReference<TreskLuaMethod> weak (&m);
    EXPECT_EQ (eval ("type(gone)"), "function");
    m.removeFromLuaState();
    EXPECT_EQ (eval ("type(gone)"), "nil");
    // The object still exists, as the next two checks use it, but weak references to it are
    // already empty after removal.
    EXPECT_EQ (weak.get(), nullptr);
    EXPECT_EQ (m.getFunctionReference(), nullptr);
    EXPECT_FALSE (m.isValid());
}

TEST_F (TreskLuaMethodTest, SaveWritesFilesWithCrLfAndNotesTheTime)
{
    const auto file = luaFolder.getChildFile ("saved.lua");
    // The file starts with plain LF endings, so the CR LF found after saving must come from
    // saveCode.
    ASSERT_TRUE (file.replaceWithText ("function saved()\nend\n", false, false, "\n"));
    methods().addMethodFromFile ({}, file.getFullPathName(), {});
    auto* m = methods().getMethod ("saved");
    ASSERT_NE (m, nullptr);
    EXPECT_TRUE (m->isValid());

    // No editor: nothing happens.
    const auto reportBefore = m->getCompileReport().getText();
    m->saveCode (true);
    EXPECT_EQ (m->getCompileReport().getText(), reportBefore);

    {
        // The editor attaches itself to the method for this block only; the check after the block
        // expects the method to have let go of it.
        TreskTestCodeSource editor (*m);
        EXPECT_EQ (m->getCodeEditor(), &editor);
        editor.getDocument().replaceAllContent ("function saved()\n\treturn 2\nend\n");
        m->saveCode (false);

        juce::MemoryBlock bytes;
        ASSERT_TRUE (file.loadFileAsData (bytes));
        // The raw bytes are compared rather than loaded text, since a text loader could hide a
        // byte-order mark.
        EXPECT_EQ (bytes.toString(), "function saved()\r\n\treturn 2\r\nend\r\n");   // no byte-order mark

        // Saving without compiling replaces the report with a single plain black run, so nothing
        // remains of the earlier compile report.
        const auto runs = runsOf (m->getCompileReport());
        ASSERT_EQ (runs.size(), 1u);
        EXPECT_EQ (runs[0].argb, black);
        EXPECT_FALSE (runs[0].bold);
        // Only the shape of the time stamp is matched, two digits for each part, since its value
        // depends on the clock.
        EXPECT_TRUE (std::regex_match (runs[0].text.toStdString(),
                                       std::regex ("saved saved at \\d\\d/\\d\\d/\\d\\d \\d\\d:\\d\\d:\\d\\d\n")))
            << runs[0].text;

        // Code in the tree: stored there, and compiled when asked.
        auto& inTree = add ("inTree", "function inTree() end");
        TreskTestCodeSource treeEditor (inTree);
        treeEditor.getDocument().replaceAllContent ("function inTree() return 5 end");
        inTree.saveCode (true);
        // A method without a source file keeps its code in the tree property. Passing true also
        // recompiles it, which is why the global answers 5 straight away.
        EXPECT_EQ (inTree.getMethodTree().getProperty (TreskIds::luaMethodCode).toString(), "function inTree() return 5 end");
        EXPECT_EQ (eval ("inTree()"), "5");
        EXPECT_TRUE (inTree.getCompileReport().getText().endsWith ("OK\n"));
    }

    EXPECT_EQ (m->getCodeEditor(), nullptr);
}

TEST_F (TreskLuaMethodTest, SavingToAFileReportsWhatCouldNotBeWritten)
{
    const auto file = luaFolder.getChildFile ("kept.lua");
    ASSERT_TRUE (file.replaceWithText ("function kept() end\n", false, false, "\n"));
    methods().addMethodFromFile ({}, file.getFullPathName(), {});
    auto* m = methods().getMethod ("kept");
    ASSERT_NE (m, nullptr);

    // A plain file standing where a folder is needed makes both failing targets impossible to
    // create, without relying on file permissions.
    const auto blocker = home.getChildFile ("blocker");
    ASSERT_TRUE (blocker.replaceWithText ("a file, not a folder"));

    // The same method is pointed at each target in turn, and saves tells whether writing there can
    // succeed.
    struct Case { const char* name; juce::File target; bool saves; };
    const Case cases[] = {
        { "folder that cannot be made", blocker.getChildFile ("sub/kept.lua"), false },
        { "file in place of the folder", blocker.getChildFile ("kept.lua"), false },
        { "folder made on the way", home.getChildFile ("new/folder/kept.lua"), true },
    };

    TreskLog log (false);
    TreskLogCapture capture (log);
    TreskTestCodeSource editor (*m);

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The recorded boxes are shared between cases, so they are cleared to let each case count
        // its own.
        TreskScriptedDialogs::get().records.clear();
        m->getMethodTree().setProperty (TreskIds::luaMethodSourcePath, c.target.getFullPathName(), nullptr);
        // The case name goes into the code, so the text found in the target can only come from
        // this round's save.
        editor.getDocument().replaceAllContent (juce::String ("function kept()\n\treturn '") + c.name + "'\nend\n");
        ASSERT_TRUE (editor.getDocument().hasChangedSinceSavePoint());

        m->saveCode (false);
        // The document's save point moves only on success. After a failed write the editor still
        // counts as changed, so the user's text is not taken for saved.
        EXPECT_EQ (editor.getDocument().hasChangedSinceSavePoint(), ! c.saves);   // unsaved when not written

        const auto report = m->getCompileReport().getText();
        const auto& records = TreskScriptedDialogs::get().records;

        if (c.saves)
        {
            EXPECT_EQ (c.target.loadFileAsString(), juce::String ("function kept()\r\n\treturn '") + c.name + "'\r\nend\r\n");
            EXPECT_TRUE (report.contains ("kept saved at ")) << report;
            EXPECT_TRUE (records.empty());
        }
        else
        {
            // The failed save must neither create the target nor replace the blocking file with a
            // folder.
            EXPECT_FALSE (c.target.existsAsFile());
            EXPECT_TRUE (blocker.existsAsFile());
            EXPECT_FALSE (report.contains ("saved at")) << report;
            EXPECT_TRUE (report.contains ("not saved")) << report;
            ASSERT_EQ (records.size(), 1u);
            EXPECT_EQ (records[0].title, "Can't save method");
            EXPECT_TRUE (records[0].message.contains (c.target.getFullPathName()));
            // Log messages reach the capture through the message loop, so the warning is waited
            // for, up to two seconds. The path in it ties it to this case.
            EXPECT_TRUE (pumpUntil ([&] { return countLogged (capture, TreskLog::Warn, "TreskLuaMethod::saveCode can't write "
                                                                                         + c.target.getFullPathName()) == 1; }, 2000));
        }
    }
}

TEST_F (TreskLuaMethodTest, ReplacedAndRemovedFunctionsAreReleased)
{
    // Every compiled function is noted in a table that does not keep it alive.
    auto& m = add ("r", "function r() end\nseen = seen or setmetatable({}, { __mode = 'k' })\nseen[r] = true");
    const auto live = [this]
    {
        // The statements are wrapped in a function called on the spot, because eval takes an
        // expression. A full collection runs first, so that only functions still referred to are
        // counted.
        return eval ("(function() collectgarbage('collect'); local n = 0; for _ in pairs(seen) do n = n + 1 end; return n end)()");
    };

    m.compile (m.getCode());
    // Two functions have been compiled by now, one by add and one here; a reference kept to the
    // first would give 2.
    EXPECT_EQ (live(), "1");   // the first function went with its reference

    m.removeFromLuaState();
    EXPECT_EQ (live(), "0");
}

TEST_F (TreskLuaMethodTest, AStrictGlobalsScriptCannotEndTheProgram)
{
    TreskLog log;
    TreskLogCapture capture { log };

    // rawget and rawset bypass metamethods, so the body can count its calls once the guard below
    // is in place. A plain assignment to hits would raise.
    auto& kept = add ("kept", "function kept() rawset(_G, 'hits', (rawget(_G, 'hits') or 0) + 1) end");
    auto& gone = add ("gone", "function gone() end");
    ASSERT_TRUE (kept.isValid());

    // The common "strict globals" guard: reading or making an undeclared global raises.
    ASSERT_TRUE (lua().runCode ("setmetatable(_G, { "
                                "__index = function(_, k) error('undefined global ' .. tostring(k), 2) end, "
                                "__newindex = function(_, k) error('assignment to undeclared global ' .. tostring(k), 2) end })"));

    // Compiled without defining a global of its own name: valid, nothing to call.
    auto& other = add ("other", "local x = 1");
    EXPECT_TRUE (other.isValid());
    // There is no function behind the method, so the call fails, and the failure switches the
    // method off instead of escaping.
    methods().call (&other);
    EXPECT_FALSE (other.isValid());

    // A method whose global exists compiles and runs under the guard.
    EXPECT_TRUE (kept.compile (kept.getCode()));
    methods().call (&kept);
    EXPECT_EQ (eval ("rawget(_G, 'hits')"), "1");

    // Convert to files renames "kept" (its file name is taken); the renamed
    // method compiles, and removing methods clears their globals raw.
    luaFolder.getChildFile ("kept.lua").replaceWithText ("-- taken");
    EXPECT_EQ (panel->convertLuaMethodsToFiles (luaFolder.getFullPathName()), "");
    EXPECT_NE (kept.getName(), "kept");
    kept.compile (kept.getCode());
    methods().call (&kept);
    other.removeFromLuaState();
    gone.removeFromLuaState();
    // The check itself uses rawget, since reading a cleared global normally would now raise.
    EXPECT_EQ (eval ("rawget(_G, 'gone')"), "nil");

    // Any other unprotected use is refused and logged, and the state lives on.
    {
        const TreskScriptLock::ScopedLockType sl (lua().getLock());
        auto* L = lua().getLuaState();
        const int top = lua_gettop (L);
        // lua_getglobal honours __index, so the guard raises here with no protected call around
        // it. The error must surface as a C++ exception, because Lua would otherwise end the
        // process after its panic handler returns.
        EXPECT_THROW (lua_getglobal (L, "missing"), TreskLuaPanic);
        // The stack is put back to its earlier height, as the refused call may have left values on
        // it.
        lua_settop (L, top);
    }

    drainLog();
    // Exactly one refusal is expected, the deliberate one above. More would mean that a method
    // operation under the guard had also run unprotected.
    EXPECT_EQ (countLogged (capture, TreskLog::LuaError, "TreskLuaManager: an error outside a protected call was refused: "), 1);
    EXPECT_GE (countLogged (capture, TreskLog::LuaError, "Callback error: [other]"), 1);
    EXPECT_TRUE (lua().runCode ("rawset(_G, 'alive', true)"));
    EXPECT_EQ (eval ("rawget(_G, 'alive')"), "true");
}
