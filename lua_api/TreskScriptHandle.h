#pragma once

// How every object that a binding hands to Lua is held there. Force-included
// with the converters, so that every unit that can see luabind hands objects
// out the same way.
//
// One holder, TreskScriptHandle, for all of them. It keeps a watch that knows
// when its object is gone, and every use of a handle whose object is gone
// raises the Lua error "<class>: the object was deleted":
//   - the program's own objects (TreskScriptTarget: modulators, widgets,
//     layers, messages...) are watched through their life;
//   - framework components through the framework's safe pointer (a
//     component that is also a script target through its life);
//   - objects lent to a script for one call (a graphics context, a buffer)
//     through their TreskScriptLend, which ends with the call;
//   - objects that a member of a component gives by reference or pointer
//     (TRESK_UI in TreskLuaUi.h) through their owner: they go with it.
// Whether Lua owns the object (a script made it with a constructor or a
// factory and has not handed it over) is a property of the same holder.
//
// For a binding this means:
//   - a result, argument or table entry that is a component or a script
//     target, by pointer or by reference, becomes a handle by itself: the
//     converters below take every such type, so none reaches Lua plainly;
//   - a class whose objects scripts make is registered with
//     TreskScriptHandles::scriptClass (TreskScriptClass.h), not
//     luabind::class_ with a holder of its own;
//   - a new object that the framework may later take over is returned as
//     TreskScriptHandles::Made (Lua owns it until it is handed over);
//   - an object valid only during a call is pushed through a TreskScriptLend;
//   - members of component classes are bound through TRESK_UI, which ties
//     their reference and pointer results to the component.

#include "lua_api/TreskScriptTarget.h"

#include <juce_core/juce_core.h>

#include <luabind/lua_include.hpp>
#include <luabind/detail/policy.hpp>
#include <luabind/detail/make_instance.hpp>
#include <luabind/detail/instance_holder.hpp>
#include <luabind/detail/object_rep.hpp>
#include <luabind/detail/class_rep.hpp>

#include <functional>
#include <stdexcept>
#include <type_traits>
#include <utility>
#include <vector>

// Only declared here: this header is force-included into units that must not
// see the GUI classes before their own set-up (the plug-in clients).
namespace juce { class Component; class Graphics; class MouseEvent; }

class TreskScriptWatch;

/** A script's use of an object that was deleted; raised in the script as a
    Lua error whose message is the text. */
class TreskScriptDeletedError : public std::runtime_error
{
public:
    explicit TreskScriptDeletedError (const char* className);
};

namespace TreskScriptHandles
{
    template <class T>
    constexpr bool isTarget = std::is_base_of_v<TreskScriptTarget, std::remove_cv_t<T>>;

    template <class T>
    constexpr bool isComponent = std::is_base_of_v<juce::Component, std::remove_cv_t<T>>;

    /** Types whose pointers and references the converters below turn into
        handles by themselves. */
    template <class T>
    constexpr bool isWatched = isTarget<T> || isComponent<T>;

    /** Throws TreskScriptDeletedError for the class. */
    [[noreturn]] void raiseDeleted (const char* className);

    /** Throws the Lua error "must be called on the message thread". */
    [[noreturn]] void raiseWrongThread();

    bool onMessageThread() noexcept;

    /** Makes the operators that luabind runs without a protected call
        (tostring and ==) raise the Lua error for a deleted object instead of
        throwing through Lua, and a constructor called on an object that
        exists ("x:__init()") raise "<class>: the object exists already".
        Call once per state, after luabind::open and the class guards. */
    void guardInstances (lua_State* L);

    //==============================================================================
    // Components that Lua owns. Only the message thread deletes components.

    /** Records that Lua owns the component. */
    void adopt (juce::Component* component);

    /** Hands a Lua-owned component to the framework: true when Lua owned it,
        which then deletes nothing of it. */
    bool release (juce::Component* component);

    /** Marks a component that Lua owns as one a factory made for the
        framework to take over (a look-and-feel's text box, say). */
    void markMadeForHandOver (juce::Component* component);

    /** Hands a component over that a factory made for it and that Lua still
        owns: true then, once; false for any other component. */
    bool takeOver (juce::Component* component);

    /** True while Lua owns the component. */
    bool isOwnedByLua (const juce::Component* component);

    /** Lua lets go of the component: deletes it when Lua still owns it and
        nothing else deleted it (its watch, taken when Lua got it, tells), at
        once on the message thread, else posted there. */
    void dispose (juce::Component* component, const TreskScriptWatch& watch);

    /** Posts the call to the message thread; false when there is none. */
    bool postToMessageThread (std::function<void()> call);

    /** Deletes the object on the message thread: at once there, else posted. */
    template <class T>
    void deleteOnMessageThread (T* object)
    {
        if (onMessageThread() || ! postToMessageThread ([object] { delete object; }))
            delete object;   // with no message thread left there is nobody to race with
    }

    /** How Lua disposes of a non-component of class T that it owns; a class
        that must let go of Lua values first specialises it. */
    template <class T>
    struct Disposal
    {
        static void dispose (T* object) { deleteOnMessageThread (object); }
    };

    /** A mouse event that a script gets is a copy that Lua owns, and it
        watches the components it names from then on. */
    template <>
    struct Disposal<juce::MouseEvent>
    {
        static void dispose (juce::MouseEvent* copy);
    };

    /** The class name that handles to objects a script made of class T show
        in their errors; set by scriptClass. */
    template <class T>
    inline const char* madeClassName = "object";
}

//==============================================================================
/** What a handle checks before it hands its object out. */
class TreskScriptWatch
{
public:
    /** Watches nothing: the object lives as long as Lua holds it. */
    TreskScriptWatch() noexcept = default;

    /** The program's object, through its life. */
    explicit TreskScriptWatch (const TreskScriptTarget& target);

    /** A component: through its life when it is a script target, else
        through the framework's safe pointer (made on the message thread
        only: anywhere else this raises the thread error). */
    explicit TreskScriptWatch (const juce::Component& component);

    /** Whatever object it is: a target or component as above, else nothing. */
    template <class T>
    static TreskScriptWatch of (const T& object)
    {
        if constexpr (TreskScriptHandles::isComponent<T>)
            return TreskScriptWatch (static_cast<const juce::Component&> (object));
        else if constexpr (TreskScriptHandles::isTarget<T>)
            return TreskScriptWatch (static_cast<const TreskScriptTarget&> (object));
        else if constexpr (std::is_polymorphic_v<T>)
        {
            if (auto* target = dynamic_cast<const TreskScriptTarget*> (&object))
                return TreskScriptWatch (*target);
            return {};
        }
        else
            return {};
    }

    TreskScriptWatch (const TreskScriptWatch& other) noexcept;
    TreskScriptWatch& operator= (const TreskScriptWatch& other) noexcept;
    ~TreskScriptWatch();

    /** Raises the deleted error naming the class once the object is gone; a
        component's safe pointer is read on the message thread only, anywhere
        else this raises the thread error. */
    void check (const char* className) const;

    /** Whether the object is there (a component's only on the message
        thread: elsewhere false). */
    bool isAlive() const noexcept;

    /** Whether it watches anything. */
    bool watches() const noexcept { return life != nullptr || component != nullptr; }

    /** The component watched through the framework's safe pointer, while it
        lives (message thread only); null for any other watch. */
    juce::Component* getComponent() const noexcept;

    /** The framework's safe pointer of a component, kept where the GUI
        classes are seen. */
    struct ComponentWatch;

private:
    TreskScriptTarget::Life* life = nullptr;
    ComponentWatch* component = nullptr;   // counted
};

//==============================================================================
/** The holder of every object that Lua reaches (see the top of this file).
    get() gives the object while its watch sees it and raises the deleted
    error once it is gone. While Lua owns the object the handle deletes it
    when it is collected (a component only if nothing handed it over). */
template <class T>
class TreskScriptHandle
{
public:
    /** An object that someone else owns. */
    TreskScriptHandle (T* target, TreskScriptWatch watched, const char* luaClassName) noexcept
        : object (target), watch (std::move (watched)), className (luaClassName) {}

    /** A new object that Lua owns from now on. */
    struct Owning {};
    TreskScriptHandle (Owning, T* made, const char* luaClassName)
        : object (made), watch (TreskScriptWatch::of (*made)), className (luaClassName)
    {
        takeOwnership (made);
    }

    /** What luabind makes for a script's constructor call: the object is
        Lua's. */
    template <class U>
    explicit TreskScriptHandle (U* made)
        : object (made), watch (TreskScriptWatch::of (*made)),
          className (TreskScriptHandles::madeClassName<std::remove_cv_t<T>>)
    {
        takeOwnership (made);
    }

    // luabind copies its holder once, as a transfer: ownership goes with the copy.
    TreskScriptHandle (const TreskScriptHandle& other) noexcept
        : object (other.object), watch (other.watch), className (other.className),
          disposer (std::exchange (other.disposer, nullptr)) {}

    TreskScriptHandle& operator= (const TreskScriptHandle&) = delete;

    ~TreskScriptHandle()
    {
        if (disposer != nullptr)
            disposer (const_cast<Plain*> (object), watch);
    }

    /** The object; raises the deleted error once it is gone. */
    T* get() const
    {
        watch.check (className);
        return object;
    }

    bool isAlive() const noexcept { return watch.isAlive(); }

    /** The class name its errors show from now on. */
    void rename (const char* luaClassName) noexcept { className = luaClassName; }

    /** Whether this handle deletes the object when it is collected. */
    bool isOwning() const noexcept { return disposer != nullptr; }

    friend T* get_pointer (const TreskScriptHandle& handle) { return handle.get(); }

private:
    using Plain = std::remove_cv_t<T>;
    using Disposer = void (*) (Plain*, const TreskScriptWatch&);

    template <class U>
    void takeOwnership (U*)
    {
        using Made = std::remove_cv_t<U>;

        if constexpr (TreskScriptHandles::isComponent<T>)
        {
            TreskScriptHandles::adopt (const_cast<Plain*> (object));
            disposer = [] (Plain* c, const TreskScriptWatch& w) { TreskScriptHandles::dispose (c, w); };
        }
        else
        {
            disposer = [] (Plain* o, const TreskScriptWatch&) { TreskScriptHandles::Disposal<Made>::dispose (static_cast<Made*> (o)); };
        }
    }

    T* object;
    TreskScriptWatch watch;
    const char* className;   // a registered name, which luabind keeps for good
    mutable Disposer disposer = nullptr;   // set while this handle owns the object
};

//==============================================================================
/** Lends objects of the caller to the scripts it calls, for as long as it
    lives: pushed through it, they reach Lua as handles that work until the
    lend ends. For arguments that are valid only during a call (a graphics
    context, a buffer of the caller's). Components and script targets pushed
    through it are handed out as themselves. A graphics context is saved as
    it is lent and given back as it was (LGraphics::lend). */
class TreskScriptLend : private TreskScriptTarget
{
public:
    TreskScriptLend() noexcept = default;

    ~TreskScriptLend()
    {
        if (! contexts.empty())
            endContextLends();

        releaseScriptHandles();
    }

    template <class T>
    void push (lua_State* L, T& object);

    void push (lua_State* L, juce::Graphics& context);

    JUCE_DECLARE_NON_COPYABLE (TreskScriptLend)

private:
    void endContextLends() noexcept;

    std::vector<juce::Graphics*> contexts;   // lent, in order
};

namespace TreskScriptHandles
{
    /** A reference or pointer result that refers into another object (its
        owner): its handle works as long as the owner's watch sees the owner.
        TRESK_UI gives these for the members of component classes. */
    template <class T>
    struct Tied
    {
        T* object = nullptr;
        TreskScriptWatch watch;
    };

    /** A component that an object names by pointer (a mouse event's), watched
        since it was named: a handle, one that raises the deleted error once the
        component is gone, or nil for none. */
    struct NamedComponent
    {
        TreskScriptWatch watch;   // of the component, when it was named
        juce::Component* pointer = nullptr;
    };

    /** The components a mouse event that Lua holds names, as they were when
        it got the event. */
    NamedComponent eventComponentOf (const juce::MouseEvent& e);
    NamedComponent originalComponentOf (const juce::MouseEvent& e);

    /** Pushes a copy of the event that Lua owns. */
    void pushEvent (lua_State* L, const juce::MouseEvent& e);

    /** A new component that a script gets, owned by Lua until it is handed
        over (and then watched like any other). Factories return this. */
    template <class T>
    struct Made
    {
        static_assert (isComponent<T>);
        T* object = nullptr;
        bool forHandOver = false;   // a look-and-feel may hand it to the framework (takeOver)
    };

    namespace detail
    {
        using luabind::detail::class_rep;
        using luabind::detail::class_id;
        using Dynamic = std::pair<class_id, void*>;

        template <class T>
        void pushHolder (lua_State* L, class_rep* cls, TreskScriptHandle<T> handle, Dynamic dynamic)
        {
            using namespace luabind::detail;
            using Holder = pointer_holder<TreskScriptHandle<T>>;

            if (cls == nullptr)
                throw std::runtime_error ("Trying to use unregistered class");

            auto* instance = push_new_instance (L, cls);
            void* storage = instance->allocate (sizeof (Holder));
            new (storage) Holder (handle, dynamic.first, dynamic.second);   // no throw: the handle copies as a transfer
            instance->set_instance (static_cast<Holder*> (storage));
        }

        /** The registered class that the object shows as: its own, else T's. */
        template <class T>
        std::pair<class_rep*, Dynamic> classOf (lua_State* L, T* object)
        {
            using namespace luabind::detail;
            const auto dynamic = get_dynamic_class (L, object);
            return { get_pointee_class (L, object, dynamic.first), dynamic };
        }

        enum class Ownership { borrowed, owned, ownedForHandOver };

        /** A component, as the most derived of its classes that the state
            knows; owning when Lua takes it over. */
        void pushComponent (lua_State* L, juce::Component* component, bool asConst, Ownership ownership);

        /** A component named earlier: a handle while it lives, else one of
            the class Component that raises the deleted error. */
        void pushNamed (lua_State* L, const NamedComponent& named);
    }

    /** Pushes a handle to a script target or component (nil for null). */
    template <class T>
    void push (lua_State* L, T* object)
    {
        static_assert (isWatched<T>);

        if (object == nullptr)
        {
            lua_pushnil (L);
            return;
        }

        if constexpr (isTarget<T>)
        {
            const auto [cls, dynamic] = detail::classOf (L, object);
            detail::pushHolder (L, cls, TreskScriptHandle<T> (object, TreskScriptWatch::of (*object),
                                                              cls != nullptr ? cls->name() : nullptr), dynamic);
        }
        else
        {
            detail::pushComponent (L, const_cast<juce::Component*> (static_cast<const juce::Component*> (object)),
                                   std::is_const_v<T>, detail::Ownership::borrowed);
        }
    }

    /** Pushes a handle to an object of another class with the given watch;
        an object that is itself a script target is watched as one. */
    template <class T>
    void pushWatched (lua_State* L, T* object, const TreskScriptWatch& watch)
    {
        if constexpr (isWatched<T>)
        {
            push (L, object);
        }
        else
        {
            if (object == nullptr)
            {
                lua_pushnil (L);
                return;
            }

            auto own = TreskScriptWatch::of (*object);
            const auto [cls, dynamic] = detail::classOf (L, object);
            detail::pushHolder (L, cls, TreskScriptHandle<T> (object, own.watches() ? own : watch,
                                                              cls != nullptr ? cls->name() : nullptr), dynamic);
        }
    }
}

template <class T>
void TreskScriptLend::push (lua_State* L, T& object)
{
    if constexpr (TreskScriptHandles::isWatched<T>)
        TreskScriptHandles::push (L, &object);
    else
        TreskScriptHandles::pushWatched (L, &object, TreskScriptWatch (static_cast<const TreskScriptTarget&> (*this)));
}

//==============================================================================
namespace luabind
{
    // Script targets and components going to Lua become handles; coming from
    // Lua they are read as luabind reads any bound object (through the
    // handle, so a deleted one raises the error).
    template <class T>
    struct default_converter<T*, std::enable_if_t<TreskScriptHandles::isWatched<T> && ! std::is_const_v<T>>>
        : detail::pointer_converter
    {
        typedef default_converter type;
        using detail::pointer_converter::apply;
        void apply (lua_State* L, T* object) { TreskScriptHandles::push (L, object); }
    };

    template <class T>
    struct default_converter<const T*, std::enable_if_t<TreskScriptHandles::isWatched<T>>>
        : detail::const_pointer_converter
    {
        typedef default_converter type;
        using detail::const_pointer_converter::apply;
        void apply (lua_State* L, const T* object) { TreskScriptHandles::push (L, object); }
    };

    // Values pushed through luabind::object and table entries arrive as
    // constant pointers.
    template <class T>
    struct default_converter<T* const, std::enable_if_t<TreskScriptHandles::isWatched<T> && ! std::is_const_v<T>>>
        : default_converter<T*> {};

    template <class T>
    struct default_converter<const T* const, std::enable_if_t<TreskScriptHandles::isWatched<T>>>
        : default_converter<const T*> {};

    template <class T>
    struct default_converter<T&, std::enable_if_t<TreskScriptHandles::isWatched<T> && ! std::is_const_v<T>>>
        : detail::ref_converter
    {
        typedef default_converter type;
        using detail::ref_converter::apply;
        void apply (lua_State* L, T& object) { TreskScriptHandles::push (L, &object); }
    };

    template <class T>
    struct default_converter<const T&, std::enable_if_t<TreskScriptHandles::isWatched<T>>>
        : detail::const_ref_converter
    {
        typedef default_converter type;
        using detail::const_ref_converter::apply;
        void apply (lua_State* L, const T& object) { TreskScriptHandles::push (L, &object); }
    };

    template <class T>
    struct default_converter<TreskScriptHandles::Tied<T>> : native_converter_base<TreskScriptHandles::Tied<T>>
    {
        static int compute_score (lua_State*, int)  { return -1; }   // results only
        TreskScriptHandles::Tied<T> from (lua_State*, int) { return {}; }
        void to (lua_State* L, const TreskScriptHandles::Tied<T>& value) { TreskScriptHandles::pushWatched (L, value.object, value.watch); }
    };

    template <>
    struct default_converter<TreskScriptHandles::NamedComponent> : native_converter_base<TreskScriptHandles::NamedComponent>
    {
        static int compute_score (lua_State*, int)  { return -1; }   // results only
        TreskScriptHandles::NamedComponent from (lua_State*, int) { return {}; }
        void to (lua_State* L, const TreskScriptHandles::NamedComponent& value) { TreskScriptHandles::detail::pushNamed (L, value); }
    };

    // Mouse events reach scripts as copies that watch their components.
    template <>
    struct default_converter<juce::MouseEvent> : detail::value_converter
    {
        typedef default_converter type;
        using detail::value_converter::apply;
        void apply (lua_State* L, const juce::MouseEvent& e) { TreskScriptHandles::pushEvent (L, e); }
    };

    template <>
    struct default_converter<const juce::MouseEvent&> : detail::const_ref_converter
    {
        typedef default_converter type;
        using detail::const_ref_converter::apply;
        void apply (lua_State* L, const juce::MouseEvent& e) { TreskScriptHandles::pushEvent (L, e); }
    };

    template <class T>
    struct default_converter<TreskScriptHandles::Made<T>> : native_converter_base<TreskScriptHandles::Made<T>>
    {
        static int compute_score (lua_State*, int)  { return -1; }   // results only
        TreskScriptHandles::Made<T> from (lua_State*, int) { return {}; }
        void to (lua_State* L, const TreskScriptHandles::Made<T>& value)
        {
            using Ownership = TreskScriptHandles::detail::Ownership;
            TreskScriptHandles::detail::pushComponent (L, value.object, false,
                                                       value.forHandOver ? Ownership::ownedForHandOver : Ownership::owned);
        }
    };
}
