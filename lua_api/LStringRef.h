#pragma once

#include <juce_core/juce_core.h>

struct lua_State;

/** What scripts hold as a "StringRef": a reference to text that the object
    keeps itself, so it never points at a Lua string that was collected. */
class LStringRef
{
public:
    LStringRef() = default;

    /** Copies the referred text (read as UTF-8). */
    explicit LStringRef (juce::StringRef text) : storage (text.text), ref (storage) {}

    LStringRef (const LStringRef& other) : storage (other.storage), ref (storage) {}
    LStringRef& operator= (const LStringRef& other) { storage = other.storage; ref = storage; return *this; }

    const juce::StringRef& get() const noexcept { return ref; }

    bool isEmpty() const noexcept     { return ref.isEmpty(); }
    bool isNotEmpty() const noexcept  { return ref.isNotEmpty(); }
    int length() const noexcept       { return ref.length(); }

private:
    juce::String storage;
    juce::StringRef ref { storage };
};
