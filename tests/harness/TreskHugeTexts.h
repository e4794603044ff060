#pragma once

#include <gtest/gtest.h>
#include <juce_gui_extra/juce_gui_extra.h>

#include "foundation/TreskShownText.h"

#include <vector>

/** Texts that a panel file may hold and that an editor of the program's
    fonts does not take whole, beside some it does, and the checks that an
    editor showing one stays within the framework's bounds: what it lays out
    (TreskShownText::maxEditedChars characters, lines of maxChars) and where
    it draws (maxEditorExtent on the device). The sanitizer build reports a
    coordinate past the framework's range as the editor is painted. */
namespace TreskHugeTexts
{
    /** n runs of `length` w's, each but the last followed by the separator. */
    inline juce::String words (int n, int length, const juce::String& separator = " ")
    {
        juce::StringArray all;
        all.ensureStorageAllocated (n);
        const auto word = juce::String::repeatedString ("w", length);

        for (int i = 0; i < n; ++i)
            all.add (word);

        return all.joinIntoString (separator);
    }

    /** The issue's text: 1,000 words of 3,000 characters on one line (3 MB). */
    inline juce::String issueText() { return words (1000, 3000); }

    struct Case
    {
        const char* name;
        juce::String text;
        bool whole;   // whether an editor of a small font takes it whole, editable
    };

    /** A table of texts: whole or not in an editor of the sidebar's fonts. */
    inline std::vector<Case> cases()
    {
        return {
            { "1,000 words of 3,000 characters on one line", issueText(), false },
            { "one word of 3,000,000 characters", words (1, 3000000), false },
            { "1,000 lines of 3,000 characters (more than an editor holds)", words (1000, 3000, "\n"), false },
            { "a line of 70,000 characters among short ones", words (3, 5, "\n") + "\n" + words (1, 70000) + "\nend",
              false },
            { "100,000 lines of one character", words (100000, 1, "\n"), true },
            { "a short text", "Label text", true },
        };
    }

    /** The editor holds what the framework lays out and draws in bounds. */
    inline void expectBounded (const juce::TextEditor& editor)
    {
        EXPECT_LE (editor.getTotalNumChars(), TreskShownText::maxEditedChars);

        int line = 0, longest = 0;
        const auto text = editor.getText();
        for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
            longest = juce::jmax (longest, line = (*p == '\n' || *p == '\r') ? 0 : line + 1);

        EXPECT_LE (longest, TreskShownText::maxChars);
        EXPECT_LE ((double) editor.getTextWidth(), TreskShownText::maxEditorExtent);
        EXPECT_LE ((double) editor.getTextHeight(), TreskShownText::maxEditorExtent);
    }

    /** The component painted with its children, as the screen shows it. */
    inline juce::Image painted (juce::Component& component)
    {
        return component.createComponentSnapshot (component.getLocalBounds(), true, 1.0f);
    }
}
