// Files, folders and launching in real Lua on a loaded panel, in the test's
// fresh temporary home.

#include "TreskScriptBindingsFixture.h"
#include "TreskScriptCases.h"
#include "TreskScriptedLauncher.h"

#include "lua_api/LFile.h"
#include "lua_api/TreskLuaLimits.h"

#include <unistd.h>

namespace
{
    // Missing parent folders are made first, so a test can name a nested path such as
    // "sub/inner.txt" in one step. A failed ASSERT here returns only from this helper: the failure
    // is recorded, but the calling test goes on.
    void writeFile (const juce::File& f, const juce::String& text = "x")
    {
        ASSERT_TRUE (f.getParentDirectory().createDirectory().wasOk());
        ASSERT_TRUE (f.replaceWithText (text));
    }
}

/** A folder of files in the test's home, named by the Lua global "dir". */
class TreskFileBindingsTest : public TreskScriptBindingsTest
{
protected:
    // The base runs first because it provides home and the Lua state that run() needs. The
    // launcher is shared through TreskLauncher::get(), so its records are emptied here and a test
    // can compare them whole.
    void SetUp() override
    {
        TreskScriptBindingsTest::SetUp();
        dir = home.getChildFile ("files");
        ASSERT_TRUE (dir.createDirectory().wasOk());
        // The path goes unescaped into a single-quoted Lua string, so it must hold no quote or
        // backslash.
        ASSERT_TRUE (run ("dir = '" + dir.getFullPathName().toStdString() + "'"));
        launcher().urls.clear();
        launcher().documents.clear();
        launcher().processes.clear();
    }

    // Casting to a reference throws std::bad_cast if some other launcher is installed, so a test
    // stops there and never reads records that aren't there.
    static TreskScriptedLauncher& launcher() { return dynamic_cast<TreskScriptedLauncher&> (TreskLauncher::get()); }

    // Lists passed here may rely on their order, since a case can read a file that an earlier case
    // wrote.
    void expectAll (const std::vector<TreskScriptCase>& cases)
    {
        expectScriptCases ([this] (const std::string& e) { return eval (e); }, cases);
    }

    juce::File dir;
};

TEST_F (TreskFileBindingsTest, FilesAnswerForTheirPathsAndContent)
{
    writeFile (dir.getChildFile ("a.txt"), "hello");

    // Order matters here. t.txt gets "a\nb", then "c", and reads back as "a\nbc". m.bin grows to
    // four bytes and is then replaced by the first two of 5, 6, 7, hence "0506". The count of 3 is
    // a.txt, b.txt and t.txt, so a new *.txt written earlier in the list changes it. Creating
    // "a.txt/c" fails because a.txt is a file. The size 1e300 is held to the largest 64-bit
    // integer, about 2^63 bytes, which over 2^30 gives 8589934592.0 GB; NaN counts as 0.
    expectAll ({
        { "File(''):isValid()",                                         "false" },
        { "File('/x/y'):isValid()",                                     "true" },
        { "File('/x/y'):exists()",                                      "false" },
        { "File(dir):isDirectory()",                                    "true" },
        { "File(dir .. '/a.txt'):getSize()",                            "5" },
        { "File(dir .. '/a.txt'):loadFileAsString()",                   "hello" },
        { "File(dir .. '/missing'):loadFileAsString()",                 "" },
        { "File(dir):getChildFile('a.txt'):hasFileExtension('txt')",    "true" },
        { "File(dir .. '/a.txt'):getRelativePathFrom(File(dir):getParentDirectory())", "files/a.txt" },
        { "File(dir .. '/a.txt'):isAChildOf(File(dir))",                "true" },
        { "File(File(dir)):getFileName()",                              "files" },
        { "class_info(File(dir):getLastModificationTime()).name",       "Time" },
        { "File(dir .. '/a.txt'):getLastModificationTime():toMilliseconds() > 0", "true" },
        { "File(dir .. '/b.txt'):create():wasOk()",                     "true" },
        { "File(dir .. '/a.txt/c'):createDirectory():failed()",         "true" },
        { "File(dir .. '/t.txt'):replaceWithText('a\\nb', false, false, '\\n')", "true" },
        { "File(dir .. '/t.txt'):appendText('c', false, false, '\\n')", "true" },
        { "File(dir .. '/t.txt'):loadFileAsString()",                   "a\nbc" },
        { "File(dir .. '/m.bin'):replaceWithData(MemoryBlock({1, 2, 3}))", "true" },
        { "File(dir .. '/m.bin'):appendData(MemoryBlock({4}))",         "true" },
        { "File(dir .. '/m.bin'):replaceWithData(MemoryBlock({5, 6, 7}):getData(), 2)", "true" },
        { "(function() local m = MemoryBlock() File(dir .. '/m.bin'):loadFileAsData(m) return m:toHexString(0) end)()", "0506" },
        { "File(dir .. '/a.txt'):hasIdenticalContentTo(File(dir .. '/a.txt'))", "true" },
        { "File(dir .. '/a.txt'):isOnRemovableDrive()",                 "false" },
        { "File(dir):getNumberOfChildFiles(File.findFiles, '*.txt')",   "3" },
        { "File(dir):containsSubDirectories()",                         "false" },
        { "File.isAbsolutePath('/a')",                                  "true" },
        { "File.createLegalFileName('a/b:c')",                          "abc" },
        { "File.addTrailingSeparator('/a')",                            "/a/" },
        { "class_info(File.descriptionOfSizeInBytes(2048)).name",       "String" },
        { "toLuaString(File.descriptionOfSizeInBytes(2048))",           "2.0 KB" },
        { "toLuaString(File.descriptionOfSizeInBytes(1e300))",          "8589934592.0 GB" },
        { "toLuaString(File.descriptionOfSizeInBytes(0/0))",            "0 bytes" },
        { "File.createTempFile('.tmp'):getFileExtension()",             ".tmp" },
        { "File.getCurrentWorkingDirectory():isDirectory()",            "true" },
        { "File(dir .. '/x'):getNonexistentChildFile('n', '.txt', false):getFileName()", "n.txt" },
    });

    // Missing, nil or wrongly typed arguments must end in a script error and not fall back to a
    // default. The expression is evaluated a second time only when the check fails, to show what
    // it gave.
    for (auto* expression : { "File(1)", "File(nil)", "File():exists()", "File.findFileSystemRoots(nil)",
                              "File(dir):appendText('x', false, false, nil)" })
        EXPECT_TRUE (isScriptError (eval (expression), "No matching overload")) << expression << ": " << eval (expression);
}

TEST_F (TreskFileBindingsTest, ChildFilesGoIntoTheScriptsTable)
{
    // The counts and names below rest on exactly these three files being in the folder.
    for (auto* name : { "one.txt", "two.txt", "three.wav" })
        writeFile (dir.getChildFile (name));

    // Results are stored from index 1 over what is there: three files replace 'a', 'b' and 'c',
    // while t[4] and t.x survive and join to "dy". The table is global so that the later
    // expressions can read it, and names are sorted before comparing because a folder lists its
    // files in no fixed order.
    ASSERT_TRUE (run ("t = { 'a', 'b', 'c', 'd', x = 'y' } File(dir):findChildFiles(t, File.findFiles, false, '*')"));
    expectAll ({
        { "class_info(t[1]).name .. class_info(t[2]).name .. class_info(t[3]).name", "FileFileFile" },
        { "t[4] .. t.x",                                                   "dy" },
        { "(function() local n = {} for i = 1, 3 do n[#n + 1] = t[i]:getFileName() end table.sort(n) return table.concat(n, ' ') end)()",
          "one.txt three.wav two.txt" },
    });

    // Several patterns; nothing found leaves the table alone; stores run the
    // table's own metamethods, whose errors are ordinary Lua errors.
    expectAll ({
        { "(function() local t = {} File(dir):findChildFiles(t, File.findFiles, false, '*.wav; one.*') return #t end)()", "2" },
        { "(function() local t = { 'k' } File(dir):findChildFiles(t, File.findFiles, false, '*.mid') return t[1] end)()", "k" },
        { "(function() local t = { 'k' } File(dir .. '/one.txt'):findChildFiles(t, File.findFiles, true, '*') return t[1] end)()", "k" },
        { "(function() local t = { 'k' } File(dir .. '/none'):findChildFiles(t, File.findFiles, true, '*') return t[1] end)()", "k" },
        { "(function() local n = 0 local t = setmetatable({}, { __newindex = function(t, k, v) n = n + 1 rawset(t, k, v) end }) "
          "File(dir):findChildFiles(t, File.findFiles, false, '*') return n end)()", "3" },
        { "(function() local t = {} File(dir):findChildFiles(t, 0, false, '*') return #t end)()", "0" },
    });

    // The 2 is File.findFiles as a plain number. The error raised inside __newindex has to come
    // out of the search with its own text.
    EXPECT_TRUE (isScriptError (eval ("File(dir):findChildFiles(setmetatable({}, { __newindex = function() error('refused') end }), 2, false, '*')"),
                          "refused"));
    // A number can't take stores, so the call fails with an error about indexing instead of
    // dropping the results.
    EXPECT_TRUE (isScriptError (eval ("File(dir):findChildFiles(5, 2, false, '*')"), "index"));
    EXPECT_TRUE (isScriptError (eval ("File(dir):findChildFiles({}, 2, true, string.rep('*', 2000))"), "pattern out of range"));

    // A pattern the framework's matcher would take ages over matches at once.
    writeFile (dir.getChildFile (juce::String::repeatedString ("a", 200)));
    // The name is 200 times "a" and the pattern wants 40 of them followed by a "b" that never
    // comes. A matcher that backtracks at each star would try a vast number of placements before
    // giving up, so a slow test here means such a matcher is back in use.
    EXPECT_EQ (eval ("(function() local t = {} File(dir):findChildFiles(t, File.findFiles, true, string.rep('*a', 40) .. 'b') return #t end)()"), "0");
}

TEST_F (TreskFileBindingsTest, RecursiveSearchesSkipHiddenFilesAndWalkALinkedFolderOnce)
{
    writeFile (dir.getChildFile ("top.txt"));
    writeFile (dir.getChildFile ("sub/inner.txt"));
    writeFile (dir.getChildFile ("sub/inner.wav"));
    writeFile (dir.getChildFile ("sub/.hidden.txt"));
    writeFile (dir.getChildFile (".secret/deep.txt"));
    ASSERT_TRUE (dir.getChildFile ("sub/back").createSymbolicLink (dir, true) || true);
    // This link leads from the folder back to itself, so a walk that followed it would meet the
    // same files again under "self/". The call is checked, so at least one such loop is sure to
    // exist.
    ASSERT_EQ (::symlink (dir.getFullPathName().toRawUTF8(), dir.getChildFile ("self").getFullPathName().toRawUTF8()), 0);

    // Paths are taken relative to the folder so that the result shows where each file was found,
    // and sorted because the order of the walk is not fixed.
    ASSERT_TRUE (run ("found = {} File(dir):findChildFiles(found, File.findFiles + File.ignoreHiddenFiles, true, '*.txt') "
                      "names = {} for i, f in ipairs(found) do names[#names + 1] = f:getRelativePathFrom(File(dir)) end "
                      "table.sort(names)"));
    // The .secret folder is skipped as a whole: deep.txt is missing although its own name is not
    // hidden.
    EXPECT_EQ (eval ("table.concat(names, ' ')"), "sub/inner.txt top.txt");

    // Without the flag the hidden ones come too; the links back are not followed.
    ASSERT_TRUE (run ("all = {} File(dir):findChildFiles(all, File.findFiles, true, '*.txt')"));
    // The four are top.txt, inner.txt, .hidden.txt and deep.txt. inner.wav doesn't match, and
    // following a link would add repeats.
    EXPECT_EQ (eval ("#all"), "4");
}

TEST_F (TreskFileBindingsTest, SearchesStopAfterTheirBoundOfEntriesWithAWarning)
{
    // Three folders of four files, and a hidden folder that is looked at too.
    for (auto* folder : { "a", "b", "c" })
        for (auto* name : { "1.txt", "2.txt", "3.txt", "4.txt" })
            writeFile (dir.getChildFile (folder).getChildFile (name));

    writeFile (dir.getChildFile (".h/x.txt"));

    TreskLog log;
    TreskLogCapture capture (log);
    // The message queue is emptied before counting, so that lines still waiting there are not
    // missed.
    const auto warned = [&capture] (const juce::String& prefix)
    {
        emptyMessageQueue();
        // Where the script's own errors go: its console shows them.
        return countLogged (capture, TreskLog::LuaError, prefix);
    };

    // Puts the bound back to 0 on every way out of the test, so that a lowered one doesn't carry
    // over into the tests that follow.
    const struct Restore { ~Restore() { TreskLuaLimits::setMaxEntriesVisitedForTests (0); } } restore;
    // Matches every entry, so its count is also the number of entries looked at.
    const std::string all = "(function() local t = {} File(dir):findChildFiles(t, File.findFilesAndDirectories, true, '*') return #t end)()";
    // Matches nothing, which shows that the bound counts entries looked at and not entries found.
    const std::string none = "(function() local t = {} File(dir):findChildFiles(t, File.findFiles, true, '*.wav') return #t end)()";

    // Three folders with twelve files make 15; the folder .h and its x.txt make 17. A search that
    // runs to its end logs no warning.
    EXPECT_EQ (eval (all), "17");
    EXPECT_EQ (warned ("File:findChildFiles"), 0);

    // Ten entries looked at, whether they match or not: what was found by
    // then is kept.
    TreskLuaLimits::setMaxEntriesVisitedForTests (10);
    EXPECT_EQ (eval (all), "10");
    EXPECT_EQ (eval (none), "0");
    // One warning for each of the two stopped searches, the one that found ten entries and the one
    // that found none.
    EXPECT_EQ (warned ("File:findChildFiles: stopped after 10 entries in " + dir.getFullPathName()), 2);

    // One folder alone, as counted.
    EXPECT_EQ (eval ("File(dir .. '/a'):getNumberOfChildFiles(File.findFiles, '*')"), "4");
    // The folder holds four files, one more than this bound, so the count comes back as 3 along
    // with a warning.
    TreskLuaLimits::setMaxEntriesVisitedForTests (3);
    EXPECT_EQ (eval ("File(dir .. '/a'):getNumberOfChildFiles(File.findFiles, '*')"), "3");
    EXPECT_EQ (warned ("File:getNumberOfChildFiles: stopped after 3 entries"), 1);
}

TEST_F (TreskFileBindingsTest, LargeFilesAndWholeReadsStayWithinTheirNumbers)
{
    const auto big = dir.getChildFile ("sparse.bin");
    ASSERT_TRUE (big.create().wasOk());
    // Sets the length without writing any data, so the file takes up next to no disk space. The
    // size is chosen above 2147483647, the largest signed 32-bit value.
    ASSERT_EQ (::truncate (big.getFullPathName().toRawUTF8(), 3000000000LL), 0);

    // The digits must come out whole, neither wrapped to a negative number nor in exponent form.
    EXPECT_EQ (eval ("File(dir .. '/sparse.bin'):getSize()"), "3000000000");
    // No test limit is set yet, so these two reads are refused under the ordinary one.
    EXPECT_TRUE (isScriptError (eval ("File(dir .. '/sparse.bin'):loadFileAsString()"), "File:loadFileAsString: size out of range"));
    EXPECT_TRUE (isScriptError (eval ("File(dir .. '/sparse.bin'):loadFileAsData(MemoryBlock())"), "File:loadFileAsData: size out of range"));

    // A source that never ends is read no further than the limit either.
    TreskLuaLimits::setMaxBytesForTests (1 << 20);
    // Such a device reports no useful size, so only counting the bytes as they arrive can stop the
    // read. The limit is 1 << 20 = 1048576, and the error names 1048577, one byte past it.
    if (juce::File ("/dev/zero").exists())
        EXPECT_TRUE (isScriptError (eval ("File('/dev/zero'):loadFileAsString()"), "size out of range (1048577)"));

    writeFile (dir.getChildFile ("small.txt"), juce::String::repeatedString ("x", 1000));
    EXPECT_EQ (eval ("#File(dir .. '/small.txt'):loadFileAsString()"), "1000");
    // Loading appends to the block, so the limit applies to the sum: 1048000 + 1000 = 1049000 is
    // over 1048576 although the file alone is small. The refused load leaves the block at its old
    // size.
    EXPECT_EQ (eval ("(function() local m = MemoryBlock(1048000) return tostring(pcall(File.loadFileAsData, File(dir .. '/small.txt'), m)) .. m:getSize() end)()"),
               "false1048000");
    // Nothing between setting the limit and this line may leave the test early, or the lowered
    // limit would stay in force for later tests.
    TreskLuaLimits::setMaxBytesForTests (0);
}

TEST_F (TreskFileBindingsTest, SpecialLocationsByName)
{
    // A location can be given by name or by number, so 9 and File.tempDirectory agree. Numbers
    // with no folder to offer, out of range, negative or NaN, give an invalid File and no error.
    // "1716" is the constants 17 and 16 joined as text, and 7 is the sum of the separate flag bits
    // 1, 2 and 4.
    expectAll ({
        { "File.getSpecialLocation(File.tempDirectory):isDirectory()",          "true" },
        { "File.getSpecialLocation(9):getFullPathName() == File.getSpecialLocation(File.tempDirectory):getFullPathName()", "true" },
        { "File.getSpecialLocation(File.userHomeDirectory):getFullPathName() == '" + home.getFullPathName().toStdString() + "'", "true" },
        { "File.getSpecialLocation(File.globalApplicationsDirectory):getFullPathName()", "/usr" },
        { "File.getSpecialLocation(File.currentExecutableFile):existsAsFile()",  "true" },
        { "File.getSpecialLocation(14):isValid()",                              "false" },
        { "File.getSpecialLocation(16):isValid()",                              "false" },
        { "File.getSpecialLocation(17):isValid()",                              "false" },
        { "File.getSpecialLocation(99):isValid()",                              "false" },
        { "File.getSpecialLocation(-1):isValid()",                              "false" },
        { "File.getSpecialLocation(0/0):isValid()",                             "false" },
        { "File.windowsLocalAppData .. File.globalApplicationDirectoryX86",      "1716" },
        { "File.findDirectories + File.findFiles + File.ignoreHiddenFiles",     "7" },
    });
}

TEST_F (TreskFileBindingsTest, OpeningGoesThroughTheLauncher)
{
    const auto tool = dir.getChildFile ("tool.sh");
    writeFile (tool, "#!/bin/sh\n");
    // The execute permission is what sets this file apart from notes.txt: it decides below between
    // starting a process and opening a document.
    ASSERT_TRUE (tool.setExecutePermission (true));
    writeFile (dir.getChildFile ("notes.txt"));

    expectAll ({
        { "URL('https://example.org'):launchInDefaultBrowser()",  "true" },
        { "URL('javascript:x'):launchInDefaultBrowser()",          "false" },
        { "URL('file:///etc/passwd'):launchInDefaultBrowser()",    "false" },
    });
    // Only the https address is recorded, so the two others are turned down before they reach the
    // launcher.
    EXPECT_EQ (launcher().urls, juce::StringArray ("https://example.org"));

    EXPECT_EQ (eval ("File(dir .. '/tool.sh'):startAsProcess(\"a 'b c'\")"), "true");
    ASSERT_EQ (launcher().processes.size(), 1);
    // The recorded command keeps its parts apart with the character 0x1f, so the blank in "b c" is
    // not taken for a separator. The program's own path comes first.
    EXPECT_EQ (juce::StringArray::fromTokens (launcher().processes[0], "\x1f", {}),
               juce::StringArray (tool.getFullPathName(), "a", "b c"));

    // A file that can't be executed is opened as a document and still answers true; the parameter
    // 'x' is dropped.
    EXPECT_EQ (eval ("File(dir .. '/notes.txt'):startAsProcess('x')"), "true");
    EXPECT_EQ (eval ("File(dir .. '/missing.txt'):startAsProcess('')"), "false");
    ASSERT_TRUE (run ("File(dir .. '/notes.txt'):revealToUser() File(dir):revealToUser()"));
    // The first entry comes from startAsProcess on notes.txt. Revealing a file opens the folder it
    // is in and revealing a folder opens the folder itself, which gives the same path twice. The
    // missing file left no entry.
    EXPECT_EQ (launcher().documents, juce::StringArray (dir.getChildFile ("notes.txt").getFullPathName(),
                                                         dir.getFullPathName(), dir.getFullPathName()));
    EXPECT_EQ (launcher().processes.size(), 1);
}

// Needs no fixture, as the splitter is called directly without Lua or a panel.
TEST (TreskFileArguments, ParametersSplitAtBlanksOutsideQuotes)
{
    // Quotes only group: they vanish from the result and join with the text they touch, so a'b c'd
    // is the one argument "ab cd". An empty pair still yields an empty argument, and an unclosed
    // quote runs to the end. Shell characters such as $ and ; have no meaning and stay in the
    // text.
    const std::pair<const char*, juce::StringArray> cases[] =
    {
        { "",                      {} },
        { "  a   b\tc ",           { "a", "b", "c" } },
        { "a 'b c'",               { "a", "b c" } },
        { "\"x y\" 'z'",           { "x y", "z" } },
        { "a'b c'd",               { "ab cd" } },
        { "''",                    { "" } },
        { "'open",                 { "open" } },
        { "$(rm -rf x); echo",     { "$(rm", "-rf", "x);", "echo" } },
    };

    for (auto& [text, expected] : cases)
        EXPECT_EQ (LFile::splitArguments (text), expected) << text;
}
