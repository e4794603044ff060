#include "lua_api/TreskScriptXml.h"

#include <luabind/luabind.hpp>

#include "foundation/TreskUtilities.h"
#include "lua_api/TreskLuaArguments.h"

#include <mutex>
#include <unordered_map>
#include <vector>

namespace
{
    using Element = juce::XmlElement;

    constexpr const char* boxesKey = "tresk.xmlBoxes";     // element -> its box, weak values
    constexpr const char* keeperKey = "tresk.xmlKeeper";   // the keepers' metatable

    //==========================================================================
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

    /** Every element of a tree with its depth below the top, top first,
        without recursion. */
    template <class Visit>
    void forEachIn (const Element& top, Visit&& visit)
    {
        std::vector<std::pair<const Element*, int>> pending { { &top, 0 } };

        while (! pending.empty())
        {
            const auto [e, depth] = pending.back();
            pending.pop_back();
            visit (*e, depth);

            for (auto* child = e->getFirstChildElement(); child != nullptr; child = child->getNextElement())
                pending.emplace_back (child, depth + 1);
        }
    }

    int heightOf (const Element& top)
    {
        int height = 0;
        forEachIn (top, [&] (const Element&, int depth) { height = juce::jmax (height, depth); });
        return height;
    }

    /** Deletes a tree leaves first: the framework's destructor recurses. */
    void deleteTree (Element* top)
    {
        std::vector<Element*> pending { top };

        while (! pending.empty())
        {
            auto* e = pending.back();
            pending.pop_back();

            while (auto* child = e->getFirstChildElement())
            {
                e->removeChildElement (child, false);
                pending.push_back (child);
            }

            delete e;
        }
    }

    //==========================================================================
    /** A tree's keeper: a userdata that deletes the tree's top element when
        it is collected, unless the tree was handed to another one. Its
        environment then holds that tree's keeper ("host") and the depth
        below the host's top at which this tree's top lies ("offset").
        Every element object refers to its element's box: a table holding
        the keeper of the element's tree and the element's depth below that
        keeper's top. */
    struct Keeper
    {
        Element* root = nullptr;
        bool owns = false;
        int height = 0;   // the deepest depth below the top an element ever had
    };

    Keeper& keeperAt (lua_State* L, int index)
    {
        return *static_cast<Keeper*> (lua_touserdata (L, index));
    }

    int absolute (lua_State* L, int index)
    {
        return index < 0 ? lua_gettop (L) + index + 1 : index;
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
            auto* root = keeper.root;
            keeper.root = nullptr;
            keeper.owns = false;
            TreskScriptXml::remove (L, nullptr, root);
        }

        return 0;
    }

    /** Pushes a new keeper that owns the tree. */
    void pushKeeper (lua_State* L, Element* root, int height)
    {
        new (lua_newuserdata (L, sizeof (Keeper))) Keeper { root, true, height };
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

    int depthInBox (lua_State* L, int box)
    {
        lua_rawgeti (L, box, 2);
        const auto depth = (int) lua_tointeger (L, -1);
        lua_pop (L, 1);
        return depth;
    }

    /** Pushes the keeper that owns the tree of the keeper at the index, and
        gives the depth of that keeper's top below the owner's top. */
    int pushOwner (lua_State* L, int keeper)
    {
        int offset = 0;
        lua_pushvalue (L, keeper);

        while (! keeperAt (L, -1).owns)
        {
            lua_getfenv (L, -1);
            lua_getfield (L, -1, "host");

            if (lua_isnil (L, -1))
            {
                lua_pop (L, 2);
                break;
            }

            lua_getfield (L, -2, "offset");
            offset += (int) lua_tointeger (L, -1);
            lua_pop (L, 1);
            lua_remove (L, -2);   // the environment
            lua_remove (L, -2);   // the keeper handed over
        }

        return offset;
    }

    Element* elementAt (lua_State* L, int index)
    {
        return luabind::object_cast<Element*> (luabind::object (luabind::from_stack (L, index)));
    }

    /** Where an element object's element lies: its box, its tree's keeper
        and owner (pushed in that order), its depth below the owner's top. */
    struct Place
    {
        int box, keeper, owner, depth;
    };

    Place placeOf (lua_State* L, int index)
    {
        Place place {};
        pushBox (L, elementAt (L, index));
        place.box = lua_gettop (L);
        lua_rawgeti (L, place.box, 1);
        place.keeper = lua_gettop (L);
        const auto offset = pushOwner (L, place.keeper);
        place.owner = lua_gettop (L);
        place.depth = offset + depthInBox (L, place.box);
        return place;
    }

    /** Gives the element object on top of the stack the element's box (made
        with the keeper at the index and the depth when it has none yet). */
    void attachBox (lua_State* L, const Element& element, int keeper, int depth)
    {
        const int object = lua_gettop (L);
        pushBox (L, &element);

        if (lua_isnil (L, -1))
        {
            lua_pop (L, 1);
            lua_createtable (L, 2, 0);
            lua_pushvalue (L, keeper);
            lua_rawseti (L, -2, 1);
            lua_pushinteger (L, depth);
            lua_rawseti (L, -2, 2);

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
int TreskScriptXml::deepest() noexcept
{
    return TreskXmlLimits::maxDepth - 2;
}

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

    prepare (L);
    pushKeeper (L, root.get(), heightOf (*root));
    const int keeper = lua_gettop (L);
    auto* element = root.release();

    pushHandle (L, element);
    attachBox (L, *element, keeper, 0);
    lua_remove (L, keeper);
}

void TreskScriptXml::makeRoot (lua_State* L, int index, std::unique_ptr<Element> root)
{
    index = absolute (L, index);

    prepare (L);
    pushKeeper (L, root.get(), heightOf (*root));
    const int keeper = lua_gettop (L);
    auto* element = root.release();

    auto* rep = luabind::detail::get_instance (L, index);
    void* storage = rep->allocate (sizeof (Holder));
    rep->set_instance (new (storage) Holder (TreskScriptHandle<Element> (element, watchOf (*element), rep->crep()->name()),
                                             luabind::detail::registered_class<Element>::id, element));

    lua_pushvalue (L, index);
    attachBox (L, *element, keeper, 0);
    lua_remove (L, keeper);
}

void TreskScriptXml::pushPart (lua_State* L, Element* element, int from, int levels)
{
    if (element == nullptr)
    {
        lua_pushnil (L);
        return;
    }

    from = absolute (L, from);
    const int top = lua_gettop (L);

    // A new box goes in the tree of the object it was reached from, at its
    // depth there; an element with a box keeps it.
    pushBox (L, elementAt (L, from));
    const int fromBox = lua_gettop (L);
    lua_rawgeti (L, fromBox, 1);
    const int keeper = lua_gettop (L);
    const int depth = depthInBox (L, fromBox) + levels;

    pushHandle (L, element);
    attachBox (L, *element, keeper, depth);
    lua_replace (L, top + 1);
    lua_settop (L, top + 1);

    // Counted in the owner's height: a new child deepens the tree.
    if (levels > 0)
    {
        const auto place = placeOf (L, top + 1);
        auto& owner = keeperAt (L, place.owner);
        owner.height = juce::jmax (owner.height, place.depth);
        lua_settop (L, top + 1);
    }
}

void TreskScriptXml::checkNewChild (lua_State* L, int index, const char* where)
{
    const int top = lua_gettop (L);
    const auto depth = placeOf (L, index).depth + 1;
    lua_settop (L, top);

    if (depth > deepest())
        TreskLuaArgs::outOfRange (where, "depth", depth);
}

void TreskScriptXml::checkHandOver (lua_State* L, int parentIndex, int childIndex, const char* where)
{
    const int top = lua_gettop (L);
    auto* child = elementAt (L, childIndex);

    const auto childPlace = placeOf (L, childIndex);
    auto& keeper = keeperAt (L, childPlace.keeper);
    const bool ownTop = keeper.owns && keeper.root == child;
    const auto height = keeper.height;

    const auto parentPlace = placeOf (L, parentIndex);
    const bool inside = lua_rawequal (L, parentPlace.owner, childPlace.keeper) != 0;
    const auto depth = parentPlace.depth + 1 + height;
    lua_settop (L, top);

    if (! ownTop)
        refuse (where, "the element belongs to another element (add a copy: XmlElement(e))");

    if (inside)
        refuse (where, "the element is the target or one of its ancestors");

    if (depth > deepest())
        TreskLuaArgs::outOfRange (where, "depth", depth);
}

void TreskScriptXml::handedOver (lua_State* L, int parentIndex, int childIndex)
{
    const int top = lua_gettop (L);

    const auto childPlace = placeOf (L, childIndex);
    auto& childKeeper = keeperAt (L, childPlace.keeper);
    childKeeper.owns = false;

    const auto parentPlace = placeOf (L, parentIndex);
    auto& owner = keeperAt (L, parentPlace.owner);
    owner.height = juce::jmax (owner.height, parentPlace.depth + 1 + childKeeper.height);

    lua_getfenv (L, childPlace.keeper);
    lua_pushvalue (L, parentPlace.keeper);
    lua_setfield (L, -2, "host");
    lua_pushinteger (L, depthInBox (L, parentPlace.box) + 1);
    lua_setfield (L, -2, "offset");
    lua_settop (L, top);
}

void TreskScriptXml::detached (lua_State* L, int index)
{
    const int top = lua_gettop (L);
    auto* element = elementAt (L, index);

    pushKeeper (L, element, heightOf (*element));
    const int keeper = lua_gettop (L);

    // Every box inside now holds the new keeper, with its depth below it.
    pushBoxes (L);
    const int boxes = lua_gettop (L);

    forEachIn (*element, [&] (const Element& e, int depth)
    {
        lua_pushlightuserdata (L, const_cast<Element*> (&e));
        lua_rawget (L, boxes);

        if (lua_istable (L, -1))
        {
            lua_pushvalue (L, keeper);
            lua_rawseti (L, -2, 1);
            lua_pushinteger (L, depth);
            lua_rawseti (L, -2, 2);
        }

        lua_pop (L, 1);
    });

    lua_settop (L, top);
}

void TreskScriptXml::forget (lua_State* L, const Element& element)
{
    std::vector<const Element*> gone;
    forEachIn (element, [&] (const Element& e, int) { gone.push_back (&e); });

    // The elements' addresses may come back for other elements.
    pushBoxes (L);
    for (auto* e : gone)
    {
        lua_pushlightuserdata (L, const_cast<Element*> (e));
        lua_pushnil (L);
        lua_rawset (L, -3);
    }
    lua_pop (L, 1);

    std::vector<std::unique_ptr<Node>> nodesGone;
    const std::lock_guard<std::mutex> sl (nodesLock());
    auto& map = nodes();

    for (auto* e : gone)
    {
        if (auto found = map.find (e); found != map.end())
        {
            nodesGone.push_back (std::move (found->second));
            map.erase (found);
        }
    }
}

void TreskScriptXml::remove (lua_State* L, Element* parent, Element* element)
{
    forget (L, *element);

    if (parent != nullptr)
        parent->removeChildElement (element, false);

    deleteTree (element);
}
