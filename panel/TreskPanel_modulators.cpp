/*
 * Creates, names, finds and deletes the panel's modulators, and keeps their widgets in step with
 * radio groups and edit mode. The panel owns the modulators in a list; a name index beside it
 * holds plain pointers, so both change under modulatorListLock. Creation gives a modulator its
 * name before it enters the list and the index, and tells listeners last. Removal runs the other
 * way: script threads are held off, the owner, listeners and input threads let go, and only then
 * is the object deleted. Searches by property can use a temporary index that lives as long as a
 * ScopedPropertyIndex.
 */
#include "panel/TreskPanel.h"

#include "foundation/TreskLog.h"
#include "foundation/TreskIds.h"
#include "foundation/TreskNumbers.h"
#include "lua/TreskLuaManager.h"
#include "manager/TreskManager.h"
#include "manager/TreskVstIndexMap.h"
#include "midi_devices/TreskMIDISettingsDialog.h"
#include "modulators/TreskModulator.h"
#include "modulators/TreskPanelMIDIInputThread.h"
#include "lua_api/TreskScriptHandle.h"
#include "widgets/TreskComponent.h"

#include <algorithm>
#include <cstdlib>
#include <optional>

namespace
{
    // Types listed here get a modulator without a VST index; createNewModulator gives the others
    // the next free one.
    bool isStaticType (const juce::Identifier& type)
    {
        for (auto* id : { &TreskIds::uiArrow, &TreskIds::uiGroup, &TreskIds::uiTabs, &TreskIds::uiImage,
                          &TreskIds::uiLCDLabel, &TreskIds::uiLabel, &TreskIds::uiNone, &TreskIds::uiProgressBar })
            if (type == *id)
                return true;

        return false;
    }
}

//==============================================================================
TreskModulator* TreskPanel::createNewModulator (const juce::Identifier& uiType)
{
    auto& vstMap = owner.getVstIndexMap();
    auto* modulator = isStaticType (uiType) ? new TreskModulator (*this)
                                            : new TreskModulator (*this, vstMap.getNextFreeIndex());

    static const juce::String firstName ("modulator-1");
    // Named before it is indexed: a name change reported now is ignored by modulatorNameChanged,
    // and indexName below then enters the final name.
    modulator->setProperty (TreskIds::name, getUniqueModulatorName (firstName), false);

    {
        const juce::ScopedLock sl (modulatorListLock);
        modulators.add (modulator);
        indexName (modulator, modulator->getName());
    }

    vstMap.addModulator (modulator, -1);
    owner.addModulator (modulator);

    panelTree.appendChild (modulator->getObjectTree(), nullptr);

    // Listeners come last, when the list, the name index, the VST map, the owner and the panel
    // tree all hold the modulator.
    callListeners ([modulator] (Listener& l) { l.modulatorAdded (modulator); });
    return modulator;
}

// Counts up from the number after the last dash until a name is free: if "knob-3" and "knob-4" are
// taken, "knob-3" gives "knob-5". During a restore the name is returned untouched, so saved names
// survive and two modulators may share one.
juce::String TreskPanel::getUniqueModulatorName (const juce::String& proposedName)
{
    if (getRestoreState())
        return proposedName;

    const int dash = proposedName.lastIndexOfChar ('-');
    // Without a dash the whole name serves as suffix and as base. "knob" is tried as it is with a
    // count of 0, and if taken is followed by "knob-1".
    const auto suffix = dash < 0 ? proposedName : proposedName.substring (dash + 1);

    juce::String base, candidate;
    long counter;

    if (suffix.isNotEmpty())
    {
        base = dash < 0 ? proposedName : proposedName.substring (0, dash);
        counter = std::atol (suffix.toRawUTF8());
        candidate = proposedName;
    }
    else
    {
        base = proposedName;
        // Reached when nothing follows the last dash or the name is empty. The dash stays in the
        // base, so "knob-" in a panel of five modulators gives "knob--5".
        counter = getNumModulators();
        candidate = base + "-" + juce::String ((juce::int64) counter);
    }

    const long from = counter;
    {
        // Adding many modulators one after another would otherwise test every
        // taken name again each time.
        const juce::ScopedLock sl (modulatorListLock);
        const auto& last = lastNameSearch;

        // The earlier result is usable only while no name has been freed: then the names it passed
        // are still taken. If "modulator-1" last ended at 40, the search resumes at
        // "modulator-40", which the loop tests again because it may be in use by now.
        if (last.removals == nameRemovals && last.from == from && last.reached > from && last.proposed == proposedName)
        {
            counter = last.reached;
            candidate = base + "-" + juce::String ((juce::int64) counter);
        }
    }

    while (getModulatorByName (candidate) != nullptr)
        candidate = base + "-" + juce::String ((juce::int64) ++counter);

    const juce::ScopedLock sl (modulatorListLock);
    lastNameSearch = { proposedName, from, counter, nameRemovals };
    return candidate;
}

// Takes the modulator out of whatever refers to it, then deletes it. The script lock is held to
// the end, so no script can pick it up halfway.
void TreskPanel::removeModulator (TreskModulator* modulator)
{
    // Script threads use modulators under the script lock and hand it over
    // between instructions: none is inside a call on this one while it goes
    // (a check of its in-use count alone could come just before one began).
    std::optional<TreskScriptLock::ScopedLockType> scripts;
    if (auto* lua = getLuaManager())
        scripts.emplace (lua->getLock());

    {
        const juce::ScopedLock sl (modulatorListLock);
        // Only the pointer is compared, so one that is no longer in the list is turned away
        // without being dereferenced.
        if (! modulators.contains (modulator))
            return;
    }

    // Asked for by a script that its own code up the stack runs (a forward
    // method, a widget's work): it goes once that code has returned.
    if (modulator->isInUse() && juce::MessageManager::getInstanceWithoutCreating() != nullptr)
    {
        // The callback runs later, when the panel or the modulator may be gone, so it asks both
        // watches before touching either. It then goes through the whole removal again, including
        // the in-use test.
        const TreskScriptWatch panelAlive (*this), modulatorAlive (*modulator);
        juce::MessageManager::callAsync ([this, modulator, panelAlive, modulatorAlive]
        {
            if (panelAlive.isAlive() && modulatorAlive.isAlive())
                removeModulator (modulator);
        });
        return;
    }

    // A container's members go back to their canvas layers first, keeping
    // their membership, instead of losing their parent with it.
    if (auto* widget = modulator->getComponent())
        if (getExistingCanvas() != nullptr)
            for (auto* member : widget->getOwnedChildren())
                member->putBackOnLayer();

    owner.getVstIndexMap().removeModulator (modulator);
    owner.removeModulator (modulator);

    // The widget is looked up again here and its radio group entry dropped while it still exists.
    if (auto* widget = modulator->getComponent())
        componentList.removeIf ([widget] (auto& entry) { return entry.get() == widget; });

    // Listeners are told while the object is still whole, so they may read from it.
    callListeners ([modulator] (Listener& l) { l.modulatorRemoved (modulator); });

    // No input thread may still find it in its tables once it goes.
    deviceInputThread->removeModulator (modulator);
    controllerInputThread->removeModulator (modulator);

    // Both steps share one lock, so getModulatorByName cannot return a pointer whose object has
    // just been deleted. The index entry goes first because unindexName reads it from the
    // modulator.
    const juce::ScopedLock sl (modulatorListLock);
    unindexName (modulator);
    modulators.removeObject (modulator, true);
}

void TreskPanel::deleteAllModulators()
{
    // As in removeModulator: script threads may still run.
    std::optional<TreskScriptLock::ScopedLockType> scripts;
    if (auto* lua = getLuaManager())
        scripts.emplace (lua->getLock());

    auto& vstMap = owner.getVstIndexMap();

    for (int i = modulators.size(); --i >= 0;)
    {
        auto* modulator = modulators.getUnchecked (i);
        vstMap.removeModulator (modulator);
        owner.removeModulator (modulator);
    }

    const juce::ScopedLock sl (modulatorListLock);
    nameIndex.clear();
    // Frees every name at once, so a remembered name search must not resume where it stopped; the
    // raised count rules it out.
    ++nameRemovals;
    modulators.clear (true);
}

//==============================================================================
void TreskPanel::modulatorNameChanged (TreskModulator& modulator)
{
    const juce::ScopedLock sl (modulatorListLock);

    // A modulator that is not in the index yet is skipped; createNewModulator enters it with the
    // name it has by then.
    if (modulator.getNameIndexEntry().indexed)
        indexName (&modulator, modulator.getName());
}

// Enters a modulator under a name, or moves it there from its old one. The caller holds
// modulatorListLock. A rename keeps the list order from the first entry, so among modulators with
// the same name the one indexed earliest stays first, however often names change.
void TreskPanel::indexName (TreskModulator* modulator, const juce::String& name)
{
    auto& indexed = modulator->getNameIndexEntry();

    if (indexed.indexed)
    {
        dropNameHolder (indexed.name, indexed.listOrder, modulator);
        indexed.name = name;
        // The old name may now be free, so a remembered search that passed it no longer holds.
        ++nameRemovals;
    }
    else
    {
        indexed = { name, nextListOrder++, true };
    }

    auto entry = nameIndex.find (name);
    if (entry == nameIndex.end())
    {
        if (! spareNameEntry.empty())
        {
            // A map node taken out earlier is given the new key and put back, which saves an
            // allocation. Its holder list is empty, as dropNameHolder keeps a node only after the
            // last holder has left, and the insert cannot clash because the name was just looked
            // up and not found.
            spareNameEntry.key() = name;
            entry = nameIndex.insert (std::move (spareNameEntry)).position;
        }
        else
        {
            entry = nameIndex.emplace (name, NameHolders()).first;
        }
    }

    entry->second.add ({ indexed.listOrder, modulator });
}

// Does nothing on a second call, since the entry is reset here. The caller must hold
// modulatorListLock.
void TreskPanel::unindexName (TreskModulator* modulator)
{
    auto& indexed = modulator->getNameIndexEntry();
    if (! indexed.indexed)
        return;

    dropNameHolder (indexed.name, indexed.listOrder, modulator);
    indexed = {};
    ++nameRemovals;
}

void TreskPanel::dropNameHolder (const juce::String& name, juce::uint64 order, TreskModulator* modulator)
{
    auto entry = nameIndex.find (name);
    if (entry == nameIndex.end())
        return;

    // An entry without holders must not stay in the map, because getModulatorByName takes the
    // first holder of whatever entry it finds.
    auto& holders = entry->second;
    holders.remove (order, modulator);

    if (holders.empty())
    {
        // A load names every new modulator twice: the entry is kept for the next name.
        if (spareNameEntry.empty())
            spareNameEntry = nameIndex.extract (entry);
        else
            nameIndex.erase (entry);
    }
}

// Keeps a lone holder in place and uses the vector only from the second one on, since most lookups
// of a unique name then need no extra storage.
void TreskPanel::NameHolders::add (const Holder& holder)
{
    if (count == 0)
    {
        single = holder;
        count = 1;
        return;
    }

    // The vector is empty only while the lone holder sits in single, which has to move over first.
    // Once in use, the vector stays in use down to its last holder, and single is then out of date
    // and must not be added again.
    if (others.empty())
        others.push_back (single);

    // Sorted by list order: with 2 and 7 present, a renamed modulator of order 5 goes between
    // them.
    others.insert (std::upper_bound (others.begin(), others.end(), holder,
                                     [] (const auto& a, const auto& b) { return a.first < b.first; }),
                   holder);
    count = others.size();
}

void TreskPanel::NameHolders::remove (juce::uint64 order, TreskModulator* modulator)
{
    if (others.empty())
    {
        if (count == 1 && single.first == order && single.second == modulator)
            count = 0;

        return;
    }

    auto at = std::lower_bound (others.begin(), others.end(), order,
                                [] (const auto& holder, juce::uint64 o) { return holder.first < o; });
    // lower_bound gives the first order not below the one sought, so the pointer is compared too;
    // if the holder is not there, nothing is erased.
    if (at != others.end() && at->second == modulator)
        others.erase (at);

    count = others.size();
}

//==============================================================================
TreskModulator* TreskPanel::getModulatorByName (const juce::String& name)
{
    // The name index answers without walking the list. An unknown name gives null, and when
    // several modulators share a name the one with the lowest list order is returned.
    const juce::ScopedLock sl (modulatorListLock);
    auto found = nameIndex.find (name);
    return found != nameIndex.end() ? found->second.front().second : nullptr;
}

// Gives null past the end without logging, so callers can loop until null and need no count that
// might go stale.
TreskModulator* TreskPanel::getModulatorIfPresent (int index) const
{
    const juce::ScopedLock sl (modulatorListLock);
    return juce::isPositiveAndBelow (index, modulators.size()) ? modulators.getUnchecked (index) : nullptr;
}

// Does not return null: a bad index is logged and answered with the owner's placeholder, so a
// caller can go on using the result. The logging happens after the lock is released.
TreskModulator* TreskPanel::getModulatorByIndex (int index)
{
    {
        const juce::ScopedLock sl (modulatorListLock);
        if (juce::isPositiveAndBelow (index, modulators.size()))
            return modulators.getUnchecked (index);
    }

    TreskLog::log ("TreskPanel::getModulatorByIndex failed to fetch modulator index=" + juce::String (index),
                   TreskLog::LuaError);
    return &owner.getPlaceholderModulator();
}

int TreskPanel::getNumModulators() const
{
    const juce::ScopedLock sl (modulatorListLock);
    return modulators.size();
}

// While this object lives, string searches on the given properties use an index. The index is a
// snapshot from the first such search, so property changes or new modulators after that are not
// seen until the scope ends. Scopes do not nest: a second one replaces the first one's properties.
TreskPanel::ScopedPropertyIndex::ScopedPropertyIndex (TreskPanel& p, std::initializer_list<juce::Identifier> properties)
    : panel (p)
{
    // Built on the first question only: a panel without containers never asks.
    panel.indexedProperties.assign (properties.begin(), properties.end());
    panel.propertyIndex.reset();
}

TreskPanel::ScopedPropertyIndex::~ScopedPropertyIndex()
{
    panel.indexedProperties.clear();
    panel.propertyIndex.reset();
}

// Maps each property to its values as text, and each value to the modulators that carry it, in
// list order.
void TreskPanel::buildPropertyIndex()
{
    auto index = std::make_unique<std::map<juce::String, std::map<juce::String, juce::Array<TreskModulator*>>>>();

    for (auto& property : indexedProperties)
    {
        auto& byValue = (*index)[property.toString()];

        for (int i = 0; auto* m = getModulatorIfPresent (i); ++i)
        {
            // Once per modulator, even when its own tree and its widget's both match.
            juce::String ownValue;
            if (auto* own = m->getObjectTree().getPropertyPointer (property))
            {
                ownValue = own->toString();
                byValue[ownValue].add (m);
            }

            if (auto* widget = m->getComponent())
                if (auto* held = widget->getObjectTree().getPropertyPointer (property))
                {
                    auto widgetValue = held->toString();
                    // With "A" in both trees the modulator is listed once under "A"; with "A" and
                    // "B" it is listed under both. The hasProperty test matters for an empty
                    // widget value, which would otherwise equal the blank ownValue of a modulator
                    // lacking the property.
                    if (! m->getObjectTree().hasProperty (property) || widgetValue != ownValue)
                        byValue[std::move (widgetValue)].add (m);
                }
        }
    }

    propertyIndex = std::move (index);
}

juce::Array<TreskModulator*> TreskPanel::findModulatorsWithProperty (const juce::Identifier& property, const juce::var& value)
{
    juce::Array<TreskModulator*> found;

    // The index is keyed by text, so only string values go through it. A value missing there is a
    // final answer, and the empty list is returned without a scan.
    if (value.isString() && std::find (indexedProperties.begin(), indexedProperties.end(), property) != indexedProperties.end())
    {
        if (propertyIndex == nullptr)
            buildPropertyIndex();

        auto byProperty = propertyIndex->find (property.toString());
        if (byProperty != propertyIndex->end())
        {
            auto byValue = byProperty->second.find (value.toString());
            if (byValue != byProperty->second.end())
                found = byValue->second;
            return found;
        }
    }

    auto matches = [&] (const juce::ValueTree& tree)
    {
        return tree.hasProperty (property) && tree.getProperty (property).equals (value);
    };

    for (int i = 0; i < getNumModulators(); ++i)
    {
        TreskModulator* m;
        {
            const juce::ScopedLock sl (modulatorListLock);
            // The count and this fetch are locked separately, so the list may have shrunk in
            // between; the array then gives null for the index and the modulator is skipped.
            m = modulators[i];
        }

        if (m == nullptr)
            continue;

        if (matches (m->getObjectTree())
            || (m->getComponent() != nullptr && matches (m->getComponent()->getObjectTree())))
            found.add (m);
    }

    return found;
}

juce::Array<TreskModulator*> TreskPanel::getModulatorsOfComponentType (const juce::Identifier& uiType)
{
    juce::Array<TreskModulator*> found;

    // The widget type's text is compared as it is, without making an
    // identifier of each modulator's type; no type at all counts as uiNone.
    const auto& typeName = uiType.toString();
    const bool wantsNone = uiType == TreskIds::uiNone;

    for (int i = 0; auto* m = getModulatorIfPresent (i); ++i)
    {
        // A modulator without a component child needs no special case: the missing tree yields an
        // empty text, which matches only a search for uiNone.
        const auto type = m->getObjectTree().getChildWithName (TreskIds::component).getProperty (TreskIds::uiType).toString();
        if (type.isEmpty() ? wantsNone : type == typeName)
            found.add (m);
    }

    return found;
}

// Returns the modulators, not the messages: those that are not static and whose primary message is
// of SysEx type.
juce::Array<TreskModulator*> TreskPanel::getMidiMessagesOfModulators()
{
    juce::Array<TreskModulator*> found;

    for (int i = 0; i < getNumModulators(); ++i)
    {
        TreskModulator* m;
        {
            const juce::ScopedLock sl (modulatorListLock);
            m = modulators[i];
        }

        if (m == nullptr || m->isStatic())
            continue;

        if (auto* message = m->getPrimaryMidiMessage())
            if (message->getMidiMessageType() == SysEx)
                found.add (m);
    }

    return found;
}

//==============================================================================
void TreskPanel::updateComponentList (TreskComponent* component, int groupId)
{
    if (groupId != 0)
    {
        for (auto& entry : componentList)
            if (entry.get() == component)
                return;

        componentList.add (component);
    }
    else
    {
        componentList.removeIf ([component] (auto& entry) { return entry.get() == component; });
    }
}

// Keeps one button of a group on. If A is on and B is switched on, A is switched off and its
// modulator value set to false. If B is then switched off, it is put back on, so the group does
// not end up empty. The result is true on every path.
bool TreskPanel::handleRadioGroupChange (TreskComponent* button, bool newState)
{
    if (button == nullptr || ! button->isToggleButton())
        return true;

    const int group = button->getRadioGroupId();
    if (group <= 0)
        return true;

    for (int i = 0; i < componentList.size(); ++i)
    {
        auto* widget = componentList.getReference (i).get();
        // An entry can have lost its widget while still in the list, so it is tested before use.
        if (widget == nullptr)
            continue;

        if (widget->getRadioGroupId() == group
            && widget->getToggleState() == newState && newState && widget != button)
        {
            widget->setToggleState (false, false);
            widget->getOwner().setProperty (TreskIds::modulatorValue, false, false);
        }
        else if (! newState && widget == button)
        {
            button->setToggleState (true, false);
        }
    }

    return true;
}

//==============================================================================
void TreskPanel::setEditMode (bool shouldEdit)
{
    // The matching tables are cleared in edit mode and rebuilt after it.
    for (auto* thread : { deviceInputThread.get(), controllerInputThread.get() })
    {
        // Held across the call, so a thread cannot be matching input while its tables are cleared
        // or rebuilt. Each thread is locked on its own, not both together.
        const juce::ScopedLock sl (thread->getLock());
        thread->editModeChanged (shouldEdit);
    }

    editMode = shouldEdit;

    for (int i = 0; auto* m = getModulatorIfPresent (i); ++i)
        if (auto* widget = m->getComponent())
            widget->panelEditModeChanged (shouldEdit);
}

void TreskPanel::performInternalFunction (TreskComponent* button)
{
    if (button == nullptr)
        return;

    // Values other than 1 and 2 do nothing, and neither does a property that cannot be read as a
    // number, which falls back to 0.
    switch (TreskNumbers::toInt (button->getProperty (TreskIds::componentInternalFunction), 0))
    {
        case 1:
            TreskMIDISettingsDialog::showDialog (*this);
            break;

        case 2:
            owner.showMidiMonitor();
            break;

        default:
            break;
    }
}

bool TreskPanel::getShowDialogs() const
{
    return (bool) getProperty (TreskIds::panelShowDialogs);
}

// Appends without looking for the name, so adding it twice leaves two entries in order. No undo
// manager is passed, so the change cannot be undone.
void TreskPanel::addNamedValue (const juce::String& name, const juce::var& value)
{
    programState.appendChild (juce::ValueTree (TreskIds::value, { { TreskIds::name, name }, { TreskIds::value, value } }),
                              nullptr);
}
