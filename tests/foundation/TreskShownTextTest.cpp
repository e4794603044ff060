// The start of a text that the framework lays out, and the work a wrapping
// editor makes of a text's long words.

#include <gtest/gtest.h>

#include "foundation/TreskShownText.h"

TEST (TreskShownText, ALongerTextShowsItsStartAndStandsForTheWhole)
{
    const auto bound = TreskShownText::maxChars;
    const auto fits = juce::String::repeatedString ("a", bound);
    const auto longer = fits + "b";

    EXPECT_EQ (TreskShownText::of (fits), fits);

    const auto shown = TreskShownText::of (longer);
    EXPECT_EQ (shown.length(), bound);
    EXPECT_TRUE (shown.endsWith (juce::String (juce::CharPointer_UTF8 ("\xe2\x80\xa6"))));
    EXPECT_TRUE (longer.startsWith (shown.dropLastCharacters (1)));
    EXPECT_EQ (TreskShownText::balanced (longer).length(), TreskShownText::maxBalancedChars);

    // Only what of() gives of the whole stands for it: a text of that length
    // that is shown for some other reason (a label's display) is itself.
    EXPECT_EQ (TreskShownText::wholeOf (shown, longer), longer);
    EXPECT_EQ (TreskShownText::wholeOf (fits, longer), fits);
    EXPECT_EQ (TreskShownText::wholeOf ("short", "short and more"), "short");
}

TEST (TreskShownText, WrapWorkCountsTheLongWordsOfTheWholeText)
{
    const auto word = juce::String::repeatedString ("x", 1000);
    auto words = [&word] (int n) { juce::StringArray a; for (int i = 0; i < n; ++i) a.add (word); return a.joinIntoString (" \n\t"); };

    EXPECT_EQ (TreskShownText::wrapWork (words (1)), 500500);
    EXPECT_EQ (TreskShownText::wrapWork (words (300)), 300 * (juce::int64) 500500);

    // Words of up to 64 characters cost in proportion to the text.
    const auto plain = juce::String::repeatedString ("z", TreskShownText::maxFreeWord) + " ";
    EXPECT_EQ (TreskShownText::wrapWork (juce::String::repeatedString (plain, 20000)), 0);
    EXPECT_EQ (TreskShownText::wrapWork ("z" + plain), 65 * 66 / 2);

    EXPECT_TRUE (TreskShownText::wrapsInBoundedWork (words (4)));
    EXPECT_FALSE (TreskShownText::wrapsInBoundedWork (words (5)));
    EXPECT_FALSE (TreskShownText::wrapsInBoundedWork (juce::String::repeatedString ("y", TreskShownText::maxWrappedWord + 1)));
}
