// The LCD label as scripts see it: its text, set and appended without
// undo; the setters give the widget back, so that calls chain.

#include "widgets/TreskLCDLabel.h"

#include <luabind/luabind.hpp>

#include "widgets/TreskWidgetCalls.h"

namespace { namespace scriptedLCDLabel
{
    TreskLCDLabel& setText (TreskLCDLabel& w, const juce::String& text)
    {
        TreskWidgetCalls::change (w, [text] (TreskLCDLabel& l) { l.setText (text); });
        return w;
    }

    TreskLCDLabel& appendText (TreskLCDLabel& w, const juce::String& text)
    {
        TreskWidgetCalls::change (w, [text] (TreskLCDLabel& l) { l.appendText (text); });
        return w;
    }

    const juce::String getText (TreskLCDLabel& w)
    {
        TreskLuaUi::requireMessageThread();
        return w.getText();
    }
}}

void TreskLCDLabel::wrapForLua (lua_State* L)
{
    using namespace luabind;

    module (L)
    [
        class_<TreskLCDLabel, bases<TreskComponent, TreskLuaObject>> ("TreskLCDLabel")
            .def ("setText", &scriptedLCDLabel::setText)
            .def ("appendText", &scriptedLCDLabel::appendText)
            .def ("append", &scriptedLCDLabel::appendText)
            .def ("getText", &scriptedLCDLabel::getText)
    ];
}
