/*
 * Lets scripts build and run an alert window of their own, or show one of the dialog service's
 * ready boxes. LAlertWindow bounds the text it takes and follows custom components, because JUCE's
 * window holds them by plain pointer. The binding functions keep the Lua side: two weakly keyed
 * registry tables hold each window's modal handler and the Lua values of its components. These
 * functions read the window from stack index 1, so they work only when called directly as bound
 * methods.
 */
#include "lua_api/LAlertWindow.h"

extern "C"
{
#include <lua.h>
}

#include <luabind/luabind.hpp>
#include <luabind/detail/pcall.hpp>

#include "foundation/TreskAlertLayout.h"
#include "foundation/TreskDialogs.h"
#include "lua/TreskLuaWeakTable.h"
#include "lua_api/TreskLuaLimits.h"
#include "lua_api/TreskLuaUi.h"
#include "lua_api/TreskScriptClass.h"

#include <algorithm>

LAlertWindow::LAlertWindow (const juce::String& title, const juce::String& message, juce::MessageBoxIconType icon)
    : juce::AlertWindow (title, message, icon, nullptr)
{
}

// Followed components can outlive the window and would otherwise call a listener that is gone.
// Those deleted earlier have already left the list through componentBeingDeleted.
LAlertWindow::~LAlertWindow()
{
    for (auto* component : followed)
        component->removeComponentListener (this);
}

// The numbers are those of the script class's constants, so the two lists have to change together.
// 0 takes the default branch.
juce::MessageBoxIconType LAlertWindow::iconFor (double scriptIcon)
{
    switch (TreskLuaArgs::clamped (scriptIcon, 0, 3))
    {
        case 1:  return juce::MessageBoxIconType::QuestionIcon;
        case 2:  return juce::MessageBoxIconType::WarningIcon;
        case 3:  return juce::MessageBoxIconType::InfoIcon;
        default: return juce::MessageBoxIconType::NoIcon;
    }
}

void LAlertWindow::addBoundedTextBlock (const juce::String& text)
{
    // The limit applies to the sum of the window's text blocks: with 800 characters already there,
    // a block of 200 is checked as 1000. Adding as double keeps the sum from overflowing an int.
    const auto length = (double) textBlockLength + text.length();

    if (length > TreskLuaLimits::maxAlertTextLength)
        TreskLuaArgs::outOfRange ("AlertWindow:addTextBlock", "text length", length);

    addTextBlock (text);
    // Counted after the block has been added, so a block that is refused does not use up any of
    // the limit.
    textBlockLength = (int) length;
}

void LAlertWindow::checkTitle (const juce::String& title, const char* where)
{
    if (title.length() > TreskLuaLimits::maxAlertTextLength)
        TreskLuaArgs::outOfRange (where, "title length", title.length());
}

void LAlertWindow::addProgressBar (double initialValue)
{
    // Only NaN differs from itself, so NaN starts the bar at 0 and other values pass unchanged.
    // JUCE's progress bar keeps a reference to the number it is given, so the elements of
    // progressValues must not move or go away while the window has its bars.
    progressValues.push_back (initialValue != initialValue ? 0.0 : initialValue);
    addProgressBarComponent (progressValues.back());
}

// A component can be added more than once. It is followed once, while the window lists it once per
// call.
void LAlertWindow::addFollowedComponent (juce::Component* component)
{
    if (std::find (followed.begin(), followed.end(), component) == followed.end())
    {
        followed.push_back (component);
        component->addComponentListener (this);
    }

    addCustomComponent (component);
}

void LAlertWindow::removeFollowedComponent (int index)
{
    // Fetched before the removal, after which the index may mean another component. An index out
    // of range gives null and changes nothing.
    auto* component = getCustomComponent (index);
    if (component == nullptr)
        return;

    removeCustomComponent (index);

    for (int i = getNumCustomComponents(); --i >= 0;)
        if (getCustomComponent (i) == component)
            return;   // added twice: still held

    // Reached when the window's last entry for the component is gone; following it has to last
    // until then.
    followed.erase (std::remove (followed.begin(), followed.end(), component), followed.end());
    component->removeComponentListener (this);
}

void LAlertWindow::componentBeingDeleted (juce::Component& component)
{
    // Deleted elsewhere (a bubble that removed itself): the window's lists
    // would keep its pointer.
    followed.erase (std::remove (followed.begin(), followed.end(), &component), followed.end());

    // Counting down keeps the index within the list as entries go, and the loop runs to the end
    // because the component may be listed more than once.
    for (int index = getNumCustomComponents(); --index >= 0;)
        if (getCustomComponent (index) == &component)
            removeCustomComponent (index);
}

//==============================================================================
namespace AlertWindowBindings
{
    using Icon = juce::MessageBoxIconType;

    // Registry keys: tables weakly keyed by a window's Lua value.
    char handlersKey;
    // The value for each window is an ordinary table from a component's address to its Lua value,
    // so the components stay alive as long as the window's entry does.
    char componentsKey;

    /** Pushes the table of the custom components the window at index 1
        keeps (made when asked to). */
    bool pushKeptComponents (lua_State* L, bool make)
    {
        // Returns true with the table on top of the stack, or false with nothing pushed. The
        // caller pops the table.
        TreskLuaWeakTable::push (L, &componentsKey);
        lua_pushvalue (L, 1);
        lua_rawget (L, -2);

        if (! lua_istable (L, -1) && make)
        {
            lua_pop (L, 1);
            lua_newtable (L);
            lua_pushvalue (L, 1);
            lua_pushvalue (L, -2);
            // The stack is now the weak table, the new table, the window and the new table again,
            // so -4 is the weak table. The set leaves one copy of the new table for the caller.
            lua_rawset (L, -4);
        }

        lua_remove (L, -2);

        if (lua_istable (L, -1))
            return true;

        lua_pop (L, 1);
        return false;
    }

    /** The Lua value a script added the component as, or nil. */
    luabind::object keptComponent (lua_State* L, juce::Component* component, bool forget)
    {
        luabind::object result;

        // A null component, as for an index out of range, gives nil, and so does a window that
        // keeps nothing.
        if (component == nullptr || ! pushKeptComponents (L, false))
            return result;

        lua_pushlightuserdata (L, component);
        lua_rawget (L, -2);
        // The object holds a reference of its own, so the value survives the pop and the clearing
        // of its entry below.
        result = luabind::object (luabind::from_stack (L, -1));
        lua_pop (L, 1);

        if (forget)
        {
            lua_pushlightuserdata (L, component);
            lua_pushnil (L);
            lua_rawset (L, -3);
        }

        lua_pop (L, 1);
        return result;
    }

    // Reads the error on top of the stack and leaves it there for the caller to pop. A number
    // counts as text; a table or nil gives an empty string.
    juce::String errorText (lua_State* L)
    {
        if (! lua_isstring (L, -1))
            return {};

        size_t length = 0;
        auto* text = lua_tolstring (L, -1, &length);
        return juce::String::fromUTF8 (text, (int) length);
    }

    // Throws a C++ exception instead of calling lua_error, so the strings and objects of the
    // functions it passes through are destroyed normally.
    [[noreturn]] void fail (const juce::String& text)
    {
        TreskLuaArgs::installErrorHandler();
        throw TreskLuaArgumentError (text.toStdString());
    }

    /** What the constructor makes: checked for the thread and a display first. */
    struct ScriptAlertWindow : LAlertWindow
    {
        ScriptAlertWindow (const juce::String& title, const juce::String& message, double icon)
            : LAlertWindow (checkedTitle (title), message, iconFor (icon)) {}

        static const juce::String& checkedTitle (const juce::String& title)
        {
            // Called for the base class's argument, so both checks run before any part of the
            // window is made.
            const auto& checked = TreskLuaUi::checkedForWindow (title, "AlertWindow:AlertWindow");
            checkTitle (checked, "AlertWindow:AlertWindow");
            return checked;
        }
    };

    //==============================================================================
    // Texts the window lays out: the title and text blocks in balanced lines
    // (the framework cuts the message), the others as labels and editors are.
    using TreskLuaUi::checkLaidOut;
    using TreskLuaUi::requireMessageThread;

    void addTextBlock (LAlertWindow& window, const juce::String& text)
    {
        requireMessageThread();
        window.addBoundedTextBlock (text);
    }

    void addButton (LAlertWindow& window, const juce::String& text, TreskLuaUi::Int result, const juce::KeyPress& key,
                    const juce::KeyPress& otherKey)
    {
        requireMessageThread();
        // Checked before the window gets the text, since adding a button makes the window lay
        // itself out.
        checkLaidOut (text, "AlertWindow:addButton");
        window.addButton (text, result, key, otherKey);
    }

    void addTextEditor (LAlertWindow& window, const juce::String& name, const juce::String& contents,
                        const juce::String& label, bool password)
    {
        requireMessageThread();
        // The name is not checked here: it is what scripts later pass to getTextEditor and
        // getTextEditorContents to find the field.
        checkLaidOut (contents, "AlertWindow:addTextEditor", true);
        checkLaidOut (label, "AlertWindow:addTextEditor");
        window.addTextEditor (name, contents, label, password);
    }

    void addComboBox (LAlertWindow& window, const juce::String& name, const juce::StringArray& items,
                      const juce::String& label)
    {
        requireMessageThread();

        // All items and the label are checked before the box is made, so the window is not touched
        // until they have been looked at.
        for (auto& item : items)
            checkLaidOut (item, "AlertWindow:addComboBox");

        checkLaidOut (label, "AlertWindow:addComboBox");
        window.addComboBox (name, items, label);
    }

    // The handler is taken from stack index 2, because luabind gives a lua_State parameter no
    // place among the script's arguments. A second call replaces the handler, and nil removes it.
    void setModalHandler (LAlertWindow&, lua_State* L, const luabind::object&)
    {
        TreskLuaUi::requireMessageThread();
        TreskLuaWeakTable::push (L, &handlersKey);
        lua_pushvalue (L, 1);
        lua_pushvalue (L, 2);
        lua_rawset (L, -3);
        lua_pop (L, 1);
    }

    /** The modal loop, then the handler with the result and the window;
        its error is the script's once the window is closed. */
    int runModalLoop (LAlertWindow& window, lua_State* L)
    {
        TreskLuaUi::requireMessageThread();

        // Both layout steps come before the loop, which does not return until the window is
        // dismissed.
        TreskAlertLayout::keepFieldsClearOfIcon (window);
        TreskAlertLayout::focusTextFieldsFirst (window);
        const int result = window.runModalLoop();
        window.setVisible (false);

        // Looked up after the loop, so a handler set or replaced while the window was open is the
        // one that runs. The window is hidden by then.
        TreskLuaWeakTable::push (L, &handlersKey);
        lua_pushvalue (L, 1);
        lua_rawget (L, -2);
        lua_remove (L, -2);

        if (lua_isnil (L, -1))
        {
            lua_pop (L, 1);
            return result;
        }

        lua_pushnumber (L, result);
        lua_pushvalue (L, 1);

        // The handler gets the result and the window, and what it returns is dropped. A handler
        // that cannot be called fails here too, with Lua's own message.
        if (luabind::detail::pcall (L, 2, 0) != 0)
        {
            // Copied before the pop, after which Lua may free the string.
            const auto text = errorText (L);
            lua_pop (L, 1);
            fail (text);
        }

        return result;
    }

    void addProgressBarComponent (LAlertWindow& window, double value)
    {
        TreskLuaUi::requireMessageThread();
        window.addProgressBar (value);
    }

    /** Only a component the script made: the window keeps it by pointer,
        so its Lua value stays with the window's. */
    void addCustomComponent (LAlertWindow& window, lua_State* L, juce::Component* component)
    {
        TreskLuaUi::requireMessageThread();

        if (component == nullptr)
            fail ("AlertWindow:addCustomComponent: a component is needed");

        // A component that Lua does not own could not be kept alive by holding its Lua value. The
        // window itself or one of its parents would make a component its own ancestor.
        if (! TreskLuaUi::isOwnedByLua (component) || component == &window || component->isParentOf (&window))
            fail ("AlertWindow:addCustomComponent: only a component that the script made can be added");

        // The Lua value is stored before the window gets the pointer. Adding the same component
        // again writes the same key.
        pushKeptComponents (L, true);
        lua_pushlightuserdata (L, component);
        lua_pushvalue (L, 2);
        lua_rawset (L, -3);
        lua_pop (L, 1);

        window.addFollowedComponent (component);
    }

    // The script gets back the very value it added, not a new wrapper around the pointer. An index
    // out of range gives nil.
    luabind::object getCustomComponent (LAlertWindow& window, lua_State* L, TreskLuaUi::Int index)
    {
        TreskLuaUi::requireMessageThread();
        return keptComponent (L, window.getCustomComponent (index), false);
    }

    /** The component as the script added it; the window lets go of it. */
    luabind::object removeCustomComponent (LAlertWindow& window, lua_State* L, TreskLuaUi::Int index)
    {
        TreskLuaUi::requireMessageThread();
        auto* component = window.getCustomComponent (index);
        // Fetched first: once the entry is cleared, this object may hold the last reference, and
        // it keeps the component from being collected while the window removes it.
        auto kept = keptComponent (L, component, true);

        if (component != nullptr)
            window.removeFollowedComponent (index);

        return kept;
    }

    //==============================================================================
    // The class functions: the dialog service's boxes.

    void showMessageBox (double icon, const juce::String& title, const juce::String& message, const juce::String& button)
    {
        TreskLuaUi::requireMessageThread();
        TreskDialogs::get().showModalBox (LAlertWindow::iconFor (icon), title, message, { button });
    }

    void showMessageBoxAsync (double icon, const juce::String& title, const juce::String& message,
                              const juce::String& button)
    {
        // Captured by value, because the box may be shown after this call has returned and its
        // arguments are gone.
        const auto show = [type = LAlertWindow::iconFor (icon), title, message, button]
        {
            TreskDialogs::get().showMessageBoxAsync (type, title, message, button);
        };

        // Scripts on other threads may call this, since it does not wait for an answer: there the
        // box is queued for the message thread and the script goes on.
        if (TreskLuaUi::onMessageThread())
            show();
        else
            juce::MessageManager::callAsync (show);
    }

    bool showOkCancelBox (double icon, const juce::String& title, const juce::String& message,
                          const juce::String& first, const juce::String& second)
    {
        TreskLuaUi::requireMessageThread();
        return TreskDialogs::get().showOkCancelBox (LAlertWindow::iconFor (icon), title, message, first, second);
    }

    /** 1 for the first button, 2 for the second, 0 for the third or a
        dismissal. */
    int showYesNoCancelBox (double icon, const juce::String& title, const juce::String& message,
                            const juce::String& first, const juce::String& second, const juce::String& third)
    {
        TreskLuaUi::requireMessageThread();
        const int result = TreskDialogs::get().showModalBox (LAlertWindow::iconFor (icon), title, message,
                                                             { first, second, third });
        // Only the first two buttons keep their numbers; a result of 3, for example, becomes 0.
        return result == 1 || result == 2 ? result : 0;
    }

    bool showNativeDialogBox (const juce::String& title, const juce::String& message, bool withCancel)
    {
        TreskLuaUi::requireMessageThread();
        auto& dialogs = TreskDialogs::get();

        // With a cancel button the answer is true or false. Without one, the box gives true
        // however it was closed.
        if (withCancel)
            return dialogs.showOkCancelBox (Icon::NoIcon, title, message, "OK", "Cancel");

        dialogs.showModalBox (Icon::NoIcon, title, message, { "OK" });
        return true;
    }

    /** A question with the field "userInput": the result (1 for the first
        button, 0 for the second) and the text go to the table's 1 and 2. */
    void queryText (double icon, const juce::String& title, const juce::String& message, const juce::String& initial,
                    const juce::String& label, const juce::String& first, const juce::String& second,
                    bool passwordField, const luabind::object& results)
    {
        TreskLuaUi::requireMessageThread();

        // Checked before the question appears, so nobody types an answer that has nowhere to go.
        // The wording follows Lua's own: nil gives "attempt to index a nil value".
        if (luabind::type (results) != LUA_TTABLE)
        {
            auto* L = results.interpreter();
            fail (juce::String ("attempt to index a ") + lua_typename (L, luabind::type (results)) + " value");
        }

        const auto answer = TreskDialogs::get().showTextQuestion (LAlertWindow::iconFor (icon), title, message,
                                                                  "userInput", label, initial, { first, second },
                                                                  {}, passwordField, false);
        // Written once the question is closed; other keys of the table stay as they are.
        luabind::object table (results);
        table[1] = answer.result;
        table[2] = answer.text.toStdString();   // a Lua string, as every text a framework member gives
    }
}

void LAlertWindow::wrapForLua (lua_State* L)
{
    using namespace luabind;
    using namespace AlertWindowBindings;
    using A = juce::AlertWindow;

    TreskLuaArgs::installErrorHandler();

    // JAlertWindow has no constructor for scripts. It is registered first because luabind has to
    // know a base class before a class that names it in bases; for the same reason juce::Component
    // has to be registered before this function runs.
    module (L)
    [
        class_<A> ("JAlertWindow"),
        TreskScriptHandles::scriptClass<LAlertWindow, bases<A, juce::Component>, ScriptAlertWindow> ("AlertWindow")
            .def (constructor<const juce::String&, const juce::String&, double>())
            .enum_ ("constants")
            [
                value ("NoIcon", 0),
                value ("QuestionIcon", 1),
                value ("WarningIcon", 2),
                value ("InfoIcon", 3)
            ]
            .scope
            [
                def ("showMessageBox", &AlertWindowBindings::showMessageBox),
                def ("showMessageBoxAsync", &AlertWindowBindings::showMessageBoxAsync),
                def ("showOkCancelBox", &AlertWindowBindings::showOkCancelBox),
                def ("showYesNoCancelBox", &AlertWindowBindings::showYesNoCancelBox),
                def ("showNativeDialogBox", &AlertWindowBindings::showNativeDialogBox),
                def ("queryText", &AlertWindowBindings::queryText)
            ]
            .def ("getAlertType", TRESK_UI (&A::getAlertType))
            .def ("setMessage", TRESK_UI (&A::setMessage))
            .def ("addButton", &AlertWindowBindings::addButton)
            .def ("getNumButtons", TRESK_UI (&A::getNumButtons))
            .def ("triggerButtonClick", TRESK_UI (&A::triggerButtonClick))
            .def ("setEscapeKeyCancels", TRESK_UI (&A::setEscapeKeyCancels))
            .def ("addTextEditor", &AlertWindowBindings::addTextEditor)
            .def ("getTextEditorContents", TRESK_UI (&A::getTextEditorContents))
            .def ("getTextEditor", TRESK_UI (&A::getTextEditor))
            .def ("addComboBox", &AlertWindowBindings::addComboBox)
            .def ("getComboBoxComponent", TRESK_UI (&A::getComboBoxComponent))
            .def ("addTextBlock", &AlertWindowBindings::addTextBlock)
            .def ("addProgressBarComponent", &AlertWindowBindings::addProgressBarComponent)
            .def ("addCustomComponent", &AlertWindowBindings::addCustomComponent)
            .def ("getNumCustomComponents", TRESK_UI (&A::getNumCustomComponents))
            .def ("getCustomComponent", &AlertWindowBindings::getCustomComponent)
            .def ("removeCustomComponent", &AlertWindowBindings::removeCustomComponent)
            .def ("containsAnyExtraComponents", TRESK_UI (&A::containsAnyExtraComponents))
            .def ("setModalHandler", &AlertWindowBindings::setModalHandler)
            .def ("runModalLoop", &AlertWindowBindings::runModalLoop)
            .def ("exitModalState", TRESK_UI (&juce::Component::exitModalState))
    ];
}
