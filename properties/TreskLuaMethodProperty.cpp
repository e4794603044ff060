/*
 * Lets the user choose which script method a property names, and open or add methods from the same
 * row. refresh() lists the panel's methods in the selector and keeps their full names beside it in
 * itemNames; selectedName() maps the selection back to a full name, which comboBoxChanged() stores
 * and editMethod() opens. newMethod() only adds to the method manager and refreshes, so the
 * property changes when the user then picks the new item.
 */
#include "properties/TreskLuaMethodProperty.h"

#include "lua_editor/TreskLuaMethodEditor.h"

#include "BuiltInResources.h"
#include "foundation/TreskDialogs.h"
#include "foundation/TreskText.h"
#include "lua/TreskLuaManager.h"
#include "lua/TreskLuaMethod.h"
#include "lua/TreskLuaMethodManager.h"
#include "lua_editor/TreskLuaMethodEditor.h"
#include "panel/TreskPanel.h"
#include "properties/TreskPropertyComponent.h"

namespace
{
    // Picking the first item stores this very text in the property, so editMethod() has to treat
    // it as no method, just like an empty name.
    const juce::String noMethod ("-- None");

    TreskLuaMethodManager* methodsOf (TreskPanel* panel)
    {
        // A row can exist without a panel, or with one that has no script manager; callers must
        // expect null.
        if (panel == nullptr || panel->getLuaManager() == nullptr)
            return nullptr;

        return &panel->getLuaManager()->getMethodManager();
    }
}

TreskLuaMethodProperty::TreskLuaMethodProperty (const juce::Value& v, const juce::Identifier& id, TreskPanel* p)
    : value (v), identifier (id), panel (p)
{
    methodSelector = std::make_unique<juce::ComboBox> ("methodSelectorCombo");
    addAndMakeVisible (*methodSelector);
    methodSelector->addListener (this);
    methodSelector->setEditableText (false);
    methodSelector->setJustificationType (juce::Justification::centredLeft);
    methodSelector->setTextWhenNothingSelected ({});
    methodSelector->setTextWhenNoChoicesAvailable ("(no choices)");

    editButton = TreskPropertyComponent::createIconButton ("Edit Metod", BuiltInResources::edit_svg, BuiltInResources::edit_svgSize,
                             "Edit selected method");
    newButton = TreskPropertyComponent::createIconButton ("New Method", BuiltInResources::file_svg, BuiltInResources::file_svgSize,
                            "Add new method");
    deleteButton = TreskPropertyComponent::createIconButton ("Delete Method", BuiltInResources::clear_svg, BuiltInResources::clear_svgSize,
                               "Remove selected method");

    for (auto* button : { editButton.get(), newButton.get(), deleteButton.get() })
    {
        addAndMakeVisible (*button);
        button->addListener (this);
    }

    setSize (200, 25);
}

TreskLuaMethodProperty::~TreskLuaMethodProperty()
{
    for (auto* button : { editButton.get(), newButton.get(), deleteButton.get() })
        button->removeListener (this);

    methodSelector->removeListener (this);
}

void TreskLuaMethodProperty::resized()
{
    const int h = getHeight();
    editButton->setBounds (0, 0, 24, h);
    newButton->setBounds (24, 0, 24, h);
    deleteButton->setBounds (48, 0, 24, h);
    methodSelector->setBounds (72, 0, getWidth() - 72, h);
}

void TreskLuaMethodProperty::refresh()
{
    auto* methods = methodsOf (panel);
    if (methods == nullptr)
        return;

    // Showing what is stored notifies nobody: an absent property stays absent.
    methodSelector->clear (juce::dontSendNotification);
    methodSelector->addItem (noMethod, 1);
    // itemNames and the item ids grow together, starting with id 1 at index 0. nextId moves on
    // only when an item is added, so a null method leaves no gap: the first two methods found get
    // ids 2 and 3 and sit at indices 1 and 2.
    itemNames = { noMethod };

    // Names come from the panel file: an item shows the start of a long one.
    int nextId = 2;
    for (int i = 0; i < methods->getNumMethods(); ++i)
    {
        if (auto* method = methods->getMethodByIndex (i))
        {
            itemNames.add (method->getName());
            methodSelector->addItem (TreskText::forDisplay (method->getName()), nextId++);
        }
    }

    // Selects the item with this text if there is one. A stored name without a method is still
    // shown, with no item selected, and selectedName() then answers with the property's value.
    methodSelector->setText (TreskText::forDisplay (value.toString()), juce::dontSendNotification);
}

juce::String TreskLuaMethodProperty::selectedName() const
{
    const int id = methodSelector->getSelectedId();
    // Id 3 gives itemNames[2]. The item's own text would not do, as it may be shortened.
    if (id > 0 && id <= itemNames.size())
        return itemNames[id - 1];

    // Nothing selected: the selector shows the stored name.
    return methodSelector->getText().isEmpty() ? juce::String() : value.toString();
}

void TreskLuaMethodProperty::comboBoxChanged (juce::ComboBox* changed)
{
    if (changed == methodSelector.get())
        value = selectedName();
}

void TreskLuaMethodProperty::buttonClicked (juce::Button* clicked)
{
    if (clicked == editButton.get())
        editMethod();
    else if (clicked == newButton.get())
        newMethod();
    else if (clicked == deleteButton.get())
        refresh();
}

void TreskLuaMethodProperty::editMethod()
{
    const auto name = selectedName();
    if (name.isEmpty() || name == noMethod || panel == nullptr)
        return;

    if (auto* scriptEditor = panel->showLuaMethodEditor())
        scriptEditor->openMethod (name);
}

void TreskLuaMethodProperty::newMethod()
{
    // The row may be deleted while the question waits for the user.
    const juce::Component::SafePointer<juce::Component> self (this);
    const auto answer = TreskDialogs::get().showTextQuestion (juce::MessageBoxIconType::QuestionIcon, "Method name",
                                                              "New method name", "methodName", "Method", "myMethod",
                                                              { "OK", "Cancel" });
    // The question waits for its answer, and events handled meanwhile can delete this row; no
    // member may be touched before this check.
    if (self == nullptr)
        return;

    // Looked up only now, so that no pointer to the manager is held across the wait.
    auto* methods = methodsOf (panel);
    if (answer.result != 0 && methods != nullptr)
    {
        if (TreskLuaMethodManager::isUsableMethodName (answer.text))
            methods->addMethod ({}, answer.text, {}, identifier.toString(), juce::Uuid::null(), false);
        else
            TreskDialogs::get().showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, "WARNING",
                                                     "Invalid method name, please correct", "OK");
    }

    // Also runs when the question was cancelled or the name refused: the list is brought up to
    // date and the stored name shown again.
    refresh();
}
