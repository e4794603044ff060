/*
 * Keeps audio readers for scripts and records in one shared map which owner and entry a reader
 * belongs to, so that it can be found from its pointer alone. One mutex guards both the map and
 * the owners' entries. An entry carries a node that script handles watch; giving the reader up or
 * destroying its owner releases that node.
 */
#include "lua_api/TreskHeldReaders.h"

#include "lua_api/TreskScriptHandle.h"

#include <mutex>
#include <unordered_map>

struct TreskHeldReaders::Entry
{
    struct Node : TreskScriptTarget
    {
        ~Node() { releaseScriptHandles(); }
    };

    std::unique_ptr<juce::AudioFormatReader> reader;
    // Declared after the reader and so destroyed before it: handles are released while the reader
    // still exists.
    Node node;
};

namespace HeldReaderPlaces
{
    using Reader = juce::AudioFormatReader;

    struct Place
    {
        TreskHeldReaders* owner;
        void* entry;
    };

    std::mutex& readersLock()
    {
        static std::mutex lock;
        return lock;
    }

    std::unordered_map<const Reader*, Place>& places()
    {
        static std::unordered_map<const Reader*, Place> map;
        return map;
    }

    /** What handles to a reader nobody holds watch. */
    const TreskScriptTarget& gone()
    {
        struct Gone : TreskScriptTarget
        {
            // Released from the start, so a watch on it reports a deleted reader at once.
            Gone() { releaseScriptHandles(); }
        };

        static Gone target;
        return target;
    }

    constexpr const char* stateKey = "tresk.heldReaders";

    int collectState (lua_State* L)
    {
        auto** held = static_cast<TreskHeldReaders**> (lua_touserdata (L, 1));
        delete *held;
        *held = nullptr;
        return 0;
    }
}

TreskHeldReaders::TreskHeldReaders() = default;

TreskHeldReaders::~TreskHeldReaders()
{
    // Filled under the lock but emptied outside it, so that a reader's destructor may call back
    // into this class without blocking on the mutex.
    std::vector<std::unique_ptr<Entry>> gone;
    {
        const std::lock_guard<std::mutex> sl (HeldReaderPlaces::readersLock());

        for (auto& e : entries)
            if (e->reader != nullptr)
                HeldReaderPlaces::places().erase (e->reader.get());

        gone.swap (entries);
    }

    // The last one first, each after its handles see it go.
    while (! gone.empty())
    {
        auto entry = std::move (gone.back());
        gone.pop_back();
        entry->node.releaseScriptHandles();
        entry.reset();
    }
}

juce::AudioFormatReader* TreskHeldReaders::add (std::unique_ptr<juce::AudioFormatReader> reader)
{
    auto entry = std::make_unique<Entry>();
    entry->reader = std::move (reader);
    auto* added = entry->reader.get();

    const std::lock_guard<std::mutex> sl (HeldReaderPlaces::readersLock());

    // A null reader gets an entry but no place in the map, where it could not be told from other
    // nulls.
    if (added != nullptr)
        HeldReaderPlaces::places()[added] = { this, entry.get() };

    entries.push_back (std::move (entry));
    return added;
}

bool TreskHeldReaders::holds (const juce::AudioFormatReader* reader) const
{
    if (reader == nullptr)
        return false;

    const std::lock_guard<std::mutex> sl (HeldReaderPlaces::readersLock());
    const auto found = HeldReaderPlaces::places().find (reader);
    return found != HeldReaderPlaces::places().end() && found->second.owner == this;
}

TreskScriptWatch TreskHeldReaders::watchOf (const juce::AudioFormatReader* reader)
{
    const std::lock_guard<std::mutex> sl (HeldReaderPlaces::readersLock());
    const auto found = HeldReaderPlaces::places().find (reader);

    if (found == HeldReaderPlaces::places().end())
        return TreskScriptWatch (HeldReaderPlaces::gone());

    return TreskScriptWatch (static_cast<Entry*> (found->second.entry)->node);
}

std::unique_ptr<juce::AudioFormatReader> TreskHeldReaders::takeOver (const juce::AudioFormatReader* reader)
{
    const std::lock_guard<std::mutex> sl (HeldReaderPlaces::readersLock());
    const auto found = HeldReaderPlaces::places().find (reader);

    if (found == HeldReaderPlaces::places().end())
        return {};

    auto* entry = static_cast<Entry*> (found->second.entry);
    // Erased under the same lock as the lookup, so a second call for this reader finds nothing and
    // cannot hand it out twice.
    HeldReaderPlaces::places().erase (found);
    entry->node.releaseScriptHandles();
    return std::move (entry->reader);
}

TreskHeldReaders& TreskHeldReaders::ofState (lua_State* L)
{
    lua_getfield (L, LUA_REGISTRYINDEX, HeldReaderPlaces::stateKey);
    auto** held = static_cast<TreskHeldReaders**> (lua_touserdata (L, -1));
    lua_pop (L, 1);

    if (held != nullptr && *held != nullptr)
        return **held;

    // Collected as the state closes, with the readers no waveform took.
    held = static_cast<TreskHeldReaders**> (lua_newuserdata (L, sizeof (TreskHeldReaders*)));
    *held = new TreskHeldReaders();
    lua_newtable (L);
    lua_pushcfunction (L, &HeldReaderPlaces::collectState);
    lua_setfield (L, -2, "__gc");
    lua_setmetatable (L, -2);
    lua_setfield (L, LUA_REGISTRYINDEX, HeldReaderPlaces::stateKey);
    return **held;
}
