#include "TreskEditorCommandFixture.h"
#include "TreskTestWindowContent.h"

#include "app/TreskChildWindow.h"
#include "app/TreskLogViewer.h"
#include "app/TreskManagerWindowManager.h"
#include "app/TreskPanelWindowManager.h"
#include "foundation/NamedColourTable.h"
#include "foundation/TreskFontManager.h"
#include "lua/TreskLuaManager.h"
#include "lua/TreskLuaMethodManager.h"
#include "lua_editor/GenericCodeEditorComponent.h"
#include "lua_editor/TreskKeepMethodsOpened.h"
#include "lua_editor/TreskLuaMethodCodeEditor.h"
#include "lua_editor/TreskLuaMethodCodeEditorSettings.h"
#include "lua_editor/TreskLuaMethodEditArea.h"
#include "lua_editor/TreskLuaMethodEditor.h"
#include "lua_editor/TreskLuaMethodEditorTabs.h"
#include "lua_editor/TreskLuaMethodFind.h"
#include "TreskOutputPane.h"

#include "TreskXErrors.h"

/** Commands that show tool windows, on a display. */
class TreskEditorWindowsTest : public TreskEditorCommandTest
{
protected:
    void SetUp() override
    {
        TreskEditorCommandTest::SetUp();
        TRESK_NEEDS_WINDOWS();
    }

    TreskPanelWindowManager& windows (TreskPanel& panel) { return TreskPanelWindowManager::of (panel); }

    static bool shows (TreskChildWindow* window) { return window != nullptr && window->isVisible(); }
};

TEST_F (TreskEditorWindowsTest, LuaEditorShowsAndTheCloseCommandToggles)
{
    auto& panel = addPanel();
    const int type = TreskPanelWindowManager::LuaMethodEditor;

    invoke (0x3011);
    auto* window = windows (panel).getWindow (type);
    ASSERT_TRUE (shows (window));
    EXPECT_EQ (window->getName(), "Drums/LUA Editor");

    // Asked again, it stays open.
    invoke (0x3011);
    EXPECT_TRUE (windows (panel).isCreated (type));
    EXPECT_TRUE (shows (windows (panel).getWindow (type)));

    invoke (1);
    EXPECT_FALSE (windows (panel).isCreated (type) && shows (windows (panel).getWindow (type)));

    invoke (1);
    EXPECT_TRUE (shows (windows (panel).getWindow (type)));
}

TEST_F (TreskEditorWindowsTest, PanelAndGlobalWindowsShow)
{
    auto& panel = addPanel();

    struct Case
    {
        juce::CommandID id;
        int type;
        bool global;
    };

    const Case cases[] = {
        { 0x3010, TreskPanelWindowManager::MIDISettings, false },
        { 0x3013, TreskPanelWindowManager::ModulatorList, false },
        { 0x3016, TreskPanelWindowManager::LayerEditor, false },
        { 0x3017, TreskPanelWindowManager::LuaConsole, false },
        { 0x2005, TreskManagerWindowManager::MidiMonWindow, true },
        { 0x2006, TreskManagerWindowManager::LogViewer, true },
        { 0x2007, TreskManagerWindowManager::MIDICalculator, true },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (juce::String::toHexString (c.id).toStdString());
        invoke (c.id);

        if (c.global)
        {
            ASSERT_TRUE (TreskManagerWindowManager::of (manager()).isCreated (c.type));
            EXPECT_TRUE (shows (TreskManagerWindowManager::of (manager()).getWindow (c.type)));
        }
        else
        {
            ASSERT_TRUE (windows (panel).isCreated (c.type));
            EXPECT_TRUE (shows (windows (panel).getWindow (c.type)));
        }
    }

    TreskManagerWindowManager::of (manager()).deleteAllWindows();
}

TEST_F (TreskEditorWindowsTest, ControlLOpensTheLogViewer)
{
    addPanel();
    mainEditor();
    now += 100;
    EXPECT_TRUE (commands().getKeyMappings()->keyPressed (juce::KeyPress ('l', juce::ModifierKeys::commandModifier, 0),
                                                          editor.get()));
    EXPECT_TRUE (shows (TreskManagerWindowManager::of (manager()).getWindow (TreskManagerWindowManager::LogViewer)));
    EXPECT_FALSE ((bool) manager().getActivePanel()->getEditor (false)->getObjectTree().getProperty (TreskIds::uiPanelLock));
    TreskManagerWindowManager::of (manager()).deleteAllWindows();
}

TEST_F (TreskEditorWindowsTest, TheScriptEditorIsTheNextTargetOnlyWithTheFocus)
{
    auto& panel = addPanel();
    const int type = TreskPanelWindowManager::LuaMethodEditor;
    ASSERT_FALSE (windows (panel).isCreated (type));

    // Asked for the next target, the editor makes no script editor window.
    auto* defaultTarget = mainEditor().getNextCommandTarget();
    EXPECT_FALSE (windows (panel).isCreated (type));
    EXPECT_EQ (defaultTarget, nullptr);   // the editor has no parent that is a command target

    // A script editor that is a command target is next only while it holds the focus.
    struct TargetContent : public TreskTestWindowContent, public juce::ApplicationCommandTarget
    {
        TargetContent() : TreskTestWindowContent (1, "LUA Editor") { setWantsKeyboardFocus (true); }
        juce::ApplicationCommandTarget* getNextCommandTarget() override { return nullptr; }
        void getAllCommands (juce::Array<juce::CommandID>&) override {}
        void getCommandInfo (juce::CommandID, juce::ApplicationCommandInfo&) override {}
        bool perform (const InvocationInfo&) override { return false; }
    };

    windows (panel).deleteAllWindows();
    TargetContent* content = nullptr;
    windows (panel).setContentFactory ([&content] (int)
    {
        auto made = std::make_unique<TargetContent>();
        content = made.get();
        return made;
    });

    EXPECT_EQ (mainEditor().getNextCommandTarget(), nullptr);
    EXPECT_EQ (content, nullptr);
    auto* window = windows (panel).getWindow (type);
    ASSERT_NE (content, nullptr);
    EXPECT_EQ (mainEditor().getNextCommandTarget(), nullptr);   // open, without the focus
    window->setVisible (true);
    content->grabKeyboardFocus();
    ASSERT_TRUE (pumpUntil ([content] { return content->hasKeyboardFocus (false); }));
    EXPECT_EQ (mainEditor().getNextCommandTarget(), static_cast<juce::ApplicationCommandTarget*> (content));

    windows (panel).deleteAllWindows();
}

TEST_F (TreskEditorWindowsTest, CodeEditorCommandsNeedACurrentCodeEditor)
{
    auto& panel = addPanel();
    invoke (0x3011);
    auto* scriptEditor = windows (panel).getLuaMethodEditor();
    ASSERT_NE (scriptEditor, nullptr);
    scriptEditor->insertOutput ("kept", juce::Colours::black);
    scriptEditor->selectLowerTab (3);
    const auto before = panel.getObjectTree().toXmlString();

    for (auto id : { 2, 3, 10, 11, 12, 13, 15, 16 })
    {
        SCOPED_TRACE (id);
        EXPECT_TRUE (invoke (id));
        EXPECT_EQ (outputText (*scriptEditor), "kept");
        EXPECT_EQ (scriptEditor->getSelectedLowerTab(), 3);
        EXPECT_EQ (panel.getObjectTree().toXmlString(), before);
        EXPECT_TRUE (shows (windows (panel).getWindow (TreskPanelWindowManager::LuaMethodEditor)));
    }

    // The script editor's own commands still reach it.
    invoke (9);
    EXPECT_EQ (scriptEditor->getSelectedLowerTab(), 2);
    invoke (8);
    EXPECT_EQ (scriptEditor->getSelectedLowerTab(), 3);
    invoke (17);
    EXPECT_TRUE (outputText (*scriptEditor).isEmpty());
}

TEST_F (TreskEditorWindowsTest, KeysOfAnotherPanelsScriptEditorActOnThatEditorOnly)
{
    auto& drums = addPanel ("Drums");
    invoke (0x3011);
    auto* scriptEditor = windows (drums).getLuaMethodEditor();
    ASSERT_NE (scriptEditor, nullptr);

    auto& bass = addPanel ("Bass");
    ASSERT_EQ (manager().getActivePanel(), &bass);
    const int type = TreskPanelWindowManager::LuaMethodEditor;

    // Ctrl+P in the inactive panel's script editor: its preferences, centred on it.
    now += 100;
    ASSERT_TRUE (scriptEditor->keyPressed (juce::KeyPress ('p', juce::ModifierKeys::commandModifier, 0), scriptEditor));
    ASSERT_EQ (dialogs().count ("component"), 1);
    EXPECT_EQ (dialogs().records.back().centreAround, scriptEditor);
    EXPECT_FALSE (windows (bass).isCreated (type));

    // F8 (compile all) there leaves the active panel without a script editor too.
    now += 100;
    ASSERT_TRUE (scriptEditor->keyPressed (juce::KeyPress (juce::KeyPress::F8Key), scriptEditor));
    EXPECT_FALSE (windows (bass).isCreated (type));

    // Commands sent to the active panel, which has no script editor, make none.
    for (auto id : { 2, 4, 5, 17, 18 })
    {
        SCOPED_TRACE (id);
        invoke (id);
        EXPECT_FALSE (windows (bass).isCreated (type));
    }
}

TEST_F (TreskEditorWindowsTest, CodeEditorPreferencesAreStoredInTheScriptEditorState)
{
    auto& panel = addPanel();
    invoke (0x3011);
    auto* scriptEditor = windows (panel).getLuaMethodEditor();
    ASSERT_NE (scriptEditor, nullptr);

    invoke (18);
    ASSERT_EQ (dialogs().count ("component"), 1);
    EXPECT_EQ (dialogs().records.back().title, "Code editor preferences");
    EXPECT_FALSE (dialogs().records.back().resizable);
    EXPECT_EQ (dialogs().records.back().centreAround, scriptEditor);

    auto& state = scriptEditor->getCustomState();
    EXPECT_TRUE (state.getProperty (TreskIds::luaMethodEditorFont).toString().isNotEmpty());
    EXPECT_EQ (state.getProperty (TreskIds::luaMethodEditorBgColour).toString(), "ffffffff");
    EXPECT_EQ (state.getProperty (TreskIds::luaMethodEditorLineNumbersColour).toString(), "ff000000");

    // The script editor closes while its preferences are open: nothing is stored.
    dialogs().onModal = [&panel] (const TreskScriptedDialogs::Record&) { TreskPanelWindowManager::of (panel).deleteAllWindows(); };
    invoke (18);
    dialogs().onModal = nullptr;
    EXPECT_FALSE (windows (panel).isCreated (TreskPanelWindowManager::LuaMethodEditor));
}

namespace
{
    /** Records the names of the properties set on a tree, in order. */
    struct PropertyOrder : juce::ValueTree::Listener
    {
        void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& property) override
        {
            names.add (property.toString());
        }
        juce::StringArray names;
    };

    void chooseNamedColour (juce::ComboBox& list, const char* name)
    {
        for (int i = 0; i < numNamedColours; ++i)
            if (juce::String (namedColourTable[i].name) == name)
                list.setSelectedId (i + 1, juce::sendNotificationSync);
    }

    TreskLuaMethodCodeEditorSettings* preferencesOf (const TreskScriptedDialogs::Record& record)
    {
        return dynamic_cast<TreskLuaMethodCodeEditorSettings*> (record.component);
    }
}

/** The script editor's window with two methods open, for the preferences. */
class TreskCodeEditorPreferencesTest : public TreskEditorWindowsTest
{
protected:
    void SetUp() override
    {
        TreskEditorWindowsTest::SetUp();
        panel = &addPanel();
        invoke (0x3011);
        scriptEditor = windows (*panel).getLuaMethodEditor();
        ASSERT_NE (scriptEditor, nullptr);

        auto& methods = panel->getLuaManager()->getMethodManager();
        for (auto* name : { "first", "second" })
        {
            methods.addMethod ({}, name, "-- a comment\nlocal x = 1\n", {}, juce::Uuid::null(), false);
            scriptEditor->openMethod (name);
        }
        ASSERT_EQ (scriptEditor->getMethodTabs().getNumTabs(), 2);
        TreskKeepMethodsOpened::getValue() = true;
    }

    void TearDown() override
    {
        TreskKeepMethodsOpened::getValue() = true;
        TreskEditorWindowsTest::TearDown();
    }

    TreskLuaMethodCodeEditor& codeEditor (int tab)
    {
        return *dynamic_cast<TreskLuaMethodCodeEditor*> (scriptEditor->getMethodTabs().getTabContentComponent (tab));
    }

    juce::ValueTree& state() { return scriptEditor->getCustomState(); }
    juce::String stored (const juce::Identifier& id) { return state().getProperty (id).toString(); }

    TreskPanel* panel = nullptr;
    TreskLuaMethodEditor* scriptEditor = nullptr;
};

TEST_F (TreskCodeEditorPreferencesTest, AfterTheDialogTheLookIsWrittenInOrderAndEveryCodeEditorTakesIt)
{
    PropertyOrder order;
    state().addListener (&order);

    dialogs().onModal = [] (const TreskScriptedDialogs::Record& record)
    {
        auto* dialog = preferencesOf (record);
        ASSERT_NE (dialog, nullptr);
        chooseNamedColour (dialog->getBgColourList(), "Black");
        chooseNamedColour (dialog->getLineNumbersBgColourList(), "Navy");
        chooseNamedColour (dialog->getLineNumbersColourList(), "White");
        dialog->getTokenTypeList().setSelectedId (2, juce::sendNotificationSync);
        chooseNamedColour (dialog->getTokenColourList(), "Red");
    };
    invoke (18);   // the dialog closed with its close button
    state().removeListener (&order);

    EXPECT_EQ (order.names, juce::StringArray ({ "syntaxColor_Comment", "luaMethodEditorFont", "luaMethodEditorBgColour",
                                                 "luaMethodEditorLineNumbersBgColour", "luaMethodEditorLineNumbersColour" }));
    EXPECT_EQ (stored ("syntaxColor_Comment"), "ffff0000");
    EXPECT_EQ (stored (TreskIds::luaMethodEditorBgColour), "ff000000");
    EXPECT_EQ (stored (TreskIds::luaMethodEditorLineNumbersBgColour), "ff000080");
    EXPECT_EQ (stored (TreskIds::luaMethodEditorLineNumbersColour), "ffffffff");
    EXPECT_FALSE (state().hasProperty (TreskIds::openSearchTabsState));

    for (int tab = 0; tab < 2; ++tab)
    {
        auto& component = codeEditor (tab).getCodeComponent();
        EXPECT_EQ (component.findColour (juce::CodeEditorComponent::backgroundColourId), juce::Colour (0xff000000)) << tab;
        EXPECT_EQ (component.findColour (juce::CodeEditorComponent::lineNumberBackgroundId), juce::Colour (0xff000080)) << tab;
    }

    // The first tab, drawn: black text area, navy gutter.
    auto& first = codeEditor (0).getCodeComponent();
    first.setSize (400, 200);
    const auto shot = first.createComponentSnapshot (first.getLocalBounds());
    EXPECT_EQ (shot.getPixelAt (300, 150), juce::Colour (0xff000000));
    EXPECT_EQ (shot.getPixelAt (3, 150), juce::Colour (0xff000080));
}

TEST_F (TreskCodeEditorPreferencesTest, ResetWithOkThenTheCloseLeavesTheDefaults)
{
    auto& fonts = panel->getOwner().getFontManager();
    state().setProperty (TreskIds::luaMethodEditorFont, fonts.getStringFromFont (juce::Font ("<Serif>", 22.0f, juce::Font::italic)), nullptr);
    state().setProperty (TreskIds::luaMethodEditorBgColour, "ff123456", nullptr);
    state().setProperty (TreskIds::luaMethodEditorLineNumbersBgColour, "ff000000", nullptr);
    state().setProperty (TreskIds::luaMethodEditorLineNumbersColour, "ffffffff", nullptr);
    state().setProperty ("syntaxColor_Keyword", "ffff0000", nullptr);

    dialogs().onModal = [] (const TreskScriptedDialogs::Record& record)
    {
        if (auto* dialog = preferencesOf (record))
        {
            dialogs().answers = { 1 };   // OK
            dialog->buttonClicked (&dialog->getResetButton());
        }
    };
    invoke (18);

    EXPECT_EQ (stored (TreskIds::luaMethodEditorFont), fonts.getStringFromFont (juce::Font ("<Monospaced>", 14.0f, juce::Font::plain)));
    EXPECT_EQ (stored (TreskIds::luaMethodEditorBgColour), "ffffffff");
    EXPECT_EQ (stored (TreskIds::luaMethodEditorLineNumbersBgColour), "ff6495ed");
    EXPECT_EQ (stored (TreskIds::luaMethodEditorLineNumbersColour), "ff000000");
    for (int i = 0; i < state().getNumProperties(); ++i)
        EXPECT_FALSE (state().getPropertyName (i).toString().startsWith ("syntaxColor_")) << state().getPropertyName (i).toString();

    // The keep option is off in every search pane.
    auto* find = dynamic_cast<TreskLuaMethodFind*> (scriptEditor->getEditArea().getLowerTabs()
                                                        .getTabContentComponent (TreskLuaMethodEditArea::findTab));
    ASSERT_NE (find, nullptr);
    EXPECT_FALSE ((bool) TreskKeepMethodsOpened::getValue().getValue());
    EXPECT_TRUE (pumpUntil ([&]
    {
        return ! find->keepToggle.getToggleState() && ! codeEditor (0).getSearchToggle().getToggleState()
            && ! codeEditor (1).getSearchToggle().getToggleState();
    }));
}

TEST_F (TreskCodeEditorPreferencesTest, ColoursOfTheirOwnAndChosenTokenColoursSurviveTheClose)
{
    state().setProperty (TreskIds::luaMethodEditorBgColour, "ff123456", nullptr);

    dialogs().onModal = [] (const TreskScriptedDialogs::Record& record)
    {
        if (auto* dialog = preferencesOf (record))
        {
            dialog->getTokenTypeList().setSelectedId (2, juce::sendNotificationSync);
            chooseNamedColour (dialog->getTokenColourList(), "Red");
            chooseNamedColour (dialog->getTokenColourList(), "Green");
        }
    };
    invoke (18);

    EXPECT_EQ (stored (TreskIds::luaMethodEditorBgColour), "ff123456");
    EXPECT_EQ (stored ("syntaxColor_Comment"), "ff008000");
    EXPECT_EQ (codeEditor (1).getCodeComponent().findColour (juce::CodeEditorComponent::backgroundColourId), juce::Colour (0xff123456));
}

TEST_F (TreskEditorWindowsTest, QuitWaitsForTheScriptEditors)
{
    for (bool allow : { false, true })
    {
        SCOPED_TRACE (allow ? "agreeing" : "refusing");
        auto& panel = addPanel();
        TreskTestWindowContent* content = nullptr;
        windows (panel).setContentFactory ([&content, allow] (int type)
        {
            auto made = std::make_unique<TreskTestWindowContent> (type);
            made->allowClose = allow;
            content = made.get();
            return made;
        });

        auto* window = windows (panel).getWindow (TreskPanelWindowManager::LuaMethodEditor);
        ASSERT_NE (window, nullptr);
        window->setVisible (true);

        const int quitsBefore = quits;
        invoke (0xfffffe);
        EXPECT_EQ (content->closeQuestions, 1);
        EXPECT_EQ (quits, quitsBefore + (allow ? 1 : 0));
        EXPECT_EQ (manager().getNumPanels(), 1);

        windows (panel).deleteAllWindows();
        manager().removePanel (panel.getEditor (false));
    }
}

TEST_F (TreskEditorWindowsTest, TheLogViewerWindowListsWhatIsLoggedWhileItIsOpen)
{
    auto& log = *manager().getLog();
    auto& globalWindows = TreskManagerWindowManager::of (manager());
    const int type = TreskManagerWindowManager::LogViewer;

    log.logMessage ("before the window", TreskLog::Warn);
    emptyMessageQueue();

    invoke (0x2006);
    auto* window = globalWindows.getWindow (type);
    ASSERT_TRUE (shows (window));
    EXPECT_EQ (window->getName(), "TreskX/Log viewer");
    auto* viewer = dynamic_cast<TreskLogViewer*> (window->getContent());
    ASSERT_NE (viewer, nullptr);

    log.logMessage ("while open", TreskLog::Warn);
    ASSERT_TRUE (pumpUntil ([&] { return viewer->getDocument().getAllContent().contains ("while open"); }));
    const auto text = viewer->getDocument().getAllContent();
    EXPECT_TRUE (text.startsWith ("[WARN    ]["));
    EXPECT_FALSE (text.contains ("before the window"));

    // Closed and opened again: empty.
    window->closeButtonPressed();
    ASSERT_TRUE (pumpUntil ([&] { return ! globalWindows.isCreated (type); }));
    invoke (0x2006);
    window = globalWindows.getWindow (type);
    ASSERT_TRUE (shows (window));
    viewer = dynamic_cast<TreskLogViewer*> (window->getContent());
    ASSERT_NE (viewer, nullptr);
    EXPECT_TRUE (viewer->getDocument().getAllContent().isEmpty());
}
