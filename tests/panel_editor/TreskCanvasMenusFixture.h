#pragma once

#include "../widgets/TreskContainersFixture.h"
#include "TreskScriptedClipboard.h"

#include "foundation/TreskClipboard.h"
#include "foundation/TreskUtilities.h"
#include "panel_editor/TreskPopupMenuLook.h"

/** A canvas in edit mode with the layers "L0" and "L1" and the sliders "A"
    (10, 10, 20, 20) and "B" (50, 40, 10, 10) on "L0"; the clipboard and the
    menus are scripted. */
class TreskCanvasMenusTest : public TreskContainersTest
{
protected:
    void SetUp() override
    {
        TreskContainersTest::SetUp();
        clipboard().text.clear();
        TreskScriptedDialogs::get().files.clear();
    }

    void TearDown() override
    {
        TreskScriptedDialogs::get().onMenu = nullptr;
        TreskContainersTest::TearDown();
    }

    TreskPanelCanvas& fixtureCanvas()
    {
        auto& canvas = editCanvas (true, false, { savedLayer ("L0", "uid-l0", 0), savedLayer ("L1", "uid-l1", 1) });
        l0 = canvas.getLayerFromArray (0);
        l1 = canvas.getLayerFromArray (1);
        a = &named (canvas, 10, 10, "A", l0);
        a->setSize (20, 20);
        b = &named (canvas, 50, 40, "B", l0);
        b->setSize (10, 10);
        return canvas;
    }

    static TreskScriptedClipboard& clipboard() { return dynamic_cast<TreskScriptedClipboard&> (TreskClipboard::get()); }
    static TreskScriptedDialogs& dialogs() { return TreskScriptedDialogs::get(); }

    TreskComponentSelection& selectionOf (TreskPanelCanvas& canvas) { return canvas.getEditor().getSelection(); }

    void select (TreskPanelCanvas& canvas, std::initializer_list<TreskComponent*> widgets)
    {
        auto& s = selectionOf (canvas);
        s.deselectAll();
        for (auto* w : widgets)
            s.addToSelection (w);
    }

    /** A right press at the position on the component, answered with the id;
        the chosen item runs once the press has returned, when the message
        loop is run (unless asked not to). */
    void rightPress (TreskPanelCanvas& canvas, juce::Component& c, juce::Point<float> at, int answer,
                     bool runChoice = true)
    {
        dialogs().answers.push_back (answer);
        canvas.mouseDown (event (c, at, at, juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier), ++clock));
        canvas.mouseUp (event (c, at, at, {}, ++clock));

        if (runChoice)
            emptyMessageQueue();
    }

    static void ctrl (TreskPanelCanvas& canvas, char key, int extra = 0)
    {
        canvas.keyPressed (juce::KeyPress (key, juce::ModifierKeys (juce::ModifierKeys::ctrlModifier | extra), 0), nullptr);
    }

    /** The widgets that are not the fixture's, in modulator order. */
    juce::Array<TreskComponent*> added()
    {
        juce::Array<TreskComponent*> result;
        for (int i = 0; i < panel->getNumModulators(); ++i)
            if (auto* w = panel->getModulatorByIndex (i)->getComponent())
                if (w != a && w != b)
                    result.add (w);
        return result;
    }

    /** Section headers and items of a menu, sub-menus by their names, with
        ids, enabled and ticked states. */
    struct Item
    {
        juce::String text;
        int id;
        bool enabled, ticked, header, hasSubMenu;
    };

    static std::vector<Item> itemsOf (const juce::PopupMenu& menu)
    {
        std::vector<Item> items;
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        {
            auto& i = it.getItem();
            if (i.isSeparator)
                continue;
            items.push_back ({ i.text, i.itemID, i.isEnabled, i.isTicked, i.isSectionHeader, i.subMenu != nullptr });
        }
        return items;
    }

    static const juce::PopupMenu* subMenu (const juce::PopupMenu& menu, const juce::String& name)
    {
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
            if (it.getItem().text == name)
                return it.getItem().subMenu.get();
        return nullptr;
    }

    static juce::StringArray textsOf (const juce::PopupMenu& menu)
    {
        juce::StringArray texts;
        for (auto& i : itemsOf (menu))
            texts.add (i.text);
        return texts;
    }

    TreskPanelCanvasLayer* l0 = nullptr;
    TreskPanelCanvasLayer* l1 = nullptr;
    TreskComponent* a = nullptr;
    TreskComponent* b = nullptr;
};
