/*
 * Keeps a modulator's state in a property tree and carries each change of that tree to the parts
 * that act on it: the value processor, the widget, the host index map, linked modulators and the
 * panel. Setters write to the tree, and the tree's listener does the work, so a property set by a
 * script, a file or the editor takes the same path. Restoring has two steps: setupNewComponent()
 * fills the tree from a saved state and holds back links and, in some instance modes, the value;
 * restoreInitialValue() then applies what was held back. The constructed and restoring flags keep
 * the panel from hearing of values while the modulator is built or restored.
 */
#include "modulators/TreskModulator.h"

#include "foundation/TreskDialogs.h"
#include "foundation/TreskLog.h"
#include "foundation/TreskIds.h"
#include "foundation/TreskNumbers.h"
#include "lua_api/TreskLuaArguments.h"
#include "manager/TreskManager.h"
#include "manager/TreskVstIndexMap.h"
#include "midi_devices/TreskMIDIDeviceManager.h"
#include "panel/TreskPanel.h"
#include "panel/TreskPanelUndoManager.h"
#include "widgets/TreskComponent.h"
#include "widgets/TreskComponentFactory.h"

#include <cmath>
#include <vector>

namespace
{
    // The text stored in link and method properties that point to nothing. It is compared
    // literally, so it must match what saved states hold.
    const char* const none = "-- None";

    // Guards the making of a juce::Identifier from text a user typed, since an Identifier must not
    // be empty or hold characters such as spaces.
    bool isValidPropertyName (const juce::String& name)
    {
        return name.isNotEmpty()
            && name.containsOnly ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_-:#@$%");
    }

    // In these modes the saved value waits in deferred until restoreInitialValue() instead of
    // entering the tree at once.
    bool defersValue (int instanceMode)
    {
        return instanceMode == TreskManager::InstanceSingle || instanceMode == TreskManager::InstanceSingleRestriced;
    }

    /** A new modulator's default properties, in their order. */
    const juce::ValueTree& modulatorDefaults()
    {
        // The order counts: the constructor replays the properties to the handler in this
        // sequence.
        static const juce::ValueTree defaults (TreskIds::modulator, {
            { TreskIds::modulatorVstExported, true },
            { TreskIds::vstIndex, 0 },
            { TreskIds::modulatorIsStatic, false },
            { TreskIds::modulatorGlobalVariable, -1 },
            { TreskIds::modulatorMuteOnStart, false },
            { TreskIds::modulatorMute, false },
            { TreskIds::modulatorExcludeFromSnapshot, false },
            { TreskIds::modulatorValueExpression, "modulatorValue" },
            { TreskIds::modulatorValueExpressionReverse, "midiValue" },
            { TreskIds::modulatorControllerExpression, "value" },
            { TreskIds::luaModulatorGetValueForMIDI, none },
            { TreskIds::luaModulatorGetValueFromMIDI, none },
            { TreskIds::modulatorLinkedToPanelProperty, none },
            { TreskIds::modulatorLinkedToModulatorProperty, none },
            { TreskIds::modulatorLinkedToModulator, none },
            { TreskIds::modulatorLinkedToModulatorSource, true },
            { TreskIds::modulatorLinkedToComponent, "Modulator" },
            { TreskIds::modulatorBaseValue, 0 },
            { TreskIds::modulatorCustomIndex, 0 },
            { TreskIds::modulatorCustomName, "" },
            { TreskIds::modulatorCustomIndexGroup, 0 },
            { TreskIds::modulatorCustomNameGroup, "" },
            { TreskIds::modulatorVstNameFormat, "%n" },
            { TreskIds::luaModulatorValueChange, none },
            { TreskIds::name, "" },
            { TreskIds::modulatorMin, -65536.0 },
            { TreskIds::modulatorMax, 65536.0 },
            { TreskIds::modulatorValue, "" } });

        return defaults;
    }

    /** The tree of a new modulator, copied at once from the defaults. */
    juce::ValueTree newModulatorTree (int vstIndex)
    {
        // A ValueTree is a handle to shared data. Without createCopy() every modulator would write
        // into the one static set of defaults.
        auto tree = modulatorDefaults().createCopy();
        tree.setProperty (TreskIds::vstIndex, vstIndex, nullptr);
        return tree;
    }

    // Copies the names out, so that a loop over them doesn't depend on a tree whose properties may
    // change under it.
    std::vector<juce::Identifier> propertyNamesOf (const juce::ValueTree& tree)
    {
        std::vector<juce::Identifier> names;
        names.reserve ((size_t) tree.getNumProperties());

        for (int i = 0; i < tree.getNumProperties(); ++i)
            names.push_back (tree.getPropertyName (i));

        return names;
    }

    /** The names of a new ordinary modulator's properties, in the tree's order. */
    const std::vector<juce::Identifier>& defaultPropertyNames()
    {
        static const auto names = propertyNamesOf (modulatorDefaults());
        return names;
    }
}

// The message tree is appended before the listener is added, so the modulator isn't called back
// for it. The defaults, too, are in the tree before that, which is why the loop below has to call
// the handler by hand.
TreskModulator::TreskModulator (TreskPanel& o, int vstIndex)
    : owner (o), modulatorTree (newModulatorTree (vstIndex)), processor (*this)
{
    modulatorTree.appendChild (processor.getMainMessage().getMidiMessageTree(), nullptr);
    modulatorTree.addListener (this);

    // The defaults went into the tree at once; the handler hears of each in
    // their order, as it would have one by one.
    MethodLookup lookup;
    // Points to a local object for the length of the loop; setScriptMethod() uses it as a cache
    // while it is set.
    methodLookup = &lookup;

    for (const auto& name : defaultPropertyNames())
        valueTreePropertyChanged (modulatorTree, name);

    // Must happen before the constructor ends, or later method changes would use a lookup that no
    // longer exists.
    methodLookup = nullptr;

    selfReference = this;
    // Set last: until here the handler neither reports a name to the panel nor passes on a value.
    constructed = true;
}

// Builds a static modulator: three properties, no MIDI message tree and none of the defaults. The
// static flag reaches isStatic() through applyAllProperties(), since it is the handler that sets
// the mirror.
TreskModulator::TreskModulator (TreskPanel& o)
    : owner (o),
      modulatorTree (TreskIds::modulator, {
          { TreskIds::modulatorCustomIndex, 0 },
          { TreskIds::modulatorCustomIndexGroup, 0 },
          { TreskIds::modulatorIsStatic, true } }),
      processor (*this)
{
    modulatorTree.addListener (this);
    applyAllProperties();
    selfReference = this;
    constructed = true;
}

TreskModulator::~TreskModulator()
{
    // Done first, while the tree, the processor and the widget still exist.
    releaseScriptHandles();

    // From here on, taking the tree apart below doesn't call back into a half-destroyed modulator.
    modulatorTree.removeListener (this);

    auto& panelTree = owner.getObjectTree();
    // The panel's tree may not hold this modulator, for instance when it was never added or has
    // already been taken out.
    if (modulatorTree.getParent() == panelTree)
    {
        // A panel deletes its modulators from the last one: look from the end.
        for (int i = panelTree.getNumChildren(); --i >= 0;)
        {
            // ValueTree's == asks whether both handles share the same data, not whether the
            // contents are alike, so a copy with equal properties isn't removed by mistake.
            if (panelTree.getChild (i) == modulatorTree)
            {
                panelTree.removeChild (i, nullptr);
                break;
            }
        }
    }

    // Weak references turn null before the widget goes, so code run by its destruction can't reach
    // this modulator through one of them.
    masterReference.clear();
    component.reset();
}

void TreskModulator::applyAllProperties()
{
    // The count is read again on each pass, as a handler may itself set properties.
    for (int i = 0; i < modulatorTree.getNumProperties(); ++i)
        valueTreePropertyChanged (modulatorTree, modulatorTree.getPropertyName (i));
}

//==============================================================================
juce::String TreskModulator::getName() const
{
    // Tells a missing name from an empty one: a new static modulator has no name property and
    // gives the placeholder, while an ordinary one starts with an empty name and gives that.
    if (! modulatorTree.hasProperty (TreskIds::name))
        return "<unnamed>";

    return modulatorTree.getProperty (TreskIds::name).toString();
}

void TreskModulator::setComponent (std::unique_ptr<TreskComponent> newComponent)
{
    // Takes ownership; a widget held before is destroyed here.
    component = std::move (newComponent);
}

juce::Identifier TreskModulator::getComponentType() const
{
    // Works without a component child as well: an invalid tree gives an empty property, and that
    // ends as uiNone.
    const auto type = modulatorTree.getChildWithName (TreskIds::component).getProperty (TreskIds::uiType).toString();
    return type.isEmpty() ? TreskIds::uiNone : juce::Identifier (type);
}

void TreskModulator::replaceComponentType (const juce::Identifier& uiType)
{
    // The same type again is no change. Going on would replace the widget with a bare one and lose
    // its properties.
    if (getComponentType() == uiType)
        return;

    // The new tree holds nothing but the type, so the widget's other properties don't carry over
    // from the old one.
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
        // The tree comes from the widget itself, so it has to be detached before the widget is
        // destroyed.
        modulatorTree.removeChild (component->getObjectTree(), nullptr);
        component.reset();
    }

    component = createComponentFromTree (componentTree, *this);

    // Keeps the place but not the size, which belongs to the new type. An old widget without an
    // area had no place worth keeping.
    if (component != nullptr && oldBounds.getWidth() > 0 && oldBounds.getHeight() > 0)
        component->setTopLeftPosition (oldBounds.getPosition());
}

//==============================================================================
void TreskModulator::setupNewComponent (const juce::ValueTree& savedState)
{
    // While the flag is set, handleValueChange() doesn't notify the panel, and a cleared export
    // property doesn't take the modulator out of the index map.
    setRestoreState (true);

    // Children of the saved state replace the present ones; without this the tree could end up
    // with two MIDI or component children.
    modulatorTree.removeAllChildren (nullptr);

    for (const auto& child : savedState)
    {
        if (child.hasType (TreskIds::component))
        {
            replaceComponent (child);
        }
        else if (child.hasType (TreskIds::midi) && ! isStatic())
        {
            // The message object stays the same and takes over the saved state, so pointers to it
            // remain valid. Its tree is put back because all children were removed above.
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

        // The rows are tried in order. The name is made unique within the panel first, as a copy
        // may carry a name already in use. Links wait in deferred because the modulator they name
        // may not be loaded yet. In InstanceMulti mode the saved value is skipped, and the saved
        // minimum and maximum are skipped in each mode.
        if (id == TreskIds::name)
            modulatorTree.setProperty (id, owner.getUniqueModulatorName (value.toString()), nullptr);
        else if (id == TreskIds::modulatorLinkedToModulator || id == TreskIds::modulatorLinkedToModulatorProperty
                 || id == TreskIds::modulatorLinkedToPanelProperty || id == TreskIds::modulatorVstExported
                 || (id == TreskIds::modulatorValue && defersValue (mode)))
        {
            deferred.set (id, value);
        }
        else if (id == TreskIds::modulatorValue && mode == TreskManager::InstanceMulti)
            continue;
        else if (id == TreskIds::modulatorMax || id == TreskIds::modulatorMin)
            continue;
        else
            modulatorTree.setProperty (id, value, nullptr);
    }

    // Comes after the loop so that getName() gives the unique name, not the saved one. Without a
    // saved value, 0.0 is registered.
    owner.addNamedValue (getName(), savedState.getProperty (TreskIds::modulatorValue, 0.0));

    // Cleared before the pending update runs, so that a value change arising from it is reported
    // to the panel as usual.
    setRestoreState (false);
    processor.handleUpdateNowIfNeeded();
}

// The second step of a restore, meant for when the modulators that links refer to exist. Writing
// the held-back properties through setProperty() sends them to the handler, which looks up links
// by name. They aren't undoable, so loading leaves no trace in the undo history.
void TreskModulator::restoreInitialValue()
{
    for (int i = 0; i < deferred.size(); ++i)
    {
        const auto id = deferred.getName (i);
        setProperty (id, deferred.getValueAt (i), false);
    }

    if (component != nullptr)
        component->modulatorStateRestored();

    // In the modes that deferred the value, it is also handed to the processor directly, marked as
    // changed by the program.
    if (defersValue (owner.getOwner().getInstanceMode()))
        processor.setValueGeneric ({ valueProperty(), changedByProgram }, true, false);
}

//==============================================================================
TreskMidiMessage* TreskModulator::getMidiMessage (int deviceType)
{
    // Static modulators have no MIDI message to offer, so callers must expect null.
    // getProcessorMidiMessage() makes no such check and gives the processor's message in either
    // case.
    if (isStatic())
        return nullptr;

    if (deviceType == controllerDevice)
        return &processor.getControllerMessage();

    return &processor.getMainMessage();
}

TreskMidiMessage* TreskModulator::getProcessorMidiMessage (int deviceType)
{
    // The lock covers the choice of the message and is released on return; it doesn't protect what
    // the caller then does with the pointer.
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
    restoring.store (shouldRestore);
}

bool TreskModulator::getRestoreState() const
{
    return restoring.load();
}

bool TreskModulator::isStatic() const
{
    // Reads a mirror kept by the property handler instead of the tree, which isn't made for use
    // from several threads. Relaxed order is enough for a lone flag, but nothing else may be
    // inferred from having seen it set.
    return staticMirror.load (std::memory_order_relaxed);
}

double TreskModulator::getModulatorValue() const        { return processor.getValue(); }
double TreskModulator::getValueNonMapped() const        { return processor.getValue(); }
// Rounded to the nearest whole number before the conversion: 2.6 gives 3.
int TreskModulator::getValueInt() const                 { return TreskModulatorProcessor::truncate (std::round (processor.getValue())); }
double TreskModulator::getMinModulatorValue() const     { return processor.getMinimum(); }
double TreskModulator::getMaxModulatorValue() const     { return processor.getMaximum(); }
// The whole-number limits widen the range and never narrow it: a range of 0.5 to 9.2 becomes 0 to
// 10.
int TreskModulator::getMinModulatorValueInt() const     { return TreskModulatorProcessor::truncate (std::floor (processor.getMinimum())); }
int TreskModulator::getMaxModulatorValueInt() const     { return TreskModulatorProcessor::truncate (std::ceil (processor.getMaximum())); }
int TreskModulator::getVstIndex() const                 { return TreskLuaArgs::toInt (modulatorTree.getProperty (TreskIds::vstIndex)); }

//==============================================================================
void TreskModulator::setProperty (const juce::Identifier& name, const juce::var& value, bool isUndoable)
{
    // A null undo manager tells the tree to make the change without recording it.
    modulatorTree.setProperty (name, value, isUndoable ? owner.getUndoManager() : nullptr);
}

const juce::var& TreskModulator::getProperty (const juce::Identifier& name) const
{
    return modulatorTree.getProperty (name);
}

void TreskModulator::removeProperty (const juce::Identifier& name)
{
    // Unlike setProperty(), this passes the undo manager each time.
    modulatorTree.removeProperty (name, owner.getUndoManager());
}

//==============================================================================
void TreskModulator::valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& property)
{
    // Most changes come from the widget's tree and concern no row below:
    // the value is looked up only by the row that acts.
    auto value = [this, &property]() -> const juce::var& { return modulatorTree.getProperty (property); };

    // A ValueTree listener also hears of changes in child trees, and the tree argument is ignored
    // here. A child's property with a name handled below therefore applies the modulator's own
    // value again, so the rows must bear being repeated.
    if (property == TreskIds::name)
    {
        // The panel indexes a modulator's name only once it is built.
        if (constructed)
            owner.modulatorNameChanged (*this);

        if (component != nullptr)
            component->modulatorNameChanged (value().toString());
    }
    else if (property == TreskIds::modulatorGlobalVariable)
    {
        // Negative numbers mean no global variable; the default of -1 therefore unlinks.
        const int index = TreskNumbers::toInt (value(), -1);
        if (index < 0)
            processor.setLinkedToGlobal (false, -1);
        else
            processor.setLinkedToGlobal (true, index);
    }
    else if (property == TreskIds::modulatorMax)
    {
        processor.setMaximum (TreskNumbers::toDouble (value(), 65536.0));
    }
    else if (property == TreskIds::modulatorMin)
    {
        processor.setMinimum (TreskNumbers::toDouble (value(), -65536.0));
    }
    else if (property == TreskIds::modulatorValueExpression)
    {
        processor.setForwardExpression (value().toString());
    }
    else if (property == TreskIds::modulatorValueExpressionReverse)
    {
        processor.setReverseExpression (value().toString());
    }
    else if (property == TreskIds::modulatorLinkedToModulator)
    {
        // The link is resolved from the name now, and later value changes use the stored
        // reference.
        setReference (value().toString());
    }
    else if (property == TreskIds::modulatorLinkedToPanelProperty)
    {
        if (value().toString() == none)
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
        setScriptMethod (TreskModulatorProcessor::valueChangeMethod, value().toString());
    }
    else if (property == TreskIds::luaModulatorGetValueForMIDI)
    {
        setScriptMethod (TreskModulatorProcessor::forwardMethod, value().toString());
    }
    else if (property == TreskIds::luaModulatorGetValueFromMIDI)
    {
        setScriptMethod (TreskModulatorProcessor::reverseMethod, value().toString());
    }
    else if (property == TreskIds::modulatorMute)
    {
        processor.setMuted ((bool) value());
    }
    else if (property == TreskIds::modulatorVstExported)
    {
        // Removal is skipped while restoring. It runs before the exported field changes, so the
        // map still meets the old state.
        if (! (bool) value() && ! getRestoreState())
            owner.getOwner().getVstIndexMap().removeModulator (this);

        // Kept twice: here for the modulator and as a mirror in the processor, which then needn't
        // read the tree.
        exported = (bool) value();
        processor.setExportedMirror (exported);
    }
    else if (property == TreskIds::vstIndex)
    {
        // Scripts and files may hold any number here.
        processor.setVstIndexMirror (TreskLuaArgs::toInt (value()));
        owner.getOwner().getVstIndexMap().addModulator (this, TreskLuaArgs::toInt (value()));
    }
    else if (property == TreskIds::modulatorCustomIndex)
    {
        processor.setCustomIndexMirror (TreskLuaArgs::toInt (value()));
    }
    else if (property == TreskIds::modulatorIsStatic)
    {
        staticMirror.store ((bool) value(), std::memory_order_relaxed);
    }
}

void TreskModulator::setScriptMethod (TreskModulatorProcessor::MethodSlot slot, const juce::String& name)
{
    // Outside the constructor there is no cache, and the processor looks the name up itself. Empty
    // names take this way too.
    if (methodLookup == nullptr || name.isEmpty())
    {
        processor.setMethod (slot, name);
        return;
    }

    // The defaults name the same method three times in a row, where nothing
    // can add or remove one: it is looked up once.
    if (! methodLookup->done || methodLookup->name != name)
        *methodLookup = { name, processor.findMethod (name), true };

    // Attaches the method found earlier, so a name repeated by the next property costs no second
    // search.
    processor.attachMethod (slot, methodLookup->method);
}

void TreskModulator::handleValueChange()
{
    // The empty default value is no change anybody needs to hear of; the
    // panel does not hold the modulator yet.
    if (! constructed || ! modulatorTree.hasProperty (TreskIds::modulatorValue))
        return;

    // Linked targets are updated even during a restore; it is the report to the panel that the
    // check below holds back.
    applyLinks (TreskModulatorProcessor::truncate (valueProperty()));

    if (getRestoreState())
        return;

    owner.modulatorValueChanged (*this);
}

double TreskModulator::valueProperty() const
{
    return TreskNumbers::toDouble (modulatorTree.getProperty (TreskIds::modulatorValue), 0.0, -TreskNumbers::maxValue, TreskNumbers::maxValue);
}

void TreskModulator::applyLinks (int value)
{
    if (auto* linked = linkedModulator.get())
    {
        const auto property = getProperty (TreskIds::modulatorLinkedToModulatorProperty).toString();

        if (property == none)
            return;

        // Checked before the Identifier is made further down; a bad name is logged and the link
        // does nothing.
        if (! isValidPropertyName (property))
        {
            TreskLog::log ("Modulator link is invalid, the referenced property \"" + property + "\" is invalid", TreskLog::Warn);
            return;
        }

        // Chooses what is sent: the number, or the text shown by this modulator's widget. Without
        // a widget there is no text and nothing is sent.
        const bool numeric = (bool) getProperty (TreskIds::modulatorLinkedToModulatorSource);
        const int kind = TreskNumbers::toInt (getProperty (TreskIds::modulatorLinkedToComponent), 0);
        const int midiValue = processor.getValueForMidiMessage (value);
        const juce::Identifier id (property);

        // A link to the other modulator's value goes through its processor, not its tree, and is
        // marked as changed by a link. In text mode this property is left alone.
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
                // Kind 1 sets a property of the linked modulator's widget, if it has one.
                case 1:
                    if (auto* widget = linked->getComponent())
                    {
                        if (numeric)
                            widget->setProperty (id, midiValue, false);
                        else if (component != nullptr)
                            widget->setProperty (id, text, false);
                    }
                    break;

                // Kind 0, also the fallback given to toInt above, sets a property of the modulator
                // itself. It sends the plain value, where the other kinds send the one mapped for
                // MIDI.
                case 0:
                    if (numeric)
                        linked->setProperty (id, value, false);
                    else if (component != nullptr)
                        linked->setProperty (id, text, false);
                    break;

                // Kind 2 writes into the tree of the linked modulator's MIDI message. A static
                // modulator returns null and is passed over.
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

    // linkedPanel is either null or the owner, depending on whether a panel property has been
    // named.
    if (linkedPanel.get() == &owner)
    {
        const auto property = getProperty (TreskIds::modulatorLinkedToPanelProperty).toString();

        // The panel gets the unmapped value, and the name is checked first for the same reason as
        // above.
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

    // A modulator linked to itself would set off its own value change again and again.
    if (name == getName())
    {
        TreskDialogs::get().showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, "Modulator link",
                                                 "Can't link to myself", "OK");
        // Writing the property calls the handler, which enters this method again with the "none"
        // text and clears the reference there; nothing is left to do after it.
        setProperty (TreskIds::modulatorLinkedToModulator, none, false);
        return;
    }

    auto* found = owner.getModulatorByName (name);

    // An unknown name is logged and leaves the link empty. It isn't searched for again when such a
    // modulator appears later; the property has to be set anew.
    if (found == nullptr)
        TreskLog::log ("TreskModulator::setReference [" + getName() + "] can't find modulator with name \"" + name
                       + "\" link won't work", TreskLog::Warn);

    linkedModulator = found;
}
