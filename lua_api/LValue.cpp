#include "lua_api/LValue.h"

#include "lua_api/TreskLuaArguments.h"

#include <juce_data_structures/juce_data_structures.h>
#include <luabind/luabind.hpp>

namespace ValueMembers
{
    /** A variant a value is made with: as any variant argument, but a NaN,
        whose text the framework cannot make, is refused. */
    struct StorableVar
    {
        juce::var value;
        operator const juce::var&() const noexcept { return value; }
    };

    void setValue (juce::Value& v, const juce::var& value)
    {
        v.setValue (TreskLuaArgs::storable (value, "Value:setValue"));
    }
}

namespace luabind
{
    template <>
    struct default_converter<ValueMembers::StorableVar> : native_converter_base<ValueMembers::StorableVar>
    {
        static int compute_score (lua_State* L, int index)  { return default_converter<juce::var>::compute_score (L, index); }

        ValueMembers::StorableVar from (lua_State* L, int index)
        {
            return { TreskLuaArgs::storable (default_converter<juce::var>().from (L, index), "Value:Value") };
        }

        void to (lua_State* L, const ValueMembers::StorableVar& v)  { default_converter<juce::var>().to (L, v.value); }
    };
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
            .def (constructor<ValueMembers::StorableVar>())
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
