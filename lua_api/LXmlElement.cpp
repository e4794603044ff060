/*
 * Gives Lua scripts the framework's XML elements and parses XML from text or files within set
 * limits. Elements that were just parsed, copied or made go out through root or makeRoot as trees
 * of their own, while elements found inside a tree go out through part, tied to a Lua argument
 * they were reached from. Members that move or delete elements also report it to TreskScriptXml,
 * so the handles follow the tree. Much of this relies on Lua stack positions: 1 is the object
 * called on, 2 and 3 are the elements passed in.
 */
#include "lua_api/LXmlElement.h"

#include <luabind/luabind.hpp>

#include <cmath>
#include <vector>

#include "foundation/TreskLog.h"
#include "foundation/TreskText.h"
#include "foundation/TreskUtilities.h"
#include "lua_api/TreskLuaArguments.h"
#include "lua_api/TreskLuaPopped.h"
#include "lua_api/TreskScriptXml.h"

// Trailing whitespace does not count for the end check, so "<a/>" followed by a newline goes on to
// the parser. An empty text has no last character and gives null.
std::unique_ptr<juce::XmlElement> LXmlElement::parse (const juce::String& text)
{
    // The framework's parser takes a text that stops inside the start tag
    // ("<a") for a whole element: a document ends with a '>'.
    if (! text.trimEnd().endsWithChar ('>'))
        return {};

    auto element = TreskXmlLimits::parse (text);

    // A document refused for what its entities would make is worth telling.
    if (element == nullptr)
    {
        // The failed parse carries no reason, so the text is examined a second time. An empty
        // answer means it failed for another cause, and null is returned without a log line.
        const auto refusal = TreskXmlLimits::entityRefusal (text);
        if (refusal.isNotEmpty())
            TreskLog::log ("LXmlElement::parse refused a document: " + refusal, TreskLog::Warn);
    }

    return element;
}

std::unique_ptr<juce::XmlElement> LXmlElement::parse (const juce::File& file)
{
    // A directory or a missing path ends here with null.
    if (! file.existsAsFile())
        return {};

    juce::FileInputStream in (file);
    // An existing file can still fail to open, for lack of permission for instance.
    if (! in.openedOk())
        return {};

    // One byte more than the limit tells a file past it (a device has no size).
    juce::MemoryBlock bytes;
    // The count is an upper bound, and a shorter file just ends earlier. Were the limit 100, a
    // file of 100 bytes would give 100 and pass, while one of 5000 would give 101 and be refused
    // without the rest being read.
    in.readIntoMemoryBlock (bytes, (ssize_t) TreskXmlLimits::maxTextLength + 1);

    if (bytes.getSize() > (size_t) TreskXmlLimits::maxTextLength)
        return {};

    // The block has no terminating zero, so its size goes along. The text overload then applies
    // its own checks to the decoded content.
    return parse (TreskText::fromUtf8 (bytes.getData(), bytes.getSize()));
}

namespace XmlMembers
{
    using juce::String;
    using juce::StringRef;
    using Element = juce::XmlElement;
    using Xml = TreskScriptXml;

    // Takes over an element that has no parent. pushRoot leaves the result on the Lua stack and
    // popTop turns it into the return value; a failed parse arrives here as a null element.
    luabind::object root (lua_State* L, std::unique_ptr<Element> element)
    {
        Xml::pushRoot (L, std::move (element));
        return TreskLuaBind::popTop (L);
    }

    /** An element of the tree of the element the member was called on,
        `levels` below it. */
    luabind::object part (lua_State* L, Element* element, int levels)
    {
        // The 1 is the stack position of the object called on, so this helper fits only members
        // with that layout. Children pass 1 for levels, siblings 0, and the element is null when a
        // search found nothing.
        Xml::pushPart (L, element, 1, levels);
        return TreskLuaBind::popTop (L);
    }

    //==========================================================================
    void makeWithTag (const luabind::argument& self, const String& tagName)
    {
        // Argument 1 is the object under construction. It receives the new element in place, so
        // nothing is returned.
        Xml::makeRoot (self.interpreter(), 1, std::make_unique<Element> (tagName));
    }

    // Copying an element also copies its attributes and children, so later changes to either tree
    // do not show in the other.
    void makeCopy (const luabind::argument& self, const Element& other)
    {
        Xml::makeRoot (self.interpreter(), 1, std::make_unique<Element> (other));
    }

    luabind::object parseText (lua_State* L, const String& text)               { return root (L, LXmlElement::parse (text)); }
    luabind::object parseFile (lua_State* L, const juce::File& file)           { return root (L, LXmlElement::parse (file)); }
    // The framework returns a bare pointer that the caller must delete, hence the immediate
    // wrapping.
    luabind::object createTextElement (lua_State* L, const String& text)       { return root (L, std::unique_ptr<Element> (Element::createTextElement (text))); }

    //==========================================================================
    luabind::object getFirstChildElement (Element& e, lua_State* L)                    { return part (L, e.getFirstChildElement(), 1); }
    // A sibling stands on the same level as this element, so it is 0 levels below it.
    luabind::object getNextElement (Element& e, lua_State* L)                          { return part (L, e.getNextElement(), 0); }
    luabind::object getNextElementWithTagName (Element& e, lua_State* L, StringRef t)  { return part (L, e.getNextElementWithTagName (t), 0); }
    // The framework counts a negative index down past the int range.
    luabind::object getChildElement (Element& e, lua_State* L, int index)
    {
        // Counting starts at 0, unlike Lua's own tables. An index at or past the number of
        // children gives null too.
        return part (L, index >= 0 ? e.getChildElement (index) : nullptr, 1);
    }
    // Searches the direct children and stops at the first match, so one level down is right for
    // whatever it finds.
    luabind::object getChildByName (Element& e, lua_State* L, StringRef name)          { return part (L, e.getChildByName (name), 1); }

    luabind::object getChildByAttribute (Element& e, lua_State* L, StringRef name, StringRef value)
    {
        return part (L, e.getChildByAttribute (name, value), 1);
    }

    luabind::object createNewChildElement (Element& e, lua_State* L, StringRef tagName)
    {
        // Has to come first: once createNewChildElement has run, the child is already in the tree
        // and a refusal would be too late.
        Xml::checkNewChild (L, 1, "XmlElement:createNewChildElement");
        return part (L, e.createNewChildElement (tagName), 1);
    }

    // The parent of the element given (argument 2), one level above it.
    luabind::object findParentElementOf (Element& e, lua_State* L, const Element* child)
    {
        // The search covers the whole tree below this element, not just its children, and gives
        // null when the child is not in it.
        Xml::pushPart (L, child != nullptr ? e.findParentElementOf (child) : nullptr, 2, -1);
        return TreskLuaBind::popTop (L);
    }

    //==========================================================================
    // Hand-overs: the child (argument 2) becomes the parent's.
    void addChildElement (Element& e, lua_State* L, Element* child)
    {
        if (child == nullptr)
            return;

        // Must run before the child is linked in, so that a refusal leaves the tree and the handle
        // as they were. After the insertion the parent will delete the child, and handedOver
        // records that, so that Lua does not delete it as well.
        Xml::checkHandOver (L, 1, 2, "XmlElement:addChildElement");
        e.addChildElement (child);
        Xml::handedOver (L, 1, 2);
    }

    void insertChildElement (Element& e, lua_State* L, Element* child, int index)
    {
        if (child == nullptr)
            return;

        Xml::checkHandOver (L, 1, 2, "XmlElement:insertChildElement");
        // With children a, b, c an index of 1 gives a, child, b, c. A negative index, or one past
        // the end, puts the child last.
        e.insertChildElement (child, index);
        Xml::handedOver (L, 1, 2);
    }

    void prependChildElement (Element& e, lua_State* L, Element* child)
    {
        if (child == nullptr)
            return;

        // The same order as in addChildElement: check, link, record.
        Xml::checkHandOver (L, 1, 2, "XmlElement:prependChildElement");
        e.prependChildElement (child);
        Xml::handedOver (L, 1, 2);
    }

    // Compares addresses, so another element with equal content does not match. With children a,
    // b, c the walk counts 0, 1, 2 and returns 2 for c; a deeper descendant or null gives -1.
    int indexOfChild (const Element& e, const Element* child)
    {
        int index = 0;
        for (auto* c = e.getFirstChildElement(); c != nullptr; c = c->getNextElement(), ++index)
            if (c == child)
                return index;

        return -1;
    }

    /** The current child (argument 2) is deleted, the new one (argument 3)
        takes its place. */
    bool replaceChildElement (Element& e, lua_State* L, Element* current, Element* replacement)
    {
        if (current == nullptr || replacement == nullptr)
            return false;

        // Found before the tree changes, and also the proof that the current element is a direct
        // child of this one.
        const auto index = indexOfChild (e, current);
        if (index < 0)
            return false;

        Xml::checkHandOver (L, 1, 3, "XmlElement:replaceChildElement");
        // The new element pushes the current one back a place: replacing b in a, b, c by x gives
        // a, x, b, c, and the removal below leaves a, x, c.
        e.insertChildElement (replacement, index);
        Xml::handedOver (L, 1, 3);
        // Goes through TreskScriptXml instead of the framework's own call, so that handles to the
        // old child learn of its deletion.
        Xml::remove (L, &e, current);
        return true;
    }

    // The framework deletes the element even when it is no child of this one.
    void removeChildElement (Element& e, lua_State* L, Element* child, bool shouldDelete)
    {
        // Only direct children count, so for a grandchild the call does nothing.
        if (child == nullptr || ! e.containsChildElement (child))
            return;

        if (shouldDelete)
        {
            Xml::remove (L, &e, child);
        }
        else
        {
            // The element survives without a parent to delete it, so the handle at argument 2 must
            // be told that it now stands alone.
            e.removeChildElement (child, false);
            Xml::detached (L, 2);
        }
    }

    // Deletes the direct children that the predicate accepts; the three members below differ only
    // in that predicate.
    template <class Matches>
    void removeChildren (lua_State* L, Element& e, Matches&& matches)
    {
        // Collected first and deleted afterwards, because the walk reads the next sibling from the
        // child itself, which must still exist then.
        std::vector<Element*> gone;
        for (auto* child = e.getFirstChildElement(); child != nullptr; child = child->getNextElement())
            if (matches (*child))
                gone.push_back (child);

        for (auto* child : gone)
            Xml::remove (L, &e, child);
    }

    void deleteAllChildElements (Element& e, lua_State* L)
    {
        removeChildren (L, e, [] (const Element&) { return true; });
    }

    void deleteAllChildElementsWithTagName (Element& e, lua_State* L, StringRef tagName)
    {
        // The whole tag name is compared, prefix included, so "item" does not match "a:item".
        removeChildren (L, e, [&] (const Element& c) { return c.hasTagName (tagName); });
    }

    void deleteAllTextElements (Element& e, lua_State* L)
    {
        removeChildren (L, e, [] (const Element& c) { return c.isTextElement(); });
    }

    //==========================================================================
    void setStringAttribute (Element& e, const juce::Identifier& n, const String& v)  { e.setAttribute (n, v); }
    // Stored as text like every attribute, so 5 becomes "5".
    void setIntAttribute (Element& e, const juce::Identifier& n, int v)               { e.setAttribute (n, v); }

    // The framework cannot write NaN as text.
    void setDoubleAttribute (Element& e, const juce::Identifier& n, double v)
    {
        // Tested before the attribute is touched, so a refused value leaves the old one in place.
        if (std::isnan (v))
            TreskLuaArgs::outOfRange ("XmlElement:setAttribute", "value", v);

        e.setAttribute (n, v);
    }

    // The flag concerns attributes alone; children must match in sequence either way.
    bool isEquivalentTo (const Element& e, const Element* other, bool ignoreOrder)  { return e.isEquivalentTo (other, ignoreOrder); }
    bool containsChildElement (const Element& e, const Element* child)               { return e.containsChildElement (child); }

    // As getChildElement: no attribute before the first.
    const String& getAttributeName (const Element& e, int index)
    {
        // Static because a reference is returned, and a local string would be gone by the time the
        // caller reads it.
        static const String none;
        return index >= 0 ? e.getAttributeName (index) : none;
    }

    const String& getAttributeValue (const Element& e, int index)
    {
        static const String none;
        return index >= 0 ? e.getAttributeValue (index) : none;
    }

    const String& getStringAttribute (const Element& e, StringRef name)                        { return e.getStringAttribute (name); }
    // Returned by value, unlike the form above, since the result may be the fallback, which need
    // not outlive the call.
    String getStringAttributeOr (const Element& e, StringRef name, const String& fallback)     { return e.getStringAttribute (name, fallback); }

    // The document-writing calls below are deprecated in the framework; the warning is silenced
    // for these three wrappers alone.
    JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")

    String createDocument (const Element& e, StringRef dtd, bool allOnOneLine, bool includeHeader, StringRef encoding, int lineWrap)
    {
        return e.createDocument (dtd, allOnOneLine, includeHeader, encoding, lineWrap);
    }

    void writeToStream (const Element& e, juce::OutputStream& out, StringRef dtd, bool allOnOneLine, bool includeHeader,
                        StringRef encoding, int lineWrap)
    {
        e.writeToStream (out, dtd, allOnOneLine, includeHeader, encoding, lineWrap);
    }

    bool writeToFile (const Element& e, const juce::File& file, StringRef dtd, StringRef encoding, int lineWrap)
    {
        return e.writeToFile (file, dtd, encoding, lineWrap);
    }

    JUCE_END_IGNORE_WARNINGS_GCC_LIKE
}

// Functions that share a Lua name are overloads, chosen by their arguments, such as the three of
// setAttribute. Members that return, move or delete elements must be bound through XmlMembers;
// binding the framework's own would bypass the handles.
void LXmlElement::wrapForLua (lua_State* L)
{
    using namespace luabind;
    using namespace XmlMembers;
    using juce::XmlDocument;
    using TreskLuaBind::bindable;

    // Both calls come before the registration, so that errors and element handles are ready before
    // a script can use the classes.
    TreskLuaArgs::installErrorHandler();
    TreskScriptXml::prepare (L);

    // Input sources and output streams have no script class: setInputSource
    // takes nil only and writeToStream ends in the binding layer's error.
    module (L)
    [
        class_<XmlDocument> ("XmlDocument")
            .def (constructor<const String&>())
            .def (constructor<const juce::File&>())
            .def ("getLastParseError", bindable (&XmlDocument::getLastParseError))
            .def ("setInputSource", bindable (&XmlDocument::setInputSource))
            .def ("setEmptyTextElementsIgnored", bindable (&XmlDocument::setEmptyTextElementsIgnored))
            .scope
            [
                def ("parseXML", &parseText),
                def ("parseXML", &parseFile)
            ],

        class_<Element> ("XmlElement")
            .def ("__init", &makeWithTag)
            .def ("__init", &makeCopy)
            .scope [ def ("createTextElement", &createTextElement) ]
            .def ("isEquivalentTo", &isEquivalentTo)
            .def ("createDocument", &createDocument)
            .def ("writeToStream", &XmlMembers::writeToStream)
            .def ("writeToFile", &writeToFile)
            .def ("getTagName", bindable (&Element::getTagName))
            .def ("getNamespace", bindable (&Element::getNamespace))
            .def ("getTagNameWithoutNamespace", bindable (&Element::getTagNameWithoutNamespace))
            .def ("hasTagName", bindable (&Element::hasTagName))
            .def ("hasTagNameIgnoringNamespace", bindable (&Element::hasTagNameIgnoringNamespace))
            .def ("getNumAttributes", bindable (&Element::getNumAttributes))
            .def ("getAttributeName", &getAttributeName)
            .def ("getAttributeValue", &getAttributeValue)
            .def ("hasAttribute", bindable (&Element::hasAttribute))
            .def ("getStringAttribute", &getStringAttribute)
            .def ("getStringAttribute", &getStringAttributeOr)
            .def ("compareAttribute", bindable (&Element::compareAttribute))
            .def ("getIntAttribute", bindable (&Element::getIntAttribute))
            .def ("getDoubleAttribute", bindable (&Element::getDoubleAttribute))
            .def ("getBoolAttribute", bindable (&Element::getBoolAttribute))
            .def ("setAttribute", &setStringAttribute)
            .def ("setAttribute", &setIntAttribute)
            .def ("setAttribute", &setDoubleAttribute)
            .def ("removeAttribute", bindable (&Element::removeAttribute))
            .def ("removeAllAttributes", bindable (&Element::removeAllAttributes))
            .def ("getFirstChildElement", &getFirstChildElement)
            .def ("getNextElement", &getNextElement)
            .def ("getNextElementWithTagName", &getNextElementWithTagName)
            .def ("getNumChildElements", bindable (&Element::getNumChildElements))
            .def ("getChildElement", &getChildElement)
            .def ("getChildByName", &getChildByName)
            .def ("getChildByAttribute", &getChildByAttribute)
            .def ("addChildElement", &addChildElement)
            .def ("insertChildElement", &insertChildElement)
            .def ("prependChildElement", &prependChildElement)
            .def ("createNewChildElement", &createNewChildElement)
            .def ("replaceChildElement", &replaceChildElement)
            .def ("removeChildElement", &removeChildElement)
            .def ("deleteAllChildElements", &deleteAllChildElements)
            .def ("deleteAllChildElementsWithTagName", &deleteAllChildElementsWithTagName)
            .def ("containsChildElement", &containsChildElement)
            .def ("findParentElementOf", &findParentElementOf)
            .def ("isTextElement", bindable (&Element::isTextElement))
            .def ("getText", bindable (&Element::getText))
            .def ("setText", bindable (&Element::setText))
            .def ("getAllSubText", bindable (&Element::getAllSubText))
            .def ("getChildElementAllSubText", bindable (&Element::getChildElementAllSubText))
            .def ("addTextElement", bindable (&Element::addTextElement))
            .def ("deleteAllTextElements", &deleteAllTextElements)
    ];
}
