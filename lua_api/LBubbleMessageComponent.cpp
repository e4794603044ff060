#include "lua_api/LBubbleMessageComponent.h"

#include <luabind/luabind.hpp>
#include <luabind/out_value_policy.hpp>

#include "lua_api/TreskLuaUi.h"
#include "lua_api/TreskScriptClass.h"

LBubbleMessageComponent::LBubbleMessageComponent (int fadeOutLengthMs)
    : juce::BubbleMessageComponent (fadeOutLengthMs)
{
}

void LBubbleMessageComponent::getContentSize (int& width, int& height)
{
    width = (int) (textLayout.getWidth() + 20.0f);
    height = (int) (textLayout.getHeight() + 14.0f);
}

void LBubbleMessageComponent::setTextLayout (const juce::TextLayout& layout)
{
    textLayout = layout;
}

void LBubbleMessageComponent::showAt (juce::Component& target, const juce::String& text, int millisecondsBeforeRemoving,
                                      bool removeWhenMouseClicked, bool deleteSelfAfterUse)
{
    juce::AttributedString attributed;
    attributed.append (text);

    juce::TextLayout layout;
    layout.createLayoutWithBalancedLineLengths (attributed, 256.0f);
    setTextLayout (layout);

    // Sized before it goes on the desktop, which paints it at once: the
    // framework's shadow cannot blur a bubble of no size.
    setPosition (&target);
    addToDesktop (0);

    if (deleteSelfAfterUse || ! TreskLuaUi::isOwnedByLua (this))
    {
        TreskLuaUi::release (this);
        deleteSelfAfterUse = true;
    }

    juce::BubbleMessageComponent::showAt (&target, attributed, millisecondsBeforeRemoving, removeWhenMouseClicked,
                                          deleteSelfAfterUse);
}

//==============================================================================
namespace BubbleBindings
{
    using Bubble = LBubbleMessageComponent;

    int checkedFadeLength (double milliseconds)
    {
        TreskLuaUi::requireMessageThread();
        return (int) TreskLuaArgs::clamped (milliseconds, 0, TreskLuaArgs::halfRange);
    }

    /** What the constructor makes: checked for the thread first. */
    struct ScriptBubble : Bubble
    {
        explicit ScriptBubble (double fadeOutLengthMs) : Bubble (checkedFadeLength (fadeOutLengthMs)) {}
    };

    void showAt (Bubble& bubble, juce::Component* target, const juce::String& text, TreskLuaUi::Int milliseconds,
                 bool removeWhenMouseClicked, bool deleteSelfAfterUse)
    {
        TreskLuaUi::requireMessageThread();

        if (target == nullptr)
        {
            TreskLuaArgs::installErrorHandler();
            throw TreskLuaArgumentError ("BubbleMessageComponent:showAt: a component to point at is needed");
        }

        bubble.showAt (*target, text, milliseconds, removeWhenMouseClicked, deleteSelfAfterUse);
    }

    void getContentSize (Bubble& bubble, int& width, int& height)
    {
        TreskLuaUi::requireMessageThread();
        bubble.getContentSize (width, height);
    }
}

void LBubbleMessageComponent::wrapForLua (lua_State* L)
{
    using namespace luabind;
    using namespace BubbleBindings;

    TreskLuaArgs::installErrorHandler();

    module (L)
    [
        TreskScriptHandles::scriptClass<Bubble, juce::Component, ScriptBubble> ("BubbleMessageComponent")
            .def (constructor<double>())
            .def ("showAt", &BubbleBindings::showAt)
            .def ("getContentSize", &BubbleBindings::getContentSize, pure_out_value (_2) + pure_out_value (_3))
    ];
}
