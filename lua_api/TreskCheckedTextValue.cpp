/*
 * Lets a script read a component's text from the component's own value, but write it through the
 * given setter while the component lives.
 */
#include "lua_api/TreskCheckedTextValue.h"

#include "lua_api/TreskLuaUi.h"

juce::Value TreskCheckedTextValue::of (juce::Component& owner, const juce::Value& text, Setter set)
{
    return juce::Value (new TreskCheckedTextValue (owner, text, std::move (set)));
}

TreskCheckedTextValue::TreskCheckedTextValue (juce::Component& c, const juce::Value& t, Setter s)
    : owner (&c), set (std::move (s))
{
    // Shares the source of the given value, so later edits show up in getValue.
    text.referTo (t);
}

juce::var TreskCheckedTextValue::getValue() const
{
    return text.getValue();
}

void TreskCheckedTextValue::setValue (const juce::var& newValue)
{
    TreskLuaUi::requireMessageThread();

    if (auto* c = owner.getComponent())
        set (*c, newValue.toString());
    else
        text = newValue;

    sendChangeMessage (false);
}
