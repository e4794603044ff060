/*
 * Turns clicks on an inner button into steps through a value list and repeats them while the
 * button is held. Scripted clicks and timer ticks trigger the inner button just as a user would,
 * so they share the path through buttonClicked, which asks the click rule and then leaves showing
 * and sending the entry to stepTo. Values are read from valueMap, the toggle state from the inner
 * button.
 */
#include "widgets/TreskListButton.h"

#include "foundation/TreskIds.h"
#include "foundation/TreskNumbers.h"
#include "foundation/TreskShownText.h"
#include "widgets/TreskClickStep.h"

std::function<bool (const juce::Component&)> TreskListButton::isHeldDown = [] (const juce::Component& component)
{
    for (auto& source : juce::Desktop::getInstance().getMouseSources())
        if (source.isDragging() && source.getComponentUnderMouse() == &component)
            return true;

    return false;
};

int TreskListButton::repeatIntervalOf (const juce::var& rate)
{
    // A rate of 0 becomes 1 and one of 50000 becomes 10000, so the timer is not given a zero or
    // negative interval.
    return juce::jlimit (1, 10000, TreskNumbers::toInt (rate, 100));
}

// Only the reference is stored: the button it names is not constructed yet, so nothing may be
// called on it here.
TreskListButton::TreskListButton (TreskModulator& m, juce::Button& b) : TreskComponent (m), inner (b)
{
}

void TreskListButton::stopListening()
{
    // Left to this class's own destructor, these would come too late: a tick or property change
    // could meet a destroyed button or a pure virtual method.
    componentTree.removeListener (this);
    stopTimer();
    inner.removeListener (this);
}

//==============================================================================
double TreskListButton::getComponentValue()
{
    return (double) valueMap.getCurrentNonMappedValue();
}

double TreskListButton::getComponentMaxValue()
{
    return (double) (valueMap.getMap().size() - 1);
}

int TreskListButton::getComponentMidiValue()
{
    return valueMap.getCurrentMappedValue();
}

juce::String TreskListButton::getComponentText()
{
    // The caption is the start of a huge entry; the entry stays whole.
    return TreskShownText::wholeOf (inner.getButtonText(), valueMap.getCurrentText());
}

bool TreskListButton::getToggleState()
{
    return inner.getToggleState();
}

void TreskListButton::setToggleState (bool state, bool sendNotification)
{
    inner.setToggleState (state, sendNotification ? juce::sendNotification : juce::dontSendNotification);
}

bool TreskListButton::isToggleButton()
{
    return inner.getClickingTogglesState();
}

void TreskListButton::click()
{
    inner.triggerClick();
}

void TreskListButton::resized()
{
    TreskComponent::resized();
    inner.setBounds (getUsableRect());
}

void TreskListButton::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& id)
{
    if (tree != componentTree)
        return;

    const WorkBatch batch (*this);

    if (! handleTypeProperty (id))
    {
        TreskComponent::valueTreePropertyChanged (tree, id);
        return;
    }

    if (! isRestoring())
        requestWork (workLayout);
}

//==============================================================================
void TreskListButton::buttonClicked (juce::Button* clicked)
{
    if (clicked != &inner
         || ! TreskClickStep::begin (*this, inner.getClickingTogglesState() ? &inner : nullptr, inner.getToggleState()))
        return;

    stepTo (TreskClickStep::next (valueMap.getCurrentNonMappedValue(), valueMap.getMap().size()));
}

void TreskListButton::startRepeat()
{
    // A running timer is left alone, because starting it again would reset its countdown. The rate
    // is read only here, so a changed rate counts from the next start.
    if (! isTimerRunning() && (bool) getProperty (TreskIds::uiButtonRepeat))
        startTimer (repeatIntervalOf (getProperty (TreskIds::uiButtonRepeatRate)));
}

void TreskListButton::timerCallback()
{
    // The timer ends itself on the first tick that finds the button released, so no mouse-up
    // handling is needed.
    if (isHeldDown != nullptr && isHeldDown (inner))
        inner.triggerClick();
    else
        stopTimer();
}
