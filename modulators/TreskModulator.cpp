#include "modulators/TreskModulator.h"

#include "app/TreskDialogs.h"
#include "app/TreskLog.h"
#include "foundation/TreskIds.h"
#include "lua_api/TreskLuaArguments.h"
#include "manager/TreskManager.h"
#include "manager/TreskVstIndexMap.h"
#include "midi_devices/TreskMIDIDeviceManager.h"
#include "panel/TreskPanel.h"
#include "panel/TreskPanelUndoManager.h"
#include "widgets/TreskComponent.h"
#include "widgets/TreskComponentFactory.h"

#include <cmath>

namespace
{
    const char* const none = "-- None";

    bool isValidPropertyName (const juce::String& name)
    {
        return name.isNotEmpty()
            && name.containsOnly ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_-:#@$%");
    }

    bool defersValue (int instanceMode)
    {
        return instanceMode == TreskManager::InstanceSingle || instanceMode == TreskManager::InstanceSingleRestriced;
    }
}

TreskModulator::TreskModulator (TreskPanel& o, int vstIndex)
    : owner (o), modulatorTree (TreskIds::modulator), deferredTree (TreskIds::modulator), processor (*this)
{
    modulatorTree.appendChild (processor.getMainMessage().getMidiMessageTree(), nullptr);
    modulatorTree.addListener (this);

    auto set = [this] (const juce::Identifier& id, const juce::var& v) { modulatorTree.setProperty (id, v, nullptr); };

    set (TreskIds::modulatorVstExported, true);
    set (TreskIds::vstIndex, vstIndex);
    set (TreskIds::modulatorIsStatic, false);
    set (TreskIds::modulatorGlobalVariable, -1);
    set (TreskIds::modulatorMuteOnStart, false);
    set (TreskIds::modulatorMute, false);
    set (TreskIds::modulatorExcludeFromSnapshot, false);
    set (TreskIds::modulatorValueExpression, "modulatorValue");
    set (TreskIds::modulatorValueExpressionReverse, "midiValue");
    set (TreskIds::modulatorControllerExpression, "value");
    set (TreskIds::luaModulatorGetValueForMIDI, none);
    set (TreskIds::luaModulatorGetValueFromMIDI, none);
    set (TreskIds::modulatorLinkedToPanelProperty, none);
    set (TreskIds::modulatorLinkedToModulatorProperty, none);
    set (TreskIds::modulatorLinkedToModulator, none);
    set (TreskIds::modulatorLinkedToModulatorSource, true);
    set (TreskIds::modulatorLinkedToComponent, "Modulator");
    set (TreskIds::modulatorBaseValue, 0);
    set (TreskIds::modulatorCustomIndex, 0);
    set (TreskIds::modulatorCustomName, "");
    set (TreskIds::modulatorCustomIndexGroup, 0);
    set (TreskIds::modulatorCustomNameGroup, "");
    set (TreskIds::modulatorVstNameFormat, "%n");
    set (TreskIds::luaModulatorValueChange, none);
    set (TreskIds::name, "");
    set (TreskIds::modulatorMin, -65536.0);
    set (TreskIds::modulatorMax, 65536.0);
    set (TreskIds::modulatorValue, "");
    selfReference = this;
    constructed = true;
}

TreskModulator::TreskModulator (TreskPanel& o)
    : owner (o), modulatorTree (TreskIds::modulator), deferredTree (TreskIds::modulator), processor (*this)
{
    modulatorTree.addListener (this);
    modulatorTree.setProperty (TreskIds::modulatorCustomIndex, 0, nullptr);
    modulatorTree.setProperty (TreskIds::modulatorCustomIndexGroup, 0, nullptr);
    modulatorTree.setProperty (TreskIds::modulatorIsStatic, true, nullptr);
    selfReference = this;
    constructed = true;
}

TreskModulator::~TreskModulator()
{
    modulatorTree.removeListener (this);

    auto& panelTree = owner.getObjectTree();
    if (modulatorTree.getParent() == panelTree)
    {
        // A panel deletes its modulators from the last one: look from the end.
        for (int i = panelTree.getNumChildren(); --i >= 0;)
        {
            if (panelTree.getChild (i) == modulatorTree)
            {
                panelTree.removeChild (i, nullptr);
                break;
            }
        }
    }

    masterReference.clear();
    component.reset();
}

//==============================================================================
juce::String TreskModulator::getName() const
{
    if (! modulatorTree.hasProperty (TreskIds::name))
        return "<unnamed>";

    return modulatorTree.getProperty (TreskIds::name).toString();
}

void TreskModulator::setComponent (std::unique_ptr<TreskComponent> newComponent)
{
    component = std::move (newComponent);
}

juce::Identifier TreskModulator::getComponentType() const
{
    const auto type = modulatorTree.getChildWithName (TreskIds::component).getProperty (TreskIds::uiType).toString();
    return type.isEmpty() ? TreskIds::uiNone : juce::Identifier (type);
}

void TreskModulator::replaceComponentType (const juce::Identifier& uiType)
{
    if (getComponentType() == uiType)
        return;

    juce::ValueTree tree (TreskIds::component);
    tree.setProperty (TreskIds::uiType, uiType.toString(), nullptr);
    replaceComponent (tree);
}

void TreskModulator::replaceComponent (const juce::ValueTree& componentTree)
{
    juce::Rectangle<int> oldBounds;

    if (component != nullptr)
    {
        oldBounds = component->getBounds();
        modulatorTree.removeChild (component->getObjectTree(), nullptr);
        component.reset();
    }

    component = createComponentFromTree (componentTree, *this);

    if (component != nullptr && oldBounds.getWidth() > 0 && oldBounds.getHeight() > 0)
        component->setTopLeftPosition (oldBounds.getPosition());
}

//==============================================================================
void TreskModulator::setupNewComponent (const juce::ValueTree& savedState)
{
    setRestoreState (true);

    modulatorTree.removeAllChildren (nullptr);

    for (const auto& child : savedState)
    {
        if (child.hasType (TreskIds::component))
        {
            replaceComponent (child);
        }
        else if (child.hasType (TreskIds::midi) && ! isStatic())
        {
            auto& message = processor.getMainMessage();
            message.restoreState (child);
            modulatorTree.appendChild (message.getMidiMessageTree(), nullptr);
        }
    }

    const int mode = owner.getOwner().getInstanceMode();

    for (int i = 0; i < savedState.getNumProperties(); ++i)
    {
        const auto id = savedState.getPropertyName (i);
        const auto& value = savedState.getProperty (id);

        if (id == TreskIds::name)
            modulatorTree.setProperty (id, owner.getUniqueModulatorName (value.toString()), nullptr);
        else if (id == TreskIds::modulatorLinkedToModulator || id == TreskIds::modulatorLinkedToModulatorProperty
                 || id == TreskIds::modulatorLinkedToPanelProperty || id == TreskIds::modulatorVstExported
                 || (id == TreskIds::modulatorValue && defersValue (mode)))
            deferredTree.setProperty (id, value, nullptr);
        else if (id == TreskIds::modulatorValue && mode == TreskManager::InstanceMulti)
            continue;
        else if (id == TreskIds::modulatorMax || id == TreskIds::modulatorMin)
            continue;
        else
            modulatorTree.setProperty (id, value, nullptr);
    }

    owner.addNamedValue (getName(), savedState.getProperty (TreskIds::modulatorValue, 0.0));

    setRestoreState (false);
    processor.handleUpdateNowIfNeeded();
}

void TreskModulator::restoreInitialValue()
{
    for (int i = 0; i < deferredTree.getNumProperties(); ++i)
    {
        const auto id = deferredTree.getPropertyName (i);
        setProperty (id, deferredTree.getProperty (id), false);
    }

    if (component != nullptr)
        component->modulatorStateRestored();

    if (defersValue (owner.getOwner().getInstanceMode()))
        processor.setValueGeneric ({ (double) modulatorTree.getProperty (TreskIds::modulatorValue), changedByProgram }, true, false);
}

//==============================================================================
TreskMidiMessage* TreskModulator::getMidiMessage (int deviceType)
{
    if (isStatic())
        return nullptr;

    if (deviceType == controllerDevice)
        return &processor.getControllerMessage();

    return &processor.getMainMessage();
}

TreskMidiMessage* TreskModulator::getProcessorMidiMessage (int deviceType)
{
    const juce::ScopedReadLock sl (processor.getLock());

    if (deviceType == controllerDevice)
        return &processor.getControllerMessage();

    return &processor.getMainMessage();
}

TreskMidiMessage* TreskModulator::getPrimaryMidiMessage()
{
    const juce::ScopedReadLock sl (processor.getLock());
    return &processor.getMainMessage();
}

void TreskModulator::setRestoreState (bool shouldRestore)
{
    const juce::ScopedWriteLock sl (restoreLock);
    restoring = shouldRestore;
}

bool TreskModulator::getRestoreState() const
{
    const juce::ScopedReadLock sl (restoreLock);
    return restoring;
}

bool TreskModulator::isStatic() const
{
    return staticFlag;
}

double TreskModulator::getModulatorValue() const        { return processor.getValue(); }
double TreskModulator::getValueNonMapped() const        { return processor.getValue(); }
int TreskModulator::getValueInt() const                 { return TreskModulatorProcessor::truncate (std::round (processor.getValue())); }
double TreskModulator::getMinModulatorValue() const     { return processor.getMinimum(); }
double TreskModulator::getMaxModulatorValue() const     { return processor.getMaximum(); }
int TreskModulator::getMinModulatorValueInt() const     { return TreskModulatorProcessor::truncate (std::floor (processor.getMinimum())); }
int TreskModulator::getMaxModulatorValueInt() const     { return TreskModulatorProcessor::truncate (std::ceil (processor.getMaximum())); }
int TreskModulator::getVstIndex() const                 { return TreskLuaArgs::toInt (modulatorTree.getProperty (TreskIds::vstIndex)); }

//==============================================================================
void TreskModulator::setProperty (const juce::Identifier& name, const juce::var& value, bool isUndoable)
{
    modulatorTree.setProperty (name, value, isUndoable ? owner.getUndoManager() : nullptr);
}

const juce::var& TreskModulator::getProperty (const juce::Identifier& name) const
{
    return modulatorTree.getProperty (name);
}

void TreskModulator::removeProperty (const juce::Identifier& name)
{
    modulatorTree.removeProperty (name, owner.getUndoManager());
}

//==============================================================================
void TreskModulator::valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& property)
{
    const auto& value = modulatorTree.getProperty (property);

    // Asked for every modulator whenever the input tables are built.
    if (property == TreskIds::modulatorIsStatic)
        staticFlag = (bool) value;

    if (property == TreskIds::name)
    {
        owner.modulatorNameChanged (*this);

        if (component != nullptr)
            component->modulatorNameChanged (value.toString());
    }
    else if (property == TreskIds::modulatorGlobalVariable)
    {
        const int index = TreskLuaArgs::toInt (value);
        if (index < 0)
            processor.setLinkedToGlobal (false, -1);
        else
            processor.setLinkedToGlobal (true, index);
    }
    else if (property == TreskIds::modulatorMax)
    {
        processor.setMaximum ((double) value);
    }
    else if (property == TreskIds::modulatorMin)
    {
        processor.setMinimum ((double) value);
    }
    else if (property == TreskIds::modulatorValueExpression)
    {
        processor.setForwardExpression (value.toString());
    }
    else if (property == TreskIds::modulatorValueExpressionReverse)
    {
        processor.setReverseExpression (value.toString());
    }
    else if (property == TreskIds::modulatorLinkedToModulator)
    {
        setReference (value.toString());
    }
    else if (property == TreskIds::modulatorLinkedToPanelProperty)
    {
        if (value.toString() == none)
            linkedPanel = nullptr;
        else
            linkedPanel = &owner;
    }
    else if (property == TreskIds::modulatorValue)
    {
        handleValueChange();
    }
    else if (property == TreskIds::luaModulatorValueChange)
    {
        processor.setMethod (TreskModulatorProcessor::valueChangeMethod, value.toString());
    }
    else if (property == TreskIds::luaModulatorGetValueForMIDI)
    {
        processor.setMethod (TreskModulatorProcessor::forwardMethod, value.toString());
    }
    else if (property == TreskIds::luaModulatorGetValueFromMIDI)
    {
        processor.setMethod (TreskModulatorProcessor::reverseMethod, value.toString());
    }
    else if (property == TreskIds::modulatorMute)
    {
        processor.setMuted ((bool) value);
    }
    else if (property == TreskIds::modulatorVstExported)
    {
        if (! (bool) value && ! getRestoreState())
            owner.getOwner().getVstIndexMap().removeModulator (this);

        exported = (bool) value;
        processor.setExportedMirror (exported);
    }
    else if (property == TreskIds::vstIndex)
    {
        // Scripts and files may hold any number here.
        processor.setVstIndexMirror (TreskLuaArgs::toInt (value));
        owner.getOwner().getVstIndexMap().addModulator (this, TreskLuaArgs::toInt (value));
    }
    else if (property == TreskIds::modulatorCustomIndex)
    {
        processor.setCustomIndexMirror (TreskLuaArgs::toInt (value));
    }
}

void TreskModulator::handleValueChange()
{
    // The empty default value is no change anybody needs to hear of; the
    // panel does not hold the modulator yet.
    if (! constructed || ! modulatorTree.hasProperty (TreskIds::modulatorValue))
        return;

    applyLinks (TreskModulatorProcessor::truncate ((double) modulatorTree.getProperty (TreskIds::modulatorValue)));

    if (getRestoreState())
        return;

    owner.modulatorValueChanged (*this);
}

void TreskModulator::applyLinks (int value)
{
    if (auto* linked = linkedModulator.get())
    {
        const auto property = getProperty (TreskIds::modulatorLinkedToModulatorProperty).toString();

        if (property == none)
            return;

        if (! isValidPropertyName (property))
        {
            TreskLog::log ("Modulator link is invalid, the referenced property \"" + property + "\" is invalid", TreskLog::Warn);
            return;
        }

        const bool numeric = (bool) getProperty (TreskIds::modulatorLinkedToModulatorSource);
        const int kind = getProperty (TreskIds::modulatorLinkedToComponent).toString().getIntValue();
        const int midiValue = processor.getValueForMidiMessage (value);
        const juce::Identifier id (property);

        if (property == TreskIds::modulatorValue.toString())
        {
            if (numeric)
                linked->getProcessor().setValueGeneric ({ (double) midiValue, changedByLink });
        }
        else
        {
            const auto text = component != nullptr ? juce::var (component->getComponentText()) : juce::var();

            switch (kind)
            {
                case 1:
                    if (auto* widget = linked->getComponent())
                    {
                        if (numeric)
                            widget->setProperty (id, midiValue, false);
                        else if (component != nullptr)
                            widget->setProperty (id, text, false);
                    }
                    break;

                case 0:
                    if (numeric)
                        linked->setProperty (id, value, false);
                    else if (component != nullptr)
                        linked->setProperty (id, text, false);
                    break;

                case 2:
                    if (auto* message = linked->getMidiMessage (inputDevice))
                    {
                        if (numeric)
                            message->getMidiMessageTree().setProperty (id, midiValue, nullptr);
                        else if (component != nullptr)
                            message->getMidiMessageTree().setProperty (id, text, nullptr);
                    }
                    break;

                default:
                    break;
            }
        }
    }

    if (linkedPanel.get() == &owner)
    {
        const auto property = getProperty (TreskIds::modulatorLinkedToPanelProperty).toString();

        if (isValidPropertyName (property))
            owner.setProperty (juce::Identifier (property), value, true);
        else
            TreskLog::log ("Modulator link (to panel) is invalid, the referenced property \"" + property + "\" is invalid",
                           TreskLog::Warn);
    }
}

void TreskModulator::setReference (const juce::String& name)
{
    if (name == none)
    {
        linkedModulator = nullptr;
        return;
    }

    if (name == getName())
    {
        TreskDialogs::get().showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, "Modulator link",
                                                 "Can't link to myself", "OK");
        setProperty (TreskIds::modulatorLinkedToModulator, none, false);
        return;
    }

    auto* found = owner.getModulatorByName (name);

    if (found == nullptr)
        TreskLog::log ("TreskModulator::setReference [" + getName() + "] can't find modulator with name \"" + name
                       + "\" link won't work", TreskLog::Warn);

    linkedModulator = found;
}
