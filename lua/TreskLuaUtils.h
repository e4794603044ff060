#pragma once

#include <juce_core/juce_core.h>
#include <luabind/object.hpp>

#include "lua_api/TreskScriptTarget.h"

struct lua_State;

/** Script utilities behind the global `utils`: modal windows and file
    choosers (through the dialogs service, on the message thread only), the
    names of the MIDI ports, the program's version, Base64 and the seven-bit
    packing of SysEx dumps. Every function but openMultipleFilesWindow is
    static and is called with a dot, on `utils` or on the class. */
class TreskLuaUtils : public TreskScriptTarget
{
public:
    TreskLuaUtils() = default;

    /** The program's version, "5.6.34". */
    static const char* const versionString;

    static int getVersionMajor();
    static int getVersionMinor();
    static int getVersionRevision();
    static juce::String getVersionString();
    static double getPi();

    /** The low 16 (8) bits of the value read as a two's-complement number. */
    static int get16bitSigned (int64_t value);
    static int get8bitSigned (int64_t value);

    /** Base64 (standard alphabet, "=" padding, no line breaks) of the text's
        UTF-8 bytes. */
    static juce::String base64Encode (const juce::String& text);

    /** The decoded bytes as UTF-8 text; empty text when the input is no
        valid Base64 or the bytes are no valid UTF-8. */
    static juce::String base64Decode (const juce::String& text);

    /** The port names of the device manager of the engine that runs the
        state, in the port list's order; empty for a state no engine built. */
    static juce::StringArray getMidiOutputDevices (lua_State* L);
    static juce::StringArray getMidiInputDevices (lua_State* L);

    /** The text typed, or "-1" when the window was closed any other way than
        with the OK button. */
    static juce::String askForTextInputWindow (const juce::String& title, const juce::String& message,
                                               const juce::String& initialText, const juce::String& label,
                                               bool password, const juce::String& okText,
                                               const juce::String& cancelText);
    static bool questionWindow (const juce::String& title, const juce::String& message,
                                const juce::String& firstButton, const juce::String& secondButton);
    static void infoWindow (const juce::String& title, const juce::String& message);
    static void warnWindow (const juce::String& title, const juce::String& message);

    /** The chosen file, or a File with an empty path when cancelled. */
    static juce::File openFileWindow (const juce::String& title, const juce::File& initial,
                                      const juce::String& patterns, bool useNativeDialog);
    static juce::File saveFileWindow (const juce::String& title, const juce::File& initial,
                                      const juce::String& patterns, bool useNativeDialog);
    static juce::File getDirectoryWindow (const juce::String& title, const juce::File& initial);

    /** Stores the chosen files at the keys 1 to n of the table; cancelled,
        or given anything but a table, it changes nothing. */
    void openMultipleFilesWindow (const juce::String& title, const juce::File& initial,
                                  const juce::String& patterns, bool useNativeDialog,
                                  const luabind::object& table);

    /** The most bytes packing writes for its completed groups before it
        stops, and the most bytes unpacking writes before it stops. */
    static constexpr size_t packLimit = 16535;

    /** Groups of seven bytes as a header of their top bits and the bytes
        without them. */
    static juce::MemoryBlock packDsiData (const juce::MemoryBlock& data);
    static juce::MemoryBlock unpackDsiData (const juce::MemoryBlock& data);

    static void wrapForLua (lua_State* L);

private:
    JUCE_DECLARE_NON_COPYABLE (TreskLuaUtils)
};
