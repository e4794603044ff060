/*
 * Gives Lua scripts the class LookAndFeel and factories for the objects that its overrides return.
 * A script makes a look and sets functions through setMethod or setImplementation, which pass them
 * on to LookAndFeelBase for later calls. The factories check for the message thread and return a
 * Made handle: labels and buttons can be handed over to the framework, drawables stay with Lua.
 * wrapForLua has to run before a script in that state uses the class.
 */
#include "widgets/LLookAndFeel.h"

#include <luabind/luabind.hpp>

#include "lua_api/TreskLuaUi.h"
#include "lua_api/TreskScriptClass.h"
#include "widgets/LookAndFeelBase.h"

#include <utility>

namespace
{
    // nil takes the override of that name away again; any other value is stored unchecked and
    // tested when the framework calls the method.
    void setMethod (LookAndFeelBase& look, const juce::String& name, const luabind::object& value)
    {
        look.setMethod (name, value);
    }

    void setImplementation (LookAndFeelBase& look, const luabind::object& value)
    {
        look.setImplementation (value);
    }

    /** A component for a look's result, made on the message thread: Lua's
        until a look hands it to the framework (once), deleted when the
        script lets go of it before. */
    template <class Result, class Object>
    TreskScriptHandles::Made<Result> made()
    {
        // The thread check comes before the allocation, so a call that it refuses leaves no
        // component behind.
        TreskLuaUi::requireMessageThread();
        return { new Object(), true };
    }

    // The drawables are only borrowed by the framework: they stay Lua's.
    template <class Object>
    TreskScriptHandles::Made<juce::Drawable> drawable()
    {
        TreskLuaUi::requireMessageThread();
        return { new Object() };
    }

    TreskScriptHandles::Made<juce::Label> createLabel()               { return made<juce::Label, juce::Label>(); }
    // Result is the type the handle has, Object the class really built: here a TextButton held as
    // a Button.
    TreskScriptHandles::Made<juce::Button> createTextButton()         { return made<juce::Button, juce::TextButton>(); }
    TreskScriptHandles::Made<juce::Button> createImageButton()        { return made<juce::Button, juce::ImageButton>(); }
    TreskScriptHandles::Made<juce::Button> createToggleButton()       { return made<juce::Button, juce::ToggleButton>(); }
    TreskScriptHandles::Made<juce::Drawable> createDrawableComposite() { return drawable<juce::DrawableComposite>(); }
    TreskScriptHandles::Made<juce::Drawable> createDrawableImage()     { return drawable<juce::DrawableImage>(); }
    TreskScriptHandles::Made<juce::Drawable> createDrawablePath()      { return drawable<juce::DrawablePath>(); }
    TreskScriptHandles::Made<juce::Drawable> createDrawableRectangle() { return drawable<juce::DrawableRectangle>(); }
    TreskScriptHandles::Made<juce::Drawable> createDrawableText()      { return drawable<juce::DrawableText>(); }

    // The image effects have no script class: the call fails before making one.
    void createDropShadowEffect()              { TreskLuaUi::unregisteredClass(); }
    void createGlowEffect()                    { TreskLuaUi::unregisteredClass(); }
}

void LLookAndFeel::wrapForLua (lua_State* L)
{
    using namespace luabind;

    TreskLuaArgs::installErrorHandler();

    // Without a name, module registers into the global table. The entries in scope are plain
    // functions of the class, so a script writes LookAndFeel.createLabel() and needs no instance.
    module (L)
    [
        TreskScriptHandles::scriptClass<LookAndFeelBase> ("LookAndFeel")
            .def (constructor<>())
            .def ("setMethod", &setMethod)
            .def ("setImplementation", &setImplementation)
            .scope
            [
                def ("createLabel", &createLabel),
                def ("createTextButton", &createTextButton),
                def ("createImageButton", &createImageButton),
                def ("createToggleButton", &createToggleButton),
                def ("createDropShadowEffect", &createDropShadowEffect),
                def ("createGlowEffect", &createGlowEffect),
                def ("createDrawableComposite", &createDrawableComposite),
                def ("createDrawableImage", &createDrawableImage),
                def ("createDrawablePath", &createDrawablePath),
                def ("createDrawableRectangle", &createDrawableRectangle),
                def ("createDrawableText", &createDrawableText)
            ]
    ];
}
