/*
 * Runs a widget whose behaviour comes from Lua methods named in its property tree. A change of a
 * callback property binds the named method into a table of weak references, and each framework
 * event then looks up its slot, checks that the method can run and hands it to the panel's method
 * manager. Without a usable method or manager an event does nothing, or gives 0, empty text or
 * false. Scripts may delete the widget while they run, so code that goes on after such a call has
 * to check that it still exists.
 */
#include "widgets/TreskCustomComponent.h"

#include "foundation/TreskIds.h"
#include "lua/TreskLuaManager.h"
#include "lua/TreskLuaMethodCall.h"
#include "lua/TreskLuaMethodManager.h"
#include "modulators/TreskModulator.h"
#include "panel/TreskPanel.h"

namespace
{
    // Indexed by Callback, so both lists must keep the same order: bindCallback stores under the
    // index found here, and the event handlers read by the enum value. An enum entry added without
    // a property here leaves a null pointer at the end, which bindCallback would dereference.
    // Holding addresses means the identifiers need not be constructed yet when this table is.
    const juce::Identifier* const customCallbackProperties[TreskCustomComponent::numCallbacks] = {
        &TreskIds::uiCustomResizedCallback, &TreskIds::uiCustomPaintCallback,
        &TreskIds::uiCustomPaintOverChildrenCallback, &TreskIds::uiCustomMouseDownCallback,
        &TreskIds::uiCustomMouseUpCallback, &TreskIds::uiCustomMouseEnterCallback,
        &TreskIds::uiCustomMouseExitCallback, &TreskIds::uiCustomMouseMoveCallback,
        &TreskIds::uiCustomMouseDragCallback, &TreskIds::uiCustomMouseDoubleClickCallback,
        &TreskIds::uiCustomMouseWheelMoveCallback, &TreskIds::uiCustomKeyDownCallback,
        &TreskIds::uiCustomKeyStateChangedCallback, &TreskIds::uiCustomStartDraggingCallback,
        &TreskIds::uiCustomIsInterestedInDragSourceCallback, &TreskIds::uiCustomItemDragEnterCallback,
        &TreskIds::uiCustomItemDragMoveCallback, &TreskIds::uiCustomItemDragExitCallback,
        &TreskIds::uiCustomItemDroppedCallback, &TreskIds::uiCustomSetValue, &TreskIds::uiCustomGetValue,
        &TreskIds::uiCustomSetText, &TreskIds::uiCostomGetText
    };

    /** The callbacks up to the drop are written as "-- None" by a new
        component; the value and text ones stay absent until set. */
    constexpr int numCallbacksWritten = TreskCustomComponent::setValueCallback;
}

//==============================================================================
TreskCustomComponent::TreskCustomComponent (TreskModulator& m)
    : TreskComponent (m)
{
    using namespace TreskIds;
    // The null undo manager keeps these defaults out of any undo history.
    auto set = [this] (const juce::Identifier& id, const juce::var& v) { componentTree.setProperty (id, v, nullptr); };

    for (int i = 0; i < numCallbacksWritten; ++i)
        set (*customCallbackProperties[i], "-- None");

    set (uiCustomDragAndDropTarget, false);
    set (uiCustomDragAndDropContainer, false);
    set (uiCustomDrawDragImageWhenOver, false);
    set (uiCustomAllowExternalDrags, false);
    set (uiCustomMouseDownGrabsFocus, false);
    set (uiCustomWantsKeyboardFocus, false);

    // Calls resized() as the size changes; with no resize method bound, that is just the base
    // layout.
    setSize (64, 64);
}

// Both registrations point at this object, so they are undone while its callbacks still exist.
// Removing a key listener that was never added does nothing, so there is no need to know whether
// keyboard focus was asked for.
TreskCustomComponent::~TreskCustomComponent()
{
    componentTree.removeListener (this);
    removeKeyListener (this);
}

const juce::Identifier& TreskCustomComponent::getCallbackProperty (int callback)
{
    // A wrong index stops in a debug build; otherwise it is held to the ends of the table, -1
    // giving the first property and 23 the last.
    jassert (juce::isPositiveAndBelow (callback, (int) numCallbacks));
    return *customCallbackProperties[juce::jlimit (0, numCallbacks - 1, callback)];
}

TreskLuaMethod* TreskCustomComponent::getCallback (int callback) const
{
    // The slot is a weak reference, so this is also null once the method has been deleted. Don't
    // keep the pointer beyond the call at hand.
    return juce::isPositiveAndBelow (callback, (int) numCallbacks) ? callbacks[(size_t) callback].get() : nullptr;
}

// The common gate for the script calls below: null when the slot is unbound, its method is gone or
// the method is not valid, so callers need just one test.
TreskLuaMethod* TreskCustomComponent::runnable (int callback) const
{
    auto* method = getCallback (callback);
    return method != nullptr && method->isValid() ? method : nullptr;
}

// Null when the panel has no Lua manager, so every caller tests it before use.
TreskLuaMethodManager* TreskCustomComponent::methodManager()
{
    auto* lua = getOwnerPanel().getLuaManager();
    return lua != nullptr ? &lua->getMethodManager() : nullptr;
}

//==============================================================================
void TreskCustomComponent::setComponentValue (double newValue, bool sendChangeMessage)
{
    // Nothing is stored here. What getComponentValue answers afterwards depends on the scripts
    // alone, and without a set-value method the value is simply dropped.
    if (auto* method = runnable (setValueCallback))
        if (auto* manager = methodManager())
            manager->call (method, this, newValue, sendChangeMessage);
}

double TreskCustomComponent::getComponentValue()
{
    // Runs the script at each read, so reading the value costs a Lua call and may have whatever
    // effects that method has.
    if (auto* method = runnable (getValueCallback))
        if (auto* manager = methodManager())
            return manager->callForValue (method, this);

    return 0.0;
}

void TreskCustomComponent::setComponentText (const juce::String& text)
{
    // Uses callMethod directly, with the widget passed as its base type; the fallback answers are
    // of no use here, as the result is ignored.
    if (auto* method = runnable (setTextCallback))
        if (auto* manager = methodManager())
            manager->callMethod (method, TreskLuaMethodManager::Fallbacks<bool> { true, true, false },
                                 TreskLuaMethodManager::Reporting::full, static_cast<TreskComponent*> (this), text);
}

juce::String TreskCustomComponent::getComponentText()
{
    if (auto* method = runnable (getTextCallback))
        if (auto* manager = methodManager())
            return manager->callForText (method, this);

    return {};
}

//==============================================================================
void TreskCustomComponent::paint (juce::Graphics& g)
{
    callPaint (paintCallback, g);
}

void TreskCustomComponent::paintOverChildren (juce::Graphics& g)
{
    callPaint (paintOverChildrenCallback, g);
}

// Shared by both paint methods. The method is looked up first and the manager only when there is
// one, so an unbound callback leaves the graphics context untouched.
void TreskCustomComponent::callPaint (int callback, juce::Graphics& g)
{
    auto* method = runnable (callback);
    auto* manager = method != nullptr ? methodManager() : nullptr;
    if (manager == nullptr)
        return;

    // The script draws in the widget's own coordinates but only where the
    // name label is not: the label's strip stays the label's.
    const juce::Graphics::ScopedSaveState saved (g);
    g.reduceClipRegion (getUsableRect());
    manager->call (method, this, g);
}

void TreskCustomComponent::resized()
{
    // While restoring, the script would see half the saved properties: the
    // end of the restore lays out once more, with all of them.
    if (auto* method = isRestoring() ? nullptr : runnable (resizedCallback))
    {
        if (auto* manager = methodManager())
        {
            // The script (or a box reporting its error) may delete the widget.
            const juce::Component::SafePointer<juce::Component> self (this);
            manager->call (method, this);

            if (self == nullptr)
                return;
        }
    }

    TreskComponent::resized();
}

// Takes the layout part out of the pending work and does it here. The qualified call goes straight
// to the base layout, where a plain resized() would run the script's resize method.
void TreskCustomComponent::performWork (juce::uint32 work)
{
    if ((work & workLayout) != 0)
    {
        repaint();
        TreskComponent::resized();
        // Clears only the layout bit, so the base does not lay out a second time but still gets
        // all other work that was asked for.
        work &= ~(juce::uint32) workLayout;
    }

    TreskComponent::performWork (work);
}

//==============================================================================
void TreskCustomComponent::callMouse (int callback, const juce::MouseEvent& e)
{
    if (auto* method = runnable (callback))
        if (auto* manager = methodManager())
            manager->call (method, this, e);
}

void TreskCustomComponent::mouseDown (const juce::MouseEvent& e)        { callMouse (mouseDownCallback, e); }
void TreskCustomComponent::mouseUp (const juce::MouseEvent& e)          { callMouse (mouseUpCallback, e); }
void TreskCustomComponent::mouseEnter (const juce::MouseEvent& e)       { callMouse (mouseEnterCallback, e); }
void TreskCustomComponent::mouseExit (const juce::MouseEvent& e)        { callMouse (mouseExitCallback, e); }
void TreskCustomComponent::mouseMove (const juce::MouseEvent& e)        { callMouse (mouseMoveCallback, e); }
void TreskCustomComponent::mouseDoubleClick (const juce::MouseEvent& e) { callMouse (mouseDoubleClickCallback, e); }

// A drag event can do two things in turn: start a drag-and-drop, if this widget is a drag source,
// and then call the ordinary drag method. The second also happens when the first did.
void TreskCustomComponent::mouseDrag (const juce::MouseEvent& e)
{
    const juce::Component::SafePointer<juce::Component> self (this);
    auto* start = dragSource ? runnable (startDraggingCallback) : nullptr;
    auto* manager = methodManager();

    // The container is looked for before the script is asked, so the start method does not run
    // where no drag could begin.
    if (start != nullptr && manager != nullptr && juce::DragAndDropContainer::findParentDragContainerFor (this) != nullptr)
    {
        const auto details = manager->callForDragStart (start, this, e);

        // The script may have deleted the widget, or the canvas around it.
        if (self == nullptr)
            return;

        // Looked up anew, because the script may have moved the widget or removed its container
        // since the first test.
        if (auto* container = juce::DragAndDropContainer::findParentDragContainerFor (this))
        {
            const auto offset = details.getImageOffset();
            // The offset is a local passed by address, which is enough as the container uses it
            // during this call only. The argument before it lets the drag leave the application's
            // windows.
            container->startDragging (details.getDescription(), this, juce::ScaledImage (details.getDragImage()), true,
                                      &offset);
        }
    }

    // Starting the drag is a further chance for the widget to go, so the pointer is tested once
    // more before this object is used.
    if (self != nullptr)
        callMouse (mouseDragCallback, e);
}

void TreskCustomComponent::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    // Only the two deltas reach the script; the other wheel details, such as whether the movement
    // is reversed or smooth, are not passed on.
    if (auto* method = runnable (mouseWheelMoveCallback))
        if (auto* manager = methodManager())
            manager->call (method, this, e, wheel.deltaX, wheel.deltaY);
}

//==============================================================================
bool TreskCustomComponent::keyPressed (const juce::KeyPress& key, juce::Component* originatingComponent)
{
    // This is the key listener form with the originating component. Its false result, whatever the
    // script returns, lets the key go on to other handlers.
    if (auto* method = runnable (keyDownCallback))
        if (auto* manager = methodManager())
            manager->call (method, this, key, originatingComponent);

    return false;
}

bool TreskCustomComponent::keyStateChanged (bool isKeyDown, juce::Component* originatingComponent)
{
    // Like keyPressed, the script is told of the change but cannot use it up.
    if (auto* method = runnable (keyStateChangedCallback))
        if (auto* manager = methodManager())
            manager->call (method, this, isKeyDown, originatingComponent);

    return false;
}

//==============================================================================
DragAndDropSourceDetails TreskCustomComponent::detailsOf (const SourceDetails& details)
{
    // The description becomes text, so a structured one reaches the script only in its text form.
    // The source is held weakly by the framework and is null here if it has been deleted during
    // the drag.
    return { details.description.toString(), details.sourceComponent.get(), details.localPosition.x,
             details.localPosition.y };
}

// Without a method or manager the answer is false, and the framework then sends this widget no
// enter, move, exit or drop for the drag. With one, any number but 0 means interested.
bool TreskCustomComponent::isInterestedInDragSource (const SourceDetails& details)
{
    auto* method = runnable (isInterestedInDragSourceCallback);
    auto* manager = methodManager();

    // While scripting is disabled the answer is -2, which is not 0: interested.
    return method != nullptr && manager != nullptr && manager->callWithResult (method, this, detailsOf (details)) != 0;
}

// Shared by the four drag events. Each call converts the framework's details afresh, so the script
// gets the position of that very event.
void TreskCustomComponent::callDrag (int callback, const SourceDetails& details)
{
    if (auto* method = runnable (callback))
        if (auto* manager = methodManager())
            manager->call (method, this, detailsOf (details));
}

void TreskCustomComponent::itemDragEnter (const SourceDetails& details) { callDrag (itemDragEnterCallback, details); }
void TreskCustomComponent::itemDragMove (const SourceDetails& details)  { callDrag (itemDragMoveCallback, details); }
void TreskCustomComponent::itemDragExit (const SourceDetails& details)  { callDrag (itemDragExitCallback, details); }
void TreskCustomComponent::itemDropped (const SourceDetails& details)   { callDrag (itemDroppedCallback, details); }

bool TreskCustomComponent::shouldDrawDragImageWhenOver()
{
    // Read from the property at each question, so a change takes effect without any handling in
    // valueTreePropertyChanged.
    return (bool) getProperty (TreskIds::uiCustomDrawDragImageWhenOver);
}

//==============================================================================
bool TreskCustomComponent::bindCallback (const juce::Identifier& id)
{
    // Finds the slot by comparing the property with the table. True means "this was a callback
    // property", even if nothing got bound, and so stops the caller from handling it further. For
    // uiCustomMouseUpCallback with "-- None", slot 4 is set to null and the result is true.
    for (int i = 0; i < numCallbacks; ++i)
    {
        if (id != *customCallbackProperties[i])
            continue;

        const auto name = getProperty (id).toString();

        // The empty text keeps the method bound; "-- None" unbinds it, and so
        // does a name that no method has.
        if (name.isEmpty())
            return true;

        auto* lua = getOwnerPanel().getLuaManager();
        // The slot only refers to the method and does not keep it alive. Binding happens at the
        // property change, so a method created later under this name is not picked up until the
        // property changes again.
        callbacks[(size_t) i] = name != "-- None" && lua != nullptr ? lua->getMethodManager().getMethod (name) : nullptr;
        return true;
    }

    return false;
}

void TreskCustomComponent::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& id)
{
    // A tree listener also hears of changes in child trees; those are not this widget's own
    // properties.
    if (tree != componentTree)
        return;

    using namespace TreskIds;

    // Callback properties end here and do not reach the base class. The same goes for the three
    // flags handled below.
    if (bindCallback (id))
        return;

    if (id == uiCustomMouseDownGrabsFocus)
    {
        setMouseClickGrabsKeyboardFocus ((bool) getProperty (id));
    }
    else if (id == uiCustomWantsKeyboardFocus)
    {
        const bool wants = (bool) getProperty (id);
        setWantsKeyboardFocus (wants);

        // The widget listens to its own keys, which is what makes the two-argument key methods
        // above run. Adding it again is harmless, as the framework keeps a listener just once. A
        // disabled widget takes the focus setting but is not added.
        if (wants && ! (bool) getProperty (componentDisabled))
            addKeyListener (this);
    }
    else if (id == uiCustomDragAndDropContainer)
    {
        // Kept as a plain flag, since mouseDrag asks for it at every drag event.
        dragSource = (bool) getProperty (id);
    }
    else
    {
        TreskComponent::valueTreePropertyChanged (tree, id);
    }
}
