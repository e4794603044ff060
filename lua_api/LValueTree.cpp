#include "lua_api/LValueTree.h"

#include "lua_api/TreskLuaArguments.h"

#include <juce_data_structures/juce_data_structures.h>
#include <luabind/luabind.hpp>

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

    void appendChild (ValueTree& tree, const ValueTree& child, UndoManager* undo)
    {
        tree.appendChild (child, undo);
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
            .def ("getOrCreateChildWithName", &ValueTree::getOrCreateChildWithName)
            .def ("getChildWithProperty", &ValueTree::getChildWithProperty)
            .def ("addChild", &ValueTree::addChild)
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
            .def (constructor<bool>())
            .def (constructor<double>())
            .def (constructor<const juce::String&>()),

        class_<Identifier> ("Identifier")
            .def (constructor<const juce::String&>())
            .def ("toString", &identifierText)
            .scope [ def ("isValidIdentifier", bindable (&Identifier::isValidIdentifier)) ]
    ];
}
