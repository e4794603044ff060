#pragma once

#include "manager/TreskFileLock.h"

#include <juce_core/juce_core.h>
#include <memory>

/** The part of the kept session that one running copy of the program holds.

    The copy that starts while no other runs on the same settings holds slot
    0: it restores the panels kept under "TRESK_FILTER_STATE" and keeps its
    own there. A copy started beside it takes the next free slot n and keeps
    its panels under "TRESK_FILTER_STATE_n", so that no copy writes over the
    panels of another. A slot is a lock that the kernel frees when its copy
    ends, however it ends; a copy that starts also takes the slots of copies
    that have ended and whose panels the file still keeps, restores those
    panels beside its own, and from its first save on keeps them as its own.

    The global settings (the manager tree's properties) live in
    "TRESK_FILTER_STATE" whichever copy changes them: each copy writes there
    the ones it changed since it last kept them, over what the file holds.

    A copy of one embedded panel (a single-panel mode) keeps that panel's
    program under "TRESK_FILTER_STATE" from slot 0 only; a copy beside it
    starts from that program and keeps nothing. */
class TreskSessionSlots
{
public:
    /** Takes the first free slot of the lock file; slot 0 when the file
        system cannot lock it (a copy then keeps its panels as if alone). */
    explicit TreskSessionSlots (const juce::File& lockFile);
    ~TreskSessionSlots();

    /** The slot this copy holds; -1 when every slot is held. */
    int getSlot() const noexcept { return slot; }

    /** The slots of ended copies whose panels this copy took over. */
    const juce::Array<int>& getEnded() const noexcept { return ended; }

    /** Takes the free slots that these keys of the file name. */
    void takeEnded (const juce::StringArray& keys);

    /** Lets go of the ended slots whose keys are not among these. */
    void keepEndedIn (const juce::StringArray& keys);

    /** The state to restore from the file's values (see stateToRestore),
        after which only the ended slots whose panels it holds stay taken. */
    std::unique_ptr<juce::XmlElement> restore (const juce::StringPairArray& values, bool keepsPanels);

    /** The global settings this copy has right after its restore: the base
        against which its later changes are told from others'. */
    void setBase (const juce::StringPairArray& properties) { base = properties; }

    /** Writes this copy's state into the file's values (see keepState). */
    void keep (juce::StringPairArray& values, const juce::XmlElement& state) const;

    /** The state reached the file: its global settings are the new base. */
    void kept (const juce::XmlElement& state) { base = propertiesOf (state); }

    //==========================================================================
    static constexpr int maxSlots = 32;

    /** "TRESK_FILTER_STATE" for slot 0, "TRESK_FILTER_STATE_n" for slot n. */
    static juce::String keyOf (int slot);

    /** The slot a key names; -1 for any other key. */
    static int slotOf (const juce::String& key);

    /** The attributes of an element as names and texts, in their order. */
    static juce::StringPairArray propertiesOf (const juce::XmlElement& element);

    /** What a copy in the slot restores from the file's values.
        With panels (the multi-panel mode): the global settings of
        "TRESK_FILTER_STATE"; its panels in slot 0, the slot's own panels in
        any other; then the panels of the ended slots. Without: the text of
        "TRESK_FILTER_STATE" as it is. Nothing when there is nothing to
        restore. */
    static std::unique_ptr<juce::XmlElement> stateToRestore (const juce::StringPairArray& values, int slot,
                                                             const juce::Array<int>& ended, bool keepsPanels);

    /** Writes a copy's state into the file's values. With panels: the global
        settings that differ from the base go over those of
        "TRESK_FILTER_STATE"; the copy's panels (with the rest of its tree)
        go there in slot 0 and under the slot's own key in any other (a
        copy with none removes that key); the ended slots' keys go. Without:
        the state goes to "TRESK_FILTER_STATE" from slot 0 only. */
    static void keepState (juce::StringPairArray& values, int slot, const juce::Array<int>& ended, bool keepsPanels,
                           const juce::XmlElement& state, const juce::StringPairArray& base);

private:
    std::unique_ptr<TreskFileLock> ownLock;
    juce::OwnedArray<TreskFileLock> endedLocks;
    juce::File lockFile;
    int slot = -1;
    juce::Array<int> ended;
    bool keepsPanels = true;
    juce::StringPairArray base { false };

    JUCE_DECLARE_NON_COPYABLE (TreskSessionSlots)
};
