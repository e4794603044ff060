/*
 * Builds, runs and closes the Lua engine of one panel. The constructor makes the method manager
 * and the settings mirror first and then, unless Lua is disabled, the state with its libraries,
 * classes and globals, in that order. runCode loads and calls a piece of code under the script
 * lock and keeps the text of a failure for getLastError. Code that has only a lua_State finds the
 * lock and the method manager through the state's registry. The destructor takes things down in an
 * order of its own, which the closing state depends on.
 */
#include "lua/TreskLuaManager.h"

extern "C"
{
#include <lua.h>
#include <lauxlib.h>
#include <lualib.h>
#include <lua-bitop.h>   // has no C linkage of its own
}

#include <luabind/luabind.hpp>
#include <luabind/class_info.hpp>

#include "foundation/TreskLog.h"
#include "foundation/TreskIds.h"
#include "lua/TreskLuaAudioConverter.h"
#include "lua/TreskLuaMemoryBlock.h"
#include "lua/TreskLuaMultiTimer.h"
#include "lua/TreskLuaPatterns.h"
#include "lua/TreskLuaRunWatch.h"
#include "lua/TreskLuaScriptThreads.h"
#include "lua/TreskLuaUtils.h"
#include "lua_api/LAffineTransform.h"
#include "lua_api/LAlertWindow.h"
#include "lua_api/LAttributedString.h"
#include "lua_api/LAudioFormatManager.h"
#include "lua_api/LAudioFormats.h"
#include "lua_api/LAudioSampleBuffer.h"
#include "lua_api/LColour.h"
#include "lua_api/LDrawable.h"
#include "lua_api/LFillType.h"
#include "lua_api/LFont.h"
#include "lua_api/LGlyphArrangement.h"
#include "lua_api/LGraphics.h"
#include "lua_api/LImage.h"
#include "lua_api/LJustification.h"
#include "lua_api/LLine.h"
#include "lua_api/LPath.h"
#include "lua_api/LPoint.h"
#include "lua_api/LRelativeCoordinate.h"
#include "lua_api/LTypeface.h"
#include "lua_api/LBigInteger.h"
#include "lua_api/LBubbleMessageComponent.h"
#include "lua_api/LComponent.h"
#include "lua_api/LModifierKeys.h"
#include "lua_api/LMouseCursor.h"
#include "lua_api/LMouseInputSource.h"
#include "lua_api/LButton.h"
#include "lua_api/LTextButton.h"
#include "lua_api/LToggleButton.h"
#include "lua_api/LPopupMenu.h"
#include "lua_api/LLabel.h"
#include "lua_api/LSlider.h"
#include "lua_api/LComponentPeer.h"
#include "lua_api/LComboBox.h"
#include "lua_api/LTextEditor.h"
#include "lua_api/LThread.h"
#include "lua_api/LThreadWithProgressWindow.h"
#include "lua_api/LKeyPress.h"
#include "lua_api/LFile.h"
#include "lua_api/LGlobalFunctions.h"
#include "lua_api/LMemoryBlock.h"
#include "lua_api/LMidiBuffer.h"
#include "lua_api/LMidiMessage.h"
#include "lua_api/LMouseEvent.h"
#include "lua_api/LRange.h"
#include "lua_api/LRectangle.h"
#include "lua_api/LSparseSet.h"
#include "lua_api/LStringArray.h"
#include "lua_api/LValueTree.h"
#include "lua_api/LInputStream.h"
#include "lua_api/LRandom.h"
#include "lua_api/LResult.h"
#include "lua_api/LTime.h"
#include "lua_api/LTimer.h"
#include "lua_api/LURL.h"
#include "lua_api/LValue.h"
#include "lua_api/LXmlElement.h"
#include "lua_api/LZipFile.h"
#include "lua_api/TreskLuaArguments.h"
#include "lua_api/TreskLuaLimits.h"
#include "lua_api/TreskLuaObjectWrapper.h"
#include "lua_api/TreskNative.h"
#include "lua_api/TreskScriptHandle.h"
#include "lua_usb/TreskLuaUsb.h"
#include "midi_devices/TreskMIDIDeviceManager.h"
#include "panel/TreskPanel.h"
#include "panel/TreskPanelResourceManager.h"

namespace
{
    /** The registry key of the engine's script lock. */
    constexpr const char* scriptLockKey = "tresk.scriptLock";
    // The registry is shared by all coroutines of a state, so a lookup under either key works from
    // whichever one is running.
    constexpr const char* methodManagerKey = "tresk.methodManager";

    /** The value at the index as text: empty unless a string or a number. */
    juce::String errorText (lua_State* L, int index)
    {
        // An error value can be a table or nil, which gives empty text. For a number,
        // lua_tolstring below turns the stack slot itself into a string.
        if (! lua_isstring (L, index))
            return {};

        size_t length = 0;
        auto* text = lua_tolstring (L, index, &length);
        return juce::String::fromUTF8 (text, (int) length);
    }

    /** Lua ends the program when an error finds no protected call; the
        error is logged and thrown to the program's caller instead. */
    int refusePanic (lua_State* L)
    {
        const auto text = errorText (L, -1);
        TreskLog::log ("TreskLuaManager: an error outside a protected call was refused: " + text, TreskLog::LuaError);
        // Lua calls exit as soon as a panic function returns, so this one has to leave by
        // throwing. The text is already copied out of the Lua stack.
        throw TreskLuaPanic (text.toStdString());
    }

    // The opener runs as a called Lua function with the library's name as its argument. No result
    // is kept, so an opener has to store its own table where scripts find it. The call is
    // unprotected: an error in it ends in the panic function.
    void openLibrary (lua_State* L, lua_CFunction opener, const char* name)
    {
        lua_pushcfunction (L, opener);
        lua_pushstring (L, name);
        lua_call (L, 1, 0);
    }
}

//==============================================================================
/** Keeps the engine's copy of treskLuaDisabled, so that no other thread reads
    the manager's tree, and hands later changes of treskLuaDebug to the method
    manager's trace flag. */
class TreskLuaManager::SettingsMirror : private juce::ValueTree::Listener
{
public:
    // The flag is filled before the constructor returns, because the engine tests it right after
    // making the mirror. treskLuaDebug is not read here, only when it changes.
    SettingsMirror (juce::ValueTree managerSettings, std::atomic<bool>& target, TreskLuaMethodManager& methodManager)
        : settings (managerSettings), flag (target), methods (methodManager)
    {
        update();
        settings.addListener (this);
    }

    ~SettingsMirror() override { settings.removeListener (this); }

private:
    // A tree without the property counts as Lua enabled.
    void update() { flag.store ((bool) settings.getProperty (TreskIds::treskLuaDisabled, false)); }

    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override
    {
        // A ValueTree listener also hears of changes in the subtrees, where a property of the same
        // name would mean something else.
        if (tree != settings)
            return;

        if (property == TreskIds::treskLuaDisabled)
            update();
        else if (property == TreskIds::treskLuaDebug)
            methods.setTraceCalls ((bool) settings.getProperty (TreskIds::treskLuaDebug, false));
    }

    // A handle to the same data as the manager's tree, not a copy of it. JUCE ties a listener to
    // the handle it was added to, so this member has to stay for as long as the mirror listens.
    juce::ValueTree settings;
    // Belongs to the engine. It is atomic because it is written by whichever thread changes the
    // settings and read by others.
    std::atomic<bool>& flag;
    TreskLuaMethodManager& methods;
};

//==============================================================================
TreskLuaManager::TreskLuaManager (TreskPanel& p, TreskLuaHost& h)
    : managerTree (TreskIds::luaManager),
      owner (p),
      host (h)
{
    // Comes first: the mirror keeps a reference to it, and createState stores its address in the
    // registry.
    methodManager = std::make_unique<TreskLuaMethodManager> (*this);
    // Has to precede the test below, since the mirror's constructor is what loads luaDisabled from
    // the settings.
    settingsMirror = std::make_unique<SettingsMirror> (host.getManagerTree(), luaDisabled, *methodManager);

    if (luaDisabled.load())
    {
        TreskLog::log ("TreskLuaManager::ctor, lua is disabled", TreskLog::Info);
    }
    else
    {
        createState();
        managerTree.addListener (this);

        // These objects have to exist before setGlobals, which hands their bare addresses to Lua.
        multiTimer = std::make_unique<TreskLuaMultiTimer> (*this);
        audioFormatManager = std::make_unique<LAudioFormatManager>();
        audioFormatManager->registerBasicFormats();
        audioConverter = std::make_unique<TreskLuaAudioConverter>();
        utils = std::make_unique<TreskLuaUtils>();

        LGlobalFunctions::wrapForLua (luaState);
        TreskLuaObjectWrapper::wrapForLua (luaState);
        wrapJuceClasses (luaState);
        // Runs after the framework's classes because luabind needs a base class registered before
        // a class that names it as its base.
        for (auto registration : host.getScriptClassRegistrations())
            registration (luaState);
        // Comes after all the registrations: luabind can turn a C++ pointer into a Lua value only
        // if its class is known to the state.
        setGlobals();

        // Made last, when the state already has its classes and globals.
        debugger = owner.createLuaDebugger (*this);
    }

    // Done with Lua disabled too, so the methods are part of the engine's tree either way. With
    // Lua enabled the engine is already a listener, so it is notified of this child.
    managerTree.appendChild (methodManager->getManagerTree(), nullptr);
}

TreskLuaManager::~TreskLuaManager()
{
    // No thread a script started outlives the state, nor keeps the close waiting.
    if (scriptThreads != nullptr)
        scriptThreads->closeAll();

    // The mirror refers to the method manager and would call it on a settings change, so it has to
    // go first.
    settingsMirror.reset();
    methodManager.reset();

    // The objects released in this block were made only together with a state; an engine built
    // with Lua disabled skips it.
    if (luaState != nullptr)
    {
        utils.reset();
        audioConverter.reset();
        managerTree.removeListener (this);
        multiTimer.reset();
        audioFormatManager.reset();
        {
            // The finalizers the close runs are watched.
            const TreskLuaRunWatch::ClosingRun run;
            lua_close (luaState);
        }
        luaState = nullptr;
        // The debugger and the native object are released only after the close, because finalizers
        // that run during it can still reach the native object through its global.
        debugger.reset();
        native.reset();
    }
}

void TreskLuaManager::createState()
{
    auto* L = luaL_newstate();
    luaState = L;
    // Set before the libraries are opened: their openers run unprotected, and without a panic
    // function an error there would end the program.
    lua_atpanic (L, &refusePanic);

    openLibrary (L, luaopen_base, "");
    openLibrary (L, luaopen_package, LUA_LOADLIBNAME);
    openLibrary (L, luaopen_table, LUA_TABLIBNAME);
    openLibrary (L, luaopen_io, LUA_IOLIBNAME);
    openLibrary (L, luaopen_os, LUA_OSLIBNAME);
    openLibrary (L, luaopen_string, LUA_STRLIBNAME);
    openLibrary (L, luaopen_math, LUA_MATHLIBNAME);
    openLibrary (L, luaopen_debug, LUA_DBLIBNAME);
    // Kept after the string library's opener, which fills the string table with Lua's own
    // functions and would overwrite replacements put there earlier.
    TreskLuaPatterns::install (L);   // matching that the watch reaches
    openLibrary (L, luaopen_bit, "bit");
    TreskLuaLimits::guardHexDigits (L);
    openLibrary (L, luaopen_usb, "usb");

    // luabind keeps its class registry in the state, so this has to come before any class is
    // registered.
    luabind::open (L);
    TreskLuaArgs::installErrorHandler();
    TreskLuaArgs::guardOperators (L);
    TreskLuaArgs::guardClassTables (L);
    TreskScriptHandles::guardInstances (L);
    luabind::bind_class_info (L);
    // luabind calls this handler when one of its protected calls fails, while the failing function
    // is still on the stack. The setting is global to luabind, not to this state. runCode calls
    // lua_pcall itself and does not use it.
    luabind::set_pcall_callback (&add_file_and_line);

    // Code that reaches the state without the engine (look-and-feel
    // overrides) finds its lock here.
    lua_pushlightuserdata (L, &getLock());
    // lua_setfield pops the value it stores, so the stack stays balanced. Light userdata is a bare
    // address: Lua neither owns nor frees what it points to.
    lua_setfield (L, LUA_REGISTRYINDEX, scriptLockKey);
    lua_pushlightuserdata (L, methodManager.get());
    lua_setfield (L, LUA_REGISTRYINDEX, methodManagerKey);

    scriptThreads = std::make_shared<TreskLuaScriptThreads> (getLock(), L);
    scriptThreads->install();
}

TreskScriptLock* TreskLuaManager::findScriptLock (lua_State* L)
{
    if (L == nullptr)
        return nullptr;

    // In a state where the key was never set the field is nil, for which lua_touserdata returns
    // null; callers have to expect that. The pop leaves the stack as it was found.
    lua_getfield (L, LUA_REGISTRYINDEX, scriptLockKey);
    auto* lock = static_cast<TreskScriptLock*> (lua_touserdata (L, -1));
    lua_pop (L, 1);
    return lock;
}

TreskLuaMethodManager* TreskLuaManager::findMethodManager (lua_State* L)
{
    if (L == nullptr)
        return nullptr;

    // Works like findScriptLock, with the same null result for a state that lacks the key.
    lua_getfield (L, LUA_REGISTRYINDEX, methodManagerKey);
    auto* manager = static_cast<TreskLuaMethodManager*> (lua_touserdata (L, -1));
    lua_pop (L, 1);
    return manager;
}

void TreskLuaManager::setGlobals()
{
    native = host.createNativeObject();

    auto globals = luabind::globals (luaState);
    // luabind takes no ownership of a raw pointer. The objects stay with the engine, the panel or
    // the host, and a script that overwrites one of these globals drops only its own reference.
    globals["panel"] = &owner;
    globals["utils"] = utils.get();
    globals["timer"] = multiTimer.get();
    globals["afm"] = audioFormatManager.get();
    globals["atc"] = &host.getAudioThumbnailCache();
    globals["converter"] = audioConverter.get();
    globals["resources"] = &owner.getResourceManager();
    globals["native"] = native.get();
    globals["devices"] = &host.getMidiDeviceManager();
}

//==============================================================================
bool TreskLuaManager::runCode (const juce::String& code, const juce::String& chunkName)
{
    // The state is null when the engine was built with Lua disabled; the second test covers an
    // engine whose setting changed later.
    if (luaState == nullptr || isLuaDisabled())
        return false;

    // Decided before any code is loaded: while this holds, the call is refused and the state is
    // left untouched.
    if (methodManager->isPausedHere())
    {
        const juce::String message (pausedRefusal);
        TreskLog::log (message, TreskLog::LuaError);

        // lastError can be copied by another thread through getLastError, so the lock is needed
        // for this assignment too.
        const TreskScriptLock::ScopedLockType sl (getLock());
        lastError = message;
        return false;
    }

    // Held from the load to the last use of the error text, since a Lua state and its stack must
    // not be used by two threads at once.
    const TreskScriptLock::ScopedLockType sl (getLock());
    auto* L = luaState;

    const auto name = chunkName.isEmpty() ? juce::String ("_runtime") : chunkName;
    // The length is in UTF-8 bytes, not characters; a character count would cut off code that
    // contains other than ASCII text.
    auto status = luaL_loadbuffer (L, code.toRawUTF8(), code.getNumBytesAsUTF8(), name.toRawUTF8());

    // Skipped after a syntax error. Both steps leave their message on top of the stack, so one
    // path below serves both. The call passes no arguments, drops any results and has no message
    // handler.
    if (status == 0)
        status = lua_pcall (L, 0, 0, 0);

    // Success does not clear lastError: it tells of the latest failure, not of the latest run.
    if (status == 0)
        return true;

    // The text is copied before the pop, after which Lua may collect the string. Without the pop
    // each failed run would leave one more value on the stack.
    const auto message = "ERROR: " + errorText (L, -1);
    lua_pop (L, 1);

    TreskLog::log (message, TreskLog::LuaError);
    lastError = message;
    return false;
}

void TreskLuaManager::restoreState (const juce::ValueTree& savedTree)
{
    const auto savedMethods = savedTree.getChildWithName (TreskIds::luaManagerMethods);
    if (savedMethods.isValid())
        methodManager->restoreState (savedMethods);

    // Called even when the saved tree has no methods, and after the saved ones are in place.
    methodManager->restoreUtilityMethods();
}

juce::String TreskLuaManager::getLastError() const
{
    // The copy returned is made while the lock is held, so a run on another thread cannot change
    // the string midway.
    const TreskScriptLock::ScopedLockType sl (methodManager->getLock());
    return lastError;
}

bool TreskLuaManager::isMethodNameNone (const juce::String& methodName)
{
    // The comparison is exact: other spacing or case counts as a real method name.
    return methodName.isEmpty() || methodName == "-- None";
}

//==============================================================================
int add_file_and_line (lua_State* L)
{
    lua_Debug record;

    // Level 0 is this handler and level 1 the function that was running when the error arose. If
    // that is a C function, such as Lua's own error, the line reported further down is -1.
    if (lua_getstack (L, 1, &record) == 0)
    {
        TreskLog::log ("add_file_and_line() failed at lua_getstack, unknown error occured", TreskLog::LuaError);
        return 0;
    }

    // S fills short_src and what, l the current line, n name and namewhat.
    lua_getinfo (L, "Sln", &record);

    // Takes the original message off the stack, to be replaced by the longer text. An error value
    // that is neither string nor number leaves this part empty.
    const auto message = errorText (L, -1);
    lua_pop (L, 1);

    juce::String text;
    text << "\nAt line [" << record.currentline << "]: " << record.short_src << "\n";

    // Lua cannot name every function, a main chunk for instance; name is then null and these lines
    // are left out.
    if (record.name != nullptr)
        text << "What: " << juce::String (record.what)
             << "\nNamewhat: " << juce::String (record.namewhat)
             << "\nName: " << juce::String (record.name);

    text << "\nError message: " << message;

    // The one value returned becomes the error value that the failed call hands to its caller.
    lua_pushlstring (L, text.toRawUTF8(), text.getNumBytesAsUTF8());
    return 1;
}

//==============================================================================
void TreskLuaManager::wrapJuceCoreClasses (lua_State* L)
{
    using namespace luabind;

    // The numbers at the line ends follow the order of registration. Keep that order when adding a
    // class: a base has to come before the classes derived from it.
    LBigInteger::wrapForLua (L);                                              //  4 big integers
    LXmlElement::wrapForLua (L);                                              //  5 XML
    LFile::wrapForLua (L);                                                    //  6 files
    LMemoryBlock::wrapForLua (L);                                             //  7 memory blocks
    LMidiMessage::wrapForLua (L);                                             //  8 MIDI messages
    LMidiBuffer::wrapForLua (L);                                              //  9 MIDI buffers
    LStringArray::wrapForLua (L);                                             // 10 text
    LResult::wrapForLua (L);                                                  // 11 results
    LTime::wrapForLua (L);                                                    // 12 time
    LURL::wrapForLua (L);                                                     // 13 URLs
    LValue::wrapForLua (L);                                                   // 14 values
    LTimer::wrapForLua (L);                                                   // 15 timers
    LTypeface::wrapForLua (L);                                                // 16 typefaces
    LFont::wrapForLua (L);                                                    // 17 fonts
    LZipFile::wrapForLua (L);                                                 // 18 zip files
    // A second registration from LMemoryBlock, apart from the one for the blocks themselves.
    LMemoryBlock::wrapMemoryInputStreamForLua (L);                            // 19 memory input streams
    LInputStream::wrapForLua (L);                                             // 20 input streams
    LRange::wrapForLua (L);                                                   // 21 ranges
    LSparseSet::wrapForLua (L);                                               // 22 sparse sets
    LAudioFormats::wrapForLua (L);                                            // 23 audio formats
    LAudioFormatManager::wrapForLua (L);                                      // 24 audio reading and thumbnails
    LAudioSampleBuffer::wrapForLua (L);                                       // 25 audio buffers
    // Registered without a constructor or members: scripts can hold such a value and pass it on,
    // but neither make one nor look inside.
    module (L) [ class_<juce::BorderSize<int>> ("BorderSize") ];              // 26 border sizes
}

// Number 48 comes from the host's list, which the constructor runs only after this function has
// returned. No class registered here, not even 49 to 62, can therefore rely on it while it is
// being registered.
void TreskLuaManager::wrapJuceClasses (lua_State* L)
{
    using luabind::module;

    wrapJuceCoreClasses (L);
    LAffineTransform::wrapForLua (L);                                         // 27 affine transforms
    LFillType::wrapForLua (L);                                                // 28 fills
    LColour::wrapForLua (L);                                                  // 29 colours
    // Precedes the buttons, labels, sliders and other widgets, so that any of them can name it as
    // its base.
    LComponent::wrapForLua (L);                                               // 30 components
    LGraphics::wrapForLua (L);                                                // 31 graphics contexts
    LImage::wrapForLua (L);                                                   // 32 images
    LJustification::wrapForLua (L);                                           // 33 justification
    LLine::wrapForLua (L);                                                    // 34 lines
    LModifierKeys::wrapForLua (L);                                            // 35 modifier keys
    LMouseEvent::wrapForLua (L);                                              // 36 mouse events
    LMouseCursor::wrapForLua (L);                                             // 37 mouse cursors
    LMouseInputSource::wrapForLua (L);                                        // 38 mouse input sources
    LPath::wrapForLua (L);                                                    // 39 strokes and paths
    LPoint::wrapForLua (L);                                                   // 40 points
    // Comes before the text and toggle buttons for the same reason.
    LButton::wrapForLua (L);                                                  // 41 buttons
    LTextButton::wrapForLua (L);                                              // 42 text buttons
    LToggleButton::wrapForLua (L);                                            // 43 toggle buttons
    LPopupMenu::wrapForLua (L);                                               // 44 popup menus
    LRandom::wrapForLua (L);                                                  // 45 random numbers
    LRectangle::wrapForLua (L);                                               // 46 rectangles
    LValueTree::wrapForLua (L);                                               // 47 property trees
                                                                              // 48 script look-and-feel: from the host
    LLabel::wrapForLua (L);                                                   // 49 labels
    LSlider::wrapForLua (L);                                                  // 50 sliders
    LBubbleMessageComponent::wrapForLua (L);                                  // 51 bubble messages
    LAttributedString::wrapForLua (L);                                        // 52 attributed strings
    LComponentPeer::wrapForLua (L);                                           // 53 component peers
    LGlyphArrangement::wrapForLua (L);                                        // 54 glyph arrangements
    LDrawable::wrapForLua (L);                                                // 55 drawables
    LRelativeCoordinate::wrapForLua (L);                                      // 56 relative geometry
    LAlertWindow::wrapForLua (L);                                             // 57 alert windows
    LComboBox::wrapForLua (L);                                                // 58 combo boxes
    LTextEditor::wrapForLua (L);                                              // 59 text editors
    LKeyPress::wrapForLua (L);                                                // 60 key presses
    LThread::wrapForLua (L);                                                  // 61 locks and threads
    LThreadWithProgressWindow::wrapForLua (L);                                // 62 progress-window threads
}
