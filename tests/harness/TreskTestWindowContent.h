/*
 * Answers a tool window's questions (type, name, menus, closing, key use) from public fields that
 * a test may change at any moment. Menu choices, keys and saved states are appended to public
 * lists in order of arrival, for the test to read back. Close questions are counted whichever
 * answer they get.
 */
#pragma once

#include "foundation/TreskChildWindowContent.h"

#include <functional>
#include <map>
#include <vector>

/** A tool-window content whose answers a test sets and which records what
    reaches it. */
class TreskTestWindowContent : public TreskChildWindowContent
{
public:
    explicit TreskTestWindowContent (int type = 1, const juce::String& name = "Test content")
        : type ((juce::uint8) type), name (name) {}

    /* Runs before the members are destroyed, so onDelete can still read what was recorded. */
    ~TreskTestWindowContent() override
    {
        if (onDelete)
            onDelete();
    }

    juce::uint8 getType() override { return type; }
    juce::String getContentName() override { return name; }

    bool canCloseWindow() override
    {
        ++closeQuestions;
        return allowClose;
    }

    juce::StringArray getMenuBarNames() override { return menuNames; }

    juce::PopupMenu getMenuForIndex (int index, const juce::String&) override
    {
        /* Looked up with find, since [] would add an empty menu for an unknown index. */
        const auto found = menus.find (index);
        return found != menus.end() ? found->second : juce::PopupMenu();
    }

    void menuItemSelected (int id, int index) override { selected.push_back ({ id, index }); }

    bool keyPressed (const juce::KeyPress& key, juce::Component* from) override
    {
        /* The component is kept as a bare pointer, valid only while that component lives. */
        keys.push_back ({ key, from });
        return usesKeys;
    }
    using TreskChildWindowContent::keyPressed;

    void restoreState (const juce::ValueTree& saved) override { restored.push_back (saved); }

    juce::uint8 type;
    juce::String name;
    bool allowClose = true;
    int closeQuestions = 0;
    juce::StringArray menuNames;
    std::map<int, juce::PopupMenu> menus;
    std::vector<std::pair<int, int>> selected;
    bool usesKeys = true;
    std::vector<std::pair<juce::KeyPress, juce::Component*>> keys;
    std::vector<juce::ValueTree> restored;
    std::function<void()> onDelete;
};
