#pragma once

#include <juce_audio_utils/juce_audio_utils.h>
#include <memory>
#include <vector>

class TreskMIDIDeviceManager;
class TreskNative;
struct lua_State;

/** What every panel's engine takes from the program around it: the script
    classes to register, and the objects behind the script globals. The layer
    that builds the program implements it (the manager). */
class TreskLuaHost
{
public:
    using ClassRegistration = void (*) (lua_State*);

    virtual ~TreskLuaHost() = default;

    /** The program's script classes, registered in this order after the
        framework's classes. */
    virtual const std::vector<ClassRegistration>& getScriptClassRegistrations() const = 0;

    /** The global settings tree (treskLuaDisabled, treskLuaDebug). */
    virtual juce::ValueTree& getManagerTree() = 0;

    virtual juce::AudioThumbnailCache& getAudioThumbnailCache() = 0;
    virtual TreskMIDIDeviceManager& getMidiDeviceManager() = 0;

    /** A new object for the global `native`; the caller owns it. */
    virtual std::unique_ptr<TreskNative> createNativeObject() = 0;
};
