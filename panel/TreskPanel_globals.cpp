/*
 * Keeps the panel's integer variables in step with the text property that stores them, and passes
 * modulator changes on to widget, script and listeners. A write changes the locked list first; the
 * text property and the script callback follow on the message thread, so the text can lag behind
 * the list while a posted call waits. The list's lock is released before the property is set or
 * the script runs.
 */
#include "panel/TreskPanel.h"

#include "foundation/TreskIds.h"
#include "foundation/TreskNumbers.h"
#include "lua/TreskLuaManager.h"
#include "lua/TreskLuaMethodManager.h"
#include "modulators/TreskModulator.h"
#include "modulators/TreskModulatorProcessor.h"
#include "panel/TreskPanelUndoManager.h"
#include "widgets/TreskComponent.h"

// An empty piece still takes a place, so "5::7" gives three values with 7 at index 2. A colon
// inside quotes does not split, and an empty text gives an empty list.
juce::Array<int> TreskPanel::parseGlobalVariables (const juce::String& text)
{
    juce::StringArray pieces;
    pieces.addTokens (text, ":", "'\"");

    juce::Array<int> values;
    for (auto& piece : pieces)
        values.add (TreskNumbers::toInt (juce::var (piece), -1));

    return values;
}

juce::String TreskPanel::globalVariablesToText (const juce::Array<int>& values)
{
    juce::StringArray pieces;
    for (auto v : values)
        pieces.add (juce::String (v));

    return pieces.joinIntoString (":");
}

void TreskPanel::installGlobalVariables (const juce::String& text)
{
    const auto values = parseGlobalVariables (text);
    const juce::ScopedLock sl (globalVariables.getLock());
    // Clearing and refilling under one lock keeps a reader from meeting a half-filled list.
    globalVariables.clearQuick();
    globalVariables.addArray (values);
}

int TreskPanel::getGlobalVariable (int index)
{
    const juce::ScopedLock sl (globalVariables.getLock());
    return juce::isPositiveAndBelow (index, globalVariables.size()) ? globalVariables.getUnchecked (index) : 0;
}

void TreskPanel::setGlobalVariable (int index, int value, GlobalWriteSource source)
{
    {
        const juce::ScopedLock sl (globalVariables.getLock());
        if (! juce::isPositiveAndBelow (index, globalVariables.size()))
            return;

        globalVariables.set (index, value);
    }

    // A write from an expression is posted even on the message thread, so its property change and
    // callback run after the expression's own call.
    if (juce::MessageManager::existsAndIsCurrentThread() && source != fromExpression)
    {
        writeGlobalVariablesText (index, value, source);
        return;
    }

    // The panel tree and the scripts belong to the message thread.
    juce::MessageManager::callAsync ([panel = selfReference, index, value, source]
    {
        if (auto* p = panel.get())
            p->writeGlobalVariablesText (index, value, source);
    });
}

void TreskPanel::writeGlobalVariablesText (int index, int value, GlobalWriteSource source)
{
    // A write at index 64 or above changes the list and reaches the script but not the text. The
    // next write below 64 carries it into the text, because the whole list is rendered.
    if (index < 64)
    {
        juce::String text;
        {
            const juce::ScopedLock sl (globalVariables.getLock());
            text = globalVariablesToText (juce::Array<int> (globalVariables.begin(), globalVariables.size()));
        }

        // The list already holds what the text says; parsing it again could
        // undo a write another thread made meanwhile.
        const juce::ScopedValueSetter<bool> svs (writingGlobalsText, true);
        setProperty (TreskIds::panelGlobalVariables, text, source == fromScript);
    }

    if (auto* method = luaPanelGlobalChangedCbk.get())
        if (method->isValid() && luaManager != nullptr)
            luaManager->getMethodManager().call (method, index, value);
}

//==============================================================================
void TreskPanel::addPanelListener (Listener* listener)
{
    listeners.addIfNotAlreadyThere (listener);
}

void TreskPanel::removePanelListener (Listener* listener)
{
    listeners.removeFirstMatchingValue (listener);
}

void TreskPanel::modulatorValueChanged (TreskModulator& modulator)
{
    if (auto* widget = modulator.getComponent())
        widget->setComponentValue (modulator.valueProperty(), false);

    // The script gets the non-mapped value as an integer, after the widget was updated and before
    // the listeners hear of it.
    if (auto* method = luaPanelModulatorValueChangedCbk.get())
        if (method->isValid() && luaManager != nullptr)
            luaManager->getMethodManager().call (method, &modulator, TreskModulatorProcessor::truncate (modulator.getValueNonMapped()));

    callListeners ([&modulator] (Listener& l) { l.modulatorChanged (&modulator); });
}
