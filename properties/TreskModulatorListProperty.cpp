/*
 * Offers the panel's modulators by name and stores the chosen name in the property.
 * fillModulatorList() rebuilds the combo and the parallel list of full names, at construction and
 * when the panel reports a modulator added or removed; refresh() only checks the property against
 * the names gathered last. A stored name that is not among them turns red instead of being
 * dropped, and comboBoxChanged() turns an item id back into a full name.
 */
#include "properties/TreskModulatorListProperty.h"

#include "foundation/TreskText.h"
#include "modulators/TreskModulator.h"

namespace
{
    const juce::String noModulator ("-- None");

    /** A combo box that draws the text it shows when nothing is selected in
        its own text colour, so that a missing name reads red. */
    class NameCombo : public juce::ComboBox
    {
    public:
        void paint (juce::Graphics& g) override
        {
            // The combo's first child is the label that shows its text; the button area drawn
            // below begins at that label's right edge.
            auto* label = dynamic_cast<juce::Label*> (getChildComponent (0));
            if (label == nullptr)
            {
                juce::ComboBox::paint (g);
                return;
            }

            auto& lf = getLookAndFeel();
            lf.drawComboBox (g, getWidth(), getHeight(), isPopupActive(), label->getRight(), 0,
                             getWidth() - label->getRight(), getHeight(), *this);

            if (getTextWhenNothingSelected().isEmpty() || label->getText().isNotEmpty() || label->isBeingEdited())
                return;

            const auto font = lf.getLabelFont (*label);
            const auto area = lf.getLabelBorderSize (*label).subtractedFrom (label->getBounds());
            g.setColour (findColour (juce::ComboBox::textColourId));
            g.setFont (font);
            // As many lines as fit the height, and at least one: 40 pixels with a 15-pixel font
            // allow 2.
            g.drawFittedText (getTextWhenNothingSelected(), area, label->getJustificationType(),
                              juce::jmax (1, (int) ((float) area.getHeight() / font.getHeight())),
                              label->getMinimumHorizontalScale());
        }
    };
}

TreskModulatorListProperty::TreskModulatorListProperty (const juce::Value& v, TreskPanel* p)
    : panel (p), value (v)
{
    combo = std::make_unique<NameCombo>();
    addAndMakeVisible (*combo);
    combo->setEditableText (false);
    combo->setJustificationType (juce::Justification::centredLeft);
    combo->setTextWhenNothingSelected (noModulator);
    combo->setTextWhenNoChoicesAvailable ("No modulators");
    combo->addListener (this);

    if (panel != nullptr)
    {
        panel->addPanelListener (this);
        listenedTo = panel;
    }

    fillModulatorList();
}

TreskModulatorListProperty::~TreskModulatorListProperty()
{
    // listenedTo is set only where the listener was added, so a row without a panel has nothing to
    // remove.
    if (auto* p = listenedTo.get())
        p->removePanelListener (this);

    combo->removeListener (this);
}

void TreskModulatorListProperty::fillModulatorList (TreskModulator* leavingOut)
{
    names.clear();
    combo->clear (juce::dontSendNotification);

    names.add (noModulator);
    combo->addItem (noModulator, 1);

    if (panel != nullptr)
    {
        int index = 0;

        for (int i = 0; i < panel->getNumModulators(); ++i)
        {
            auto* modulator = panel->getModulatorByIndex (i);
            // The modulator being removed is skipped whether or not the panel still counts it.
            if (modulator == leavingOut)
                continue;

            const auto name = modulator->getName();
            names.add (name);

            // A combo item needs a text, so a nameless modulator gets no item but keeps its place
            // in names and uses up an id. With "A", "" and "C" the items have the ids 2 and 4, and
            // names[4 - 1] is "C".
            if (name.isNotEmpty())
                combo->addItem (TreskText::forDisplay (name), index + 2);

            ++index;
        }
    }

    const auto text = value.toString();

    // Compared with the full names and case-sensitively. noModulator is in the list too, so a
    // stored "-- None" is not marked as missing.
    if (names.contains (text))
    {
        combo->setColour (juce::ComboBox::textColourId, findColour (juce::ComboBox::textColourId));
        combo->setText (TreskText::forDisplay (text), juce::dontSendNotification);
    }
    else
    {
        combo->setColour (juce::ComboBox::textColourId, juce::Colours::red);
        combo->setText (TreskText::forDisplay (text), juce::dontSendNotification);
    }
}

void TreskModulatorListProperty::refresh()
{
    const auto text = value.toString();
    combo->setColour (juce::ComboBox::textColourId, names.contains (text) ? juce::Colours::black : juce::Colours::red);
    combo->setText (TreskText::forDisplay (text), juce::dontSendNotification);
}

void TreskModulatorListProperty::resized()
{
    combo->setBounds (getLocalBounds());
}

void TreskModulatorListProperty::comboBoxChanged (juce::ComboBox* changed)
{
    // Only the user's choices arrive here: showing the stored name is silent,
    // so a change of the property meanwhile is never written back over.
    if (changed != combo.get())
        return;

    // The item shows the start of a long name; the name is stored.
    const int id = combo->getSelectedId();
    // Id 1 stores the text "-- None" itself, not an empty one; with no item selected, the shown
    // text is stored.
    value = id > 0 && id <= names.size() ? names[id - 1] : combo->getText();
}

void TreskModulatorListProperty::modulatorAdded (TreskModulator*)
{
    fillModulatorList();
}

void TreskModulatorListProperty::modulatorRemoved (TreskModulator* removed)
{
    fillModulatorList (removed);
}
