#pragma once

#include "widgets/TreskComponent.h"
#include "widgets/DragAndDropSourceDetails.h"

#include <array>

class TreskLuaMethodManager;

/** The widget a panel's scripts draw and drive (uiCustomComponent, and any
    type name the factory does not know): painting, layout, the mouse, keys,
    drag and drop and the value and text operations each call the Lua method
    their callback property names. It does nothing of its own. */
class TreskCustomComponent : public TreskComponent,
                             public juce::KeyListener,
                             public juce::FileDragAndDropTarget,
                             public juce::TextDragAndDropTarget,
                             public juce::DragAndDropTarget
{
public:
    explicit TreskCustomComponent (TreskModulator& owner);
    ~TreskCustomComponent() override;

    /** The callbacks, in the order of their properties. */
    enum Callback
    {
        resizedCallback, paintCallback, paintOverChildrenCallback,
        mouseDownCallback, mouseUpCallback, mouseEnterCallback, mouseExitCallback, mouseMoveCallback,
        mouseDragCallback, mouseDoubleClickCallback, mouseWheelMoveCallback,
        keyDownCallback, keyStateChangedCallback,
        startDraggingCallback, isInterestedInDragSourceCallback,
        itemDragEnterCallback, itemDragMoveCallback, itemDragExitCallback, itemDroppedCallback,
        setValueCallback, getValueCallback, setTextCallback, getTextCallback,
        numCallbacks
    };

    /** The property that names the method of a callback. */
    static const juce::Identifier& getCallbackProperty (int callback);

    /** The method bound to a callback, or none. */
    TreskLuaMethod* getCallback (int callback) const;

    //==========================================================================
    /** Hands the value to the set-value method; the modulator is not told. */
    void setComponentValue (double newValue, bool sendChangeMessage = false) override;
    /** The number the get-value method returns; 0 without one. */
    double getComponentValue() override;
    int getComponentMidiValue() override { return 1; }
    double getComponentMaxValue() override { return 127.0; }
    void setComponentText (const juce::String& text) override;
    /** The text the get-text method returns; empty without one. */
    juce::String getComponentText() override;
    void customLookAndFeelChanged (juce::LookAndFeel*) override {}

    void paint (juce::Graphics& g) override;
    void paintOverChildren (juce::Graphics& g) override;
    void resized() override;

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseMove (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;

    using juce::Component::keyPressed;
    using juce::Component::keyStateChanged;
    /** Calls the key-down method; the key is never used here. */
    bool keyPressed (const juce::KeyPress& key, juce::Component* originatingComponent) override;
    /** Calls the key-state method; never used here. */
    bool keyStateChanged (bool isKeyDown, juce::Component* originatingComponent) override;

    // Files and texts are taken and dropped without effect.
    bool isInterestedInFileDrag (const juce::StringArray&) override { return true; }
    void filesDropped (const juce::StringArray&, int, int) override {}
    bool isInterestedInTextDrag (const juce::String&) override { return true; }
    void textDropped (const juce::String&, int, int) override {}

    bool isInterestedInDragSource (const SourceDetails& details) override;
    void itemDragEnter (const SourceDetails& details) override;
    void itemDragMove (const SourceDetails& details) override;
    void itemDragExit (const SourceDetails& details) override;
    void itemDropped (const SourceDetails& details) override;
    bool shouldDrawDragImageWhenOver() override;

    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;

    /** A framework drag as the scripts see it: its description as text, its
        source, the position in this component, no image. */
    static DragAndDropSourceDetails detailsOf (const SourceDetails& details);

    /** Registers "DragAndDropSourceDetails", then "TreskCustomComponent"
        (based on "TreskComponent", no members of its own). */
    static void wrapForLua (lua_State* L);

protected:
    /** The closing layout of a property change is the base one: the
        resized method is not called for it. */
    void performWork (juce::uint32 work) override;

private:
    /** The method of the callback when it is bound and valid. */
    TreskLuaMethod* runnable (int callback) const;
    TreskLuaMethodManager* methodManager();
    void callMouse (int callback, const juce::MouseEvent& e);
    void callPaint (int callback, juce::Graphics& g);
    void callDrag (int callback, const SourceDetails& details);
    bool bindCallback (const juce::Identifier& property);

    std::array<juce::WeakReference<TreskLuaMethod>, numCallbacks> callbacks;
    bool dragSource = false;

    JUCE_DECLARE_NON_COPYABLE (TreskCustomComponent)
};
