// The method manager's forms that hand a custom component to its scripts.
// They live with the component: pushing it needs its whole class.

#include "widgets/TreskCustomComponent.h"

#include "lua/TreskLuaMethodCall.h"
#include "widgets/DragAndDropSourceDetails.h"

#include <luabind/object.hpp>

namespace TreskLuaCall
{
    /** Drag details the script returns, copied out of its object. */
    template <> struct Reader<DragAndDropSourceDetails>
    {
        // The script is expected to return one value, which read() then finds on top of the Lua
        // stack.
        static constexpr int count = 1;
        static bool read (lua_State* L, DragAndDropSourceDetails& out)
        {
            const luabind::object result (luabind::from_stack (L, -1));
            // The form that does not throw gives an empty result when the script returned
            // something else, such as a number or nil, and read() reports that as false.
            const auto details = luabind::object_cast_nothrow<DragAndDropSourceDetails> (result);

            if (! details)
                return false;

            // A copy, so the details stay usable after Lua has collected the object the script
            // returned.
            out = *details;
            return true;
        }
    };
}

namespace
{
    // Shared by the calls made for their effect only. TreskCustomComponent does not look at the
    // bool they return.
    const TreskLuaMethodManager::Fallbacks<bool> customNoResult { true, true, false };
}

bool TreskLuaMethodManager::call (TreskLuaMethod* m, TreskCustomComponent* c, const juce::MouseEvent& e)
{
    return callMethod (m, customNoResult, Reporting::full, c, e);
}

// The deltas follow the event as two more arguments, so a wheel method takes four: the widget, the
// event, and the horizontal and vertical delta.
bool TreskLuaMethodManager::call (TreskLuaMethod* m, TreskCustomComponent* c, const juce::MouseEvent& e,
                                  float wheelDeltaX, float wheelDeltaY)
{
    return callMethod (m, customNoResult, Reporting::full, c, e, wheelDeltaX, wheelDeltaY);
}

DragAndDropSourceDetails TreskLuaMethodManager::callForDragStart (TreskLuaMethod* m, TreskCustomComponent* c,
                                                                  const juce::MouseEvent& e)
{
    // One default object serves as all three fallbacks, so mouseDrag gets details it can read in
    // each case and has no failure to test for.
    const DragAndDropSourceDetails none;
    return callMethod (m, Fallbacks<DragAndDropSourceDetails> { none, none, none }, Reporting::full, c, e);
}

int TreskLuaMethodManager::callWithResult (TreskLuaMethod* m, TreskCustomComponent* c,
                                           const DragAndDropSourceDetails& details)
{
    // The three fallbacks are distinct numbers, but the caller only compares with 0: -2 and -1
    // count as interested, and just the last one refuses the drag.
    return callMethod (m, Fallbacks<int> { -2, -1, 0 }, Reporting::full, c, details);
}

bool TreskLuaMethodManager::call (TreskLuaMethod* m, TreskCustomComponent* c, const DragAndDropSourceDetails& details)
{
    return callMethod (m, customNoResult, Reporting::full, c, details);
}

// Chosen for a double and a bool. The key-state form below also takes two further arguments, so
// the argument types decide which method signature the script sees.
bool TreskLuaMethodManager::call (TreskLuaMethod* m, TreskCustomComponent* c, double value, bool sendChangeMessage)
{
    return callMethod (m, customNoResult, Reporting::full, c, value, sendChangeMessage);
}

bool TreskLuaMethodManager::call (TreskLuaMethod* m, TreskCustomComponent* c)
{
    return callMethod (m, customNoResult, Reporting::full, c);
}

double TreskLuaMethodManager::callForValue (TreskLuaMethod* m, TreskCustomComponent* c)
{
    // All three fallbacks are 0, so a caller cannot tell a failed call from a script that returned
    // 0.
    return callMethod (m, Fallbacks<double> { 0.0, 0.0, 0.0 }, Reporting::full, c);
}

juce::String TreskLuaMethodManager::callForText (TreskLuaMethod* m, TreskCustomComponent* c)
{
    // The fallbacks are default-made, hence empty texts; as with the number, failure and an empty
    // answer look alike.
    return callMethod (m, Fallbacks<juce::String> {}, Reporting::full, c);
}

// A bool and a component pointer match this form exactly. They could also convert to the double
// and bool of the value form, so keep the types exact when calling.
bool TreskLuaMethodManager::call (TreskLuaMethod* m, TreskCustomComponent* c, bool keyIsDown,
                                  juce::Component* originatingComponent)
{
    return callMethod (m, customNoResult, Reporting::full, c, keyIsDown, originatingComponent);
}

bool TreskLuaMethodManager::call (TreskLuaMethod* m, TreskCustomComponent* c, const juce::KeyPress& key,
                                  juce::Component* originatingComponent)
{
    // The script gets the key before the component it came from, in the order of the framework's
    // own callback.
    return callMethod (m, customNoResult, Reporting::full, c, key, originatingComponent);
}

bool TreskLuaMethodManager::call (TreskLuaMethod* m, TreskCustomComponent* c, juce::Graphics& g)
{
    // Passed by address, because a graphics context cannot be copied. It is good only during the
    // paint, so a script must not keep it. Painting recurs all the time, and this is the one form
    // here that uses reduced reporting.
    return callMethod (m, customNoResult, Reporting::reduced, c, &g);
}
