// The canvas's context menus and what their items do: aligning, layering,
// locking, replacing and deleting widgets.

#include "panel_editor/TreskPanelCanvas.h"

#include "foundation/TreskDialogs.h"
#include "foundation/TreskIds.h"
#include "modulators/TreskModulator.h"
#include "panel/TreskPanel.h"
#include "panel/TreskPanelUndoManager.h"
#include "panel_editor/TreskComponentSelection.h"
#include "panel_editor/TreskPanelCanvasLayer.h"
#include "panel_editor/TreskPanelEditor.h"
#include "panel_editor/TreskPopupMenuLook.h"
#include "widgets/TreskComponent.h"
#include "widgets/TreskGrouppingComponent.h"

namespace
{
    // Ids of the fixed menu items. showComponentMenu tells a widget type, an edit command and a
    // layer apart by number alone, so a new id must suit the ranges tested below. 1024 to 1027 lie
    // outside all three ranges and are handled by name in its switch, while the align ids lie
    // inside the edit range and so reach handleEditMenu.
    enum CanvasMenuIds
    {
        menuExportComponent = 512,
        menuLock = 513,
        menuSendToBack = 1024,
        menuSendToFront = 1025,
        menuDeleteWithChildren = 1026,
        menuCopyWithChildren = 1027,
        menuCopy = 2048,
        menuPaste = 2049,
        menuCut = 2050,
        menuDelete = 2051,
        menuAlignTop = 2054,
        menuAlignLeft = 2055,
        menuAlignBottom = 2056,
        menuAlignRight = 2057,
        menuFirstLayer = 4096
    };

    // The range takes in menuExportComponent (512) and menuLock (513) as well, so a menu that
    // offers those must handle them before it asks this.
    bool isTypeId (int id)   { return id >= 11 && id <= 1023; }
    bool isEditId (int id)   { return id >= 2048 && id <= 4095; }
    bool isLayerId (int id)  { return id >= 4096 && id <= 8191; }

    // Goes by the widget's uiType property, not by its C++ class: groups and tabs count as
    // containers.
    bool isContainerWidget (TreskComponent& widget)
    {
        const auto type = widget.getProperty (TreskIds::uiType).toString();
        return type == TreskIds::uiGroup.toString() || type == TreskIds::uiTabs.toString();
    }

    /** The members of a container and of the containers inside it, deepest
        first, then the container. */
    void collectWithMembers (TreskComponent& widget, juce::Array<TreskModulator*>& result)
    {
        // The recursion comes before the widget's own entry. For a group that holds a tabs widget
        // with one button, the result is button, tabs, group.
        for (auto* member : widget.getOwnedChildren())
            if (member != nullptr)
                collectWithMembers (*member, result);

        result.addIfNotAlreadyThere (&widget.getOwner());
    }
}

//==============================================================================
juce::LookAndFeel& TreskPanelCanvas::getPopupMenuLook() { return *popupMenuLook; }

// The menu comes in as const, so a copy is given the canvas's look. The result is the id of the
// chosen item, and the callers treat 0 as no choice.
int TreskPanelCanvas::showMenu (const juce::PopupMenu& menu)
{
    auto shown = menu;
    shown.setLookAndFeel (popupMenuLook.get());
    return TreskDialogs::get().showPopupMenu (shown);
}

// Shared by the selection, widget and canvas menus. Copy, cut and delete are greyed out without a
// selection, while paste stays enabled because it does not depend on one.
void TreskPanelCanvas::addEditMenu (juce::PopupMenu& menu)
{
    const int numSelected = selection().getNumSelected();

    menu.addSectionHeader ("Edit");
    menu.addItem (menuCopy, "Copy", numSelected > 0);
    menu.addItem (menuPaste, "Paste", true);
    menu.addItem (menuCut, "Cut", numSelected > 0);
    menu.addItem (menuDelete, "Delete", numSelected > 0);

    // Aligning needs something to align with, so one widget alone gets no such section.
    if (numSelected < 2)
        return;

    menu.addSectionHeader ("Align");
    menu.addItem (menuAlignTop, "Align to top");
    menu.addItem (menuAlignBottom, "Align to bottom");
    menu.addItem (menuAlignLeft, "Align to left");
    menu.addItem (menuAlignRight, "Align to right");
}

// The item id carries the layer's index: the layer at index 2 gets 4096 + 2 = 4098, and
// sendSelectionToLayer subtracts the same base to find it again. The ids hold just as long as the
// order of the layers does not change in between.
juce::PopupMenu TreskPanelCanvas::getLayersMenu()
{
    juce::PopupMenu menu;

    for (int i = 0; i < layers.size(); ++i)
        menu.addItem (menuFirstLayer + i, getLayerName (i), true);

    return menu;
}

// Carries out the items of addEditMenu. Paste needs the mouse event for its position; ids that are
// not listed do nothing.
void TreskPanelCanvas::handleEditMenu (int id, const juce::MouseEvent& e)
{
    switch (id)
    {
        case menuCopy:    copySelectionToClipboard(); break;
        case menuPaste:   pasteAtPosition (e); break;
        // The copy has to come first, as the deletion takes away what it would read.
        case menuCut:     copySelectionToClipboard(); deleteSelected(); break;
        case menuDelete:  deleteSelected(); break;
        case menuAlignTop: case menuAlignLeft: case menuAlignBottom: case menuAlignRight:
            alignSelection (id);
            break;
        default: break;
    }
}

//==============================================================================
void TreskPanelCanvas::actAfterMenu (const juce::Component::SafePointer<juce::Component>& pressed, bool needsPressed,
                                     std::function<void()> act, std::function<void()> then)
{
    // Whatever runs before the choice is acted on (the menu's own loop, a
    // script's timer) may delete the canvas or the component pressed.
    juce::MessageManager::callAsync ([canvas = juce::Component::SafePointer<TreskPanelCanvas> (this),
                                      pressed, needsPressed, act = std::move (act), then = std::move (then)]
    {
        // The check comes before act because the menus' lambdas capture the canvas as a plain
        // this. With needsPressed set, a vanished pressed component drops both act and then.
        if (canvas == nullptr || (needsPressed && pressed == nullptr))
            return;

        if (act)
            act();

        // Checked again because act itself may have deleted the canvas or the component, for
        // instance by deleting the selection. The follow-up needs the pressed component even where
        // act did not.
        if (then && canvas != nullptr && pressed != nullptr)
            then();
    });
}

// The menu for the selection as a whole: its choices act on the selected widgets, not on the one
// pressed. The choice is carried out later through actAfterMenu.
void TreskPanelCanvas::showSelectionMenu (const juce::MouseEvent& e)
{
    juce::PopupMenu menu;
    addEditMenu (menu);
    menu.addSeparator();
    menu.addSubMenu ("Send to layer", getLayersMenu());
    menu.addSeparator();
    menu.addSubMenu ("Replace with", getAddComponentMenu (true));

    // Taken before the menu opens, since the component may be gone when showMenu returns and
    // e.eventComponent is a plain pointer.
    const juce::Component::SafePointer<juce::Component> pressed (e.eventComponent);
    const int id = showMenu (menu);

    // The copied event still points at the pressed component, which handleEditMenu passes on for
    // pasting. Passing true for needsPressed keeps the lambda from running with that pointer
    // dangling.
    actAfterMenu (pressed, true, [this, id, e]
    {
        if (isEditId (id))
        {
            handleEditMenu (id, e);
        }
        else if (isLayerId (id))
        {
            sendSelectionToLayer (id);
        }
        else if (isTypeId (id))
        {
            const auto type = getAddComponentMenuType (id);
            if (type.isEmpty())
                return;

            // The widgets go as they are replaced; their modulators stay.
            juce::Array<TreskModulator*> modulators;
            for (auto* widget : selection())
                modulators.add (&widget->getOwner());

            // Walking the selection here would not work either: replaceComponent clears it on its
            // first real replacement.
            for (auto* modulator : modulators)
                replaceComponent (*modulator, type);
        }
    }, {});
}

// Menu of one widget in the editor. The optional follow-up runs after the choice has been carried
// out, or at once when the event belongs to no widget and there is no menu to show.
void TreskPanelCanvas::showComponentMenu (const juce::MouseEvent& e, std::function<void()> then)
{
    auto* widget = findEventComponent (e);
    if (widget == nullptr)
    {
        if (then)
            then();
        return;
    }

    auto& selected = selection();

    // A press on a resize border leaves the selection as it is. Any other press selects this
    // widget alone, so the edit items act on it.
    if (dynamic_cast<juce::ResizableBorderComponent*> (e.eventComponent) == nullptr)
    {
        selected.selectOnly (widget);
        // Delivers the selection change now instead of later, so the listeners know the new
        // selection before the menu opens.
        selected.dispatchPendingMessages();
    }

    juce::PopupMenu menu;
    menu.addSectionHeader ("Actions");
    menu.addItem (menuExportComponent, "Export component");
    menu.addItem (menuLock, "Lock", true, (bool) widget->getProperty (TreskIds::componentIsLocked));
    menu.addSectionHeader ("Layout");
    menu.addItem (menuSendToBack, "Send to back");
    menu.addItem (menuSendToFront, "Send to front");
    menu.addSubMenu ("Send to layer", getLayersMenu());
    menu.addSeparator();
    menu.addSubMenu ("Replace with", getAddComponentMenu (true));
    menu.addSeparator();
    addEditMenu (menu);
    menu.addSeparator();

    if (isContainerWidget (*widget))
    {
        menu.addItem (menuDeleteWithChildren, "Delete with children");
        menu.addItem (menuCopyWithChildren, "Copy with children");
    }

    const juce::Component::SafePointer<juce::Component> pressed (e.eventComponent);
    // The widget is watched apart from the pressed component, since the press may have landed on a
    // component inside it or on its border, and either may go without the other.
    const juce::Component::SafePointer<TreskComponent> shown (widget);
    const int id = showMenu (menu);

    actAfterMenu (pressed, true, [this, id, e, shown]
    {
        auto* w = shown.getComponent();
        if (w == nullptr)
            return;

        // The fixed items are handled before the range checks below. Lock is 513, which isTypeId
        // would accept as a widget type.
        switch (id)
        {
            case 0: return;
            case menuExportComponent: exportSelectedComponents(); return;

            case menuLock:
                // The state is read again here instead of using the tick shown in the menu, so the
                // toggle starts from what the widget holds now.
                w->setProperty (TreskIds::componentIsLocked, ! (bool) w->getProperty (TreskIds::componentIsLocked), false);
                markChanged();
                return;

            case menuSendToBack:
                // The call changes the order on screen at once; the property records the choice in
                // the widget's tree. Both are needed, here and for sending to the front.
                w->toBack();
                w->setProperty (TreskIds::componentSentBack, true, false);
                markChanged();
                return;

            case menuSendToFront:
                w->toFront (false);
                w->setProperty (TreskIds::componentSentBack, false, false);
                markChanged();
                return;

            case menuDeleteWithChildren: deleteWithChildren (w); return;
            case menuCopyWithChildren:   copyWithChildren (w); return;
            default: break;
        }

        // A type id without a type needs no check here, because replaceComponent ignores an empty
        // type.
        if (isEditId (id))
            handleEditMenu (id, e);
        else if (isLayerId (id))
            sendSelectionToLayer (id);
        else if (isTypeId (id))
            replaceComponent (w->getOwner(), getAddComponentMenuType (id));
    }, std::move (then));
}

// In edit mode this offers new widgets and the edit items; otherwise it shows the pressed widget's
// own menu. Both ways end in actAfterMenu, so the follow-up also runs when nothing was chosen.
void TreskPanelCanvas::showCanvasMenu (const juce::MouseEvent& e, std::function<void()> then)
{
    if (isEditMode())
    {
        auto menu = getAddComponentMenu (true);
        addEditMenu (menu);

        const juce::Component::SafePointer<juce::Component> pressed (e.eventComponent);
        const int id = showMenu (menu);

        actAfterMenu (pressed, true, [this, id, e]
        {
            if (isTypeId (id))
            {
                // An id in the type range may have no type behind it. Then nothing is added.
                const auto type = getAddComponentMenuType (id);
                if (type.isNotEmpty())
                    if (auto* widget = addNewComponent (juce::Identifier (type), e.getPosition(), e.eventComponent))
                    {
                        // A new tabs widget comes with its first tab, so its tab bar shows.
                        if (type == TreskIds::uiTabs.toString())
                            widget->setProperty (TreskIds::uiTabsAddTab, true, false);

                        widget->panelEditModeChanged (true);
                    }
            }
            else if (isEditId (id))
            {
                handleEditMenu (id, e);
            }
        }, std::move (then));

        return;
    }

    // Played: the widget's own menu. Its inner components take the presses.
    auto* widget = findEventComponent (e);
    // The press may have hit an inner component of the widget, so the two are watched separately.
    // An inner component that is rebuilt meanwhile does not cost the widget its choice, which is
    // why needsPressed is false below.
    const juce::Component::SafePointer<juce::Component> pressed (e.eventComponent);
    const juce::Component::SafePointer<TreskComponent> shown (widget);
    const auto menu = widget != nullptr && e.mods.isRightButtonDown() ? widget->getComponentMenu() : juce::PopupMenu();
    // A widget without a menu of its own gets none from the canvas either.
    const int id = menu.getNumItems() > 0 ? showMenu (menu) : 0;

    // The widget is told the result even when no menu was shown or nothing was chosen; its
    // handleComponentMenu then gets 0.
    actAfterMenu (pressed, false, [id, shown]
    {
        if (shown != nullptr)
            shown->handleComponentMenu (id);
    }, std::move (then));
}

//==============================================================================
void TreskPanelCanvas::alignSelection (int id)
{
    // Moves the selected widgets to one edge of the box around all of them. The ids are checked
    // before the undo step opens, so a wrong id leaves no empty step behind.
    auto& selected = selection();
    if (selected.getNumSelected() == 0
        || (id != menuAlignTop && id != menuAlignLeft && id != menuAlignBottom && id != menuAlignRight))
        return;

    // Starts from the first widget, which the check above guarantees. Starting from an empty
    // rectangle would depend on how a union treats one.
    juce::Rectangle<int> box = selected.getSelectedItem (0)->getBounds();
    for (auto* widget : selected)
        box = box.getUnion (widget->getBounds());

    // One menu choice is one undo step of the user's.
    auto* undo = editor.getPanel().getUndoManager();
    if (undo != nullptr)
    {
        undo->beginNewTransaction ("Align");
        undo->beginGesture();
    }

    for (auto* widget : selected)
    {
        auto at = widget->getPosition();

        switch (id)
        {
            case menuAlignTop:    at.y = box.getY(); break;
            case menuAlignLeft:   at.x = box.getX(); break;
            // Bottom and right edges need the widget's own size. With one widget at y 10, height
            // 20, and another at y 40, height 30, the box ends at 70: they move to y 50 and y 40.
            case menuAlignBottom: at.y = box.getBottom() - widget->getHeight(); break;
            case menuAlignRight:  at.x = box.getRight() - widget->getWidth(); break;
            default: break;
        }

        widget->setTopLeftPosition (at);
    }

    // Closes the gesture opened above. A return added between the two would leave it open.
    if (undo != nullptr)
        undo->endGesture();
}

// Expects an id from getLayersMenu. An index without a layer ends the call before anything is
// touched.
void TreskPanelCanvas::sendSelectionToLayer (int id)
{
    auto* layer = getLayerFromArray (id - menuFirstLayer);
    if (layer == nullptr)
        return;

    // A copy, so that a change of the selection caused by moving a widget does not disturb the
    // loop.
    const auto widgets = selection().getItemArray();

    for (auto* widget : widgets)
    {
        // A member leaves its container for the layer.
        if ((bool) widget->getProperty (TreskIds::componentGroupped))
            widget->setProperty (TreskIds::componentGroupped, false, false);

        attachToLayer (widget, layer);
        widget->setVisible (true);
    }

    if (! widgets.isEmpty())
        markChanged();
}

// Swaps the widget of a modulator for one of another type and carries over what both have in
// common. The order matters: let go of the old widget, keep a copy of its tree, release its
// members, swap, copy properties, then place the new widget on a layer or back in its container.
void TreskPanelCanvas::replaceComponent (TreskModulator& modulator, const juce::String& type)
{
    auto* old = modulator.getComponent();
    // Choosing the type the widget already has changes nothing and does not mark the panel as
    // changed.
    if (old == nullptr || type.isEmpty() || modulator.getComponentType().toString() == type)
        return;

    auto& selected = selection();
    // The listeners have to drop the old widget while it still exists, so the pending change is
    // delivered at once and the selection stops listening to it before the swap.
    selected.clearSelection();
    selected.dispatchPendingMessages();
    selected.removeChangeListener (old);

    // A deep copy, since the swap below may alter or drop the old tree.
    const auto kept = old->getObjectTree().createCopy();

    // Members of a replaced container go back onto their layer.
    if (auto* holder = dynamic_cast<TreskGrouppingComponent*> (old))
        for (auto* member : old->getOwnedChildren())
            if (member != nullptr)
                holder->setOwned (member, 0, false);

    modulator.replaceComponentType (juce::Identifier (type));

    auto* widget = modulator.getComponent();
    if (widget == nullptr)
        return;

    // The shared properties first: the old widget's layer among them.
    auto& tree = widget->getObjectTree();

    // Copies just those properties that the new type has as well. A property that is unknown to
    // the new widget is left behind, apart from the layer.
    for (int i = 0; i < kept.getNumProperties(); ++i)
    {
        const auto name = kept.getPropertyName (i);

        // Membership is written by the container that adopts the widget.
        if (name == TreskIds::uiType || name == TreskIds::componentGroupped || name == TreskIds::componentGroupName
            || name == TreskIds::componentTabName || name == TreskIds::componentTabId)
            continue;

        // The layer is the widget's place, whatever its type.
        if (tree.hasProperty (name) || name == TreskIds::componentLayerUid)
            widget->setProperty (name, kept.getProperty (name), false);
    }

    listenTo (widget);
    assignToLayer (widget, nullptr, false);

    // When the layer kept from the old widget gives the new one no place, it goes to the current
    // layer instead of staying without a parent.
    if (widget->getParentComponent() == nullptr)
        attachToLayer (widget, getCurrentLayer());

    auto& panel = editor.getPanel();
    // Finds the container by its modulator's name. An empty name, an unknown one, or one whose
    // widget is no container gives nullptr, and the widget then stays on its layer.
    auto containerNamed = [&panel] (const juce::var& name) -> TreskGrouppingComponent*
    {
        auto* m = name.toString().isNotEmpty() ? panel.getModulatorByName (name.toString()) : nullptr;
        return m != nullptr ? dynamic_cast<TreskGrouppingComponent*> (m->getComponent()) : nullptr;
    };

    // A stale name of a widget that left its container takes it nowhere.
    if (! (bool) kept.getProperty (TreskIds::componentGroupped))
        ;
    else if (auto* group = containerNamed (kept.getProperty (TreskIds::componentGroupName)))
        group->setOwned (widget, 1, true);
    else if (auto* tabs = containerNamed (kept.getProperty (TreskIds::componentTabName)))
        tabs->setOwned (widget, TreskComponent::toInt (kept.getProperty (TreskIds::componentTabId)), true);

    markChanged();
}

// Removes a container with everything nested in it. The list of modulators is complete before the
// first removal, because removing widgets changes the very children that the collecting walks
// through.
void TreskPanelCanvas::deleteWithChildren (TreskComponent* container)
{
    if (container == nullptr)
        return;

    auto& selected = selection();
    selected.clearSelection();

    juce::Array<TreskModulator*> modulators;
    collectWithMembers (*container, modulators);

    auto& panel = editor.getPanel();

    for (auto* modulator : modulators)
    {
        // The selection must stop listening while the widget still exists, so this comes before
        // the modulator is removed.
        if (auto* widget = modulator->getComponent())
            selected.removeChangeListener (widget);

        panel.removeModulator (modulator);
    }

    sendChangeMessage();
    markChanged();
}
