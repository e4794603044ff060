/*
 * Shares one settings file among running copies by giving each a numbered slot, held as a lock on
 * one byte of a lock file. The expected order is construction, takeEnded(), restore() and
 * setBase(), then keep() for each save and kept() once that save has reached the disk. restore()
 * and keep() pass the object's slot, ended slots and base to static functions that work purely on
 * the values given, so the caller does the reading and writing of the settings file.
 */
#include "manager/TreskSessionSlots.h"

#include "foundation/TreskUtilities.h"

namespace
{
    const char* const sessionKey = "TRESK_FILTER_STATE";

    juce::String oneLine (const juce::XmlElement& xml)
    {
        return xml.toString (juce::XmlElement::TextFormat().singleLine().withoutHeader());
    }

    /** The manager tree a value holds; null for anything else. */
    std::unique_ptr<juce::XmlElement> managerTreeOf (const juce::StringPairArray& values, int slot)
    {
        const auto key = TreskSessionSlots::keyOf (slot);
        if (! values.containsKey (key))
            return {};

        auto xml = TreskXmlLimits::parse (values[key]);
        return xml != nullptr && xml->hasTagName ("manager") ? std::move (xml) : nullptr;
    }

    // Counts direct children only; a "panel" element nested deeper is not seen.
    int countPanels (const juce::XmlElement& tree)
    {
        int n = 0;
        for (auto* panel : tree.getChildWithTagNameIterator ("panel"))
            n += panel != nullptr ? 1 : 0;
        return n;
    }

    /** The panels of one tree appended to another, numbered after its own. */
    void appendPanels (juce::XmlElement& to, const juce::XmlElement& from)
    {
        // With two panels already in the target, three appended ones get the indexes 2, 3 and 4.
        // Indexes already in the target are not rewritten.
        int index = countPanels (to);
        for (auto* panel : from.getChildWithTagNameIterator ("panel"))
        {
            // The source tree still owns its panel, so the target needs a copy, which
            // addChildElement() then owns.
            auto* copy = new juce::XmlElement (*panel);
            copy->setAttribute ("panelIndex", index++);
            to.addChildElement (copy);
        }
    }
}

TreskSessionSlots::TreskSessionSlots (const juce::File& file) : lockFile (file)
{
    for (int n = 0; n < maxSlots; ++n)
    {
        // Any other outcome moves on to the next byte: with 0 and 1 held elsewhere this copy gets
        // slot 2. If all are held, slot stays -1.
        const auto outcome = TreskFileLock::tryByte (lockFile, n, ownLock);

        if (outcome == TreskFileLock::Outcome::taken)
        {
            slot = n;
            return;
        }

        if (outcome == TreskFileLock::Outcome::unsupported)
        {
            // Without locks no copy can tell another: each keeps its panels
            // as a copy alone does.
            slot = 0;
            // The empty path also marks that locking is off, and takeEnded() tests for it.
            lockFile = juce::File();
            return;
        }
    }
}

TreskSessionSlots::~TreskSessionSlots() = default;

juce::String TreskSessionSlots::keyOf (int n)
{
    // The number is not checked, so -1 would give a key of its own. Code that may have no slot
    // tests for that first.
    return n == 0 ? juce::String (sessionKey) : juce::String (sessionKey) + "_" + juce::String (n);
}

int TreskSessionSlots::slotOf (const juce::String& key)
{
    if (key == sessionKey)
        return 0;

    const auto prefix = juce::String (sessionKey) + "_";
    if (! key.startsWith (prefix))
        return -1;

    const auto number = key.substring (prefix.length());
    // Accepts just the spelling keyOf() writes, so each slot has one key: "_7" passes, while "_0",
    // "_07" and "_123" give -1. "_32" gets through here and fails the range test below.
    if (number.isEmpty() || number.length() > 2 || ! number.containsOnly ("0123456789") || number[0] == '0')
        return -1;

    const int n = number.getIntValue();
    return n < maxSlots ? n : -1;
}

juce::StringPairArray TreskSessionSlots::propertiesOf (const juce::XmlElement& element)
{
    // Case-sensitive, as XML attribute names are; otherwise two names that differ only in case
    // would merge.
    juce::StringPairArray properties (false);
    for (int i = 0; i < element.getNumAttributes(); ++i)
        properties.set (element.getAttributeName (i), element.getAttributeValue (i));
    return properties;
}

//==============================================================================
void TreskSessionSlots::takeEnded (const juce::StringArray& keys)
{
    if (lockFile == juce::File())
        return;

    for (const auto& key : keys)
    {
        const int n = slotOf (key);
        // Skips foreign keys, which give -1, and slot 0, whose key also holds the global settings
        // and is never taken over.
        if (n <= 0 || n == slot || ended.contains (n))
            continue;

        std::unique_ptr<TreskFileLock> lock;
        // Getting the lock shows that no running copy holds the slot. It is kept so that another
        // starting copy can't take over the same panels.
        if (TreskFileLock::tryByte (lockFile, n, lock) == TreskFileLock::Outcome::taken)
        {
            // ended and endedLocks are parallel: the same index means the same slot, so entries
            // are added and removed in pairs.
            ended.add (n);
            endedLocks.add (lock.release());
        }
    }
}

void TreskSessionSlots::keepEndedIn (const juce::StringArray& keys)
{
    // Runs backwards so that a removal doesn't shift entries still to be visited.
    for (int i = ended.size(); --i >= 0;)
    {
        if (! keys.contains (keyOf (ended[i])))
        {
            ended.remove (i);
            endedLocks.remove (i);
        }
    }
}

std::unique_ptr<juce::XmlElement> TreskSessionSlots::restore (const juce::StringPairArray& values, bool panels)
{
    keepsPanels = panels;

    // Only panels are taken over; other kept states stay for their slots.
    if (! keepsPanels)
        keepEndedIn ({});

    // Lets go of slots whose value is gone or can't be read as a manager tree. keepState() removes
    // the keys of ended slots, so a slot left in the list would lose its text without its panels
    // having been restored.
    for (int i = ended.size(); --i >= 0;)
    {
        if (managerTreeOf (values, ended[i]) == nullptr)
        {
            ended.remove (i);
            endedLocks.remove (i);
        }
    }

    return stateToRestore (values, slot, ended, keepsPanels);
}

void TreskSessionSlots::keep (juce::StringPairArray& values, const juce::XmlElement& state) const
{
    // The base stays as it is here; it moves on in kept(), so changes from a failed save are
    // written again by the next one.
    keepState (values, slot, ended, keepsPanels, state, base);
}

//==============================================================================
std::unique_ptr<juce::XmlElement> TreskSessionSlots::stateToRestore (const juce::StringPairArray& values, int slot,
                                                                     const juce::Array<int>& ended, bool keepsPanels)
{
    if (! keepsPanels)
        return values.containsKey (sessionKey) ? TreskXmlLimits::parse (values[sessionKey]) : nullptr;

    auto state = values.containsKey (sessionKey) ? TreskXmlLimits::parse (values[sessionKey]) : nullptr;
    // Remembers whether the file held a readable state, because an empty tree stands in for a
    // missing one from here on.
    const bool kept = state != nullptr;

    if (state == nullptr)
        state = std::make_unique<juce::XmlElement> ("manager");

    // The panels of slot 0 are the first copy's.
    if (slot != 0)
        state->deleteAllChildElementsWithTagName ("panel");

    // For slot 2 with ended slots 1 and 3, the panels come from 2, 1 and 3 in that order, numbered
    // from 0. A copy without a slot adds just the ended ones.
    juce::Array<int> sources;
    if (slot > 0)
        sources.add (slot);
    sources.addArray (ended);

    bool added = false;
    for (int n : sources)
    {
        if (auto tree = managerTreeOf (values, n))
        {
            added = added || countPanels (*tree) > 0;
            appendPanels (*state, *tree);
        }
    }

    return kept || added ? std::move (state) : nullptr;
}

void TreskSessionSlots::keepState (juce::StringPairArray& values, int slot, const juce::Array<int>& ended,
                                   bool keepsPanels, const juce::XmlElement& state, const juce::StringPairArray& base)
{
    if (! keepsPanels)
    {
        if (slot == 0)
            values.set (sessionKey, oneLine (state));
        return;
    }

    const auto onFile = managerTreeOf (values, 0);

    // The first copy's tree with the panels; any other copy leaves the
    // file's panels and other children as they are.
    auto first = slot == 0 ? std::make_unique<juce::XmlElement> (state)
                           : (onFile != nullptr ? std::make_unique<juce::XmlElement> (*onFile)
                                                : std::make_unique<juce::XmlElement> ("manager"));

    // The global settings: those of the file, with the ones this copy changed on top.
    first->removeAllAttributes();
    // Starts from the file's attributes even in slot 0, so this copy's older values don't replace
    // what another copy has saved since.
    if (onFile != nullptr)
        for (int i = 0; i < onFile->getNumAttributes(); ++i)
            first->setAttribute (onFile->getAttributeName (i), onFile->getAttributeValue (i));

    bool changed = false;
    const auto mine = propertiesOf (state);

    for (const auto& name : mine.getAllKeys())
    {
        // With a base of 300 and 60 now in the file, a copy still at 300 leaves the 60 alone,
        // while one that moved to 120 writes 120.
        if (! base.containsKey (name) || base[name] != mine[name])
        {
            first->setAttribute (name, mine[name]);
            changed = true;
        }
    }

    // A setting that was in the base and is gone from this copy was removed here, so it is removed
    // from the file too.
    for (const auto& name : base.getAllKeys())
    {
        if (! mine.containsKey (name))
        {
            first->removeAttribute (name);
            changed = true;
        }
    }

    // A later copy that changed nothing doesn't create the main key or replace one that couldn't
    // be read.
    if (slot == 0 || onFile != nullptr || changed)
        values.set (sessionKey, oneLine (*first));

    if (slot > 0)
    {
        if (countPanels (state) > 0)
            values.set (keyOf (slot), oneLine (state));
        else
            values.remove (juce::StringRef (keyOf (slot)));
    }

    // These panels were restored into this copy, so keys left behind would bring them back twice.
    // The tests protect the key just written and the main one.
    for (int n : ended)
        if (n != slot && n > 0)
            values.remove (juce::StringRef (keyOf (n)));
}
