#include "lua_api/LTextEditor.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <luabind/luabind.hpp>

#include "lua_api/TreskLuaUi.h"
#include "lua_api/TreskScriptClass.h"

namespace
{
    void setText (juce::TextEditor& e, const juce::String& text, bool sendChange)
    {
        TreskLuaUi::requireMessageThread();
        TreskLuaUi::checkLaidOut (text, "TextEditor:setText", true);
        e.setText (text, sendChange);
    }

    void insertTextAtCaret (juce::TextEditor& e, const juce::String& text)
    {
        TreskLuaUi::requireMessageThread();
        TreskLuaUi::checkLaidOut (text, "TextEditor:insertTextAtCaret", true);
        e.insertTextAtCaret (text);
    }

    void setTextToShowWhenEmpty (juce::TextEditor& e, const juce::String& text, juce::Colour colour)
    {
        TreskLuaUi::requireMessageThread();
        TreskLuaUi::checkLaidOut (text, "TextEditor:setTextToShowWhenEmpty");
        e.setTextToShowWhenEmpty (text, colour);
    }

    /** What the constructors make: checked for the thread first. */
    struct ScriptTextEditor : juce::TextEditor
    {
        ScriptTextEditor() : juce::TextEditor (TreskLuaUi::checked ({})) {}
        explicit ScriptTextEditor (const juce::String& name) : juce::TextEditor (TreskLuaUi::checked (name)) {}
    };
}

void LTextEditor::wrapForLua (lua_State* L)
{
    using namespace luabind;
    using B = juce::TextEditor;

    TreskLuaArgs::installErrorHandler();

    module (L)
    [
        TreskScriptHandles::scriptClass<B, juce::Component, ScriptTextEditor> ("TextEditor")
            .def (constructor<>())
            .def (constructor<const juce::String&>())
            .def ("setMultiLine", TRESK_UI (&B::setMultiLine))
            .def ("isMultiLine", TRESK_UI (&B::isMultiLine))
            .def ("setReturnKeyStartsNewLine", TRESK_UI (&B::setReturnKeyStartsNewLine))
            .def ("getReturnKeyStartsNewLine", TRESK_UI (&B::getReturnKeyStartsNewLine))
            .def ("setTabKeyUsedAsCharacter", TRESK_UI (&B::setTabKeyUsedAsCharacter))
            .def ("isTabKeyUsedAsCharacter", TRESK_UI (&B::isTabKeyUsedAsCharacter))
            .def ("setEscapeAndReturnKeysConsumed", TRESK_UI (&B::setEscapeAndReturnKeysConsumed))
            .def ("setReadOnly", TRESK_UI (&B::setReadOnly))
            .def ("isReadOnly", TRESK_UI (&B::isReadOnly))
            .def ("setCaretVisible", TRESK_UI (&B::setCaretVisible))
            .def ("isCaretVisible", TRESK_UI (&B::isCaretVisible))
            .def ("setScrollbarsShown", TRESK_UI (&B::setScrollbarsShown))
            .def ("areScrollbarsShown", TRESK_UI (&B::areScrollbarsShown))
            .def ("setPasswordCharacter", TRESK_UI (&B::setPasswordCharacter))
            .def ("getPasswordCharacter", TRESK_UI (&B::getPasswordCharacter))
            .def ("setPopupMenuEnabled", TRESK_UI (&B::setPopupMenuEnabled))
            .def ("isPopupMenuEnabled", TRESK_UI (&B::isPopupMenuEnabled))
            .def ("isPopupMenuCurrentlyActive", TRESK_UI (&B::isPopupMenuCurrentlyActive))
            .def ("setFont", TRESK_UI (&B::setFont))
            .def ("applyFontToAllText", TRESK_UI (&B::applyFontToAllText))
            .def ("getFont", TRESK_UI (&B::getFont))
            .def ("setSelectAllWhenFocused", TRESK_UI (&B::setSelectAllWhenFocused))
            .def ("setTextToShowWhenEmpty", &setTextToShowWhenEmpty)
            .def ("setScrollBarThickness", TRESK_UI (&B::setScrollBarThickness))
            .def ("addListener", TRESK_UI (&B::addListener))
            .def ("removeListener", TRESK_UI (&B::removeListener))
            .def ("getText", TRESK_UI (&B::getText))
            .def ("getTextInRange", TRESK_UI (&B::getTextInRange))
            .def ("isEmpty", TRESK_UI (&B::isEmpty))
            .def ("setText", &setText)
            .def ("getTextValue", TRESK_UI (&B::getTextValue))
            .def ("insertTextAtCaret", &insertTextAtCaret)
            .def ("clear", TRESK_UI (&B::clear))
            .def ("cut", TRESK_UI (&B::cut))
            .def ("copy", TRESK_UI (&B::copy))
            .def ("paste", TRESK_UI (&B::paste))
            .def ("getCaretPosition", TRESK_UI (&B::getCaretPosition))
            .def ("setCaretPosition", TRESK_UI (&B::setCaretPosition))
            .def ("scrollEditorToPositionCaret", TRESK_UI_GEOMETRY (&B::scrollEditorToPositionCaret))
            .def ("getCaretRectangle", TRESK_UI (&B::getCaretRectangle))
            .def ("setHighlightedRegion", TRESK_UI (&B::setHighlightedRegion))
            .def ("getHighlightedRegion", TRESK_UI (&B::getHighlightedRegion))
            .def ("getHighlightedText", TRESK_UI (&B::getHighlightedText))
            .def ("getTextIndexAt", TRESK_UI_GEOMETRY_AS (int (B::*) (int, int) const, &B::getTextIndexAt))
            .def ("getTotalNumChars", TRESK_UI (&B::getTotalNumChars))
            .def ("getTextWidth", TRESK_UI (&B::getTextWidth))
            .def ("setIndents", TRESK_UI_GEOMETRY (&B::setIndents))
            .def ("setBorder", TRESK_UI (&B::setBorder))
            .def ("getBorder", TRESK_UI (&B::getBorder))
            .def ("setScrollToShowCursor", TRESK_UI (&B::setScrollToShowCursor))
            .def ("moveCaretToEnd", TRESK_UI_AS (void (B::*) (), &B::moveCaretToEnd))
            .def ("moveCaretToEnd", TRESK_UI_AS (bool (B::*) (bool), &B::moveCaretToEnd))
            .def ("moveCaretLeft", TRESK_UI (&B::moveCaretLeft))
            .def ("moveCaretRight", TRESK_UI (&B::moveCaretRight))
            .def ("moveCaretUp", TRESK_UI (&B::moveCaretUp))
            .def ("moveCaretDown", TRESK_UI (&B::moveCaretDown))
            .def ("pageUp", TRESK_UI (&B::pageUp))
            .def ("pageDown", TRESK_UI (&B::pageDown))
            .def ("scrollDown", TRESK_UI (&B::scrollDown))
            .def ("scrollUp", TRESK_UI (&B::scrollUp))
            .def ("moveCaretToTop", TRESK_UI (&B::moveCaretToTop))
            .def ("moveCaretToStartOfLine", TRESK_UI (&B::moveCaretToStartOfLine))
            .def ("moveCaretToEndOfLine", TRESK_UI (&B::moveCaretToEndOfLine))
            .def ("deleteBackwards", TRESK_UI (&B::deleteBackwards))
            .def ("deleteForwards", TRESK_UI (&B::deleteForwards))
            .def ("copyToClipboard", TRESK_UI (&B::copyToClipboard))
            .def ("cutToClipboard", TRESK_UI (&B::cutToClipboard))
            .def ("pasteFromClipboard", TRESK_UI (&B::pasteFromClipboard))
            .def ("selectAll", TRESK_UI (&B::selectAll))
            .def ("undo", TRESK_UI (&B::undo))
            .def ("redo", TRESK_UI (&B::redo))
            .def ("addPopupMenuItems", TRESK_UI (&B::addPopupMenuItems))
            .def ("setInputFilter", TRESK_UI (&B::setInputFilter))
            .def ("setInputRestrictions", TRESK_UI (&B::setInputRestrictions))
    ];
}
