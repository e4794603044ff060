#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "lua/TreskLuaObject.h"
#include "lua_api/TreskScriptTarget.h"

class TreskPanelCanvas;
namespace luabind { namespace adl { class object; } }
struct lua_State;

/** A sheet of the canvas on which widgets lie: its tree `uiPanelCanvasLayer`
    (name, uid, colour, visibility, index) is a child of the editor's tree.
    It fills itself with its colour; hiding it hides its widgets. */
class TreskPanelCanvasLayer : public juce::Component,
                              public TreskLuaObject,
                              public juce::ValueTree::Listener,
                              public TreskScriptTarget
{
public:
    explicit TreskPanelCanvasLayer (TreskPanelCanvas& owner);
    ~TreskPanelCanvasLayer() override;

    /** Writes uiPanelCanvasLayerVisibility, then shows or hides the layer. */
    void setVisible (bool shouldBeVisible) override;

    void paint (juce::Graphics& g) override;
    void resized() override {}

    /** Sets the look-and-feel of every widget lying on the layer. */
    void applyLookAndFeel (juce::LookAndFeel* lookAndFeel);

    /** A script's look-and-feel; one that is none is logged and ignored. */
    void setCustomLookAndFeel (const luabind::adl::object& lookAndFeel);

    TreskPanelCanvas& getCanvas() noexcept { return canvas; }

    /** The tree is written without undo, whatever the flag says. */
    void setProperty (const juce::Identifier& name, const juce::var& value, bool isUndoable = false) override;
    const juce::var& getProperty (const juce::Identifier& name) const override;
    juce::ValueTree& getObjectTree() override { return layerTree; }

    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;

    /** 32 lowercase hexadecimal digits: the high-resolution ticks, then the
        time in milliseconds, each little-endian. */
    static juce::String createLayerUid();

    /** Registers the script class "TreskPanelCanvasLayer". */
    static void wrapForLua (lua_State* L);

private:
    juce::ValueTree layerTree;
    TreskPanelCanvas& canvas;

    JUCE_DECLARE_NON_COPYABLE (TreskPanelCanvasLayer)
};
