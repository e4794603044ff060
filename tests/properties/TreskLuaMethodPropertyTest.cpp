/*
 * Drives the row that edits a script method's name through its selector and buttons, and checks
 * what reaches the property tree, the method manager and the undo history. Each test builds a row
 * over the shared tree, reaches its editor through editorOfRow and works the selector or the
 * buttons. Dialogs are answered from queues filled before the press, and requests for windows are
 * only recorded. The methods are removed before each test, so item ids and counts start from a
 * known state.
 */
#include "TreskPropertyEditorsFixture.h"

#include "foundation/TreskChildWindowContent.h"
#include "app/TreskPanelWindowManager.h"
#include "lua/TreskLuaManager.h"
#include "lua/TreskLuaMethod.h"
#include "lua/TreskLuaMethodManager.h"
#include "properties/TreskLuaMethodProperty.h"

#include "BuiltInResources.h"

// The script-method row: the selector, new methods and the edit button.

class TreskLuaMethodRowTest : public TreskPropertyEditorsTest
{
protected:
    // The base class has to run first, because panel is used right after it. The assert guards
    // methods(), which dereferences the Lua manager without a check of its own; a fatal failure
    // here also keeps the test body from running.
    void SetUp() override
    {
        TreskPropertyEditorsTest::SetUp();
        ASSERT_NE (panel->getLuaManager(), nullptr);

        // Record which windows the row asks for; none is made (no display).
        TreskPanelWindowManager::of (*panel).setContentFactory ([this] (int type)
        {
            requests.add (type);
            return std::unique_ptr<TreskChildWindowContent>();
        });

        // Start from a panel without any method.
        while (methods().getNumMethods() > 0)
            methods().removeMethod (methods().getMethodByIndex (0)->getUuid());
    }

    TreskLuaMethodManager& methods() { return panel->getLuaManager()->getMethodManager(); }

    // Goes straight to the manager, past the dialog and its name check. The code is built from the
    // name, so "b" gives "function b() end". The same name may be added twice, which the selector
    // test uses to get two methods called x.
    void addMethod (const juce::String& name)
    {
        methods().addMethod ({}, name, "function " + name + "() end", {}, juce::Uuid::null(), false);
    }

    TreskLuaMethodProperty& editorOfRow (TreskPropertyComponent& r)
    {
        return childOf<TreskLuaMethodProperty> (r);
    }

    // Joins id and text, as in "2:b", so that one comparison covers ids, texts and order.
    static juce::StringArray itemsOf (juce::ComboBox& combo)
    {
        juce::StringArray items;
        for (int i = 0; i < combo.getNumItems(); ++i)
            items.add (juce::String (combo.getItemId (i)) + ":" + combo.getItemText (i));
        return items;
    }

    // triggerClick only posts the click, so the message loop has to run before its effect can be
    // seen. An answer for a dialog must be queued before this call, as the dialog comes up within
    // it.
    static void press (juce::Button& button)
    {
        button.triggerClick();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (30);
    }

    TreskScriptedDialogs& dialogs() { return TreskScriptedDialogs::get(); }

    const juce::Array<int>& windowRequests() { return requests; }

    // Filled by the content factory and not emptied within a test, so a loop has to compare with
    // the size it found before its own press.
    juce::Array<int> requests;

    juce::Identifier callback { TreskIds::luaModulatorValueChange };
};

TEST_F (TreskLuaMethodRowTest, TheSelectorListsNoneThenTheMethodsInOrder)
{
    auto empty = row (callback);
    EXPECT_EQ (itemsOf (editorOfRow (*empty).getMethodSelector()), juce::StringArray ("1:-- None"));

    addMethod ("b");
    addMethod ("a");
    addMethod ("x");
    addMethod ("x");

    auto r = row (callback);
    auto& selector = editorOfRow (*r).getMethodSelector();
    // Ids follow the order of adding, not the alphabet, starting at 2 after "-- None". Equal names
    // keep an item each, here 4 and 5.
    EXPECT_EQ (itemsOf (selector), juce::StringArray ({ "1:-- None", "2:b", "3:a", "4:x", "5:x" }));
    EXPECT_EQ (selector.getName(), "methodSelectorCombo");
    EXPECT_FALSE (selector.isTextEditable());

    // Either x stores the same name; "-- None" stores itself.
    clearUndo();
    for (int id : { 5, 4 })
    {
        selector.setSelectedId (id, juce::sendNotificationSync);
        EXPECT_EQ (tree[callback].toString(), "x");
    }
    // The second pick stores the x that is already there, so both picks together leave one step.
    EXPECT_EQ (undoSteps().size(), 1);

    selector.setSelectedId (1, juce::sendNotificationSync);
    EXPECT_EQ (tree[callback].toString(), "-- None");
    EXPECT_EQ (undoSteps().size(), 2);

    // A name of no method is shown unselected and left alone.
    tree.setProperty (callback, "gone", nullptr);
    // Emptied here so that a step found below could only come from the refresh or the messages
    // after it.
    clearUndo();
    r->refresh();
    pump();
    EXPECT_EQ (selector.getText(), "gone");
    // Id 0 means that no item is selected, even though the box shows a text.
    EXPECT_EQ (selector.getSelectedId(), 0);
    EXPECT_EQ (tree[callback].toString(), "gone");
    EXPECT_TRUE (undoSteps().isEmpty());
}

TEST_F (TreskLuaMethodRowTest, ButtonsAreLaidOutWithTheirIconsAndTips)
{
    auto r = row (callback);
    auto& editor = editorOfRow (*r);
    editor.setSize (300, 30);

    // Three buttons of 24 take the first 72 pixels of the 300, which leaves 228 for the selector.
    EXPECT_EQ (editor.getEditButton().getBounds(), juce::Rectangle<int> (0, 0, 24, 30));
    EXPECT_EQ (editor.getNewButton().getBounds(), juce::Rectangle<int> (24, 0, 24, 30));
    EXPECT_EQ (editor.getDeleteButton().getBounds(), juce::Rectangle<int> (48, 0, 24, 30));
    EXPECT_EQ (editor.getMethodSelector().getBounds(), juce::Rectangle<int> (72, 0, 228, 30));

    EXPECT_EQ (editor.getEditButton().getName(), "Edit Metod");
    EXPECT_EQ (editor.getNewButton().getName(), "New Method");
    EXPECT_EQ (editor.getDeleteButton().getName(), "Delete Method");
    EXPECT_EQ (editor.getEditButton().getTooltip(), "Edit selected method");
    EXPECT_EQ (editor.getNewButton().getTooltip(), "Add new method");
    EXPECT_EQ (editor.getDeleteButton().getTooltip(), "Remove selected method");
    EXPECT_EQ (editor.getNewButton().getMouseCursor(), juce::MouseCursor (juce::MouseCursor::PointingHandCursor));
}

TEST_F (TreskLuaMethodRowTest, IconsAreBlackDrawingsOf24By24)
{
    struct Icon { const char* name; const char* data; int size; };
    const Icon icons[] =
    {
        { "edit", BuiltInResources::edit_svg, BuiltInResources::edit_svgSize },
        { "file", BuiltInResources::file_svg, BuiltInResources::file_svgSize },
        { "clear", BuiltInResources::clear_svg, BuiltInResources::clear_svgSize },
    };

    juce::Array<juce::Image> images;
    for (auto& icon : icons)
    {
        SCOPED_TRACE (icon.name);
        auto xml = juce::parseXML (juce::String::fromUTF8 (icon.data, icon.size));
        ASSERT_NE (xml, nullptr);
        EXPECT_EQ (xml->getStringAttribute ("viewBox"), "0 0 24 24");
        auto drawable = juce::Drawable::createFromSVG (*xml);
        ASSERT_NE (drawable, nullptr);

        // Starts out transparent, so a pixel with any alpha was put there by the drawing. The
        // inner scope ends the Graphics before the pixels are read.
        juce::Image image (juce::Image::ARGB, 24, 24, true);
        {
            juce::Graphics g (image);
            drawable->drawWithin (g, { 0.0f, 0.0f, 24.0f, 24.0f }, juce::RectanglePlacement::centred, 1.0f);
        }

        int ink = 0;
        for (int y = 0; y < 24; ++y)
            for (int x = 0; x < 24; ++x)
            {
                const auto p = image.getPixelAt (x, y);
                if (p.getAlpha() > 0)
                {
                    ++ink;
                    // The combined bits are 0 only if each channel is 0. The softened edges count
                    // too, as they differ in alpha and not in colour.
                    EXPECT_EQ (p.getRed() | p.getGreen() | p.getBlue(), 0) << x << "," << y;
                }
            }
        // An empty drawing would pass the colour check without a single comparison, so more than
        // 20 of the 576 pixels have to be marked.
        EXPECT_GT (ink, 20);
        images.add (image);
    }

    // Three different shapes.
    auto same = [] (const juce::Image& a, const juce::Image& b)
    {
        for (int y = 0; y < 24; ++y)
            for (int x = 0; x < 24; ++x)
                if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                    return false;
        return true;
    };
    // Two pairs that differ do not prove that the third does, so each pair is compared.
    EXPECT_FALSE (same (images[0], images[1]));
    EXPECT_FALSE (same (images[1], images[2]));
    EXPECT_FALSE (same (images[0], images[2]));
}

TEST_F (TreskLuaMethodRowTest, NewAddsALinkedMethodThatCanThenBePicked)
{
    tree.setProperty (callback, "-- None", nullptr);
    auto r = row (callback);
    auto& editor = editorOfRow (*r);

    // 1 stands for OK. No text is queued, so the field keeps its initial text and the method is
    // called myMethod.
    dialogs().answers.push_back (1);
    press (editor.getNewButton());

    ASSERT_EQ (dialogs().count ("text"), 1);
    const auto& asked = dialogs().records.back();
    EXPECT_EQ (asked.title, "Method name");
    EXPECT_EQ (asked.message, "New method name");
    EXPECT_EQ (asked.fieldName, "methodName");
    EXPECT_EQ (asked.fieldLabel, "Method");
    EXPECT_EQ (asked.initialText, "myMethod");
    EXPECT_EQ (asked.buttons, juce::StringArray ({ "OK", "Cancel" }));

    ASSERT_EQ (methods().getNumMethods(), 1);
    auto* method = methods().getMethod ("myMethod");
    ASSERT_NE (method, nullptr);
    auto methodTree = method->getMethodTree();
    EXPECT_EQ (methodTree.getParent(), methods().getManagerTree());
    EXPECT_EQ (methodTree[TreskIds::luaMethodLinkedProperty].toString(), callback.toString());
    // Compared with what the manager generates for this name and property, so the template can
    // change without breaking the test.
    EXPECT_EQ (methodTree[TreskIds::luaMethodCode].toString(), methods().getDefaultMethodCode ("myMethod", callback.toString()));

    // Adding does not select: the selector gains an item, but the property keeps its value until
    // the user picks.
    EXPECT_EQ (tree[callback].toString(), "-- None");
    EXPECT_EQ (itemsOf (editor.getMethodSelector()), juce::StringArray ({ "1:-- None", "2:myMethod" }));
    EXPECT_EQ (editor.getMethodSelector().getText(), "-- None");

    // Cancel adds nothing but fills the selector again.
    addMethod ("later");
    dialogs().answers.push_back (0);
    dialogs().texts.push_back ("unused");
    press (editor.getNewButton());
    // One method from the dialog and one added directly; the text of the cancelled dialog would
    // have made it 3.
    EXPECT_EQ (methods().getNumMethods(), 2);
    EXPECT_EQ (itemsOf (editor.getMethodSelector()), juce::StringArray ({ "1:-- None", "2:myMethod", "3:later" }));

    // Delete only fills it again.
    addMethod ("third");
    press (editor.getDeleteButton());
    EXPECT_EQ (methods().getNumMethods(), 3);
    // "-- None" and three methods make 4 items, so the press removed neither a method nor an item.
    EXPECT_EQ (editor.getMethodSelector().getNumItems(), 4);
}

TEST_F (TreskLuaMethodRowTest, NewMethodNamesMustBeLuaIdentifiers)
{
    struct Case { const char* name; bool added; };
    // The rejected names cover an empty text, a leading digit, a hyphen, a space and reserved
    // words. "ending" shows that a reserved word is refused only as the whole name, not as its
    // beginning.
    const Case cases[] =
    {
        { "", false }, { "9lives", false }, { "my-method", false }, { "end", false }, { "my method", false },
        { "function", false }, { "nil", false },
        { "_init", true }, { "x9", true }, { "Method_2", true }, { "ending", true },
    };

    auto r = row (callback);
    auto& editor = editorOfRow (*r);

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Emptied for each case, so that the warnings counted below belong to this press alone.
        dialogs().records.clear();
        const int before = methods().getNumMethods();

        dialogs().answers.push_back (1);
        dialogs().texts.push_back (c.name);
        press (editor.getNewButton());

        EXPECT_EQ (methods().getNumMethods(), before + (c.added ? 1 : 0));
        EXPECT_EQ (methods().getMethod (c.name) != nullptr, c.added);
        EXPECT_EQ (editor.getMethodSelector().getNumItems(), 1 + methods().getNumMethods());

        const int warnings = dialogs().count ("async");
        EXPECT_EQ (warnings, c.added ? 0 : 1);
        if (warnings == 1)
        {
            // The warning comes after the text dialog, so it is the last record.
            const auto& warning = dialogs().records.back();
            EXPECT_EQ (warning.title, "WARNING");
            EXPECT_EQ (warning.message, "Invalid method name, please correct");
            EXPECT_EQ (warning.buttons, juce::StringArray ("OK"));
        }
    }

    // A name another method has stays allowed.
    dialogs().answers.push_back (1);
    dialogs().texts.push_back ("x9");
    press (editor.getNewButton());
    const auto names = methods().getMethodNames();
    // One x9 was accepted in the loop above, the other by this press.
    EXPECT_EQ (std::count (names.begin(), names.end(), juce::String ("x9")), 2);
}

TEST_F (TreskLuaMethodRowTest, WithoutAPanelNoButtonActs)
{
    addMethod ("a");
    tree.setProperty (callback, "a", nullptr);
    // Only the row is without a panel. The fixture's panel still has its method, so methods() can
    // show whether a press got through to it.
    auto r = row (callback, tree, nullptr);
    auto& editor = editorOfRow (*r);
    EXPECT_EQ (editor.getMethodSelector().getNumItems(), 0);

    dialogs().answers.push_back (1);
    dialogs().texts.push_back ("fresh");
    press (editor.getNewButton());
    // The name is asked for even so; the answer just has nowhere to go.
    EXPECT_EQ (dialogs().count ("text"), 1);
    EXPECT_EQ (methods().getNumMethods(), 1);
    EXPECT_EQ (methods().getMethod ("fresh"), nullptr);

    press (editor.getEditButton());
    press (editor.getDeleteButton());
    EXPECT_TRUE (windowRequests().isEmpty());
    EXPECT_EQ (editor.getMethodSelector().getNumItems(), 0);
    EXPECT_EQ (tree[callback].toString(), "a");
}

TEST_F (TreskLuaMethodRowTest, EditAsksForTheScriptEditorOnlyForAMethodName)
{
    addMethod ("myMethod");

    struct Case { juce::var stored; int requests; };
    // The void value stands for an absent property, unlike the empty text after it. A name that no
    // method has still leads to a request, so the row does not require the method to exist.
    const Case cases[] = { { {}, 0 }, { "", 0 }, { "-- None", 0 }, { "myMethod", 1 }, { "noSuchMethod", 1 } };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.stored.toString());
        // The cases share the tree, and the void case relies on the property being absent.
        tree.removeAllProperties (nullptr);
        if (! c.stored.isVoid())
            tree.setProperty (callback, c.stored, nullptr);

        const int before = windowRequests().size();
        auto r = row (callback);
        press (editorOfRow (*r).getEditButton());

        ASSERT_EQ (windowRequests().size(), before + c.requests);
        if (c.requests > 0)
            EXPECT_EQ (windowRequests().getLast(), (int) TreskPanelWindowManager::LuaMethodEditor);
        // Neither building the row nor pressing the button may create the property.
        EXPECT_EQ (tree.hasProperty (callback), ! c.stored.isVoid());
    }
}
