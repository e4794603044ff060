/*
 * Shows speech bubbles for scripts, pointing at a component or at an area of the screen. The
 * bindings check thread, target, text length and display before the bubble is touched, and turn
 * plain text into attributed text. The bubble then lays out the text, takes its size from that
 * layout, goes on the desktop and only after that starts the framework's timed display. Ownership
 * is settled on the way: a bubble that will delete itself is first released by Lua.
 */
#include "lua_api/LBubbleMessageComponent.h"

#include <luabind/luabind.hpp>
#include <luabind/out_value_policy.hpp>

#include <type_traits>

#include "lua_api/TreskLuaLimits.h"
#include "lua_api/TreskLuaUi.h"
#include "lua_api/TreskScriptClass.h"

LBubbleMessageComponent::LBubbleMessageComponent (int fadeOutLengthMs)
    : juce::BubbleMessageComponent (fadeOutLengthMs)
{
}

// The framework's setPosition asks for the size through this method, so the layout must be set by
// then. Fractions are cut off: a text of 100.6 by 30.2 gives 120 by 44, and an empty layout still
// gives 20 by 14.
void LBubbleMessageComponent::getContentSize (int& width, int& height)
{
    width = (int) (textLayout.getWidth() + 20.0f);
    height = (int) (textLayout.getHeight() + 14.0f);
}

void LBubbleMessageComponent::setTextLayout (const juce::TextLayout& layout)
{
    textLayout = layout;
}

juce::AttributedString LBubbleMessageComponent::attributed (const juce::String& text)
{
    juce::AttributedString result;
    result.append (text);
    return result;
}

void LBubbleMessageComponent::showAt (juce::Component& target, const juce::AttributedString& text,
                                      int millisecondsBeforeRemoving, bool removeWhenMouseClicked, bool deleteSelfAfterUse)
{
    show (&target, text, millisecondsBeforeRemoving, removeWhenMouseClicked, deleteSelfAfterUse);
}

void LBubbleMessageComponent::showAt (juce::Rectangle<int> screenArea, const juce::AttributedString& text,
                                      int millisecondsBeforeRemoving, bool removeWhenMouseClicked, bool deleteSelfAfterUse)
{
    show (screenArea, text, millisecondsBeforeRemoving, removeWhenMouseClicked, deleteSelfAfterUse);
}

// Target is a component pointer or a rectangle; setPosition and the framework's showAt have an
// overload for either, so one body serves both.
template <class Target>
void LBubbleMessageComponent::show (const Target& target, const juce::AttributedString& text,
                                    int millisecondsBeforeRemoving, bool removeWhenMouseClicked, bool deleteSelfAfterUse)
{
    juce::TextLayout layout;
    // Lines are wrapped at 256 at most and evened out in length, so the last one is not left much
    // shorter than the others.
    layout.createLayoutWithBalancedLineLengths (text, 256.0f);
    setTextLayout (layout);

    // Sized before it goes on the desktop, which paints it at once: the
    // framework's shadow cannot blur a bubble of no size.
    setPosition (target);
    addToDesktop (0);

    // A bubble that Lua does not own deletes itself whatever the script asked for, since no script
    // object would do it.
    if (deleteSelfAfterUse || ! TreskLuaUi::isOwnedByLua (this))
    {
        // Released before the display starts, so that Lua's collector and the bubble's own removal
        // cannot both delete it.
        TreskLuaUi::release (this);
        deleteSelfAfterUse = true;
    }

    // The class name is needed here: this class's showAt overloads hide the framework's, and the
    // one for an area would call show again without end.
    juce::BubbleMessageComponent::showAt (target, text, millisecondsBeforeRemoving, removeWhenMouseClicked,
                                          deleteSelfAfterUse);
}

//==============================================================================
namespace BubbleBindings
{
    using Bubble = LBubbleMessageComponent;

    int checkedFadeLength (double milliseconds)
    {
        // Runs while the constructor's argument is worked out, so on a wrong thread it fails
        // before any part of the component is built.
        TreskLuaUi::requireMessageThread();
        return (int) TreskLuaArgs::clamped (milliseconds, 0, TreskLuaArgs::halfRange);
    }

    /** What the constructor makes: checked for the thread first. */
    struct ScriptBubble : Bubble
    {
        explicit ScriptBubble (double fadeOutLengthMs) : Bubble (checkedFadeLength (fadeOutLengthMs)) {}
    };

    // Lua's nil arrives as a null pointer and ends here in an error; past this point the target is
    // a reference.
    juce::Component& targetOf (juce::Component* target)
    {
        if (target == nullptr)
        {
            TreskLuaArgs::installErrorHandler();
            throw TreskLuaArgumentError ("BubbleMessageComponent:showAt: a component to point at is needed");
        }

        return *target;
    }

    // One overload for each text type, so that the templates below can check either by the same
    // call. The length is limited before the costly layout work.
    void checkText (const juce::AttributedString& text)
    {
        const auto length = text.getText().length();

        if (length > TreskLuaLimits::maxBubbleTextLength)
            TreskLuaArgs::outOfRange ("BubbleMessageComponent:showAt", "text length", length);
    }

    void checkText (const juce::String& text)
    {
        if (text.length() > TreskLuaLimits::maxBubbleTextLength)
            TreskLuaArgs::outOfRange ("BubbleMessageComponent:showAt", "text length", text.length());
    }

    /** The four forms: pointing at a component or at an area of the screen,
        with an attributed text or a plain one. */
    template <class Text>
    void showAtComponent (Bubble& bubble, juce::Component* target, const Text& text, TreskLuaUi::Int milliseconds,
                          bool removeWhenMouseClicked, bool deleteSelfAfterUse)
    {
        // Each test may raise an error, so all of them come before the bubble is changed or
        // released.
        TreskLuaUi::requireMessageThread();
        auto& component = targetOf (target);
        checkText (text);
        TreskLuaUi::requireDisplay ("BubbleMessageComponent:showAt");

        // The bubble takes attributed text only, so a plain string is wrapped, and only after its
        // length has passed.
        if constexpr (std::is_same_v<Text, juce::String>)
            bubble.showAt (component, Bubble::attributed (text), milliseconds, removeWhenMouseClicked, deleteSelfAfterUse);
        else
            bubble.showAt (component, text, milliseconds, removeWhenMouseClicked, deleteSelfAfterUse);
    }

    template <class Text>
    void showAtArea (Bubble& bubble, const juce::Rectangle<int>& area, const Text& text, TreskLuaUi::Int milliseconds,
                     bool removeWhenMouseClicked, bool deleteSelfAfterUse)
    {
        TreskLuaUi::requireMessageThread();
        checkText (text);
        TreskLuaUi::requireDisplay ("BubbleMessageComponent:showAt");
        // An area with extreme coordinates is brought into range and not refused, unlike a text
        // that is too long.
        const auto screenArea = TreskLuaUi::clampedPixels (area);

        if constexpr (std::is_same_v<Text, juce::String>)
            bubble.showAt (screenArea, Bubble::attributed (text), milliseconds, removeWhenMouseClicked, deleteSelfAfterUse);
        else
            bubble.showAt (screenArea, text, milliseconds, removeWhenMouseClicked, deleteSelfAfterUse);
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

    // The policies on _2 and _3 make width and height results: a script calls getContentSize
    // without arguments and gets two numbers. That function is named with its namespace because
    // the class's own member of the same name would be found first. The constructor's double goes
    // to ScriptBubble, which checks the thread.
    module (L)
    [
        TreskScriptHandles::scriptClass<Bubble, juce::Component, ScriptBubble> ("BubbleMessageComponent")
            .def (constructor<double>())
            .def ("showAt", &showAtArea<juce::AttributedString>)
            .def ("showAt", &showAtArea<juce::String>)
            .def ("showAt", &showAtComponent<juce::AttributedString>)
            .def ("showAt", &showAtComponent<juce::String>)
            .def ("getContentSize", &BubbleBindings::getContentSize, pure_out_value (_2) + pure_out_value (_3))
    ];
}
