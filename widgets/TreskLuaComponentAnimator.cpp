/*
 * Lets scripts animate widgets through one framework animator, adding the checks that calls from a
 * script need. Each method first requires the message thread, then deals with a nil widget, and
 * only then reaches the animator. Where the framework would animate a picture of the widget
 * instead of the widget itself, proxyFits first measures that picture, so a huge widget cannot
 * make it allocate an image beyond the script limit.
 */
#include "widgets/TreskLuaComponentAnimator.h"

#include <luabind/luabind.hpp>

#include "lua_api/LComponent.h"
#include "lua_api/TreskLuaLimits.h"
#include "lua_api/TreskLuaUi.h"
#include "lua_api/TreskScriptClass.h"
#include "widgets/TreskComponent.h"

namespace
{
    using TreskLuaUi::requireMessageThread;

    /** The framework's timer needs the message thread from the start. */
    struct OnMessageThread
    {
        // ScriptAnimator names this base first, so the check runs before the framework animator is
        // constructed; swapping the bases would reverse that.
        OnMessageThread() { requireMessageThread(); }
    };

    /** What a script's constructor makes. */
    struct ScriptAnimator : private OnMessageThread, TreskLuaComponentAnimator
    {
    };

    /** Whether the framework may stand a proxy in for the component: the
        image it takes of it (its size at its display's scale) stays within
        the byte limit of a script's snapshot, and there is a display to
        take the scale from. */
    bool proxyFits (juce::Component& c)
    {
        const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect (c.getScreenBounds());
        if (display == nullptr)
            return false;

        // The image is measured in physical pixels: at a display scale of 2 and a component scale
        // of 1.5, a 200 by 100 widget counts as 600 by 300.
        const auto scale = display->scale * (double) juce::Component::getApproximateScaleFactorForComponent (&c);
        return LComponent::snapshotBytes (c.getWidth(), c.getHeight(), scale) <= (double) TreskLuaLimits::maxBytes();
    }
}

TreskLuaComponentAnimator::TreskLuaComponentAnimator() = default;

void TreskLuaComponentAnimator::animateComponent (TreskComponent* component, const TreskLuaRectangle& finalBounds,
                                                  float finalAlpha, int milliseconds, bool useProxy,
                                                  double startSpeed, double endSpeed)
{
    requireMessageThread();

    // The nil test must come first because proxyFits takes a reference. The size is measured only
    // when a proxy was asked for; if it is too large, the animation still runs, on the widget
    // itself.
    if (component != nullptr)
        animator.animateComponent (component, TreskLuaUi::heldBounds (finalBounds.getBounds()), finalAlpha,
                                   milliseconds, useProxy && proxyFits (*component), startSpeed, endSpeed);
}

void TreskLuaComponentAnimator::fadeIn (TreskComponent* component, int milliseconds)
{
    requireMessageThread();
    // Nil can go straight through, since the framework tests for it here. It fades in the widget
    // itself, without a proxy, so there is no image to measure.
    animator.fadeIn (component, milliseconds);
}

void TreskLuaComponentAnimator::fadeOut (TreskComponent* component, int milliseconds)
{
    requireMessageThread();

    // The framework fades a proxy out: without one the component goes at once.
    if (component != nullptr && ! proxyFits (*component))
        milliseconds = 0;

    // The framework hides the widget immediately and lets the proxy do the fading; with a time of
    // 0 it makes no proxy and only hides.
    animator.fadeOut (component, milliseconds);
}

void TreskLuaComponentAnimator::cancelAnimation (TreskComponent* component, bool moveToFinalPosition)
{
    requireMessageThread();

    // With moveToFinalPosition the widget jumps to its destination; without it, the widget stays
    // where the animation had brought it.
    if (component != nullptr)
        animator.cancelAnimation (component, moveToFinalPosition);
}

void TreskLuaComponentAnimator::cancelAllAnimations (bool moveToFinalPositions)
{
    requireMessageThread();
    animator.cancelAllAnimations (moveToFinalPositions);
}

juce::Rectangle<int> TreskLuaComponentAnimator::getComponentDestination (TreskComponent* component)
{
    requireMessageThread();
    // The framework reads the bounds of a widget that has no animation, so a null pointer must not
    // reach it.
    return component != nullptr ? animator.getComponentDestination (component) : juce::Rectangle<int>();
}

bool TreskLuaComponentAnimator::isAnimating (TreskComponent* component) const
{
    requireMessageThread();
    return component != nullptr && animator.isAnimating (component);
}

void TreskLuaComponentAnimator::wrapForLua (lua_State* L)
{
    using namespace luabind;
    using A = TreskLuaComponentAnimator;

    TreskLuaArgs::installErrorHandler();

    // The methods come from A, while the constructor makes a ScriptAnimator, which brings the
    // thread check into construction.
    module (L)
    [
        TreskScriptHandles::scriptClass<A, ScriptAnimator> ("TreskLuaComponentAnimator")
            .def (constructor<>())
            .def ("animateComponent", &A::animateComponent)
            .def ("fadeIn", &A::fadeIn)
            .def ("fadeOut", &A::fadeOut)
            .def ("cancelAnimation", &A::cancelAnimation)
            .def ("cancelAllAnimations", &A::cancelAllAnimations)
            .def ("getComponentDestination", &A::getComponentDestination)
            .def ("isAnimating", &A::isAnimating)
    ];
}
