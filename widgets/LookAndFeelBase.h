#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <luabind/object.hpp>

#include "foundation/TreskScriptLock.h"
#include "lua_api/TreskLuaUi.h"

#include <atomic>
#include <optional>

class TreskLuaMethodManager;

/** The look-and-feel that panel scripts make as "LookAndFeel": a V4 look (dark
    scheme) whose overridable methods each look their own name up in a table of
    Lua functions. With an entry the function draws, sizes or creates; without
    one the method's LookAndFeel_V2 form runs.

    Every look-up and call holds the script lock of the Lua state that stored
    the functions, taken with a try-lock: while another thread holds it the
    method gives its V2 result and asks its component for a repaint, so the
    message thread never waits. While the script debugger of that state waits
    on the message thread (where the try-lock would succeed) the methods give
    their V2 results there too, and their components are repainted once the
    wait is over. A failing function is logged at WARN and answered with the
    method's after-error value. */
class LookAndFeelBase : public juce::LookAndFeel_V4,
                        public TreskScriptTarget
{
public:
    LookAndFeelBase();
    ~LookAndFeelBase() override;

    /** Stores the value under the name; nil removes the entry. Runs with the
        state's script lock held (as every script does). */
    void setMethod (const juce::String& name, const luabind::object& value);

    /** Stores every function of a table under its key; a key that is not a
        Lua string ends the walk with the binding layer's cast error. Anything
        but a table does nothing. */
    void setImplementation (const luabind::object& value);

    /** The look a script gives a widget, layer or canvas: the object as a
        look, none for nil; nothing (and a WARN line) for anything else. */
    static std::optional<juce::LookAndFeel*> fromScript (const luabind::object& value);

    /** Lets go of every stored Lua value; the state must be usable (its lock
        held, or the state closing). The object then draws as plain V2. */
    void releaseScriptReferences();

    /** The largest size a script's result can give (a scroll bar's width,
        a tab's overlap): beyond it the framework's layout would overflow. */
    static constexpr int maxSizeResult = TreskLuaUi::maxPartSize;

    /** The keys of the overridable methods, in the order of their table. */
    static const juce::StringArray& getOverridableMethodNames();

    //==============================================================================
   #define TRESK_LOOK_VOID(key, params, args)                  void key params override;
   #define TRESK_LOOK_RESULT(key, R, params, args, afterError)  R key params override;
   #define TRESK_LOOK_RESULT0(key, R, afterError)               R key() override;
   #define TRESK_LOOK_CUSTOM(key, params, args)
   #include "widgets/LookAndFeelMethods.def"
   #undef TRESK_LOOK_VOID
   #undef TRESK_LOOK_RESULT
   #undef TRESK_LOOK_RESULT0
   #undef TRESK_LOOK_CUSTOM

    void getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int standardMenuItemHeight,
                                    int& idealWidth, int& idealHeight) override;
    juce::Rectangle<int> getTabButtonExtraComponentBounds (const juce::TabBarButton& button,
                                                           juce::Rectangle<int>& textArea,
                                                           juce::Component& extraComponent) override;

private:
    enum class Outcome { none, called, failed };

    template <class Push, class Read>
    Outcome dispatch (const juce::String& key, juce::Component* target, Push&& push, Read&& read, int numResults);

    /** A method with one result: the script's, the framework's (fallback)
        when no script overrides the method, afterError's when the script failed. */
    template <class R, class Push, class Fallback, class AfterError>
    R dispatchResult (const juce::String& key, juce::Component* target, Push&& push,
                      Fallback&& fallback, AfterError&& afterError);

    void attachTo (lua_State* L);

    juce::HashMap<juce::String, int> methodOverrides;   // registry references
    lua_State* mainState = nullptr;
    int handlerRef = -2;   // LUA_NOREF
    std::atomic<TreskScriptLock*> scriptLock { nullptr };
    std::atomic<TreskLuaMethodManager*> scriptManager { nullptr };   // null for a state no engine built
    TreskScriptLock ownLock;   // for a state without a script lock of its own

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LookAndFeelBase)
};

/** A look that Lua collects lets go of its Lua values at once (on whichever
    thread holds the state) and is deleted on the message thread, where the
    components that use it paint. */
template <>
struct TreskScriptHandles::Disposal<LookAndFeelBase>
{
    static void dispose (LookAndFeelBase* look)
    {
        look->releaseScriptReferences();
        deleteOnMessageThread (look);
    }
};
