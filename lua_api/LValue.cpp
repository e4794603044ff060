#include "lua_api/LValue.h"

#include "lua_api/TreskLuaArguments.h"

#include <juce_data_structures/juce_data_structures.h>
#include <luabind/luabind.hpp>

namespace ValueMembers
{
    void setValue (juce::Value& v, const juce::var& value)
    {
        v.setValue (TreskLuaArgs::storable (value, "Value:setValue"));
    }
}

void LValue::wrapForLua (lua_State* L)
{
    using namespace luabind;
    using juce::Value;
    using juce::var;

    TreskLuaArgs::installErrorHandler();

    // Listeners and value sources have no script class: the listener members
    // take nil only and getValueSource ends in the binding layer's error.
    module (L)
    [
        class_<Value> ("Value")
            .def (constructor<>())
            .def (constructor<const Value&>())
            .def (constructor<const var&>())
            .def ("getValue", &Value::getValue)
            .def ("toString", &Value::toString)
            .def ("setValue", &ValueMembers::setValue)
            .def ("referTo", &Value::referTo)
            .def ("refersToSameSourceAs", &Value::refersToSameSourceAs)
            .def ("addListener", &Value::addListener)
            .def ("removeListener", &Value::removeListener)
            .def ("getValueSource", &Value::getValueSource)
    ];
}
