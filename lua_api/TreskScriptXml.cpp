#include "lua_api/TreskScriptXml.h"

#include <luabind/luabind.hpp>

#include "lua_api/TreskLuaArguments.h"

#include <mutex>
#include <unordered_map>
#include <vector>

namespace
{
    using Element = juce::XmlElement;

    constexpr const char* boxesKey = "tresk.xmlBoxes";     // element -> its box, weak values
    constexpr const char* keeperKey = "tresk.xmlKeeper";   // the keepers' metatable

    /** What the handles to one element watch; gone once it is deleted. */
    struct Node : TreskScriptTarget
    {
        ~Node() { releaseScriptHandles(); }
    };

    std::mutex& nodesLock()
    {
        static std::mutex lock;
        return lock;
    }

    std::unordered_map<const Element*, std::unique_ptr<Node>>& nodes()
    {
        static std::unordered_map<const Element*, std::unique_ptr<Node>> map;
        return map;
    }

    TreskScriptWatch watchOf (const Element& element)
    {
        const std::lock_guard<std::mutex> sl (nodesLock());
        auto& node = nodes()[&element];
        if (node == nullptr)
            node = std::make_unique<Node>();
        return TreskScriptWatch (*node);
    }

    /** The elements of a tree, the top one first, without recursion. */
    template <class Visit>
    void forEachIn (const Element& top, Visit&& visit)
    {
        std::vector<const Element*> pending { &top };

        while (! pending.empty())
        {
            auto* e = pending.back();
            pending.pop_back();
            visit (*e);

            for (auto* child = e->getFirstChildElement(); child != nullptr; child = child->getNextElement())
                pending.push_back (child);
        }
    }

    //==========================================================================
    /** A tree's keeper: a userdata that deletes the tree's top element when it
        is collected, unless the tree was handed to another one, whose keeper
        its environment then holds ("host"). Every element object refers to
        its element's box, and the box (a table) to the keeper. */
    struct Keeper
    {
        Element* root = nullptr;
        bool owns = false;
    };

    Keeper& keeperAt (lua_State* L, int index)
    {
        return *static_cast<Keeper*> (lua_touserdata (L, index));
    }

    void pushBoxes (lua_State* L)
    {
        lua_getfield (L, LUA_REGISTRYINDEX, boxesKey);
    }

    int keeperCollected (lua_State* L)
    {
        auto& keeper = keeperAt (L, 1);

        if (keeper.owns && keeper.root != nullptr)
        {
            std::unique_ptr<Element> root (keeper.root);
            keeper.root = nullptr;
            keeper.owns = false;
            TreskScriptXml::forget (L, *root);
        }

        return 0;
    }

    /** Pushes a new keeper of the tree. */
    void pushKeeper (lua_State* L, Element* root, bool owns)
    {
        new (lua_newuserdata (L, sizeof (Keeper))) Keeper { root, owns };
        lua_getfield (L, LUA_REGISTRYINDEX, keeperKey);
        lua_setmetatable (L, -2);
        lua_newtable (L);
        lua_setfenv (L, -2);
    }

    /** Pushes the box of the element, or nil. */
    void pushBox (lua_State* L, const Element* element)
    {
        pushBoxes (L);
        lua_pushlightuserdata (L, const_cast<Element*> (element));
        lua_rawget (L, -2);
        lua_remove (L, -2);
    }

    /** Pushes the keeper in the box at the index. */
    void pushKeeperOfBox (lua_State* L, int box)
    {
        lua_rawgeti (L, box, 1);
    }

    /** Pushes the keeper that owns the tree, following hand-overs from the
        keeper at the index. */
    void pushOwner (lua_State* L, int keeper)
    {
        lua_pushvalue (L, keeper);

        for (;;)
        {
            if (keeperAt (L, -1).owns)
                return;

            lua_getfenv (L, -1);
            lua_getfield (L, -1, "host");
            lua_remove (L, -2);

            if (lua_isnil (L, -1))
            {
                lua_pop (L, 1);
                return;
            }

            lua_remove (L, -2);
        }
    }

    Element* elementAt (lua_State* L, int index)
    {
        return luabind::object_cast<Element*> (luabind::object (luabind::from_stack (L, index)));
    }

    /** Gives the element object on top of the stack the element's box (made
        holding the keeper on top below it when the element has none yet). */
    void attachBox (lua_State* L, const Element& element, int keeper)
    {
        const int object = lua_gettop (L);
        pushBox (L, &element);

        if (lua_isnil (L, -1))
        {
            lua_pop (L, 1);
            lua_createtable (L, 1, 0);
            lua_pushvalue (L, keeper);
            lua_rawseti (L, -2, 1);

            pushBoxes (L);
            lua_pushlightuserdata (L, const_cast<Element*> (&element));
            lua_pushvalue (L, -3);
            lua_rawset (L, -3);
            lua_pop (L, 1);
        }

        luabind::detail::get_instance (L, object)->add_dependency (L, lua_gettop (L));
        lua_pop (L, 1);
    }

    using Holder = luabind::detail::pointer_holder<TreskScriptHandle<Element>>;

    /** Pushes a handle to the element (non-null), watching its node. */
    void pushHandle (lua_State* L, Element* element)
    {
        TreskScriptHandles::pushWatched (L, element, watchOf (*element));
    }

    [[noreturn]] void refuse (const char* where, const char* what)
    {
        throw TreskLuaArgumentError (std::string (where) + ": " + what);
    }
}

//==============================================================================
void TreskScriptXml::prepare (lua_State* L)
{
    lua_getfield (L, LUA_REGISTRYINDEX, boxesKey);
    const bool done = ! lua_isnil (L, -1);
    lua_pop (L, 1);

    if (done)
        return;

    lua_newtable (L);
    lua_newtable (L);
    lua_pushliteral (L, "v");
    lua_setfield (L, -2, "__mode");
    lua_setmetatable (L, -2);
    lua_setfield (L, LUA_REGISTRYINDEX, boxesKey);

    lua_newtable (L);
    lua_pushcfunction (L, &keeperCollected);
    lua_setfield (L, -2, "__gc");
    lua_setfield (L, LUA_REGISTRYINDEX, keeperKey);
}

void TreskScriptXml::pushRoot (lua_State* L, std::unique_ptr<Element> root)
{
    if (root == nullptr)
    {
        lua_pushnil (L);
        return;
    }

    pushKeeper (L, root.get(), true);
    const int keeper = lua_gettop (L);
    auto* element = root.release();

    pushHandle (L, element);
    attachBox (L, *element, keeper);
    lua_remove (L, keeper);
}

void TreskScriptXml::makeRoot (lua_State* L, int index, std::unique_ptr<Element> root)
{
    if (index < 0)
        index = lua_gettop (L) + index + 1;

    pushKeeper (L, root.get(), true);
    const int keeper = lua_gettop (L);
    auto* element = root.release();

    auto* rep = luabind::detail::get_instance (L, index);
    void* storage = rep->allocate (sizeof (Holder));
    rep->set_instance (new (storage) Holder (TreskScriptHandle<Element> (element, watchOf (*element), rep->crep()->name()),
                                             luabind::detail::registered_class<Element>::id, element));

    lua_pushvalue (L, index);
    attachBox (L, *element, keeper);
    lua_remove (L, keeper);
}

void TreskScriptXml::pushPart (lua_State* L, Element* element, int from)
{
    if (element == nullptr)
    {
        lua_pushnil (L);
        return;
    }

    if (from < 0)
        from = lua_gettop (L) + from + 1;

    // The keeper of the tree the element belongs to: its own box's, else that
    // of the object it was reached from.
    pushBox (L, element);
    if (lua_isnil (L, -1))
    {
        lua_pop (L, 1);
        pushBox (L, elementAt (L, from));
    }

    pushKeeperOfBox (L, lua_gettop (L));
    lua_remove (L, -2);
    const int keeper = lua_gettop (L);

    pushHandle (L, element);
    attachBox (L, *element, keeper);
    lua_remove (L, keeper);
}

void TreskScriptXml::checkHandOver (lua_State* L, int parentIndex, int childIndex, const char* where)
{
    const int top = lua_gettop (L);
    auto* child = elementAt (L, childIndex);
    auto* parent = elementAt (L, parentIndex);

    pushBox (L, child);
    pushKeeperOfBox (L, lua_gettop (L));
    const int childKeeper = lua_gettop (L);
    auto& keeper = keeperAt (L, childKeeper);

    if (! keeper.owns || keeper.root != child)
    {
        lua_settop (L, top);
        refuse (where, "the element belongs to another element (add a copy: XmlElement(e))");
    }

    pushBox (L, parent);
    pushKeeperOfBox (L, lua_gettop (L));
    pushOwner (L, lua_gettop (L));
    const bool inside = lua_rawequal (L, -1, childKeeper) != 0;
    lua_settop (L, top);

    if (inside)
        refuse (where, "the element is the target or one of its ancestors");
}

void TreskScriptXml::handedOver (lua_State* L, int parentIndex, int childIndex)
{
    const int top = lua_gettop (L);

    pushBox (L, elementAt (L, childIndex));
    pushKeeperOfBox (L, lua_gettop (L));
    const int childKeeper = lua_gettop (L);
    keeperAt (L, childKeeper).owns = false;

    pushBox (L, elementAt (L, parentIndex));
    pushKeeperOfBox (L, lua_gettop (L));
    lua_getfenv (L, childKeeper);
    lua_pushvalue (L, -2);
    lua_setfield (L, -2, "host");
    lua_settop (L, top);
}

void TreskScriptXml::detached (lua_State* L, int index)
{
    const int top = lua_gettop (L);
    auto* element = elementAt (L, index);

    pushKeeper (L, element, true);
    const int keeper = lua_gettop (L);

    // Every box inside now holds the new keeper.
    pushBoxes (L);
    const int boxes = lua_gettop (L);

    forEachIn (*element, [&] (const Element& e)
    {
        lua_pushlightuserdata (L, const_cast<Element*> (&e));
        lua_rawget (L, boxes);

        if (lua_istable (L, -1))
        {
            lua_pushvalue (L, keeper);
            lua_rawseti (L, -2, 1);
        }

        lua_pop (L, 1);
    });

    lua_settop (L, top);
}

void TreskScriptXml::forget (lua_State* L, const Element& element)
{
    std::vector<std::unique_ptr<Node>> gone;
    pushBoxes (L);
    const int boxes = lua_gettop (L);
    {
        const std::lock_guard<std::mutex> sl (nodesLock());
        auto& map = nodes();

        forEachIn (element, [&] (const Element& e)
        {
            auto found = map.find (&e);
            if (found != map.end())
            {
                gone.push_back (std::move (found->second));
                map.erase (found);
            }

            // The element's address may come back for another element.
            lua_pushlightuserdata (L, const_cast<Element*> (&e));
            lua_pushnil (L);
            lua_rawset (L, boxes);
        });
    }
    lua_pop (L, 1);
}
