/*
 * Binds the framework's label for scripts, which get no constructor for it. Text can reach the
 * label in two ways, through setText or through the value that getTextValue gives, and both check
 * it with checkLaidOut before the label sees it. A new way to set the text needs the same check.
 */
#include "lua_api/LLabel.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <luabind/luabind.hpp>

#include "lua_api/TreskCheckedTextValue.h"
#include "lua_api/TreskLuaUi.h"

namespace
{
    // The script chooses the notification, and with it whether and how the label's listeners hear
    // of the change.
    void setText (juce::Label& l, const juce::String& text, juce::NotificationType notification)
    {
        TreskLuaUi::requireMessageThread();
        // Checked before the label is touched, so a refused text leaves the old one in place. This
        // follows the thread check, as the label belongs to the message thread.
        TreskLuaUi::checkLaidOut (text, "Label:setText");
        l.setText (text, notification);
    }

    /** The text as a value: set as setText sets it, checked the same way. */
    juce::Value labelTextValue (juce::Label& l)
    {
        TreskLuaUi::requireMessageThread();

        // The function given here captures nothing and gets the component handed to it, so it
        // holds no pointer to the label of its own.
        return TreskCheckedTextValue::of (l, l.getTextValue(), [] (juce::Component& c, const juce::String& text)
        {
            // Names the call the script really made, setValue on the value, not the label's
            // setText.
            TreskLuaUi::checkLaidOut (text, "Value:setValue");
            // The cast relies on the component being the label passed to of above. A value has no
            // notification argument, so listeners are always told.
            static_cast<juce::Label&> (c).setText (text, juce::sendNotification);
        });
    }
}

void LLabel::wrapForLua (lua_State* L)
{
    using namespace luabind;
    using B = juce::Label;

    TreskLuaArgs::installErrorHandler();

    // The background colour's key ends in a blank, as scripts have it.
    module (L)
    [
        class_<B, juce::Component> ("Label")
            .enum_ ("constants")
            [
                value ("textColourId", B::textColourId),
                value ("backgroundColourId ", B::backgroundColourId),
                value ("outlineColourId", B::outlineColourId)
            ]
            .def ("setText", &setText)
            .def ("getText", TRESK_UI (&B::getText))
            .def ("getTextValue", &labelTextValue)
            .def ("setFont", TRESK_UI (&B::setFont))
            .def ("getFont", TRESK_UI (&B::getFont))
            .def ("setJustificationType", TRESK_UI (&B::setJustificationType))
            .def ("getJustificationType", TRESK_UI (&B::getJustificationType))
            .def ("setBorderSize", TRESK_UI (&B::setBorderSize))
            .def ("attachToComponent", TRESK_UI (&B::attachToComponent))
            .def ("getAttachedComponent", TRESK_UI (&B::getAttachedComponent))
            .def ("isAttachedOnLeft", TRESK_UI (&B::isAttachedOnLeft))
            .def ("setMinimumHorizontalScale", TRESK_UI (&B::setMinimumHorizontalScale))
            .def ("getMinimumHorizontalScale", TRESK_UI (&B::getMinimumHorizontalScale))
            .def ("addListener", TRESK_UI (&B::addListener))
            .def ("removeListener", TRESK_UI (&B::removeListener))
            .def ("setEditable", TRESK_UI (&B::setEditable))
            .def ("isEditableOnSingleClick", TRESK_UI (&B::isEditableOnSingleClick))
            .def ("isEditableOnDoubleClick", TRESK_UI (&B::isEditableOnDoubleClick))
            .def ("doesLossOfFocusDiscardChanges", TRESK_UI (&B::doesLossOfFocusDiscardChanges))
            .def ("isEditable", TRESK_UI (&B::isEditable))
            .def ("showEditor", TRESK_UI (&B::showEditor))
            .def ("hideEditor", TRESK_UI (&B::hideEditor))
            .def ("isBeingEdited", TRESK_UI (&B::isBeingEdited))
    ];
}
