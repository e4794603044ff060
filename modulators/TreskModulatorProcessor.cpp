#include "modulators/TreskModulatorProcessor.h"

#include "app/TreskLog.h"
#include "foundation/TreskIds.h"
#include "lua/TreskLuaManager.h"
#include "lua/TreskLuaMethodManager.h"
#include "modulators/TreskModulator.h"
#include "panel/TreskPanel.h"

TreskModulatorProcessor::TreskModulatorProcessor (TreskModulator& o)
    : owner (o)
{
    mainMessage = std::make_unique<TreskOwnedMidiMessage> (*this, TreskIds::midi);
    controllerMessage = std::make_unique<TreskOwnedMidiMessage> (*this, TreskIds::controllerMIDI);
}

TreskModulatorProcessor::~TreskModulatorProcessor()
{
    cancelPendingUpdate();
}

void TreskModulatorProcessor::setValueGeneric (const TreskModulatorValue& newValue, bool force, bool)
{
    {
        const juce::ScopedReadLock sl (lock);
        if (newValue.value == current.value && ! force)
            return;
    }

    const juce::ScopedWriteLock sl (lock);

    if (newValue.value != current.value)
        current = newValue;

    triggerAsyncUpdate();
}

void TreskModulatorProcessor::handleAsyncUpdate()
{
    TreskModulatorValue published;
    bool linked;
    int index;

    {
        const juce::ScopedReadLock sl (lock);
        published = current;
        linked = linkedToGlobal;
        index = globalIndex;
    }

    // Published outside the lock: the handler's links set other modulators'
    // values, and two processors' locks are never held at once.
    // An equal value would not be announced; dropping it first makes the set
    // below always reach the modulator's handler.
    auto& tree = owner.getObjectTree();
    if (tree.hasProperty (TreskIds::modulatorValue)
        && (double) tree.getProperty (TreskIds::modulatorValue) == published.value)
        tree.removeProperty (TreskIds::modulatorValue, nullptr);

    const double rounded = std::round (published.value * 10000.0) * 0.0001;
    owner.setProperty (TreskIds::modulatorValue, rounded, false);

    if (linked)
        owner.getOwnerPanel().setGlobalVariable (index, (int) published.value, TreskPanel::fromValueTraffic);
}

void TreskModulatorProcessor::setLinkedToGlobal (bool linked, int index)
{
    const juce::ScopedWriteLock sl (lock);
    linkedToGlobal = linked;
    globalIndex = index;
}

bool TreskModulatorProcessor::isLinkedToGlobal() const
{
    const juce::ScopedReadLock sl (lock);
    return linkedToGlobal;
}

int TreskModulatorProcessor::getGlobalIndex() const
{
    const juce::ScopedReadLock sl (lock);
    return globalIndex;
}

void TreskModulatorProcessor::setMaximum (double max)
{
    const juce::ScopedWriteLock sl (lock);
    maximum = max;
}

void TreskModulatorProcessor::setMinimum (double min)
{
    const juce::ScopedWriteLock sl (lock);
    minimum = min;
}

void TreskModulatorProcessor::setMuted (bool shouldMute)
{
    const juce::ScopedWriteLock sl (lock);
    muted = shouldMute;
}

bool TreskModulatorProcessor::isMuted() const
{
    const juce::ScopedReadLock sl (lock);
    return muted;
}

namespace
{
    void parseExpression (const juce::String& text, const char* identity, const char* logPrefix,
                          juce::Expression& expression, bool& valid)
    {
        if (text.isEmpty() || text == identity)
        {
            valid = false;
            return;
        }

        juce::String error;
        expression = juce::Expression (text, error);
        valid = error.isEmpty();

        if (! valid)
            TreskLog::log (juce::String (logPrefix) + error, TreskLog::Error);
    }
}

void TreskModulatorProcessor::setForwardExpression (const juce::String& text)
{
    const juce::ScopedWriteLock sl (lock);
    parseExpression (text, "modulatorValue", "TreskModulatorProcessor::setForwardExpression parse error: ",
                     forwardExpression, forwardValid);
}

void TreskModulatorProcessor::setReverseExpression (const juce::String& text)
{
    const juce::ScopedWriteLock sl (lock);
    parseExpression (text, "midiValue", "TreskModulatorProcessor::setReverseExpression parse error: ",
                     reverseExpression, reverseValid);
}

TreskModulatorValue TreskModulatorProcessor::getCurrent() const
{
    const juce::ScopedReadLock sl (lock);
    return current;
}

double TreskModulatorProcessor::getValue() const
{
    const juce::ScopedReadLock sl (lock);
    return current.value;
}

double TreskModulatorProcessor::getMaximum() const
{
    const juce::ScopedReadLock sl (lock);
    return maximum;
}

double TreskModulatorProcessor::getMinimum() const
{
    const juce::ScopedReadLock sl (lock);
    return minimum;
}

void TreskModulatorProcessor::setMethod (MethodSlot slot, const juce::String& name)
{
    if (name.isEmpty())
        return;

    TreskLuaMethod* method = nullptr;
    if (auto* lua = owner.getOwnerPanel().getLuaManager())
        method = lua->getMethodManager().getMethod (name);

    const juce::ScopedWriteLock sl (lock);
    methods[slot] = method;
}

TreskLuaMethod* TreskModulatorProcessor::getMethod (MethodSlot slot) const
{
    const juce::ScopedReadLock sl (lock);
    return methods[slot].get();
}

int TreskModulatorProcessor::getOwnedMidiMessageChannel()
{
    return owner.getOwnerPanel().getOwnedMidiMessageChannel();
}

TreskSysexProcessor* TreskModulatorProcessor::getSysexProcessor()
{
    return owner.getOwnerPanel().getSysexProcessor();
}

juce::Array<int, juce::CriticalSection>& TreskModulatorProcessor::getGlobalVariables()
{
    return owner.getOwnerPanel().getGlobalVariables();
}
