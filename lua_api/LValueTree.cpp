#include "lua_api/LValueTree.h"

#include "foundation/TreskUtilities.h"
#include "lua_api/TreskLuaArguments.h"
#include "lua_api/TreskLuaConstruct.h"

#include <juce_data_structures/juce_data_structures.h>
#include <luabind/luabind.hpp>

#include <vector>

namespace
{
    using juce::Identifier;
    using juce::UndoManager;
    using juce::ValueTree;
    using juce::var;

    // The tree by value: a copy shares the tree, and outlives the object the
    // script called (a reference to it would not).
    ValueTree setProperty (ValueTree& tree, const Identifier& name, const var& value, UndoManager* undo)
    {
        return tree.setProperty (name, TreskLuaArgs::storable (value, "ValueTree:setProperty"), undo);
    }

    /** The deepest a tree may lie below its top (the top at 0): the
        framework recurses through a tree's depth, and a tree a script builds
        is saved and read back as XML. */
    constexpr int deepestTree = TreskXmlLimits::maxDepth - 2;

    int depthOf (const ValueTree& tree)
    {
        int depth = 0;
        for (auto parent = tree.getParent(); parent.isValid(); parent = parent.getParent())
            ++depth;
        return depth;
    }

    int heightOf (const ValueTree& top)
    {
        int height = 0;
        std::vector<std::pair<ValueTree, int>> pending { { top, 0 } };

        while (! pending.empty())
        {
            auto [tree, depth] = pending.back();
            pending.pop_back();
            height = juce::jmax (height, depth);

            for (const auto& child : tree)
                pending.emplace_back (child, depth + 1);
        }

        return height;
    }

    /** Raises the depth error unless the child, added to the tree, stays
        within deepestTree (an addition the framework refuses is let through). */
    void checkDepth (const ValueTree& tree, const ValueTree& child, const char* where)
    {
        if (! tree.isValid() || ! child.isValid() || child == tree || tree.isAChildOf (child))
            return;

        const auto depth = depthOf (tree) + 1 + heightOf (child);
        if (depth > deepestTree)
            TreskLuaArgs::outOfRange (where, "depth", depth);
    }

    void addChild (ValueTree& tree, const ValueTree& child, int index, UndoManager* undo)
    {
        checkDepth (tree, child, "ValueTree:addChild");
        tree.addChild (child, index, undo);
    }

    void appendChild (ValueTree& tree, const ValueTree& child, UndoManager* undo)
    {
        checkDepth (tree, child, "ValueTree:addChild");
        tree.appendChild (child, undo);
    }

    ValueTree getOrCreateChildWithName (ValueTree& tree, const Identifier& type, UndoManager* undo)
    {
        if (! tree.getChildWithName (type).isValid())
            checkDepth (tree, ValueTree (type), "ValueTree:getOrCreateChildWithName");

        return tree.getOrCreateChildWithName (type, undo);
    }

    juce::String toXmlString (const ValueTree& tree)
    {
        return tree.toXmlString();
    }

    juce::String treeXmlIn (const ValueTree& tree, const juce::XmlElement::TextFormat& format)
    {
        return tree.toXmlString (format);
    }

    // The framework adds the delta to the tree's index unchecked.
    ValueTree treeSibling (const ValueTree& tree, double delta)
    {
        return tree.getSibling ((int) TreskLuaArgs::clamped (delta, -TreskLuaArgs::halfRange, TreskLuaArgs::halfRange));
    }

    juce::String identifierText (const Identifier& id)
    {
        return id.toString();
    }
}

namespace scriptVariants
{
    /** A script's "var" object itself: elsewhere a var argument takes the
        plain value a Lua value stands for, and a var object stands for none. */
    struct BoundVar
    {
        const juce::var* object = nullptr;
    };

    void copyOf (const luabind::argument& self, BoundVar other)
    {
        TreskLuaConstruct::into<juce::var, const juce::var&> (self, *other.object);
    }
}

TRESK_LUA_TYPE_NAME (scriptVariants::BoundVar, "var")

namespace luabind
{
    template <>
    struct default_converter<scriptVariants::BoundVar> : native_converter_base<scriptVariants::BoundVar>
    {
        static int compute_score (lua_State* L, int index)
        {
            return TreskLuaText::boundObject<juce::var> (L, index, "var") != nullptr ? 0 : -1;
        }

        scriptVariants::BoundVar from (lua_State* L, int index)
        {
            return { TreskLuaText::boundObject<juce::var> (L, index, "var") };
        }

        void to (lua_State*, scriptVariants::BoundVar) {}
    };
}

void LValueTree::wrapForLua (lua_State* L)
{
    using namespace luabind;
    using TreskLuaBind::bindable;
    TreskLuaArgs::installErrorHandler();

    module (L)
    [
        class_<ValueTree> ("ValueTree")
            .def (constructor<>())
            .def (constructor<const ValueTree&>())
            .def (constructor<const Identifier&>())
            .def ("isEquivalentTo", &ValueTree::isEquivalentTo)
            .def ("isValid", bindable (&ValueTree::isValid))
            .def ("createCopy", &ValueTree::createCopy)
            .def ("getType", bindable (&ValueTree::getType))
            .def ("hasType", bindable (&ValueTree::hasType))
            .def ("getProperty", bindable (static_cast<const var& (ValueTree::*) (const Identifier&) const noexcept> (&ValueTree::getProperty)))
            .def ("getProperty", static_cast<var (ValueTree::*) (const Identifier&, const var&) const> (&ValueTree::getProperty))
            .def ("setProperty", &setProperty)
            .def ("hasProperty", bindable (&ValueTree::hasProperty))
            .def ("removeProperty", &ValueTree::removeProperty)
            .def ("removeAllProperties", &ValueTree::removeAllProperties)
            .def ("getNumProperties", bindable (&ValueTree::getNumProperties))
            .def ("getPropertyName", bindable (&ValueTree::getPropertyName))
            .def ("getNumChildren", bindable (&ValueTree::getNumChildren))
            .def ("getChild", &ValueTree::getChild)
            .def ("getChildWithName", &ValueTree::getChildWithName)
            .def ("getOrCreateChildWithName", &getOrCreateChildWithName)
            .def ("getChildWithProperty", &ValueTree::getChildWithProperty)
            .def ("addChild", &addChild)
            .def ("addChild", &appendChild)
            .def ("removeChild", static_cast<void (ValueTree::*) (const ValueTree&, UndoManager*)> (&ValueTree::removeChild))
            .def ("removeChild", static_cast<void (ValueTree::*) (int, UndoManager*)> (&ValueTree::removeChild))
            .def ("removeAllChildren", &ValueTree::removeAllChildren)
            .def ("moveChild", &ValueTree::moveChild)
            .def ("isAChildOf", bindable (&ValueTree::isAChildOf))
            .def ("indexOf", bindable (&ValueTree::indexOf))
            .def ("getParent", bindable (&ValueTree::getParent))
            .def ("getSibling", &treeSibling)
            .def ("toXmlString", &toXmlString)
            .def ("toXmlString", &treeXmlIn)
            // Output streams and listeners have no script class: these take
            // nil only, or end in the binding layer's error.
            .def ("writeToStream", &ValueTree::writeToStream)
            .def ("addListener", &ValueTree::addListener)
            .def ("removeListener", &ValueTree::removeListener)
            .def ("sendPropertyChangeMessage", &ValueTree::sendPropertyChangeMessage),

        // Numbers go to the double form: a Lua number would fit an int as well.
        class_<var> ("var")
            .def (constructor<>())
            .def ("__init", &scriptVariants::copyOf)
            .def (constructor<bool>())
            .def (constructor<double>())
            .def (constructor<const juce::String&>()),

        class_<Identifier> ("Identifier")
            .def (constructor<const juce::String&>())
            .def ("toString", &identifierText)
            .scope [ def ("isValidIdentifier", bindable (&Identifier::isValidIdentifier)) ]
    ];
}
