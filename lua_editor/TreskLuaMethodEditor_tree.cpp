// The method tree of the script editor: the look-provider answers for its
// rows, its menus and dialogs, sorting, and dragging rows between groups.

#include "lua_editor/TreskLuaMethodEditor.h"

#include "foundation/TreskDialogs.h"
#include "foundation/TreskIds.h"
#include "foundation/TreskUtilities.h"
#include "lua/TreskLuaManager.h"
#include "lua/TreskLuaMethod.h"
#include "lua/TreskLuaMethodManager.h"
#include "lua/TreskLuaMethodMover.h"
#include "lua_editor/TreskLuaMethodCodeEditor.h"
#include "lua_editor/TreskLuaMethodComparator.h"
#include "lua_editor/TreskLuaMethodEditArea.h"
#include "lua_editor/TreskLuaMethodEditorTabs.h"
#include "manager/TreskManager.h"
#include "panel/TreskPanel.h"
#include "panel_editor/TreskValueTreeEditorItem.h"
#include "panel_editor/TreskValueTreeEditorTree.h"

namespace
{
    // 24 by 24 outlines, one per kind of row.
    const char* iconSvg (const juce::String& name)
    {
        // Adjacent raw strings join into one SVG text. A name that matches none of these falls
        // through to the plain circle at the end, so the result is never null and getIconForItem
        // has something to parse.
        if (name == "gear")
            return R"(<svg xmlns="http://www.w3.org/2000/svg" width="24" height="24" viewBox="0 0 24 24">)"
                   R"(<path fill="#404040" d="M10 2h4l.6 2.7 1.9.8 2.3-1.5 2.8 2.8-1.5 2.3.8 1.9L24 12v0l0 2-2.7.6-.8 1.9 1.5 2.3-2.8 2.8-2.3-1.5-1.9.8L14 23.7h-4l-.6-2.7-1.9-.8-2.3 1.5-2.8-2.8 1.5-2.3-.8-1.9L0 14v-4l2.7-.6.8-1.9L2 5.2 4.8 2.4l2.3 1.5 1.9-.8zM12 8a4 4 0 1 0 0 8 4 4 0 1 0 0-8z"/></svg>)";

        if (name == "document")
            return R"(<svg xmlns="http://www.w3.org/2000/svg" width="24" height="24" viewBox="0 0 24 24">)"
                   R"(<path fill="none" stroke="#404040" stroke-width="1.5" d="M5 2h10l5 5v15H5z M15 2v5h5"/>)"
                   R"(<path fill="none" stroke="#808080" d="M8 11h9 M8 14h9 M8 17h6"/></svg>)";

        if (name == "folder")
            return R"(<svg xmlns="http://www.w3.org/2000/svg" width="24" height="24" viewBox="0 0 24 24">)"
                   R"(<path fill="#e8c060" stroke="#806020" d="M2 5h7l2 2h11v13H2z"/></svg>)";

        if (name == "openFolder")
            return R"(<svg xmlns="http://www.w3.org/2000/svg" width="24" height="24" viewBox="0 0 24 24">)"
                   R"(<path fill="none" stroke="#404040" stroke-width="1.5" d="M2 5h7l2 2h9v3 M2 5v15h17l3-10H6L2 20"/></svg>)";

        return R"(<svg xmlns="http://www.w3.org/2000/svg" width="24" height="24" viewBox="0 0 24 24">)"
               R"(<circle cx="12" cy="12" r="8" fill="none" stroke="#404040" stroke-width="1.5"/></svg>)";
    }

    bool isRootOrGroup (const juce::ValueTree& node)
    {
        return node.hasType (TreskIds::luaManagerMethods) || node.hasType (TreskIds::luaMethodGroup);
    }

    bool codeLivesInFile (const juce::ValueTree& node)
    {
        // A node without the property reads as a void var, which converts to 0, so it counts as
        // code kept in the tree and not in a file.
        return (int) node.getProperty (TreskIds::luaMethodSource) == 1;
    }
}

//==============================================================================
bool TreskLuaMethodEditor::isInMethodTree (const juce::ValueTree& node) const
{
    // The validity test comes first because two invalid trees compare equal, so an invalid node
    // would otherwise pass while there is no method tree. isAChildOf looks through all ancestors,
    // so methods in nested groups count too. Several dialog methods call this after a prompt to
    // learn whether their node was removed meanwhile.
    return methodsTree.isValid() && (node == methodsTree || node.isAChildOf (methodsTree));
}

juce::String TreskLuaMethodEditor::getUniqueName (const juce::ValueTree& node)
{
    if (node.hasType (TreskIds::luaMethod))
        return node.getProperty (TreskIds::luaMethodName).toString();

    if (node.hasType (TreskIds::luaMethodGroup))
        return node.getProperty (TreskIds::name).toString();

    if (node.hasType (TreskIds::luaManagerMethods))
        return "LUA";

    return "Unknown";
}

// Gives the length in bytes for code kept in a file, and the number of characters for code kept in
// the tree. Groups, the root and a missing file give 0.
juce::int64 TreskLuaMethodEditor::getMethodSize (const juce::ValueTree& node)
{
    if (! node.hasType (TreskIds::luaMethod))
        return 0;

    if (codeLivesInFile (node))
    {
        const auto file = panel.getLuaMethodSourceFile (node);
        return file.existsAsFile() ? file.getSize() : 0;
    }

    return node.getProperty (TreskIds::luaMethodCode).toString().length();
}

juce::AttributedString TreskLuaMethodEditor::getAttributedStringForItem (const juce::ValueTree& node)
{
    juce::AttributedString text;
    text.setJustification (juce::Justification::left);

    if (node.hasType (TreskIds::luaMethod))
    {
        // Red marks a method whose valid flag is false; a node that lacks the flag reads as false
        // and turns red as well.
        const auto colour = (bool) node.getProperty (TreskIds::luaMethodValid) ? juce::Colour (0xff000000)
                                                                               : juce::Colour (0xffff0000);
        text.append (node.getProperty (TreskIds::luaMethodName).toString() + "\n", juce::Font (12.0f), colour);

        const auto sizeFont = codeLivesInFile (node) ? juce::Font (10.0f, juce::Font::italic) : juce::Font (10.0f);
        text.append (juce::File::descriptionOfSizeInBytes (getMethodSize (node)), sizeFont, colour.brighter (0.2f));
    }
    else if (node.hasType (TreskIds::luaMethodGroup))
    {
        text.append (node.getProperty (TreskIds::name).toString(), juce::Font (14.0f), juce::Colour (0xff000000));
        // Only direct children are counted: a group with two methods and one subgroup shows [3],
        // whatever the subgroup holds.
        text.append (" [" + juce::String (node.getNumChildren()) + "]", juce::Font (10.0f), juce::Colour (0xff555555));
    }
    else if (node.hasType (TreskIds::luaManagerMethods))
    {
        text.append ("LUA", juce::Font (12.0f, juce::Font::bold), juce::Colour (0xff000000));
    }

    return text;
}

juce::Font TreskLuaMethodEditor::getFontForItem (const juce::ValueTree& node)
{
    if (isRootOrGroup (node))
        return juce::Font (14.0f, juce::Font::bold);

    return juce::Font (12.0f);
}

// Source 0, or no source at all, gives the gear. Source 1 gives the document only while the file
// is on disk, so the method falls back to the circle once its file is lost, as does any other
// source value. The disk is asked on each call, so the answer can change without a change in the
// node.
juce::String TreskLuaMethodEditor::getIconName (const juce::ValueTree& node)
{
    if (node.hasType (TreskIds::luaMethod))
    {
        const auto source = node.getProperty (TreskIds::luaMethodSource);
        if (source.isVoid() || (int) source == 0)
            return "gear";

        if ((int) source == 1 && panel.getLuaMethodSourceFile (node).existsAsFile())
            return "document";

        return "circle";
    }

    if (node.hasType (TreskIds::luaMethodGroup))
        return "folder";

    if (node.hasType (TreskIds::luaManagerMethods))
        return "openFolder";

    return "circle";
}

std::unique_ptr<juce::Drawable> TreskLuaMethodEditor::getIconForItem (const juce::ValueTree& node)
{
    if (auto xml = TreskXmlLimits::parse (iconSvg (getIconName (node))))
        return juce::Drawable::createFromSVG (*xml);

    return nullptr;
}

//==============================================================================
void TreskLuaMethodEditor::itemClicked (const juce::MouseEvent& e, juce::ValueTree& clicked)
{
    if (! e.mods.isRightButtonDown())
        return;

    // The menu runs the message loop, which may rebuild the rows: only copies
    // are used after it.
    const auto node = clicked;
    // Turns null if the editor is deleted while the menu is open, so it must be tested before any
    // member is touched.
    juce::WeakReference<TreskLuaMethodEditor> self (this);
    juce::PopupMenu menu;

    if (isRootOrGroup (node))
    {
        // The meaning of ids 4 and 5 depends on the row kind: 4 removes a group but converts to
        // files on the root, and 5 is offered for groups alone.
        const bool isGroup = node.hasType (TreskIds::luaMethodGroup);
        menu.addSectionHeader ("Group operations");
        menu.addItem (1, "Add method");
        menu.addItem (2, "Add files");
        menu.addItem (3, "Add group");
        menu.addSeparator();

        if (isGroup)
        {
            menu.addItem (4, "Remove group");
            menu.addItem (5, "Rename group");
        }
        else
        {
            menu.addItem (4, "Convert to files...");
        }

        menu.addSeparator();
        menu.addItem (6, "Sort by name");
        menu.addItem (7, "Sort by size");

        const int choice = TreskDialogs::get().showPopupMenu (menu);
        // The test on self comes first, since isInMethodTree reads members of this object. A node
        // taken out of the tree while the menu was open gets no action.
        if (self == nullptr || ! isInMethodTree (node))
            return;

        switch (choice)
        {
            case 1: addMethodDialog (node); break;
            case 2: addFiles (node); break;
            case 3: addGroupDialog (node); break;
            case 4: if (isGroup) removeGroup (node); else convertToFiles(); break;
            case 5: if (isGroup) renameGroupDialog (node); break;
            case 6: sortMethods (true); break;
            case 7: sortMethods (false); break;
            default: break;
        }

        return;
    }

    if (! node.hasType (TreskIds::luaMethod))
        return;

    menu.addSectionHeader ("Method " + node.getProperty (TreskIds::luaMethodName).toString());

    // Nothing is done with it yet: it is shown, disabled, for a lost file.
    if (codeLivesInFile (node) && ! panel.getLuaMethodSourceFile (node).existsAsFile())
        menu.addItem (12, "Locate file on disk", false);

    menu.addSeparator();
    menu.addItem (2, "Remove method");

    const int choice = TreskDialogs::get().showPopupMenu (menu);
    if (self == nullptr || ! isInMethodTree (node))
        return;

    if (choice == 2)
        removeMethodDialog (node);
}

void TreskLuaMethodEditor::itemDoubleClicked (const juce::MouseEvent&, juce::ValueTree& node)
{
    if (node.hasType (TreskIds::luaMethod))
        openMethodByUuid (juce::Uuid (node.getProperty (TreskIds::uuid).toString()));
}

// Groups can be renamed at any time, methods only while their source is 0, which is also what a
// missing property reads as. A method with its code in a file is refused.
bool TreskLuaMethodEditor::canBeRenamed (const juce::ValueTree& node)
{
    if (node.hasType (TreskIds::luaMethodGroup))
        return true;

    return node.hasType (TreskIds::luaMethod) && (int) node.getProperty (TreskIds::luaMethodSource) == 0;
}

// Returns false on each path, after a successful rename as well, because the manager call has then
// already done the write. A group's new name is passed on as typed, while a method's must first
// pass isUsableMethodName; if it does not, the user gets a warning and the old name stays.
bool TreskLuaMethodEditor::renameItem (juce::ValueTree& node, const juce::String& newName)
{
    // The manager renames, so the panel learns of it; the row must not write
    // a name property of its own.
    auto* methods = getMethodManager();
    if (methods == nullptr)
        return false;

    if (node.hasType (TreskIds::luaMethodGroup))
    {
        methods->renameGroup (node, newName);
        return false;
    }

    if (! node.hasType (TreskIds::luaMethod))
        return false;

    if (TreskLuaMethodManager::isUsableMethodName (newName))
        methods->renameMethod (node, newName);
    else
        TreskDialogs::get().showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, "WARNING",
                                                 "Invalid method name, please correct", "OK");

    return false;
}

//==============================================================================
bool TreskLuaMethodEditor::isInterestedInDragSource (const juce::ValueTree& node,
                                                     const juce::DragAndDropTarget::SourceDetails&)
{
    // The source is not examined, so any drag is accepted over the root and over groups;
    // itemDropped sorts out what can be moved.
    return isRootOrGroup (node);
}

// Packs the selected rows into one string of identifiers, each followed by a semicolon: rows a and
// b give 'a;b;'. itemDropped splits at the same character, so the two must change together. The
// passed array is not used; the tree's own selection decides.
juce::var TreskLuaMethodEditor::getDragSourceDescription (juce::Array<juce::ValueTree>&)
{
    juce::String description;

    for (int i = 0; i < methodTree->getNumSelectedItems(); ++i)
        if (auto* item = dynamic_cast<TreskValueTreeEditorItem*> (methodTree->getSelectedItem (i)))
            description << item->getItemIdentifierString() << ";";

    return description;
}

void TreskLuaMethodEditor::itemDropped (juce::ValueTree& targetNode, const juce::DragAndDropTarget::SourceDetails& details,
                                        int insertIndex)
{
    auto* methods = getMethodManager();
    // Only a drop with insert index 0 goes on, since the move below takes a target node and no
    // position among its children.
    if (insertIndex != 0 || rootItem == nullptr || methods == nullptr)
        return;

    auto target = targetNode;
    const auto tokens = juce::StringArray::fromTokens (details.description.toString(), ";", "\"'");

    for (const auto& token : tokens)
    {
        // Each identifier is turned back into a row on its own; one that matches no row is skipped
        // and the others still move.
        auto* item = dynamic_cast<TreskValueTreeEditorItem*> (methodTree->findItemFromIdentifierString (token));
        if (item == nullptr)
            continue;

        // A node never goes below itself, and the root stays where it is;
        // a moved method keeps its object, so its open tab keeps it too.
        TreskLuaMethodMover::move (*methods, item->getNode(), target);
    }

    // The update runs later from the message loop and not inside the drop callback, while the rows
    // that took part in the drop are still in use.
    triggerAsyncUpdate();
}

//==============================================================================
void TreskLuaMethodEditor::sortMethods (bool byName)
{
    if (auto* methods = getMethodManager())
    {
        // The comparator lives on this stack frame and the lambda holds it by reference, so the
        // sort has to finish inside this call.
        TreskLuaMethodComparator comparator (byName, *this);
        methods->sortTopLevel ([&comparator] (const juce::ValueTree& a, const juce::ValueTree& b)
                               { return comparator.compareElements (a, b); });
    }

    triggerAsyncUpdate();
}

void TreskLuaMethodEditor::removeMethodDialog (const juce::ValueTree& method)
{
    juce::WeakReference<TreskLuaMethodEditor> self (this);

    const bool yes = TreskDialogs::get().showOkCancelBox (juce::MessageBoxIconType::QuestionIcon, "Are you sure?",
                                                          "Delete the selected method?", "Yes", "No");
    // While the prompt was open the editor may have gone or the method may have been removed by
    // other means, so both are checked before the tabs are touched.
    if (! yes || self == nullptr || ! isInMethodTree (method))
        return;

    // Tabs go before the method does, so that no code editor is left showing a method that the
    // manager has dropped.
    editArea->closeTabsOfMethod (method);

    if (auto* methods = getMethodManager())
        methods->removeMethod (juce::Uuid (method.getProperty (TreskIds::uuid).toString()));

    triggerAsyncUpdate();
}

void TreskLuaMethodEditor::addMethodDialog (const juce::ValueTree& parent)
{
    auto* methods = getMethodManager();
    if (methods == nullptr)
        return;

    juce::WeakReference<TreskLuaMethodEditor> self (this);
    TreskDialogs::Choices templates { "templateList", "Initialize from template", methods->getTemplateList() };

    const auto answer = TreskDialogs::get().showTextQuestion (juce::MessageBoxIconType::InfoIcon, "Add new method", {},
                                                              "methodName", "Method name", "myNewMethod",
                                                              { "OK", "Cancel" }, templates);
    if (self == nullptr)
        return;

    // Fetched again, as the pointer taken before the dialog may no longer hold once the message
    // loop has run.
    methods = getMethodManager();
    if (answer.result == 1 && methods != nullptr && isInMethodTree (parent))
    {
        const auto& name = answer.text;

        if (TreskLuaMethodManager::isUsableMethodName (name))
        {
            // Keeps the index inside the list: with three templates a choice of -1 becomes 0 and a
            // choice of 5 becomes 2.
            const auto chosen = templates.items[juce::jlimit (0, templates.items.size() - 1, answer.choice)];
            methods->addMethod (parent, name, methods->getDefaultMethodCode (name, chosen), {}, juce::Uuid::null(),
                                false);
        }
        else
        {
            TreskDialogs::get().showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, "WARNING",
                                                     "Invalid method name, please correct", "OK");
        }
    }

    // Reached after a cancel or a rejected name too; the tree is then rebuilt with nothing added.
    rebuildTree();
    saveState();
}

void TreskLuaMethodEditor::addFiles (const juce::ValueTree& parent)
{
    // The browser starts in the group's own folder if that exists on disk; otherwise
    // lastFileFolder keeps its earlier value and is used instead.
    const auto folder = panel.getLuaMethodGroupDirectory (parent);
    if (folder.getFullPathName().isNotEmpty() && folder.isDirectory())
        lastFileFolder = folder;

    juce::WeakReference<TreskLuaMethodEditor> self (this);
    const bool native = (bool) panel.getOwner().getManagerTree().getProperty (TreskIds::treskNativeFileDialogs);
    const auto files = TreskDialogs::get().browseForMultipleFilesToOpen ("Select LUA files", lastFileFolder,
                                                                          "*.lua;*.txt", native);
    if (self == nullptr)
        return;

    auto* methods = getMethodManager();
    if (methods != nullptr && isInMethodTree (parent))
    {
        for (const auto& file : files)
        {
            const auto name = TreskLuaMethodManager::methodNameOfFile (file.getFullPathName());
            bool taken = false;
            // Only direct children of this parent are compared, so the same name may exist in
            // another group. The scan runs again for each file, so that methods added earlier in
            // the loop take part in it. The comparison is case-sensitive: 'Init' does not clash
            // with 'init'.
            for (const auto& child : parent)
                taken = taken || (child.hasType (TreskIds::luaMethod)
                                  && child.getProperty (TreskIds::luaMethodName).toString() == name);

            if (taken)
            {
                TreskDialogs::get().showMessageBoxAsync (
                    juce::MessageBoxIconType::WarningIcon, "Add Files",
                    "A method named '" + name + "' already exists in this group, file will be ignored.", "OK");
                continue;
            }

            methods->addMethodFromFile (parent, file.getFullPathName(), juce::Uuid::null());
        }
    }

    rebuildTree();
    saveState();
}

void TreskLuaMethodEditor::addGroupDialog (const juce::ValueTree& parent)
{
    juce::WeakReference<TreskLuaMethodEditor> self (this);
    const auto answer = TreskDialogs::get().showTextQuestion (juce::MessageBoxIconType::InfoIcon, "Add new group", {},
                                                              "groupName", "Group name", "New Group",
                                                              { "OK", "Cancel" });
    if (self == nullptr)
        return;

    auto* methods = getMethodManager();
    if (answer.result == 1 && methods != nullptr && isInMethodTree (parent))
    {
        // The manager takes the parent as a uuid. A null uuid stands for the top level, so the
        // root needs none of its own.
        const auto parentUuid = parent.hasType (TreskIds::luaMethodGroup)
                                    ? juce::Uuid (parent.getProperty (TreskIds::uuid).toString())
                                    : juce::Uuid::null();
        methods->addGroup (answer.text, parentUuid, juce::Uuid::null());
    }

    rebuildTree();
    saveState();
}

void TreskLuaMethodEditor::renameGroupDialog (const juce::ValueTree& group)
{
    juce::WeakReference<TreskLuaMethodEditor> self (this);
    const auto answer = TreskDialogs::get().showTextQuestion (juce::MessageBoxIconType::QuestionIcon, "Rename group", {},
                                                              "name", {}, group.getProperty (TreskIds::name).toString(),
                                                              { "OK", "Cancel" });
    if (self == nullptr)
        return;

    auto* methods = getMethodManager();
    if (answer.result == 1 && methods != nullptr && methods->renameGroup (group, answer.text))
        rebuildTree();

    saveState();
}

void TreskLuaMethodEditor::removeGroup (const juce::ValueTree& group)
{
    juce::WeakReference<TreskLuaMethodEditor> self (this);
    // An empty group goes without a question; this start value stands unless the dialog or a tab
    // says no.
    bool remove = true;

    if (group.getNumChildren() > 0)
        remove = TreskDialogs::get().showOkCancelBox (juce::MessageBoxIconType::QuestionIcon, "Are you sure?",
                                                      "Remove group: " + group.getProperty (TreskIds::name).toString()
                                                          + " ?",
                                                      "Yes", "No");
    if (self == nullptr)
        return;

    // The tabs of the group's methods close first; one kept open keeps the group.
    auto tabOfGroup = [this, &group]
    {
        // isAChildOf reaches through nested groups, so tabs of methods in subgroups are found as
        // well.
        for (int i = 0; i < getMethodTabs().getNumTabs(); ++i)
            if (auto* codeEditor = dynamic_cast<TreskLuaMethodCodeEditor*> (getMethodTabs().getTabContentComponent (i)))
                if (auto* method = codeEditor->getMethod())
                    if (method->getMethodTree().isAChildOf (group))
                        return i;

        return -1;
    };

    // Each pass closes one tab and searches again from the start, because closing shifts the later
    // indexes: if tabs 1 and 3 belong to the group, closing 1 turns 3 into 2. The loop ends when
    // no such tab is left, when closeTab returns false, or when the group has left the tree.
    while (remove && isInMethodTree (group))
    {
        const int index = tabOfGroup();
        if (index < 0)
            break;

        remove = closeTab (index);
        // The editor may have been deleted during the close, and the lambda reads members through
        // this, so the test has to come before the next pass.
        if (self == nullptr)
            return;
    }

    // Tested again, since the group may have vanished while tabs were closing; remove is false
    // here if the user declined or a tab stayed open.
    if (remove && isInMethodTree (group))
        if (auto* methods = getMethodManager())
            methods->removeGroup (group);

    rebuildTree();
    saveState();
}
