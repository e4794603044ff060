#pragma once

// Constructors of framework classes that the framework made final, so that
// no checking subclass can stand in for them: a function registered as
// "__init" checks the script's arguments and then builds the object as
// luabind's own constructor does.

#include <luabind/class.hpp>
#include <luabind/detail/constructor.hpp>

#include <boost/mpl/vector.hpp>

namespace TreskLuaConstruct
{
    /** Builds the new object of class T from the arguments into the script's
        object that is being constructed. */
    template <class T, class... A>
    void into (const luabind::argument& self, A... args)
    {
        using namespace luabind::detail;
        using Pointer = typename default_pointer<null_type, T>::type;
        using Signature = boost::mpl::vector<void, const luabind::argument&, A...>;

        construct<T, Pointer, Signature>() (self, args...);
    }
}
