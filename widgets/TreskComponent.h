#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <array>
#include <memory>

#include "lua/TreskLuaObject.h"
#include "lua/TreskLuaRectangle.h"
#include "lua_api/TreskScriptTarget.h"

class TreskModulator;
class TreskPanel;
class TreskFontManager;
class TreskPanelResource;
class TreskLuaMethod;
class TreskComponentResizableBorder;
class TreskComponentSelection;
struct lua_State;
namespace luabind { namespace adl { class object; } }

/** The base of every widget: a component bound to one modulator, keeping its
    state in its own `component` tree, a child of the modulator's tree. It
    acts on the component… properties (name label, bounds, visibility,
    effects, cursor, snapping, radio group, Lua mouse callbacks) and owns the
    name label and the resize border the editor shows on selection. Each
    widget adds its inner component with addInternalComponent and passes the
    properties it does not handle on to valueTreePropertyChanged here. */
class TreskComponent : public juce::Component,
                       public juce::ChangeListener,
                       public juce::ComponentListener,
                       public juce::ValueTree::Listener,
                       public TreskLuaObject,
                       public TreskScriptTarget
{
public:
    explicit TreskComponent (TreskModulator& owner);
    ~TreskComponent() override;

    //==========================================================================
    virtual void setComponentValue (double newValue, bool sendChangeMessage = false) = 0;
    virtual double getComponentValue() = 0;
    virtual double getComponentMaxValue() = 0;
    virtual void setComponentMidiValue (int newValue, bool sendChangeMessage = false);
    virtual int getComponentMidiValue();
    virtual juce::String getComponentText() { return {}; }
    virtual void setComponentText (const juce::String&) {}
    virtual int getRadioGroupId();
    virtual bool getToggleState() { return false; }
    virtual void setToggleState (bool, bool sendNotification = false) { juce::ignoreUnused (sendNotification); }
    virtual bool isToggleButton() { return false; }
    virtual juce::String getTextForValue (double value);

    /** Writes the saved properties over the current ones (last first), then
        deep copies of the saved children; lays out once at the end. */
    virtual void restoreState (const juce::ValueTree& savedState);

    virtual void modulatorNameChanged (const juce::String&) {}
    virtual void click() {}
    virtual juce::Array<TreskComponent*> getOwnedChildren() { return {}; }

    /** A group or tabs widget takes back, after a load, the widgets whose
        membership names it; other widgets hold none. */
    virtual void reclaimOwnedComponents() {}
    virtual juce::PopupMenu getComponentMenu() { return {}; }
    virtual void handleComponentMenu (int) {}
    virtual TreskFontManager& getFontManager();
    virtual void modulatorStateRestored() {}
    virtual void panelEditModeChanged (bool editMode);
    virtual void reloadResources (juce::Array<TreskPanelResource*>) {}
    virtual void customLookAndFeelChanged (juce::LookAndFeel* lookAndFeel) = 0;

    //==========================================================================
    TreskModulator& getOwner() { return owner; }
    TreskPanel& getOwnerPanel();

    /** componentVisibleName, or the modulator's name when that is empty. */
    juce::String getVisibleName() const;

    /** The content area: the local bounds less the name label's strip. */
    juce::Rectangle<int> getUsableRect() const;

    /** Adds a visible inner component and listens to it and its children. */
    void addInternalComponent (juce::Component* component);

    /** The canvas's selection: the widget shows its resize border by it,
        and stops listening to it when it goes. */
    void followSelection (TreskComponentSelection& selection);

    /** Told by the selection when the widget joins it (or leaves it, with
        null); the widget leaves it as it goes. */
    void joinedSelection (TreskComponentSelection* selection);

    /** Whether presses operate the widget: not while the panel is edited,
        where a press only selects and drags it (its inner components take
        no clicks then, and the press lands on the widget itself). */
    bool takesPresses();

    /** Whether componentInternalFunction names one: false when missing,
        "-- None", empty or 0. */
    bool hasInternalFunction() const;

    /** Hands the widget to the container named by its membership properties
        (own) or takes it from the container above it. */
    void updateOwnership (bool own);

    /** A membership write: through the undo history when asked, except
        while that history undoes or redoes (such a write goes without). */
    void setOwnershipProperty (const juce::Identifier& name, const juce::var& value, bool isUndoable);

    /** Puts the widget on the canvas layer its componentLayerUid names,
        else on the current layer; the widget keeps its bounds. False when
        the panel has no canvas or the canvas no layer. */
    bool putBackOnLayer();

    /** A property read as an integer (TreskNumbers::toInt); numbers that
        are not finite or lie outside the int range read as 0. */
    static int toInt (const juce::var& value);

    void applyComponentEffect();

    /** The effect chosen by the effect properties, as the widget's size and
        scale on the screen (its display's times the zoom) allow it: none
        past maxEffectArea pixels, and a radius whose blur stays within
        maxEffectWork. Done again whenever the size or the zoom changes
        (scaleChanged for an ancestor's). */
    void fitComponentEffect();

    /** An ancestor's scale changed (the editor's zoom). */
    void scaleChanged() { requestWork (workEffect); }

    /** A script's look-and-feel; nil means none. Anything else that is not a
        look-and-feel is logged and changes nothing. */
    void setCustomLookAndFeel (const luabind::adl::object& lookAndFeel);
    void setCustomLookAndFeel (juce::LookAndFeel* lookAndFeel);

    double getMinimum() const;
    double getMaximum() const;
    /** The bounds in the parent, as the script rectangle. */
    TreskLuaRectangle getLuaBounds() const { return TreskLuaRectangle (getBounds()); }

    bool isRestoring() const noexcept { return restoreStateInProgress; }

    /** The property sidebar of the active panel's editor re-reads its rows
        (after the widget rewrote properties of its own, such as colours). */
    void refreshActiveSidebar();

    /** Work that a property change asks of the widget: the bits below, then
        the widget's own from firstWidgetWork on. While the widget is built
        or restored the work is only recorded, and the end of restoreState
        does each piece once; otherwise it is done at once. */
    enum Work : juce::uint32
    {
        workLook = 1u << 0,          // the inner component's framework look (text box, buttons) is rebuilt
        workLabel = 1u << 1,         // the name label's size, visibility, text, justification and order
        workLayout = 1u << 2,        // repaint and lay out (the handler's closing step)
        workEffect = 1u << 3,        // the effect fitted to a new size or scale
        firstWidgetWork = 1u << 8
    };

    void requestWork (juce::uint32 work);

    /** Gathers the work asked for while it lives (a property change and the
        changes it makes in turn) and does it once when the outermost one
        ends; while the widget restores, restoreState does it instead. */
    class WorkBatch
    {
    public:
        explicit WorkBatch (TreskComponent& w) : widget (w) { ++widget.workBatchDepth; }
        ~WorkBatch();

    private:
        TreskComponent& widget;
        JUCE_DECLARE_NON_COPYABLE (WorkBatch)
    };
    juce::Label& getNameLabel() { return componentNameLabel; }
    TreskComponentResizableBorder& getResizableBorder() { return *resizableBorder; }
    juce::ImageEffectFilter* getCurrentEffect() { return getComponentEffect(); }
    juce::GlowEffect* getGlowEffect() { return glowEffect.get(); }
    juce::DropShadowEffect* getShadowEffect() { return shadowEffect.get(); }
    TreskLuaMethod* getMouseCallback (int index) const;

    //==========================================================================
    void mouseMove (const juce::MouseEvent& e) override;
    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;
    /** Passes the wheel to the parent only as it climbs from a child, not as
        the listener of its label, frame or inner parts. */
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
    void visibilityChanged() override {}
    void focusGained (FocusChangeType) override { repaint(); }
    void focusLost (FocusChangeType) override { repaint(); }
    void resized() override;
    void moved() override;

    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;
    void valueTreeChildAdded (juce::ValueTree&, juce::ValueTree&) override {}
    void valueTreeChildRemoved (juce::ValueTree&, juce::ValueTree&, int) override {}
    void valueTreeChildOrderChanged (juce::ValueTree&, int, int) override {}
    void valueTreeParentChanged (juce::ValueTree&) override {}

    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    void componentMovedOrResized (juce::Component& component, bool wasMoved, bool wasResized) override;
    void componentParentHierarchyChanged (juce::Component& component) override;

    void setProperty (const juce::Identifier& name, const juce::var& value, bool isUndoable = false) override;
    const juce::var& getProperty (const juce::Identifier& name) const override;
    void removeProperty (const juce::Identifier& name) override;
    juce::ValueTree& getObjectTree() override { return componentTree; }

    /** Posts a script's write from another thread to the message thread. */
    bool postWrite (std::function<void (TreskLuaObject&)> write) override;

    /** The colour of a colour text: its last eight hexadecimal digits. */
    static juce::Colour colourFromText (const juce::String& text);

    /** The justification flags of a justification name; centred (36) for
        any other text. */
    static int justificationFromText (const juce::String& text);

    /** The bounds of a componentRectangle text; any of ",; \t\r\n" separate. */
    static juce::Rectangle<int> rectangleFromText (const juce::String& text);
    static juce::String rectangleToText (juce::Rectangle<int> r);

    static constexpr int numMouseCallbacks = 7;

    /** The ranges of the base's numbers; a number beyond them reads as the
        property's default. */
    static constexpr int maxRadioGroupId = 8192;
    static constexpr int maxSnapSize = 1024;
    static constexpr int maxEffectSize = 255;

    /** The framework draws a widget with an effect whole into an image of
        its size on the screen at every paint, whatever part shows: past this
        many pixels a widget has no effect. */
    static constexpr double maxEffectArea = 2048.0 * 2048.0;

    /** The blur of an effect costs its pixels times its radius (a shadow)
        or times the square of its kernel, twice the radius wide (a glow):
        the radius drawn is bounded so that this stays under about this many
        steps, a tenth of a second a paint in a sanitized build. */
    static constexpr double maxEffectWork = 16.0e6;

    /** Registers the script class "TreskComponent". */
    static void wrapForLua (lua_State* L);

protected:
    bool restoreStateInProgress = true;
    int snapSize = 0;
    std::unique_ptr<TreskComponentResizableBorder> resizableBorder;
    juce::ValueTree componentTree;
    TreskModulator& owner;
    juce::Label componentNameLabel;

    /** Does the work of these bits; a widget does its own and hands the
        rest to this one. */
    virtual void performWork (juce::uint32 work);

    /** Does the recorded work now and forgets it. */
    void performPendingWork();

    /** A container whose members lie inside its inner component keeps
        presses there in edit mode, so that its members can be picked. */
    virtual bool keepsInnerPressesInEditMode() const { return false; }

private:
    int labelWidth() const;
    int labelHeight() const;
    void writeRectangle();
    void applyLabelSettings();
    void applyVisibility();
    bool isEditMode();
    void callMouseCallback (int index, const juce::MouseEvent& e);
    void setMouseCallback (int index, const juce::String& methodName);
    void setChildrenEnabled (bool enabled, bool innerOnly);

    /** Takes the clicks from the inner components (each keeps what it took
        before, given back when the hold ends); once held, inner components
        added later are held too. */
    void holdInnerPresses (bool hold);
    void holdPressesOf (juce::Component& inner);

    std::unique_ptr<juce::GlowEffect> glowEffect;
    std::unique_ptr<juce::DropShadowEffect> shadowEffect;
    juce::ImageEffectFilter* chosenEffect = nullptr;   // one of the two, drawn when it fits
    std::array<juce::WeakReference<TreskLuaMethod>, numMouseCallbacks> mouseCallbacks;
    juce::Array<juce::Component*> internalComponents;

    struct HeldPresses
    {
        juce::Component::SafePointer<juce::Component> component;
        bool clicks, childClicks;
    };
    std::vector<HeldPresses> heldPresses;
    bool innerPressesHeld = false;

    juce::WeakReference<TreskComponentSelection> followedSelection, selectedIn;
    bool writingRectangle = false;
    juce::uint32 pendingWork = 0;
    int workBatchDepth = 0;
    juce::WeakReference<TreskComponent> selfReference;   // made here, copied by other threads

    JUCE_DECLARE_WEAK_REFERENCEABLE (TreskComponent)
    JUCE_DECLARE_NON_COPYABLE (TreskComponent)
};
