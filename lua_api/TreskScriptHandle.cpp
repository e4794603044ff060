/*
 * Decides whether Lua may still use an object, who deletes it and which class it shows as. A push
 * finds the class, builds a handle around the object and its watch, and gives that to luabind;
 * each later use runs the watch's check, which throws once the object is gone. A registered
 * handler turns that exception into a Lua error, and wrapped metatable functions do so where
 * luabind makes no protected call. Two tables, each behind its own mutex, are shared by all Lua
 * states: the components Lua owns, and the components named by each copied mouse event. Ownership
 * ends by hand-over or when the handle is collected, whichever takes the table entry first.
 */
#include "lua_api/TreskScriptHandle.h"

#include "lua_api/LGraphics.h"
#include "lua_api/TreskLuaArguments.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <luabind/exception_handler.hpp>
#include <luabind/detail/class_registry.hpp>

#include <atomic>
#include <cstring>
#include <mutex>
#include <string>
#include <unordered_map>

namespace
{
    void pushErrorText (lua_State* L, const std::exception& e)
    {
        // Lua copies the text, so it outlives the exception.
        lua_pushstring (L, e.what());
    }

    // Before any script runs: luabind's chain of handlers is not guarded.
    const bool handlerInstalled = []
    {
        luabind::register_exception_handler<TreskScriptDeletedError> (&pushErrorText);
        return true;
    }();

    /** When using the value at the index fails (a handle whose object is
        gone, or a component off the message thread), pushes the error text
        and returns true. */
    bool pushFailedUse (lua_State* L, int index)
    {
        using namespace luabind::detail;

        // __tostring comes with one argument while the guard also asks about index 2; nothing is
        // there to test then.
        if (index > lua_gettop (L))
            return false;

        // Null for a value that is no luabind object, such as a number compared with one; it
        // cannot fail this way.
        auto* instance = get_instance (L, index);
        if (instance == nullptr)
            return false;

        try
        {
            auto* cls = instance->crep();
            // Asking for the object as its own class runs the handle's get_pointer and with it the
            // watch's check. The result is dropped; what counts is whether it throws.
            instance->get_instance (cls->classes().get (cls->type()));
            return false;
        }
        catch (const std::exception& e)
        {
            // The error is only pushed here. The caller raises it after this block is left, so a
            // longjmp out of lua_error does not skip the exception's clean-up.
            lua_pushstring (L, e.what());
            return true;
        }
    }

    // Upvalue: luabind's own operator.
    int guardedInstanceOperator (lua_State* L)
    {
        // The first failure ends the test, so exactly one text is on top for lua_error.
        if (pushFailedUse (L, 1) || pushFailedUse (L, 2))
            return lua_error (L);

        // The original goes below its arguments. With two operands the stack then holds 3 values
        // and the call passes 3 - 1 = 2; afterwards only the results remain, so the top is their
        // count.
        lua_pushvalue (L, lua_upvalueindex (1));
        lua_insert (L, 1);
        lua_call (L, lua_gettop (L) - 1, LUA_MULTRET);
        return lua_gettop (L);
    }

    /** Whether the value at the index is an object that exists (or one that
        is gone): then the error text is pushed. */
    bool pushExists (lua_State* L, int index)
    {
        // A value that is no luabind object is left to the constructor's own argument checks.
        auto* instance = luabind::detail::get_instance (L, index);
        if (instance == nullptr)
            return false;

        try
        {
            auto* cls = instance->crep();
            // An instance that still waits for its constructor holds nothing, which luabind
            // reports as a negative distance. That is the normal case, and the constructor may
            // run.
            if (instance->get_instance (cls->classes().get (cls->type())).second < 0)
                return false;

            lua_pushfstring (L, "%s: the object exists already", cls->name());
        }
        catch (const std::exception& e)
        {
            // The object is gone but its handle still sits in the instance, so the constructor is
            // refused here too, with the deleted text.
            lua_pushstring (L, e.what());
        }

        return true;
    }

    // Upvalue: luabind's constructor. Run on an object that exists it would
    // put a new object under the old one's handle (which is lost).
    int guardedInit (lua_State* L)
    {
        // Only the first argument is the object under construction; others may well be objects
        // that exist.
        if (pushExists (L, 1))
            return lua_error (L);

        lua_pushvalue (L, lua_upvalueindex (1));
        lua_insert (L, 1);
        lua_call (L, lua_gettop (L) - 1, LUA_MULTRET);
        return lua_gettop (L);
    }

    // Upvalue: luabind's __index. A constructor read from an object or a
    // class comes guarded.
    int guardedIndex (lua_State* L)
    {
        // The type is tested first because lua_tostring turns a number into a string in place,
        // which would change the key that luabind then looks up.
        const bool isInit = lua_type (L, 2) == LUA_TSTRING && std::strcmp (lua_tostring (L, 2), "__init") == 0;

        lua_pushvalue (L, lua_upvalueindex (1));
        lua_insert (L, 1);
        lua_call (L, lua_gettop (L) - 1, 1);

        // A class without a constructor gives nil, which passes through. Otherwise the closure
        // takes the constructor off the stack as its upvalue.
        if (isInit && lua_isfunction (L, -1))
            lua_pushcclosure (L, &guardedInit, 1);

        return 1;
    }

    // Wraps the __index of the metatable kept under a registry reference. A second run would wrap
    // the wrapper, since that is a C function too.
    void guardIndexOf (lua_State* L, int reference)
    {
        lua_rawgeti (L, LUA_REGISTRYINDEX, reference);
        lua_pushstring (L, "__index");
        lua_rawget (L, -2);

        if (lua_iscfunction (L, -1))
        {
            lua_pushcclosure (L, &guardedIndex, 1);
            lua_setfield (L, -2, "__index");
        }
        else
        {
            // Not a C function: the value is dropped and the metatable stays as it was.
            lua_pop (L, 1);
        }

        lua_pop (L, 1);
    }

    //==========================================================================
    std::mutex ownedLock;

    // Each with whether a factory made it for the framework to take over.
    std::unordered_map<const juce::Component*, bool>& owned()
    {
        // Callers hold ownedLock for as long as they use the map.
        static std::unordered_map<const juce::Component*, bool> components;
        return components;
    }

    // Erasing answers and gives up ownership in one step under the lock, so of two callers racing
    // for a component one gets true. The pointer serves as a key and is not read.
    bool take (const juce::Component* component)
    {
        const std::lock_guard<std::mutex> lock (ownedLock);
        return owned().erase (component) != 0;
    }

    //==========================================================================
    struct EventComponents
    {
        // Watched since the event was copied; the event's own raw pointers can outlive their
        // components.
        TreskScriptHandles::NamedComponent event, original;
    };

    // Entries are added on the message thread, but a script or its collector on another thread may
    // look them up or erase them.
    std::mutex eventLock;

    // Keyed by the address of Lua's copy. An event that is not in here belongs to a call still
    // running.
    std::unordered_map<const juce::MouseEvent*, EventComponents>& events()
    {
        static std::unordered_map<const juce::MouseEvent*, EventComponents> copies;
        return copies;
    }

    // Must run while the component lives. Null keeps an empty watch and a null pointer, which
    // pushNamed turns into nil.
    TreskScriptHandles::NamedComponent named (juce::Component* c)
    {
        TreskScriptHandles::NamedComponent n;
        n.pointer = c;

        if (c != nullptr)
            n.watch = TreskScriptWatch (*c);

        return n;
    }

    //==========================================================================
    using luabind::detail::class_rep;

    // Null when this state has not registered the class, even if another state has. The registry
    // keeps the map's userdata, so the reference stays good after the pop.
    class_rep* registeredClass (lua_State* L, luabind::detail::class_id id)
    {
        lua_rawgetp (L, LUA_REGISTRYINDEX, &luabind::detail::class_map_tag);
        auto& classes = *static_cast<luabind::detail::class_map*> (lua_touserdata (L, -1));
        lua_pop (L, 1);
        return classes.get (id);
    }

    // One step of the search: returns true once a class is found, which ends the || chain. A type
    // that matches but is not registered leaves found null, and the search goes on.
    template <class X>
    bool nearest (lua_State* L, juce::Component* c, class_rep*& found)
    {
        if (found == nullptr && dynamic_cast<X*> (c) != nullptr)
            found = registeredClass (L, luabind::detail::registered_class<X>::id);

        return found != nullptr;
    }

    /** The class a component shows as: its own when the state knows it,
        else the nearest framework class the state knows, else Component. */
    class_rep* classOfComponent (lua_State* L, juce::Component* c, luabind::detail::class_id dynamic)
    {
        if (auto* own = registeredClass (L, dynamic))
            return own;

        // Derived classes must come before their bases, or the base would win. A
        // juce::DrawableButton fails the first two tests and shows as Button; in a state without
        // Button it falls through to Component. If that is missing too the result is null, and
        // pushHolder throws.
        class_rep* found = nullptr;
        nearest<juce::TextButton> (L, c, found) || nearest<juce::ToggleButton> (L, c, found)
            || nearest<juce::Button> (L, c, found) || nearest<juce::Label> (L, c, found)
            || nearest<juce::Slider> (L, c, found) || nearest<juce::ComboBox> (L, c, found)
            || nearest<juce::TextEditor> (L, c, found) || nearest<juce::AlertWindow> (L, c, found)
            || nearest<juce::Drawable> (L, c, found) || nearest<juce::Component> (L, c, found);
        return found;
    }
}

//==============================================================================
TreskScriptDeletedError::TreskScriptDeletedError (const char* className)
    : std::runtime_error (std::string (className != nullptr ? className : "object") + ": the object was deleted")
{
}

namespace TreskScriptHandles
{
    // A null name gives "object: the object was deleted".
    void raiseDeleted (const char* className)
    {
        (void) handlerInstalled;
        throw TreskScriptDeletedError (className);
    }

    void raiseWrongThread()
    {
        TreskLuaArgs::installErrorHandler();
        throw TreskLuaArgumentError ("must be called on the message thread");
    }

    bool onMessageThread() noexcept
    {
        // Makes no message manager when there is none; the answer is false then.
        return juce::MessageManager::existsAndIsCurrentThread();
    }

    void guardInstances (lua_State* L)
    {
        // The metatable that luabind's objects in this state share, so one change covers every
        // class.
        const auto reference = luabind::detail::class_registry::get_registry (L)->cpp_instance();
        lua_rawgeti (L, LUA_REGISTRYINDEX, reference);
        const int metatable = lua_gettop (L);

        for (auto* name : { "__tostring", "__eq" })
        {
            lua_pushstring (L, name);
            // A raw read, so that no metamethod runs while the table is being changed.
            lua_rawget (L, metatable);

            if (lua_iscfunction (L, -1))
            {
                lua_pushcclosure (L, &guardedInstanceOperator, 1);
                lua_setfield (L, metatable, name);   // the metatable has no metatable: a plain set
            }
            else
            {
                lua_pop (L, 1);
            }
        }

        lua_pop (L, 1);

        auto* registry = luabind::detail::class_registry::get_registry (L);
        // Covers constructors read from an object (x.__init); the next line covers those read from
        // a class, as a script's derived class does to call its base.
        guardIndexOf (L, registry->cpp_instance());
        guardIndexOf (L, registry->cpp_class());
    }

    //==========================================================================
    void adopt (juce::Component* component)
    {
        const std::lock_guard<std::mutex> lock (ownedLock);
        // Not marked for hand-over yet. An entry already there is kept with its mark.
        owned().emplace (component, false);
    }

    void markMadeForHandOver (juce::Component* component)
    {
        const std::lock_guard<std::mutex> lock (ownedLock);
        // Looks up rather than inserts: a component Lua does not own must not become owned by
        // being marked.
        if (auto i = owned().find (component); i != owned().end())
            i->second = true;
    }

    bool takeOver (juce::Component* component)
    {
        const std::lock_guard<std::mutex> lock (ownedLock);
        auto i = owned().find (component);

        // An owned component without the mark stays Lua's.
        if (i == owned().end() || ! i->second)
            return false;

        // With the entry gone a second call returns false, and the handle's later dispose finds
        // nothing to take.
        owned().erase (i);
        return true;
    }

    // Unlike takeOver this ignores the mark. The handle keeps its disposer, which does nothing
    // once the entry is gone.
    bool release (juce::Component* component)
    {
        return component != nullptr && take (component);
    }

    bool isOwnedByLua (const juce::Component* component)
    {
        const std::lock_guard<std::mutex> lock (ownedLock);
        return owned().count (component) != 0;
    }

    // The posted call keeps its own copy of the watch, because the handle that passed this one is
    // destroyed before the call runs.
    void dispose (juce::Component* component, const TreskScriptWatch& watch)
    {
        // Already handed over, so Lua has no say in its deletion any more.
        if (! take (component))
            return;

        // Only the message thread deletes components, so only there can the
        // watch tell whether something else already did.
        auto deleteIfAlive = [watch]
        {
            if (auto* alive = watch.getComponent())
                delete alive;
        };

        if (onMessageThread() || ! juce::MessageManager::callAsync (deleteIfAlive))
            deleteIfAlive();
    }

    bool postToMessageThread (std::function<void()> call)
    {
        return juce::MessageManager::callAsync (std::move (call));
    }

    //==========================================================================
    void Disposal<juce::MouseEvent>::dispose (juce::MouseEvent* copy)
    {
        {
            // The entry must go before the copy is freed: a new event could get the same address,
            // and a late erase would then remove the new one's entry.
            const std::lock_guard<std::mutex> lock (eventLock);
            events().erase (copy);
        }

        // Deleted on whichever thread collects it, unlike the general Disposal, which posts.
        delete copy;
    }

    static EventComponents componentsOf (const juce::MouseEvent& e)
    {
        {
            const std::lock_guard<std::mutex> lock (eventLock);
            // Returned by value, so the result holds its own watches after the lock is let go.
            if (auto i = events().find (&e); i != events().end())
                return i->second;
        }

        // Not a copy of Lua's: an event of a call that is still running.
        if (! onMessageThread())
            raiseWrongThread();

        // The components are still there during the call, so watching them from now on is enough.
        return { named (e.eventComponent), named (e.originalComponent) };
    }

    NamedComponent eventComponentOf (const juce::MouseEvent& e)     { return componentsOf (e).event; }
    NamedComponent originalComponentOf (const juce::MouseEvent& e)  { return componentsOf (e).original; }

    void pushEvent (lua_State* L, const juce::MouseEvent& e)
    {
        // The components are named while they live: events are made and
        // handed on on the message thread.
        if (! onMessageThread())
            raiseWrongThread();

        auto* copy = new juce::MouseEvent (e);
        // The handle owns the copy before anything else can throw; a failure further down frees
        // the copy and its entry.
        TreskScriptHandle<juce::MouseEvent> handle (TreskScriptHandle<juce::MouseEvent>::Owning {}, copy, "MouseEvent");

        {
            const std::lock_guard<std::mutex> lock (eventLock);
            // Entered before Lua sees the copy, or componentsOf would take it for a running event
            // and read its raw pointers.
            events()[copy] = { named (e.eventComponent), named (e.originalComponent) };
        }

        const auto [cls, dynamic] = detail::classOf (L, copy);
        // Passing the handle by value moves ownership into the parameter; the local one is left
        // without a disposer.
        detail::pushHolder (L, cls, handle, dynamic);
    }

    void detail::pushNamed (lua_State* L, const NamedComponent& n)
    {
        if (n.pointer == nullptr)
        {
            lua_pushnil (L);
            return;
        }

        // Off this thread isAlive answers false for a safe pointer, and a living component would
        // be pushed as deleted.
        if (! onMessageThread())
            raiseWrongThread();

        if (n.watch.isAlive())
        {
            pushComponent (L, n.pointer, false, Ownership::borrowed);
            return;
        }

        // Gone: a handle that says so (the pointer is never read).
        auto* cls = registeredClass (L, luabind::detail::registered_class<juce::Component>::id);
        // The null object is not handed out: the dead watch raises in get() first.
        pushHolder (L, cls, TreskScriptHandle<juce::Component> (nullptr, n.watch, "Component"),
                    { luabind::detail::registered_class<juce::Component>::id, nullptr });
    }

    //==========================================================================
    void detail::pushComponent (lua_State* L, juce::Component* component, bool asConst, Ownership ownership)
    {
        if (component == nullptr)
        {
            lua_pushnil (L);
            return;
        }

        using juce::Component;

        if (ownership != Ownership::borrowed)
        {
            // Made first, so that it is disposed of when the push fails.
            TreskScriptHandle<Component> handle (TreskScriptHandle<Component>::Owning {}, component, "Component");

            // Only after the handle is made, since its constructor adds the entry that gets the
            // mark.
            if (ownership == Ownership::ownedForHandOver)
                markMadeForHandOver (component);

            const auto dynamic = luabind::detail::get_dynamic_class (L, component);
            auto* cls = classOfComponent (L, component, dynamic.first);
            // The class is known only now; until here the errors would say "Component".
            handle.rename (cls != nullptr ? cls->name() : "Component");
            pushHolder (L, cls, handle, dynamic);
            return;
        }

        // Raises the thread error off the message thread unless the component is a script target.
        TreskScriptWatch watch (*component);
        const auto dynamic = luabind::detail::get_dynamic_class (L, component);
        auto* cls = classOfComponent (L, component, dynamic.first);
        const char* name = cls != nullptr ? cls->name() : nullptr;

        if (asConst)
            pushHolder (L, cls, TreskScriptHandle<const Component> (component, watch, name), dynamic);
        else
            pushHolder (L, cls, TreskScriptHandle<Component> (component, watch, name), dynamic);
    }
}

//==============================================================================
struct TreskScriptWatch::ComponentWatch
{
    explicit ComponentWatch (juce::Component& c) : pointer (&c) {}

    juce::Component::SafePointer<juce::Component> pointer;
    // Starts at 1 for the watch that makes the block. Atomic, as copies of a watch may come and go
    // on different threads.
    std::atomic<int> count { 1 };
};

TreskScriptWatch::TreskScriptWatch (const TreskScriptTarget& target)
    : life (&target.getScriptLife())
{
    // Balanced by the release in the destructor; the life must outlast the target for as long as a
    // watch asks it.
    life->retain();
}

TreskScriptWatch::TreskScriptWatch (const juce::Component& c)
{
    // A life can be asked on any thread, so this branch comes before the thread test.
    if (auto* target = dynamic_cast<const TreskScriptTarget*> (&c))
    {
        life = &target->getScriptLife();
        life->retain();
        return;
    }

    // The framework makes a component's safe pointer unguarded, on first use.
    if (! TreskScriptHandles::onMessageThread())
        TreskScriptHandles::raiseWrongThread();

    // The safe pointer takes a non-const component; the const is cast away for that.
    component = new ComponentWatch (const_cast<juce::Component&> (c));
}

TreskScriptWatch::TreskScriptWatch (const TreskScriptWatch& other) noexcept
    : life (other.life), component (other.component)
{
    if (life != nullptr)
        life->retain();

    // Relaxed is enough: the watch being copied holds a count itself, so the block cannot go
    // meanwhile.
    if (component != nullptr)
        component->count.fetch_add (1, std::memory_order_relaxed);
}

TreskScriptWatch& TreskScriptWatch::operator= (const TreskScriptWatch& other) noexcept
{
    if (this != &other)
    {
        // The new references are taken before the old ones are let go, which happens when kept
        // leaves the scope with the swapped pointers.
        TreskScriptWatch kept (other);
        std::swap (life, kept.life);
        std::swap (component, kept.component);
    }

    return *this;
}

TreskScriptWatch::~TreskScriptWatch()
{
    if (life != nullptr)
        life->release();

    // fetch_sub gives the count before the subtraction: of two watches the first to go reads 2 and
    // leaves the block, the second reads 1 and deletes it.
    if (component != nullptr && component->count.fetch_sub (1, std::memory_order_acq_rel) == 1)
        delete component;
}

void TreskScriptWatch::check (const char* className) const
{
    // A watch has a life or a safe pointer, not both. One with neither passes the whole check.
    if (life != nullptr)
    {
        if (! life->isAlive())
            TreskScriptHandles::raiseDeleted (className);

        return;
    }

    if (component != nullptr)
    {
        // Tested before the safe pointer is read, as the message thread may be deleting the
        // component.
        if (! TreskScriptHandles::onMessageThread())
            TreskScriptHandles::raiseWrongThread();

        if (component->pointer == nullptr)
            TreskScriptHandles::raiseDeleted (className);
    }
}

bool TreskScriptWatch::isAlive() const noexcept
{
    if (life != nullptr)
        return life->isAlive();

    // Cannot throw, so off the message thread it says false where check raises; false there does
    // not prove the component is gone.
    if (component != nullptr)
        return TreskScriptHandles::onMessageThread() && component->pointer != nullptr;

    return true;
}

juce::Component* TreskScriptWatch::getComponent() const noexcept
{
    // Both tests come before the ?:, so the safe pointer is not read on another thread.
    return component != nullptr && TreskScriptHandles::onMessageThread() ? component->pointer.getComponent() : nullptr;
}

//==============================================================================
void TreskScriptLend::push (lua_State* L, juce::Graphics& context)
{
    contexts.reserve (contexts.size() + 1);   // nothing throws once it is lent
    LGraphics::lend (context);
    // Listed before the push, so that a push that throws still has its lend ended by the
    // destructor.
    contexts.push_back (&context);
    // The watch is on this lend's own life, which ends with the lend and not with the context.
    TreskScriptHandles::pushWatched (L, &context, TreskScriptWatch (static_cast<const TreskScriptTarget&> (*this)));
}

void TreskScriptLend::endContextLends() noexcept
{
    // Last lent, first ended: a context lent twice has two saved states, and the inner one must be
    // given back before the outer.
    for (auto c = contexts.rbegin(); c != contexts.rend(); ++c)
        LGraphics::endLend (**c);

    contexts.clear();
}
