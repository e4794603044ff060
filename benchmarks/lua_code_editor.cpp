// The script editor's costs as code grows: tokenising generated Lua, the
// worst cases of one megabyte (one line, an unterminated string or long
// comment at the top), opening a method in a code editor, and the
// multi-line comment toggle over a selection.
#include <benchmark/benchmark.h>

#include "TreskBenchmarkHome.h"

#include "app/TreskProgramShell.h"
#include "foundation/TreskIds.h"
#include "lua/TreskLuaManager.h"
#include "lua/TreskLuaMethod.h"
#include "lua/TreskLuaMethodManager.h"
#include "lua_editor/GenericCodeEditorComponent.h"
#include "lua_editor/TreskLuaCodeTokeniser.h"
#include "lua_editor/TreskLuaMethodCodeEditor.h"
#include "lua_editor/TreskLuaMethodEditor.h"
#include "manager/TreskManager.h"
#include "panel/TreskPanel.h"

namespace
{
    /** Lines of ordinary Lua: functions, locals, numbers, strings, comments. */
    juce::String generatedLua (int lines)
    {
        static const char* const pattern[] = {
            "function handler_%d(mod, value, source)",
            "    local x = value * 1.5e3 + 0x1F --[[ scaled ]]",
            "    if x >= 127 and source ~= nil then",
            "        print(\"value of %d is \" .. tostring(x))",
            "    elseif self.__index then x = -1 end",
            "    return { x, 'done', 0755, t[1] }",
            "end",
            "--[[ a long comment",
            "over two lines ]]",
        };

        juce::String text;
        text.preallocateBytes ((size_t) lines * 48);
        for (int i = 0; i < lines; ++i)
            text << juce::String (pattern[i % 9]).replace ("%d", juce::String (i)) << "\n";
        return text;
    }

    int tokeniseAll (juce::CodeDocument& document)
    {
        TreskLuaCodeTokeniser tokeniser;
        juce::CodeDocument::Iterator source (document);
        int tokens = 0;

        while (! source.isEOF())
        {
            tokeniser.readNextToken (source);
            ++tokens;
        }

        return tokens;
    }

    void BM_TokeniseLines (benchmark::State& state)
    {
        juce::CodeDocument document;
        document.replaceAllContent (generatedLua ((int) state.range (0)));

        for (auto _ : state)
            benchmark::DoNotOptimize (tokeniseAll (document));
    }

    /** One megabyte of code in four shapes: ordinary lines, one line, an
        unterminated string at the top, an unclosed long comment at the top. */
    void BM_TokeniseMegabyte (benchmark::State& state)
    {
        auto text = generatedLua (1);
        for (int lines = 2; text.getNumBytesAsUTF8() < 1024 * 1024; lines *= 2)
            text = generatedLua (lines);
        text = text.substring (0, 1024 * 1024);

        static const char* const labels[] = { "ordinary", "single line", "unterminated string", "unclosed comment" };
        switch (state.range (0))
        {
            // Nothing further down closes the string or the comment.
            case 1: text = text.replaceCharacter ('\n', ' '); break;
            case 2: text = "\"" + text.replaceCharacter ('"', '\''); break;
            case 3: text = "--[[" + text.replace ("]]", "] ]"); break;
            default: break;
        }
        state.SetLabel (labels[state.range (0)]);

        juce::CodeDocument document;
        document.replaceAllContent (text);

        for (auto _ : state)
            benchmark::DoNotOptimize (tokeniseAll (document));
    }

    /** A panel with Lua and its script editor, built once per case. */
    struct ScriptEditorSetup
    {
        explicit ScriptEditorSetup (int lines)
        {
            panel->setRestoreState (false);
            methods().setTraceCalls (false);
            methods().addMethod ({}, "big", generatedLua (lines), {}, juce::Uuid(), false);
            method = methods().getMethod ("big");
        }

        TreskLuaMethodManager& methods() { return panel->getLuaManager()->getMethodManager(); }

        TreskBenchmarkHome home { "tresk-bench-code-editor" };
        TreskManager manager { TreskProgramShell::create() };
        std::unique_ptr<TreskPanel> panel { std::make_unique<TreskPanel> (manager, "Bench") };
        std::unique_ptr<TreskLuaMethodEditor> scriptEditor { std::make_unique<TreskLuaMethodEditor> (*panel) };
        TreskLuaMethod* method = nullptr;
    };

    /** A code editor built over the method, its code loaded, painted once. */
    void BM_OpenMethod (benchmark::State& state)
    {
        ScriptEditorSetup setup ((int) state.range (0));

        for (auto _ : state)
        {
            TreskLuaMethodCodeEditor codeEditor (*setup.scriptEditor, *setup.method);
            codeEditor.setSize (800, 600);
            benchmark::DoNotOptimize (codeEditor.createComponentSnapshot (codeEditor.getLocalBounds(), false, 1.0f));
        }
    }

    /** Comments a selection of that many lines out. */
    void BM_MultiLineToggle (benchmark::State& state)
    {
        const int lines = (int) state.range (0);
        ScriptEditorSetup setup (lines + 10);
        TreskLuaMethodCodeEditor codeEditor (*setup.scriptEditor, *setup.method);
        codeEditor.setSize (800, 600);

        auto& document = codeEditor.getDocument();
        auto& component = codeEditor.getCodeComponent();
        const auto original = document.getAllContent();
        const int end = juce::CodeDocument::Position (document, lines, 0).getPosition();

        for (auto _ : state)
        {
            state.PauseTiming();
            document.replaceAllContent (original);
            document.clearUndoHistory();
            component.selectRegion (juce::CodeDocument::Position (document, 0), juce::CodeDocument::Position (document, end));
            state.ResumeTiming();

            codeEditor.toggleMultiLineComment();
        }

        if (! document.getAllContent().startsWith ("--[[\n"))
            state.SkipWithError ("the selection was not commented");
    }
}

BENCHMARK (BM_TokeniseLines)->Arg (10000)->Arg (20000)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_TokeniseMegabyte)->DenseRange (0, 3)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_OpenMethod)->Arg (2000)->Arg (20000)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_MultiLineToggle)->Arg (1000)->Arg (10000)->Unit (benchmark::kMillisecond);
