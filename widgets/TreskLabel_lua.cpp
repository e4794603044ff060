// The label as scripts see it: its text, set and appended without
// undo; the setters give the widget back, so that calls chain.

#include "widgets/TreskLabel.h"

#include <luabind/luabind.hpp>

#include "widgets/TreskWidgetCalls.h"

namespace { namespace scriptedLabel
{
    TreskLabel& setText (TreskLabel& w, const juce::String& text)
    {
        TreskWidgetCalls::change (w, [text] (TreskLabel& l) { l.setText (text); });
        return w;
    }

    TreskLabel& appendText (TreskLabel& w, const juce::String& text)
    {
        TreskWidgetCalls::change (w, [text] (TreskLabel& l) { l.appendText (text); });
        return w;
    }

    const juce::String getText (TreskLabel& w)
    {
        TreskLuaUi::requireMessageThread();
        return w.getText();
    }
}}

void TreskLabel::wrapForLua (lua_State* L)
{
    using namespace luabind;

    module (L)
    [
        class_<TreskLabel, bases<TreskComponent, TreskLuaObject>> ("TreskLabel")
            .def ("setText", &scriptedLabel::setText)
            .def ("appendText", &scriptedLabel::appendText)
            .def ("append", &scriptedLabel::appendText)
            .def ("getText", &scriptedLabel::getText)
    ];
}
