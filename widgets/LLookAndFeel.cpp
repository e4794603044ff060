#include "widgets/LLookAndFeel.h"

#include <luabind/luabind.hpp>

#include "lua_api/TreskLuaUi.h"
#include "widgets/LookAndFeelBase.h"

#include <utility>

namespace
{
    /** How Lua holds a look it made: once collected (on whichever script
        thread holds the state) the Lua values are released at once and the
        look itself is deleted on the message thread, where the components
        that use it paint. */
    class ScriptLook
    {
    public:
        explicit ScriptLook (LookAndFeelBase* made) : object (made) {}

        ScriptLook (const ScriptLook& other) noexcept : object (std::exchange (other.object, nullptr)) {}
        ScriptLook& operator= (const ScriptLook&) = delete;

        ~ScriptLook()
        {
            if (object == nullptr)
                return;

            object->releaseScriptReferences();
            TreskLuaUi::deleteOnMessageThread (object);
        }

        friend LookAndFeelBase* get_pointer (const ScriptLook& look) { return look.object; }

    private:
        mutable LookAndFeelBase* object;
    };

    void setMethod (LookAndFeelBase& look, const juce::String& name, const luabind::object& value)
    {
        look.setMethod (name, value);
    }

    void setImplementation (LookAndFeelBase& look, const luabind::object& value)
    {
        look.setImplementation (value);
    }

    // Components are made on the message thread only; none of them is Lua's.
    juce::Label* createLabel()                 { TreskLuaUi::requireMessageThread(); return new juce::Label(); }
    juce::Button* createTextButton()           { TreskLuaUi::requireMessageThread(); return new juce::TextButton(); }
    juce::Button* createImageButton()          { TreskLuaUi::requireMessageThread(); return new juce::ImageButton(); }
    juce::Button* createToggleButton()         { TreskLuaUi::requireMessageThread(); return new juce::ToggleButton(); }
    juce::Drawable* createDrawableComposite()  { TreskLuaUi::requireMessageThread(); return new juce::DrawableComposite(); }
    juce::Drawable* createDrawableImage()      { TreskLuaUi::requireMessageThread(); return new juce::DrawableImage(); }
    juce::Drawable* createDrawablePath()       { TreskLuaUi::requireMessageThread(); return new juce::DrawablePath(); }
    juce::Drawable* createDrawableRectangle()  { TreskLuaUi::requireMessageThread(); return new juce::DrawableRectangle(); }
    juce::Drawable* createDrawableText()       { TreskLuaUi::requireMessageThread(); return new juce::DrawableText(); }

    // The image effects have no script class: the call fails before making one.
    void createDropShadowEffect()              { TreskLuaUi::unregisteredClass(); }
    void createGlowEffect()                    { TreskLuaUi::unregisteredClass(); }
}

void LLookAndFeel::wrapForLua (lua_State* L)
{
    using namespace luabind;

    TreskLuaArgs::installErrorHandler();

    module (L)
    [
        class_<LookAndFeelBase, ScriptLook> ("LookAndFeel")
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
