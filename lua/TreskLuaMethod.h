#pragma once

#include <juce_data_structures/juce_data_structures.h>
#include <atomic>

/** One Lua method of a panel: its name and whether its code compiled.
    The compiled code and its groups come with the method manager's loading
    of stored methods. */
class TreskLuaMethod
{
public:
    explicit TreskLuaMethod (const juce::String& name);
    ~TreskLuaMethod();

    juce::String getName() const;

    /** True when the method's code compiled; mirrored in luaMethodValid. */
    bool isValid() const noexcept { return valid.load(); }
    void setValid (bool isValid);

    juce::ValueTree& getMethodTree() { return methodTree; }

private:
    juce::ValueTree methodTree;
    std::atomic<bool> valid { false };

    JUCE_DECLARE_WEAK_REFERENCEABLE (TreskLuaMethod)
    JUCE_DECLARE_NON_COPYABLE (TreskLuaMethod)
};
