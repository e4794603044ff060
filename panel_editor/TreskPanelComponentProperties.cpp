/*
 * Shows the properties of what is selected in the panel editor as rows in sections, and writes
 * edits of a multiple selection back to its widgets. A selection change leads to setTree with the
 * panel's tree, one modulator's tree, or a merged tree built from several. setTree then gathers
 * rows into Sections, filters them and hands them to the property panel. Open edits are committed
 * before rows are dropped, and the state of the sections is saved before the shown tree changes.
 * The choice lists are members shared by the row builders, so they must be filled before rows are
 * made.
 */
#include "panel_editor/TreskPanelComponentProperties.h"

#include "foundation/TreskIds.h"
#include "foundation/TreskNumbers.h"
#include "midi_devices/TreskMIDIDeviceManager.h"
#include "modulators/TreskMidiMessage.h"
#include "modulators/TreskMidiText.h"
#include "modulators/TreskModulator.h"
#include "panel/TreskPanel.h"
#include "panel/TreskPanelResourceManager.h"
#include "panel/TreskPanelUndoManager.h"
#include "panel_editor/TreskComponentSelection.h"
#include "panel_editor/TreskPanelEditor.h"
#include "properties/TreskIdDescriptions.h"
#include "properties/TreskPropertyComponent.h"
#include "properties/TreskPropertyValueSource.h"
#include "widgets/TreskComponent.h"

namespace
{
    // The entry for no choice. It heads the lists of resources, modulators and properties, and
    // closes the lists of devices.
    const juce::String none ("-- None");

    juce::Array<juce::var> asValues (const juce::StringArray& names)
    {
        juce::Array<juce::var> values;
        values.ensureStorageAllocated (names.size());
        for (auto& name : names)
            values.add (name);
        return values;
    }

    // Names whose rows get the list of image resources. showModulatorRows asks this before it
    // sorts by prefix, so these rows land in "Component generic".
    bool isImageResourceProperty (const juce::Identifier& name)
    {
        return name == TreskIds::uiImageResource || name == TreskIds::uiImageSliderResource
            || name == TreskIds::uiImageButtonResource || name == TreskIds::uiGroupBackgroundImage
            || name == TreskIds::uiTabsTabBackgroundImage || name == TreskIds::uiXYSurfaceBgImageResource;
    }

    /** Stores the sections of one state into another, keeping the entries of
        sections that the panel does not show now (a filtered view). */
    void mergeOpenness (juce::XmlElement& target, const juce::XmlElement& current)
    {
        // A state without anything stored yet has another tag, so it takes over the current one
        // whole.
        if (! target.hasTagName (current.getTagName()))
        {
            target = current;
            return;
        }

        target.setAttribute ("scrollPos", current.getIntAttribute ("scrollPos"));

        for (auto* section : current.getChildWithTagNameIterator ("SECTION"))
        {
            // Sections are matched by name. If the filter leaves just "MIDI" on show, that one
            // entry is overwritten and the stored entries for "Panel" and "OSC" stay as they were.
            auto* existing = target.getChildByAttribute ("name", section->getStringAttribute ("name"));
            if (existing == nullptr)
                existing = target.createNewChildElement ("SECTION");

            *existing = *section;
        }
    }
}

/** The rows of one view, gathered per section in the order of the view. */
struct TreskPanelComponentProperties::Sections
{
    // Makes one row list for each name; names and rows belong together by index, which addSections
    // relies on.
    explicit Sections (juce::StringArray sectionNames) : names (std::move (sectionNames))
    {
        for (int i = 0; i < names.size(); ++i)
            rows.add (new juce::OwnedArray<juce::PropertyComponent>());
    }

    // Takes over the row and ignores a null one. The section must be one of the names given to the
    // constructor, since an unknown name has no list to go into.
    void add (const juce::String& section, std::unique_ptr<TreskPropertyComponent> row)
    {
        if (row != nullptr)
            rows[names.indexOf (section)]->add (row.release());
    }

    juce::StringArray names;
    // Owns the rows until filterRows takes them out. Those the filter rejects stay here and are
    // deleted with this object.
    juce::OwnedArray<juce::OwnedArray<juce::PropertyComponent>> rows;
};

//==============================================================================
TreskPanelComponentProperties::TreskPanelComponentProperties (TreskPanelEditor& e)
    : owner (e), panel (e.getPanel()), manager (e.getManager())
{
    addAndMakeVisible (propertyPanel);

    // A thickness of 0, also the result when the property is missing, means the default of the
    // look and feel.
    const int thickness = TreskNumbers::toInt (manager.getManagerTree().getProperty (TreskIds::treskScrollbarThickness), 0,
                                               0, 256);
    propertyPanel.getViewport().setScrollBarThickness (thickness > 0 ? thickness
                                                                     : getLookAndFeel().getDefaultScrollbarWidth());

    manager.addManagerListener (this);
    multipleSelectionTree.addListener (this);
    refreshChoiceLists();
    owner.getSelection().addChangeListener (this);

    setSize (216, 400);
}

// Takes the listeners off before the members go, then drops the rows.
TreskPanelComponentProperties::~TreskPanelComponentProperties()
{
    manager.removeManagerListener (this);
    owner.getSelection().removeChangeListener (this);
    multipleSelectionTree.removeListener (this);
    propertyPanel.clear();
}

//==============================================================================
void TreskPanelComponentProperties::commitPendingEdits()
{
    // Committing an edit can set off a callback that leads back here, for instance through
    // refresh. The guard ends such a nested call, so no row is committed twice.
    if (committing)
        return;

    const juce::ScopedValueSetter<bool> guard (committing, true);

    // Safe pointers, because committing one row may rebuild the view and delete the others. Those
    // rows are then skipped below.
    juce::Array<juce::Component::SafePointer<TreskPropertyComponent>> rows;
    // Rows sit at some depth inside the property panel. The search goes down until it meets a row
    // and does not look inside it.
    std::function<void (juce::Component&)> collect = [&] (juce::Component& c)
    {
        for (auto* child : c.getChildren())
        {
            if (auto* row = dynamic_cast<TreskPropertyComponent*> (child))
                rows.add (row);
            else
                collect (*child);
        }
    };
    collect (propertyPanel);

    // A press that ends the edit may have opened a gesture of its own (a
    // move on the canvas): the edit still is a step of its own.
    const TreskPropertyValueSource::ScopedOwnSteps ownSteps;

    for (auto& row : rows)
        if (row != nullptr)
            row->commitPendingEdit();
}

//==============================================================================
void TreskPanelComponentProperties::refreshChoiceLists()
{
    resourceNames = { none };
    for (auto* resource : panel.getResourceManager().getResourcesCopy())
        resourceNames.add (resource->getName());

    auto& devices = manager.getMidiDeviceManager();
    // Inputs and outputs are listed separately, as each kind of device property offers its own
    // list.
    inputDeviceNames = devices.getManagedDevices (inputDevice);
    inputDeviceNames.add (none);
    outputDeviceNames = devices.getManagedDevices (outputDevice);
    outputDeviceNames.add (none);

    // The position in the list is the message type: the names for 0 to 14 are added in that order,
    // so none may be left out or moved.
    messageTypeNames.clearQuick();
    for (int type = 0; type <= 14; ++type)
        messageTypeNames.add (midiMessageTypeToString (type));

    modulatorNames = { none };
    {
        // The lock covers both the count and the loop, so the indices stay valid while the names
        // are read.
        const juce::ScopedLock sl (panel.getModulatorListLock());
        const int count = panel.getNumModulators();
        modulatorNames.ensureStorageAllocated (count + 1);
        for (int i = 0; i < count; ++i)
            modulatorNames.add (panel.getModulatorByIndex (i)->getProperty (TreskIds::name).toString());
    }

    const auto& panelTree = panel.getObjectTree();
    panelPropertyNames = { none };
    for (int i = 0; i < panelTree.getNumProperties(); ++i)
        panelPropertyNames.add (panelTree.getPropertyName (i).toString());
}

// Lists the properties a modulator can link to in the modulator it names. It has to run before
// showModulatorRows, which offers the list in the row for the linked property.
void TreskPanelComponentProperties::updateLinkedPropertyNames (const juce::ValueTree& modulatorTree)
{
    auto* linked = panel.getModulatorByName (modulatorTree.getProperty (TreskIds::modulatorLinkedToModulator).toString());
    if (linked == nullptr)
        return;

    linkedPropertyNames = { none };

    auto addNames = [this] (const juce::ValueTree& tree)
    {
        for (int i = 0; i < tree.getNumProperties(); ++i)
            linkedPropertyNames.add (tree.getPropertyName (i).toString());
    };

    // Picks whose properties are offered: 0 the linked modulator's, 1 its widget's, 2 its MIDI
    // message's. A static modulator offers none for 2, and other numbers leave just the entry for
    // no choice.
    switch (TreskNumbers::toInt (modulatorTree.getProperty (TreskIds::modulatorLinkedToComponent), 0))
    {
        case 0:
            addNames (linked->getObjectTree());
            break;

        case 1:
            if (auto* widget = linked->getComponent())
                addNames (widget->getObjectTree());
            break;

        case 2:
            if (! linked->isStatic())
                if (auto* message = linked->getPrimaryMidiMessage())
                    addNames (message->getMidiMessageTree());
            break;

        default:
            break;
    }
}

//==============================================================================
bool TreskPanelComponentProperties::setTree (const juce::ValueTree& tree, bool force)
{
    // Equality of value trees means the same underlying tree, not equal contents. Showing the same
    // tree again is skipped unless forced, which is how refresh gets its rows rebuilt.
    if (tree == shownTree && ! force)
        return false;

    // The rows go: what is being typed into them is kept first.
    commitPendingEdits();
    // Has to run before shownTree is replaced, because the state is filed under the type of the
    // tree shown until now.
    saveOpenness();
    shownTree = tree;

    if (tree.hasType (TreskIds::panel))
    {
        Sections sections ({ "Panel", "MIDI", "OSC", "Editor" });
        showPanelRows (sections);
        propertyPanel.clear();
        addSections (sections);
        restoreOpenness();
    }
    else if (tree.hasType (TreskIds::modulator))
    {
        propertyPanel.clear();
        updateLinkedPropertyNames (tree);

        Sections sections ({ "Modulator", "MIDI", "Component generic", "Component" });
        showModulatorRows (sections);
        addSections (sections);

        // The merged view keeps every section open.
        if (isSingleModulatorTree (tree))
            restoreOpenness();
    }
    else
    {
        // A tree of any other type, an invalid one included, leaves the view empty.
        propertyPanel.clear();
    }

    return true;
}

// Sorts the panel's properties into sections by name. The device properties are tested before the
// "panelMidi" prefix, so that they get their device lists and not a plain row.
void TreskPanelComponentProperties::showPanelRows (Sections& sections)
{
    auto& store = manager.getIdDescriptions();
    const auto resources = asValues (resourceNames);
    const auto inputs = asValues (inputDeviceNames);
    const auto outputs = asValues (outputDeviceNames);

    for (int i = 0; i < shownTree.getNumProperties(); ++i)
    {
        const auto name = shownTree.getPropertyName (i);
        const auto text = name.toString();

        if (name == TreskIds::uiPanelImageResource)
            sections.add ("Panel", store.createPropertyComponent (name, shownTree, &panel, &resourceNames, &resources));
        else if (name == TreskIds::panelMidiInputDevice || name == TreskIds::panelMidiControllerDevice)
            sections.add ("MIDI", store.createPropertyComponent (name, shownTree, &panel, &inputDeviceNames, &inputs));
        else if (name == TreskIds::panelMidiOutputDevice)
            sections.add ("MIDI", store.createPropertyComponent (name, shownTree, &panel, &outputDeviceNames, &outputs));
        else if (text.startsWith ("panelMidi"))
            sections.add ("MIDI", store.createPropertyComponent (name, shownTree, &panel));
        else if (text.startsWith ("panelOSC"))
            sections.add ("OSC", store.createPropertyComponent (name, shownTree, &panel));
        else
            sections.add ("Panel", store.createPropertyComponent (name, shownTree, &panel));
    }

    // A panel without an editor child gives an invalid tree here. It has no properties, so the
    // loop does not run and the section stays empty.
    const auto editorTree = shownTree.getChildWithName (TreskIds::uiPanelEditor);
    for (int i = 0; i < editorTree.getNumProperties(); ++i)
    {
        const auto name = editorTree.getPropertyName (i);

        if (name == TreskIds::uiPanelImageResource)
            sections.add ("Editor", store.createPropertyComponent (name, editorTree, &panel, &resourceNames, &resources));
        else
            sections.add ("Editor", store.createPropertyComponent (name, editorTree, &panel));
    }
}

// Builds rows from three levels: the modulator's own properties, those of its MIDI and component
// children, and those of the component's children. Each row edits the tree it was made from, so
// the level it is created with matters.
void TreskPanelComponentProperties::showModulatorRows (Sections& sections)
{
    auto& store = manager.getIdDescriptions();
    const auto resources = asValues (resourceNames);
    const auto modulators = asValues (modulatorNames);

    for (int i = 0; i < shownTree.getNumProperties(); ++i)
    {
        const auto name = shownTree.getPropertyName (i);
        std::unique_ptr<TreskPropertyComponent> row;

        if (name == TreskIds::modulatorLinkedToModulator)
        {
            row = store.createPropertyComponent (name, shownTree, &panel, &modulatorNames, &modulators);
        }
        else if (name == TreskIds::modulatorLinkedToModulatorProperty)
        {
            // Made here and not at the top, since the linked names matter to this one row.
            const auto linked = asValues (linkedPropertyNames);
            row = store.createPropertyComponent (name, shownTree, &panel, &linkedPropertyNames, &linked);
        }
        else if (name == TreskIds::modulatorLinkedToPanelProperty)
        {
            const auto properties = asValues (panelPropertyNames);
            row = store.createPropertyComponent (name, shownTree, &panel, &panelPropertyNames, &properties);
        }
        else
        {
            row = store.createPropertyComponent (name, shownTree, &panel);
        }

        sections.add ("Modulator", std::move (row));
    }

    for (const auto& child : shownTree)
    {
        if (child.hasType (TreskIds::midi))
        {
            for (int i = 0; i < child.getNumProperties(); ++i)
            {
                const auto name = child.getPropertyName (i);

                // The names are ours; the values stay those of the description.
                if (name == TreskIds::midiMessageType)
                    sections.add ("MIDI", store.createPropertyComponent (name, child, &panel, &messageTypeNames));
                else
                    sections.add ("MIDI", store.createPropertyComponent (name, child, &panel));
            }
        }
        else if (child.hasType (TreskIds::component))
        {
            // The rows of the component's children come before the component's own in the same
            // section, as sections keep the order of adding.
            for (const auto& grandChild : child)
            {
                for (int i = 0; i < grandChild.getNumProperties(); ++i)
                {
                    const auto name = grandChild.getPropertyName (i);

                    if (name == TreskIds::uiTabsTabBackgroundImage)
                        sections.add ("Component generic",
                                      store.createPropertyComponent (name, grandChild, &panel, &resourceNames, &resources));
                    else if (name == TreskIds::uiEnvelopePointLinkX || name == TreskIds::uiEnvelopePointLinkY)
                        sections.add ("Component generic",
                                      store.createPropertyComponent (name, grandChild, &panel, &modulatorNames, &modulators));
                    else
                        sections.add ("Component generic", store.createPropertyComponent (name, grandChild, &panel));
                }
            }

            // The order of the tests decides the section. Image resources go to "Component
            // generic" first; of the rest, names that start with "ui" go to "Component" and the
            // others to the generic section.
            for (int i = 0; i < child.getNumProperties(); ++i)
            {
                const auto name = child.getPropertyName (i);

                if (isImageResourceProperty (name))
                    sections.add ("Component generic",
                                  store.createPropertyComponent (name, child, &panel, &resourceNames, &resources));
                else if (! name.toString().startsWith ("ui"))
                    sections.add ("Component generic", store.createPropertyComponent (name, child, &panel));
                else
                    sections.add ("Component", store.createPropertyComponent (name, child, &panel));
            }
        }
    }
}

void TreskPanelComponentProperties::addSections (Sections& sections)
{
    for (int i = 0; i < sections.names.size(); ++i)
    {
        auto& rows = *sections.rows[i];
        if (rows.isEmpty())
            continue;

        // A section that the filter empties is left out as a whole.
        const auto kept = filterRows (rows);
        // The property panel takes ownership of the rows it is given, which is why filterRows
        // releases them from their list.
        if (! kept.isEmpty())
            propertyPanel.addSection (sections.names[i], kept, true);
    }
}

// Moves the matching rows out of the list and gives them to the caller, who must pass them on to
// an owner. The rest stay in the list.
juce::Array<juce::PropertyComponent*> TreskPanelComponentProperties::filterRows (juce::OwnedArray<juce::PropertyComponent>& rows) const
{
    juce::Array<juce::PropertyComponent*> kept;

    for (int i = 0; i < rows.size();)
    {
        auto* row = dynamic_cast<TreskPropertyComponent*> (rows[i]);
        // Without a filter everything is kept. Otherwise a row matches by its identifier or its
        // label, ignoring case; a row of another class has neither and is dropped.
        const bool keep = filterPattern.isEmpty()
                       || (row != nullptr
                           && (row->getIdentifier().toString().matchesWildcard (filterPattern, true)
                               || row->getLabelText().matchesWildcard (filterPattern, true)));

        // Removing a row shifts the next one into its place, so the index moves on just for rows
        // that stay. With a, b, c and b rejected: a goes at 0, b is passed at 0, c goes at 1.
        if (keep)
            kept.add (rows.removeAndReturn (i));
        else
            ++i;
    }

    return kept;
}

//==============================================================================
bool TreskPanelComponentProperties::isSingleModulatorTree (const juce::ValueTree& tree) const
{
    // The merged tree has the modulator type too, so it is told apart by being the very tree held
    // in multipleSelectionTree.
    return tree.hasType (TreskIds::modulator) && tree != multipleSelectionTree;
}

// There is one state for the panel and one shared by the modulators, so a section closed for one
// modulator stays closed when the next is shown. Other trees have no state.
juce::XmlElement* TreskPanelComponentProperties::opennessFor (const juce::ValueTree& tree)
{
    if (tree.hasType (TreskIds::panel))
        return &panelOpenness;

    if (tree.hasType (TreskIds::modulator))
        return &modulatorOpenness;

    return nullptr;
}

void TreskPanelComponentProperties::saveOpenness()
{
    // An emptied panel (cleared, or shown before its first rows) has nothing to keep.
    if (propertyPanel.getSectionNames().isEmpty())
        return;

    // Merged into the stored state instead of replacing it, so sections hidden by the filter keep
    // their entries.
    if (auto* state = opennessFor (shownTree))
        if (auto current = propertyPanel.getOpennessState())
            mergeOpenness (*state, *current);
}

void TreskPanelComponentProperties::restoreOpenness()
{
    if (auto* state = opennessFor (shownTree))
        propertyPanel.restoreOpennessState (*state);
}

//==============================================================================
void TreskPanelComponentProperties::refresh()
{
    // Showing a row's property again drops an edit still open in it.
    commitPendingEdits();
    // The lists come before the rows, which are built from them in setTree.
    refreshChoiceLists();
    propertyPanel.refreshAll();
    // The tree is the one already shown, so without force nothing would be rebuilt.
    setTree (shownTree, true);
}

// Makes the text match anywhere in a name by adding a star at each end that lacks one: "chan"
// becomes "*chan*" and "*id" becomes "*id*". An empty text turns the filter off. The pattern in
// use is returned.
juce::String TreskPanelComponentProperties::setFilter (const juce::String& text)
{
    if (text.isEmpty())
    {
        filterPattern = {};
    }
    else
    {
        filterPattern = text;
        if (! filterPattern.startsWithChar ('*'))
            filterPattern = "*" + filterPattern;
        if (! filterPattern.endsWithChar ('*'))
            filterPattern << "*";
    }

    // Called directly for its effect: it rebuilds the rows, now with the new pattern.
    visibilityChanged();
    return filterPattern;
}

void TreskPanelComponentProperties::visibilityChanged()
{
    commitPendingEdits();
    // The state must be read while the sections are still there. After the clear, the save inside
    // setTree finds no sections and returns, so it cannot overwrite this one.
    saveOpenness();
    propertyPanel.clear();
    refresh();
}

void TreskPanelComponentProperties::paint (juce::Graphics& g)
{
    const auto c = findColour (juce::ResizableWindow::backgroundColourId);
    // Moves a channel a sixth of the way towards 255: 0 becomes 42, 128 becomes 149 and 255 stays.
    // The alpha value is passed on unchanged.
    auto lighten = [] (juce::uint8 v) { return (juce::uint8) (255.0 - (255.0 - (double) v) * 0.8333333); };
    g.fillAll (juce::Colour::fromRGBA (lighten (c.getRed()), lighten (c.getGreen()), lighten (c.getBlue()), c.getAlpha()));
}

void TreskPanelComponentProperties::resized()
{
    propertyPanel.setBounds (getLocalBounds());
}

//==============================================================================
void TreskPanelComponentProperties::changeListenerCallback (juce::ChangeBroadcaster*)
{
    // An edit still open belongs to what was shown until now: a merged
    // view's edit reaches the widgets it was made of.
    commitPendingEdits();

    // Chooses the view by the number of selected widgets: none shows the panel, one its modulator,
    // more a merged tree.
    auto& selection = owner.getSelection();
    const int n = selection.getNumSelected();

    if (n > 1)
    {
        juce::Array<juce::ValueTree> selected;
        for (auto* widget : selection)
            selected.add (widget->getOwner().getObjectTree());

        // A merged tree stands for exactly the widgets it came from: a
        // different choice, even of as many widgets, gets a new one.
        if (selected == mergedFrom)
            return;

        // Set before the merged tree is built, which reads this list. It also names the widgets
        // that later edits are written to, so it must not change while an edit of the old view is
        // still open.
        mergedFrom = selected;
        lastMultipleSelectionCount = n;
        buildMultipleSelectionTree();
        setTree (multipleSelectionTree, false);
        return;
    }

    // Forgets the last choice, so that selecting the same widgets again later builds a new merged
    // tree with their current values.
    mergedFrom.clearQuick();
    lastMultipleSelectionCount = -1;

    if (n == 0)
    {
        setTree (panel.getObjectTree(), false);
        return;
    }

    auto modulatorTree = selection.getSelectedItem (0)->getOwner().getObjectTree();
    updateLinkedPropertyNames (modulatorTree);
    // Names may have changed since the last view, so the lists are filled again before setTree
    // builds the rows.
    refreshChoiceLists();
    setTree (modulatorTree, false);
}

// Builds a stand-alone tree from copies. The first widget in the selection to have a property or a
// type of child decides what is shown, and later ones add what is still missing.
void TreskPanelComponentProperties::buildMultipleSelectionTree()
{
    // The listener leaves the old tree before the new one takes its place, and joins the new one
    // at the very end. Otherwise each value set here would count as an edit and be written to all
    // the selected widgets.
    multipleSelectionTree.removeListener (this);
    multipleSelectionTree = juce::ValueTree (TreskIds::modulator);

    for (const auto& modulatorTree : mergedFrom)
    {
        for (int i = 0; i < modulatorTree.getNumProperties(); ++i)
        {
            const auto name = modulatorTree.getPropertyName (i);
            // No undo manager is passed, since filling the view is not a step of the user's.
            if (name != TreskIds::vstIndex && ! multipleSelectionTree.hasProperty (name))
                multipleSelectionTree.setProperty (name, modulatorTree.getProperty (name), nullptr);
        }

        for (int i = 0; i < modulatorTree.getNumChildren(); ++i)
        {
            // A tree can have just one parent, so the child is copied instead of being taken from
            // its modulator. Children are merged by type as a whole: once one component child is
            // in, those of the other widgets add nothing to it.
            const auto child = modulatorTree.getChild (i);
            if (! multipleSelectionTree.getChildWithName (child.getType()).isValid())
                multipleSelectionTree.addChild (child.createCopy(), i, nullptr);
        }
    }

    auto component = multipleSelectionTree.getChildWithName (TreskIds::component);
    // This touches the copy alone; the widgets keep their own types.
    if (component.isValid())
        component.setProperty (TreskIds::uiType, "uiMultipleSelection", nullptr);

    multipleSelectionTree.addListener (this);
}

// Passes an edit in the merged view on to the widgets. The type of the edited tree tells where the
// value belongs: to the modulator, its widget or its MIDI message.
void TreskPanelComponentProperties::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    // Changes in trees outside the merged one are not edits of this view and are ignored.
    if (! tree.isAChildOf (multipleSelectionTree) && tree != multipleSelectionTree)
        return;

    // An undo or a redo of a merged edit puts every widget back by itself.
    auto* undo = panel.getUndoManager();
    if (undo != nullptr && undo->isPerformingUndoRedo())
        return;

    // The edit reaches the widgets the merged tree was made of, each as a
    // step of the same transaction, so that undoing it gives each widget its
    // own value back.
    const auto value = tree.getProperty (property);

    for (const auto& modulatorTree : mergedFrom)
    {
        // mergedFrom holds trees, not modulators, and a tree can outlive its modulator. One that
        // is no longer in the panel is skipped.
        auto* modulator = modulatorWithTree (modulatorTree);
        if (modulator == nullptr)
            continue;

        if (tree.hasType (TreskIds::modulator))
        {
            modulator->setProperty (property, value, true);
        }
        else if (tree.hasType (TreskIds::component))
        {
            if (auto* widget = modulator->getComponent())
                widget->setProperty (property, value, true);
        }
        else if (tree.hasType (TreskIds::midi))
        {
            // A static modulator is passed over. The message's tree is written directly, so the
            // undo manager has to be given here for the change to become part of the step.
            if (! modulator->isStatic())
                if (auto* message = modulator->getPrimaryMidiMessage())
                    message->getMidiMessageTree().setProperty (property, value, undo);
        }
    }
}

// Compares by identity, so a copy with equal contents does not match. The list lock is held for
// the search, not beyond it: the returned pointer is not protected by it.
TreskModulator* TreskPanelComponentProperties::modulatorWithTree (const juce::ValueTree& tree) const
{
    const juce::ScopedLock sl (panel.getModulatorListLock());

    for (int i = 0; i < panel.getNumModulators(); ++i)
        if (auto* modulator = panel.getModulatorByIndex (i); modulator->getObjectTree() == tree)
            return modulator;

    return nullptr;
}

//==============================================================================
void TreskPanelComponentProperties::managerChanged (int code)
{
    // The choice lists are copies, so a change of the manager's lists shows just after they are
    // filled again. Other codes do not concern this view.
    if (code == TreskManager::listsChanged)
        refresh();
}
