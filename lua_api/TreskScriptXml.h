#pragma once

#include <juce_core/juce_core.h>

struct lua_State;

/** How XML elements reach scripts, and who deletes them.

    Every element object a script holds is a handle (TreskScriptHandle) that
    sees the element deleted. An element tree whose top element Lua owns (one
    a constructor, a parse or a copy made) is deleted once nothing in Lua
    refers to any element of it any more: every element object keeps its
    tree's keeper alive, and a tree handed to an element of another tree
    keeps that tree's keeper alive in turn. Elements that a bound member
    deletes are forgotten first, so their handles report them deleted. Trees
    are deleted without recursion, and a script makes none deeper than a
    parsed one may be (the framework recurses through a tree's depth).

    The functions taking stack indexes take them of element objects (for
    members: 1 is the element the member was called on). */
class TreskScriptXml
{
public:
    using Element = juce::XmlElement;

    /** The deepest an element may lie below its tree's top (the top being
        at 0): a tree is never deeper than a parse accepts. */
    static int deepest() noexcept;

    /** Pushes a new tree that Lua owns from now on; nil for none. */
    static void pushRoot (lua_State* L, std::unique_ptr<Element> root);

    /** Makes the object at the index, an element object being constructed,
        hold a new tree that Lua owns. */
    static void makeRoot (lua_State* L, int index, std::unique_ptr<Element> root);

    /** Pushes an element of the tree that the element object at `from`
        belongs to, `levels` deeper than that one (-1 for its parent); nil
        for null. */
    static void pushPart (lua_State* L, Element* element, int from, int levels);

    /** Raises "<where>: depth out of range (n)" unless a new child of the
        element object at the index stays within deepest(). */
    static void checkNewChild (lua_State* L, int index, const char* where);

    /** Raises "<where>: ..." unless the element object at childIndex is the
        top of a tree Lua owns, the one at parentIndex lies outside it, and
        the child's tree fits below the parent within deepest(). */
    static void checkHandOver (lua_State* L, int parentIndex, int childIndex, const char* where);

    /** After a hand-over: the child's tree lives inside the parent's now. */
    static void handedOver (lua_State* L, int parentIndex, int childIndex);

    /** The element object at the index was taken out of its parent without
        being deleted: Lua owns it (and what it holds) from now on. */
    static void detached (lua_State* L, int index);

    /** The element and everything inside it are about to be deleted: every
        handle to any of them reports it deleted from now on. */
    static void forget (lua_State* L, const Element& element);

    /** Forgets the element, takes it out of its parent (null: it has none)
        and deletes it, without recursion. */
    static void remove (lua_State* L, Element* parent, Element* element);

    /** Registers what the handles and keepers need in a state (once; the
        XmlElement registration and every new tree call it). */
    static void prepare (lua_State* L);
};
