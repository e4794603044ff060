/*
 * Binds the framework's slider to Lua, with its methods passed through the TRESK_UI macros except
 * for setPopupDisplayEnabled. That one goes through PopupParentWatch::set, which applies the
 * setting and then files a watch in a static map keyed by slider. The watch listens to both
 * components: when the parent goes it clears the slider's parent, and when either one goes it
 * removes itself from the map. The map has no lock, so set insists on the message thread before
 * touching it.
 */
#include "lua_api/LSlider.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <luabind/luabind.hpp>

#include "lua_api/TreskLuaUi.h"

#include <map>
#include <memory>

namespace
{
    /** The framework keeps a slider's popup parent by plain pointer: a parent
        that a script gives is watched, and once it goes (a script's component
        collected, a widget deleted) the slider is told to use none. */
    class PopupParentWatch : private juce::ComponentListener
    {
    public:
        // Replaces whatever was set before: a slider has at most one watch, and it always
        // describes the latest call. A null parent leaves the slider with no watch, as there is no
        // pointer that could go stale.
        static void set (juce::Slider& slider, bool enabled, bool showOnDrag, juce::Component* parent, int hideDelay)
        {
            TreskLuaUi::requireMessageThread();
            // The old watch goes first, so that the end of a former parent can no longer reset the
            // slider to outdated settings.
            forget (&slider);

            slider.setPopupDisplayEnabled (enabled, showOnDrag, parent, hideDelay);

            // The watch is made even when enabled is false, because the slider has been handed the
            // parent pointer either way. The constructor is private, which rules out
            // std::make_unique; hence reset with new.
            if (parent != nullptr)
                watches()[&slider].reset (new PopupParentWatch (slider, enabled, showOnDrag, *parent, hideDelay));
        }

        // Runs from the map's erase, also in the middle of a componentBeingDeleted call. Each
        // pointer is tested because either component may be gone already; one that is still there
        // must not keep a listener that no longer exists.
        ~PopupParentWatch() override
        {
            if (auto* s = slider.getComponent())
                s->removeComponentListener (this);

            if (auto* p = parent.getComponent())
                p->removeComponentListener (this);
        }

    private:
        // Keeps the flags and the delay as well as the two components, because the slider's
        // setting can only be repeated as a whole when the parent goes.
        PopupParentWatch (juce::Slider& s, bool e, bool d, juce::Component& p, int delay)
            : slider (&s), parent (&p), enabled (e), showOnDrag (d), hideDelay (delay)
        {
            // Both are watched: the parent to clear the slider's pointer in time, the slider so
            // that its map entry does not stay behind under an address that a new slider might
            // reuse.
            s.addComponentListener (this);
            p.addComponentListener (this);
        }

        // Owns the watches, so erasing an entry deletes its watch. The function-local static is
        // built on first use, which spares any concern over initialization order between source
        // files.
        static std::map<juce::Slider*, std::unique_ptr<PopupParentWatch>>& watches()
        {
            static std::map<juce::Slider*, std::unique_ptr<PopupParentWatch>> all;
            return all;
        }

        // Does nothing for a slider without an entry, so set can call it unconditionally.
        static void forget (juce::Slider* s) { watches().erase (s); }

        // Called from the Component destructor of either the slider or the parent. Sliders that
        // share a parent each have a watch of their own, so each is reset by its own call.
        void componentBeingDeleted (juce::Component& c) override
        {
            // The cast holds because the constructor only ever takes a Slider. When the slider
            // itself is going, its Slider part is already destroyed, so the pointer may then serve
            // only as a map key.
            auto* s = static_cast<juce::Slider*> (slider.getComponent());

            // Repeats the stored settings with a null parent; the other choices of the script stay
            // in force. The test on the address keeps this call away from a slider that is itself
            // being destroyed.
            if (&c == parent.getComponent() && s != nullptr)
                s->setPopupDisplayEnabled (enabled, showOnDrag, nullptr, hideDelay);

            // Must stay the last statement, since no member may be touched once the erase has
            // deleted this object.
            forget (s != nullptr ? s : static_cast<juce::Slider*> (&c));   // deletes this
        }

        // Safe pointers turn null when their component is deleted, which is what the destructor's
        // tests rely on. The slider is held as a plain Component, hence the cast above.
        juce::Component::SafePointer<juce::Component> slider, parent;
        bool enabled, showOnDrag;
        int hideDelay;
    };

    // Bound in place of the framework's method, which would leave the parent unwatched. A script
    // must pass all four arguments, because a bound function has no defaults; nil for the parent
    // arrives as null.
    void setPopupDisplayEnabled (juce::Slider& s, bool enabled, bool showOnDrag, juce::Component* parent, TreskLuaUi::Int hideDelay)
    {
        PopupParentWatch::set (s, enabled, showOnDrag, parent, hideDelay);
    }
}

// Slider names juce::Component as its base without registering it here, so that class must be
// registered before this runs.
void LSlider::wrapForLua (lua_State* L)
{
    using namespace luabind;
    using S = juce::Slider;
    using N = juce::NotificationType;

    TreskLuaArgs::installErrorHandler();

    // No constructor is bound, so a script cannot create a Slider. The constants come from three
    // separate enums placed in one class table, so numbers repeat between the groups:
    // LinearHorizontal, NoTextBox and notDragging are all 0. Entries with TRESK_UI_AS spell out
    // the signature, which an overloaded method needs because its bare address is ambiguous.
    module (L)
    [
        class_<N> ("NotificationType"),

        class_<S, juce::Component> ("Slider")
            .enum_ ("constants")
            [
                value ("LinearHorizontal", S::LinearHorizontal),
                value ("LinearVertical", S::LinearVertical),
                value ("LinearBar", S::LinearBar),
                value ("LinearBarVertical", S::LinearBarVertical),
                value ("Rotary", S::Rotary),
                value ("RotaryHorizontalDrag", S::RotaryHorizontalDrag),
                value ("RotaryVerticalDrag", S::RotaryVerticalDrag),
                value ("RotaryHorizontalVerticalDrag", S::RotaryHorizontalVerticalDrag),
                value ("IncDecButtons", S::IncDecButtons),
                value ("TwoValueHorizontal", S::TwoValueHorizontal),
                value ("TwoValueVertical", S::TwoValueVertical),
                value ("ThreeValueHorizontal", S::ThreeValueHorizontal),
                value ("ThreeValueVertical", S::ThreeValueVertical),
                value ("NoTextBox", S::NoTextBox),
                value ("TextBoxLeft", S::TextBoxLeft),
                value ("TextBoxRight", S::TextBoxRight),
                value ("TextBoxAbove", S::TextBoxAbove),
                value ("TextBoxBelow", S::TextBoxBelow),
                value ("notDragging", S::DragMode::notDragging),
                value ("absoluteDrag", S::DragMode::absoluteDrag),
                value ("velocityDrag", S::DragMode::velocityDrag)
            ]
            .def ("setSliderStyle", TRESK_UI (&S::setSliderStyle))
            .def ("getSliderStyle", TRESK_UI (&S::getSliderStyle))
            .def ("setRotaryParameters", TRESK_UI_AS (void (S::*) (float, float, bool) noexcept, &S::setRotaryParameters))
            .def ("setMouseDragSensitivity", TRESK_UI (&S::setMouseDragSensitivity))
            .def ("getMouseDragSensitivity", TRESK_UI (&S::getMouseDragSensitivity))
            .def ("setVelocityBasedMode", TRESK_UI (&S::setVelocityBasedMode))
            .def ("getVelocityBasedMode", TRESK_UI (&S::getVelocityBasedMode))
            .def ("setVelocityModeParameters", TRESK_UI (&S::setVelocityModeParameters))
            .def ("getVelocitySensitivity", TRESK_UI (&S::getVelocitySensitivity))
            .def ("getVelocityThreshold", TRESK_UI (&S::getVelocityThreshold))
            .def ("getVelocityOffset", TRESK_UI (&S::getVelocityOffset))
            .def ("getVelocityModeIsSwappable", TRESK_UI (&S::getVelocityModeIsSwappable))
            .def ("setSkewFactor", TRESK_UI (&S::setSkewFactor))
            .def ("setSkewFactorFromMidPoint", TRESK_UI (&S::setSkewFactorFromMidPoint))
            .def ("getSkewFactor", TRESK_UI (&S::getSkewFactor))
            .def ("setIncDecButtonsMode", TRESK_UI (&S::setIncDecButtonsMode))
            .def ("setTextBoxStyle", TRESK_UI_GEOMETRY (&S::setTextBoxStyle))
            .def ("getTextBoxPosition", TRESK_UI (&S::getTextBoxPosition))
            .def ("getTextBoxWidth", TRESK_UI (&S::getTextBoxWidth))
            .def ("getTextBoxHeight", TRESK_UI (&S::getTextBoxHeight))
            .def ("setTextBoxIsEditable", TRESK_UI (&S::setTextBoxIsEditable))
            .def ("isTextBoxEditable", TRESK_UI (&S::isTextBoxEditable))
            .def ("showTextBox", TRESK_UI (&S::showTextBox))
            .def ("hideTextBox", TRESK_UI (&S::hideTextBox))
            .def ("setValue", TRESK_UI_AS (void (S::*) (double, N), &S::setValue))
            .def ("getValue", TRESK_UI (&S::getValue))
            .def ("getValueObject", TRESK_UI (&S::getValueObject))
            .def ("setRange", TRESK_UI_AS (void (S::*) (double, double, double), &S::setRange))
            .def ("getMaximum", TRESK_UI (&S::getMaximum))
            .def ("getMinimum", TRESK_UI (&S::getMinimum))
            .def ("getInterval", TRESK_UI (&S::getInterval))
            .def ("getMinValue", TRESK_UI (&S::getMinValue))
            .def ("getMinValueObject", TRESK_UI (&S::getMinValueObject))
            .def ("setMinValue", TRESK_UI_AS (void (S::*) (double, N, bool), &S::setMinValue))
            .def ("getMaxValue", TRESK_UI (&S::getMaxValue))
            .def ("getMaxValueObject", TRESK_UI (&S::getMaxValueObject))
            .def ("setMaxValue", TRESK_UI_AS (void (S::*) (double, N, bool), &S::setMaxValue))
            .def ("setMinAndMaxValues", TRESK_UI_AS (void (S::*) (double, double, N), &S::setMinAndMaxValues))
            .def ("addListener", TRESK_UI (&S::addListener))
            .def ("removeListener", TRESK_UI (&S::removeListener))
            .def ("setDoubleClickReturnValue", TRESK_UI (&S::setDoubleClickReturnValue))
            .def ("getDoubleClickReturnValue", TRESK_UI (&S::getDoubleClickReturnValue))
            .def ("setChangeNotificationOnlyOnRelease", TRESK_UI (&S::setChangeNotificationOnlyOnRelease))
            .def ("setSliderSnapsToMousePosition", TRESK_UI (&S::setSliderSnapsToMousePosition))
            .def ("getSliderSnapsToMousePosition", TRESK_UI (&S::getSliderSnapsToMousePosition))
            .def ("setPopupDisplayEnabled", &setPopupDisplayEnabled)
            .def ("getCurrentPopupDisplay", TRESK_UI (&S::getCurrentPopupDisplay))
            .def ("setPopupMenuEnabled", TRESK_UI (&S::setPopupMenuEnabled))
            .def ("setScrollWheelEnabled", TRESK_UI (&S::setScrollWheelEnabled))
            .def ("getThumbBeingDragged", TRESK_UI (&S::getThumbBeingDragged))
            .def ("startedDragging", TRESK_UI (&S::startedDragging))
            .def ("stoppedDragging", TRESK_UI (&S::stoppedDragging))
            .def ("valueChanged", TRESK_UI (&S::valueChanged))
            .def ("getValueFromText", TRESK_UI (&S::getValueFromText))
            .def ("getTextFromValue", TRESK_UI (&S::getTextFromValue))
            .def ("setTextValueSuffix", TRESK_UI (&S::setTextValueSuffix))
            .def ("getTextValueSuffix", TRESK_UI (&S::getTextValueSuffix))
            .def ("proportionOfLengthToValue", TRESK_UI (&S::proportionOfLengthToValue))
            .def ("valueToProportionOfLength", TRESK_UI (&S::valueToProportionOfLength))
            .def ("getPositionOfValue", TRESK_UI (&S::getPositionOfValue))
            .def ("updateText", TRESK_UI (&S::updateText))
            .def ("isHorizontal", TRESK_UI (&S::isHorizontal))
            .def ("isVertical", TRESK_UI (&S::isVertical))
    ];
}
