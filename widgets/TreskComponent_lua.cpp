// The widget base as scripts see it: the framework component's size,
// position, visibility, mouse and key handlers, and the widget's value, text
// and look-and-feel.

#include "widgets/TreskComponent.h"

#include <luabind/luabind.hpp>

#include "modulators/TreskModulator.h"
#include "widgets/LookAndFeelBase.h"
#include "widgets/TreskWidgetCalls.h"

namespace { namespace scriptedComponent
{
    using TreskLuaUi::requireMessageThread;

    // Reading the text can run a script: a custom component answers getComponentText through its
    // get-text method. Hence the thread check comes first, before the widget is touched.
    const juce::String getComponentText (TreskComponent& w)
    {
        requireMessageThread();
        return w.getComponentText();
    }

    // Same pattern as getComponentText: first the thread check, then the widget's own virtual or
    // plain method with the script's number unchanged.
    const juce::String getTextForValue (TreskComponent& w, double value)
    {
        requireMessageThread();
        return w.getTextForValue (value);
    }

    // Sizes held as for every component (TreskLuaUi::maxSize).
    void setSize (TreskComponent& w, TreskLuaUi::Pixels width, TreskLuaUi::Pixels height)
    {
        // The two numbers are copied into the closure, because off the message thread the change
        // runs after this function has returned and its arguments are gone.
        TreskWidgetCalls::change (w, [width = width.value, height = height.value] (TreskComponent& c)
        {
            TreskLuaUi::setHeldSize (c, width, height);
        });
    }

    void setBoundsTo (TreskComponent& w, const juce::Rectangle<int>& area)
    {
        // The rectangle is captured by value for the same reason: the reference may not outlive
        // the call, while a posted change still needs the area.
        TreskWidgetCalls::change (w, [area] (TreskComponent& c) { TreskLuaUi::setHeldBounds (c, area); });
    }

    void setBounds (TreskComponent& w, TreskLuaUi::Pixels x, TreskLuaUi::Pixels y, TreskLuaUi::Pixels width,
                    TreskLuaUi::Pixels height)
    {
        // Goes through setBoundsTo, so the four-number form and the rectangle form give the same
        // held bounds and the same thread handling.
        setBoundsTo (w, { x, y, width, height });
    }

    /** The script's look-and-feel: nil is none; anything that is not one is
        logged and changes nothing. Off the message thread the change is
        posted, and dropped when the look-and-feel is gone by then. */
    void setCustomLookAndFeel (TreskComponent& w, const luabind::object& value)
    {
        // Three outcomes come back: no value for something that is not a look-and-feel, a null
        // pointer for nil, and a pointer for a real one. Only the first ends here; null must go
        // on, since it is the request to clear.
        const auto look = LookAndFeelBase::fromScript (value);
        if (! look.has_value())
            return;

        auto* lookAndFeel = *look;

        if (TreskWidgetCalls::runsHere())
        {
            w.setCustomLookAndFeel (lookAndFeel);
            return;
        }

        // The posted change may run after the look-and-feel has been deleted. A weak reference
        // reads null by then, where the plain pointer would dangle.
        const juce::WeakReference<juce::LookAndFeel> kept (lookAndFeel);
        // Must be noted now: once posted, a null weak reference could mean either "nil was asked
        // for" or "deleted meanwhile". Without the flag, a deleted look-and-feel would clear the
        // widget's present one.
        const bool none = lookAndFeel == nullptr;

        TreskWidgetCalls::change (w, [kept, none] (TreskComponent& c)
        {
            // With nil, none is true and the widget's look is cleared. With a live one, kept is
            // set and applied. With a deleted one, both tests fail and the widget keeps what it
            // has.
            if (none || kept != nullptr)
                c.setCustomLookAndFeel (kept.get());
        });
    }
}}

// Registers the class with its script names. Several names share one method: setValue and
// setComponentValue, getRect and getBounds. The two setBounds entries are overloads told apart by
// their arguments, one rectangle or four numbers. Calls through these member pointers stay
// virtual, so a script's mouseUp on a custom component runs that widget's mouse-up method. The
// cast at repaint picks the form without arguments from the overloaded ones.
void TreskComponent::wrapForLua (lua_State* L)
{
    using namespace luabind;
    using C = juce::Component;
    using W = TreskComponent;

    TreskLuaArgs::installErrorHandler();

    module (L)
    [
        class_<W, bases<TreskLuaObject, C>> ("TreskComponent")
            .def ("repaint", TRESK_WIDGET_CHANGE_AS (W, void (C::*) (), &C::repaint))
            .def ("getWidth", TRESK_WIDGET_READ (&C::getWidth))
            .def ("getHeight", TRESK_WIDGET_READ (&C::getHeight))
            .def ("getX", TRESK_WIDGET_READ (&C::getX))
            .def ("getY", TRESK_WIDGET_READ (&C::getY))
            .def ("setSize", &scriptedComponent::setSize)
            .def ("isVisible", TRESK_WIDGET_READ (&C::isVisible))
            .def ("setVisible", TRESK_WIDGET_CHANGE (W, &C::setVisible))
            .def ("mouseUp", TRESK_WIDGET_CHANGE (W, &W::mouseUp))
            .def ("mouseEnter", TRESK_WIDGET_CHANGE (W, &W::mouseEnter))
            .def ("mouseExit", TRESK_WIDGET_CHANGE (W, &W::mouseExit))
            .def ("isMouseButtonDown", TRESK_WIDGET_READ (&C::isMouseButtonDown))
            .def ("isMouseOver", TRESK_WIDGET_READ (&C::isMouseOver))
            .def ("isMouseOverOrDragging", TRESK_WIDGET_READ (&C::isMouseOverOrDragging))
            .def ("keyPressed", TRESK_WIDGET_CHANGE (W, &C::keyPressed))
            .def ("getBounds", TRESK_WIDGET_READ (&C::getBounds))
            .def ("getRect", TRESK_WIDGET_READ (&C::getBounds))
            .def ("getLuaBounds", TRESK_WIDGET_READ (&W::getLuaBounds))
            .def ("setBounds", &scriptedComponent::setBoundsTo)
            .def ("setBounds", &scriptedComponent::setBounds)
            .def ("getComponentText", &scriptedComponent::getComponentText)
            .def ("setComponentText", TRESK_WIDGET_CHANGE (W, &W::setComponentText))
            .def ("setTransform", TRESK_WIDGET_CHANGE (W, &C::setTransform))
            .def ("getTransform", TRESK_WIDGET_READ (&C::getTransform))
            .def ("click", TRESK_WIDGET_CHANGE (W, &W::click))
            .def ("setComponentValue", TRESK_WIDGET_CHANGE (W, &W::setComponentValue))
            .def ("setValue", TRESK_WIDGET_CHANGE (W, &W::setComponentValue))
            .def ("getComponentValue", TRESK_WIDGET_READ (&W::getComponentValue))
            .def ("getValue", TRESK_WIDGET_READ (&W::getComponentValue))
            .def ("setComponentMidiValue", TRESK_WIDGET_CHANGE (W, &W::setComponentMidiValue))
            .def ("setMidiValue", TRESK_WIDGET_CHANGE (W, &W::setComponentMidiValue))
            .def ("getComponentMidiValue", TRESK_WIDGET_READ (&W::getComponentMidiValue))
            .def ("getMidiValue", TRESK_WIDGET_READ (&W::getComponentMidiValue))
            // The modulator's range, read under its lock: from any thread.
            .def ("getMaximum", &W::getMaximum)
            .def ("getMinimum", &W::getMinimum)
            .def ("getTextForValue", &scriptedComponent::getTextForValue)
            .def ("getOwner", &W::getOwner)
            .def ("setCustomLookAndFeel", &scriptedComponent::setCustomLookAndFeel)
    ];
}
