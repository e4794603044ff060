#include "widgets/TreskLuaComponentAnimator.h"

#include <luabind/luabind.hpp>

#include "lua_api/TreskLuaUi.h"
#include "lua_api/TreskScriptClass.h"
#include "widgets/TreskComponent.h"

namespace
{
    using TreskLuaUi::requireMessageThread;

    /** The framework's timer needs the message thread from the start. */
    struct OnMessageThread
    {
        OnMessageThread() { requireMessageThread(); }
    };

    /** What a script's constructor makes. */
    struct ScriptAnimator : private OnMessageThread, TreskLuaComponentAnimator
    {
    };
}

TreskLuaComponentAnimator::TreskLuaComponentAnimator() = default;

void TreskLuaComponentAnimator::animateComponent (TreskComponent* component, const TreskLuaRectangle& finalBounds,
                                                  float finalAlpha, int milliseconds, bool useProxy,
                                                  double startSpeed, double endSpeed)
{
    requireMessageThread();

    if (component != nullptr)
        animator.animateComponent (component, TreskLuaUi::clampedPixels (finalBounds.getBounds()), finalAlpha,
                                   milliseconds, useProxy, startSpeed, endSpeed);
}

void TreskLuaComponentAnimator::fadeIn (TreskComponent* component, int milliseconds)
{
    requireMessageThread();
    animator.fadeIn (component, milliseconds);
}

void TreskLuaComponentAnimator::fadeOut (TreskComponent* component, int milliseconds)
{
    requireMessageThread();
    animator.fadeOut (component, milliseconds);
}

void TreskLuaComponentAnimator::cancelAnimation (TreskComponent* component, bool moveToFinalPosition)
{
    requireMessageThread();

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
