#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <memory>

#include "manager/TreskManager.h"

class TreskModulator;
class TreskPanel;
class TreskPanelEditor;

/** The "General" page of the property sidebar: property rows, in titled
    sections, for the panel when nothing is selected, for the modulator of
    the one selected widget (with its widget and MIDI trees), or for a tree
    merged from several selected widgets whose edits reach them all. */
class TreskPanelComponentProperties : public juce::Component,
                                      public juce::ChangeListener,
                                      public juce::ValueTree::Listener,
                                      public TreskManager::Listener
{
public:
    explicit TreskPanelComponentProperties (TreskPanelEditor& editor);
    ~TreskPanelComponentProperties() override;

    /** Shows the rows of the tree; nothing when it is shown already and
        force is off. True when the rows were rebuilt. */
    bool setTree (const juce::ValueTree& tree, bool force);

    /** Rebuilds the choice lists, re-reads every row and shows the tree again. */
    void refresh();

    void refreshChoiceLists();

    /** Writes every edit still open in a row (typed text not yet ended, a
        change still on its way to its property). The rows are rebuilt only
        after it. */
    void commitPendingEdits();

    /** The property names of what the modulator tree links to; unchanged
        when the linked modulator does not exist. */
    void updateLinkedPropertyNames (const juce::ValueTree& modulatorTree);

    /** Narrows the rows to those whose identifier or label matches the
        pattern made of the text (a "*" added at each end that has none);
        the empty text shows all. Returns the pattern. */
    juce::String setFilter (const juce::String& text);
    const juce::String& getFilter() const noexcept { return filterPattern; }

    /** The rows the filter keeps, taken out of the list; the others stay
        in it and go with it. */
    juce::Array<juce::PropertyComponent*> filterRows (juce::OwnedArray<juce::PropertyComponent>& rows) const;

    const juce::ValueTree& getShownTree() const noexcept { return shownTree; }
    const juce::ValueTree& getMultipleSelectionTree() const noexcept { return multipleSelectionTree; }
    juce::PropertyPanel& getPropertyPanel() noexcept { return propertyPanel; }

    const juce::StringArray& getResourceNames() const noexcept { return resourceNames; }
    const juce::StringArray& getInputDeviceNames() const noexcept { return inputDeviceNames; }
    const juce::StringArray& getOutputDeviceNames() const noexcept { return outputDeviceNames; }
    const juce::StringArray& getMessageTypeNames() const noexcept { return messageTypeNames; }
    const juce::StringArray& getModulatorNames() const noexcept { return modulatorNames; }
    const juce::StringArray& getPanelPropertyNames() const noexcept { return panelPropertyNames; }
    const juce::StringArray& getLinkedPropertyNames() const noexcept { return linkedPropertyNames; }

    void visibilityChanged() override;
    void paint (juce::Graphics& g) override;
    void resized() override;
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;
    void managerChanged (int code) override;

private:
    struct Sections;

    void showPanelRows (Sections& sections);
    void showModulatorRows (Sections& sections);
    void addSections (Sections& sections);
    void buildMultipleSelectionTree();
    void saveOpenness();
    void restoreOpenness();
    juce::XmlElement* opennessFor (const juce::ValueTree& tree);
    bool isSingleModulatorTree (const juce::ValueTree& tree) const;
    TreskModulator* modulatorWithTree (const juce::ValueTree& tree) const;

    TreskPanelEditor& owner;
    TreskPanel& panel;
    TreskManager& manager;
    juce::ValueTree shownTree;

    juce::StringArray resourceNames, inputDeviceNames, outputDeviceNames, messageTypeNames,
                      modulatorNames, panelPropertyNames, linkedPropertyNames;

    juce::ValueTree multipleSelectionTree;

    // The modulator trees the merged tree was made of, in selection order.
    juce::Array<juce::ValueTree> mergedFrom;

    juce::XmlElement panelOpenness { "invalid" };
    juce::XmlElement modulatorOpenness { "invalid" };
    int lastMultipleSelectionCount = -1;
    juce::String filterPattern;
    bool committing = false;
    juce::PropertyPanel propertyPanel;

    JUCE_DECLARE_NON_COPYABLE (TreskPanelComponentProperties)
};
