#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "lua_editor/TreskLuaMethodEditArea.h"
#include "lua_editor/TreskLuaMethodEditor.h"
#include "lua_editor/TreskTextEditor.h"

/** The text of a script editor's output pane. */
inline juce::String outputText (TreskLuaMethodEditor& editor)
{
    return editor.getEditArea().getOutput().getText();
}

/** The number of times the text occurs in the output pane. */
inline int outputCount (TreskLuaMethodEditor& editor, const juce::String& text)
{
    int count = 0;
    const auto all = outputText (editor);
    for (int at = all.indexOf (text); at >= 0 && text.isNotEmpty(); at = all.indexOf (at + text.length(), text))
        ++count;
    return count;
}

/** True when the painted output pane shows text in (nearly) that colour. */
inline bool outputShowsColour (TreskLuaMethodEditor& editor, juce::Colour colour)
{
    auto& pane = editor.getEditArea().getOutput();
    if (pane.getWidth() < 400 || pane.getHeight() < 300)
        pane.setSize (800, 600);

    const auto image = pane.createComponentSnapshot (pane.getLocalBounds(), true, 1.0f);
    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);

    auto near = [] (juce::uint8 a, juce::uint8 b) { return std::abs ((int) a - (int) b) < 48; };

    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
        {
            const auto c = pixels.getPixelColour (x, y);
            if (near (c.getRed(), colour.getRed()) && near (c.getGreen(), colour.getGreen())
                && near (c.getBlue(), colour.getBlue()))
                return true;
        }

    return false;
}
