/*
 * Implements the helper functions that scripts reach under the name TreskLuaUtils: version
 * numbers, narrowing of integers, base64, MIDI port names, modal windows and the packing of bytes
 * into seven-bit data. wrapForLua binds them to a state; after that, each call stands alone, and
 * the constant version text is the only data shared here. Port lists are found from the calling
 * Lua state through its method manager, while the window functions pass requireMessageThread
 * before they open a dialog. Packing and unpacking mirror each other's group layout, and both stop
 * at packLimit.
 */
#include "lua/TreskLuaUtils.h"

#include <luabind/luabind.hpp>

#include "foundation/TreskDialogs.h"
#include "lua/TreskLuaManager.h"
#include "lua_api/TreskLuaArguments.h"
#include "lua_api/TreskLuaLimits.h"
#include "lua_api/TreskLuaUi.h"
#include "lua_api/TreskLuaValues.h"
#include "midi_devices/TreskMIDIDeviceManager.h"
#include "midi_devices/TreskMidiPortBackend.h"

#include <algorithm>

// The three number getters cut their parts out of this text, so it must stay three whole numbers
// joined by points: here they give 5, 6 and 34.
const char* const TreskLuaUtils::versionString = "5.6.34";

namespace
{
    using Icon = juce::MessageBoxIconType;

    // Keeps the order of the ports and also repeated names, so a position in the result is the
    // position in the port list.
    juce::StringArray namesOf (const juce::Array<TreskMidiPortBackend::PortInfo>& ports)
    {
        juce::StringArray names;
        for (auto& port : ports)
            names.add (port.name);
        return names;
    }

    // Null when the state has no method manager; both device lists then come back empty instead of
    // failing. The backend is only borrowed from the device manager.
    TreskMidiPortBackend* portsOf (lua_State* L)
    {
        auto* methods = TreskLuaManager::findMethodManager (L);
        return methods != nullptr ? &methods->getOwner().getHost().getMidiDeviceManager().getBackend() : nullptr;
    }
}

//==============================================================================
int TreskLuaUtils::getVersionMajor()
{
    return juce::String (versionString).upToFirstOccurrenceOf (".", false, false).getIntValue();
}

int TreskLuaUtils::getVersionMinor()
{
    // The digits after the first point, up to the next one.
    return juce::String (versionString).fromFirstOccurrenceOf (".", false, false).getIntValue();
}

int TreskLuaUtils::getVersionRevision()
{
    return juce::String (versionString).fromLastOccurrenceOf (".", false, false).getIntValue();
}

juce::String TreskLuaUtils::getVersionString()
{
    return versionString;
}

double TreskLuaUtils::getPi()
{
    return 3.141592653589793;
}

// Keeps the low 16 bits and reads them as two's complement, dropping higher bits without an error:
// 32767 stays, 32768 becomes -32768 and 65535 becomes -1. The cast to unsigned comes first, so
// negative input is masked by its bit pattern and -1 stays -1.
int TreskLuaUtils::get16bitSigned (int64_t value)
{
    const auto bits = (int) ((uint64_t) value & 0xffffu);
    return bits >= 0x8000 ? bits - 0x10000 : bits;
}

// The same with the low 8 bits: 127 stays, 200 becomes 200 - 256 = -56, and 256 becomes 0.
int TreskLuaUtils::get8bitSigned (int64_t value)
{
    const auto bits = (int) ((uint64_t) value & 0xffu);
    return bits >= 0x80 ? bits - 0x100 : bits;
}

//==============================================================================
juce::String TreskLuaUtils::base64Encode (const juce::String& text)
{
    const auto bytes = text.getNumBytesAsUTF8();
    // Base64 makes four characters of every three bytes begun. The estimate is never below the
    // real length: 4 bytes give 6 / 3 * 4 = 8, which is exact, and 3 bytes give about 6.7 for a
    // real 4. It is worked out in double, where a large size cannot overflow, and checked before
    // the encoder allocates.
    TreskLuaLimits::checkBytes (((double) bytes + 2.0) / 3.0 * 4.0, "TreskLuaUtils.base64_encode", "text",
                                (double) bytes);

    return juce::Base64::toBase64 (text.toRawUTF8(), bytes);
}

juce::String TreskLuaUtils::base64Decode (const juce::String& text)
{
    juce::MemoryOutputStream decoded;

    if (! juce::Base64::convertFromBase64 (decoded, text))
        return {};

    // Text ends at a zero byte; bytes that are no UTF-8 give no text at all.
    const auto* data = static_cast<const char*> (decoded.getData());
    const auto size = (int) decoded.getDataSize();
    // Without a zero byte, find returns the end and the length is the whole size. Only the part
    // before the zero is tested and returned, so the bytes 'a', 'b', 0, 0xff still give "ab".
    const auto length = (int) (std::find (data, data + size, '\0') - data);

    if (! juce::CharPointer_UTF8::isValidString (data, length))
        return {};

    return juce::String::fromUTF8 (data, length);
}

//==============================================================================
juce::StringArray TreskLuaUtils::getMidiOutputDevices (lua_State* L)
{
    auto* ports = portsOf (L);
    return ports != nullptr ? namesOf (ports->getOutputPorts()) : juce::StringArray();
}

juce::StringArray TreskLuaUtils::getMidiInputDevices (lua_State* L)
{
    auto* ports = portsOf (L);
    return ports != nullptr ? namesOf (ports->getInputPorts()) : juce::StringArray();
}

//==============================================================================
juce::String TreskLuaUtils::askForTextInputWindow (const juce::String& title, const juce::String& message,
                                                   const juce::String& initialText, const juce::String& label,
                                                   bool password, const juce::String& okText,
                                                   const juce::String& cancelText)
{
    TreskLuaUi::requireMessageThread();

    const auto answer = TreskDialogs::get().showTextQuestion (Icon::QuestionIcon, title, message, "userInput", label,
                                                              initialText, { okText, cancelText }, {}, password,
                                                              false);
    // Every result but 1 becomes the text "-1", so an empty answer that was confirmed still
    // differs from a refusal.
    return answer.result == 1 ? answer.text : juce::String ("-1");
}

bool TreskLuaUtils::questionWindow (const juce::String& title, const juce::String& message,
                                    const juce::String& firstButton, const juce::String& secondButton)
{
    TreskLuaUi::requireMessageThread();
    return TreskDialogs::get().showOkCancelBox (Icon::QuestionIcon, title, message, firstButton, secondButton);
}

void TreskLuaUtils::infoWindow (const juce::String& title, const juce::String& message)
{
    TreskLuaUi::requireMessageThread();
    TreskDialogs::get().showModalBox (Icon::InfoIcon, title, message, { "OK" });
}

void TreskLuaUtils::warnWindow (const juce::String& title, const juce::String& message)
{
    TreskLuaUi::requireMessageThread();
    TreskDialogs::get().showModalBox (Icon::WarningIcon, title, message, { "OK" });
}

juce::File TreskLuaUtils::openFileWindow (const juce::String& title, const juce::File& initial,
                                          const juce::String& patterns, bool useNativeDialog)
{
    TreskLuaUi::requireMessageThread();
    return TreskDialogs::get().browseForFileToOpen (title, initial, patterns, useNativeDialog);
}

juce::File TreskLuaUtils::saveFileWindow (const juce::String& title, const juce::File& initial,
                                          const juce::String& patterns, bool useNativeDialog)
{
    TreskLuaUi::requireMessageThread();
    return TreskDialogs::get().browseForFileToSave (title, initial, patterns, true, useNativeDialog);
}

juce::File TreskLuaUtils::getDirectoryWindow (const juce::String& title, const juce::File& initial)
{
    TreskLuaUi::requireMessageThread();
    return TreskDialogs::get().browseForDirectory (title, initial, true);
}

void TreskLuaUtils::openMultipleFilesWindow (const juce::String& title, const juce::File& initial,
                                             const juce::String& patterns, bool useNativeDialog,
                                             const luabind::object& table)
{
    TreskLuaUi::requireMessageThread();

    const auto chosen = TreskDialogs::get().browseForMultipleFilesToOpen (title, initial, patterns, useNativeDialog);

    // Leaves the table untouched when nothing was chosen or the argument is no table. This return
    // lies before the push, so the Lua stack stays balanced.
    if (chosen.isEmpty() || ! table.is_valid() || luabind::type (table) != LUA_TTABLE)
        return;

    // Raw stores: a metamethod that raised an error here would leave this
    // frame without its destructors.
    auto* L = table.interpreter();
    table.push (L);

    for (int i = 0; i < chosen.size(); ++i)
    {
        // The path lies on top of the table, hence index -2; lua_rawseti pops it and the table is
        // on top again for the next round. Indices start at 1 as in Lua lists, and entries beyond
        // the number of chosen files keep their old values.
        luabind::object (L, chosen.getReference (i)).push (L);
        lua_rawseti (L, -2, i + 1);
    }

    lua_pop (L, 1);
}

//==============================================================================
juce::MemoryBlock TreskLuaUtils::packDsiData (const juce::MemoryBlock& data)
{
    // Each group of up to seven bytes becomes a header and the bytes' low seven bits; bit k of the
    // header holds the top bit of byte k. So 81 02 FF (hex) becomes 05 01 02 7F. With k at most 6
    // the header stays below 0x80 too. Input beyond the limit is dropped without an error.
    juce::MemoryOutputStream packed;
    juce::uint8 group[7];
    int inGroup = 0;

    auto writeGroup = [&]
    {
        juce::uint8 header = 0;
        for (int k = 0; k < inGroup; ++k)
            header |= (juce::uint8) ((group[k] >> 7) << k);

        packed.writeByte ((char) header);
        for (int k = 0; k < inGroup; ++k)
            packed.writeByte ((char) (group[k] & 0x7f));

        inGroup = 0;
    };

    const auto* bytes = static_cast<const juce::uint8*> (data.getData());

    for (size_t i = 0; i < data.getSize(); ++i)
    {
        // A full group is written only when another byte follows it. The call after the loop
        // therefore has the last group to write, and 7 bytes give exactly 8, with no empty header
        // behind them.
        if (inGroup == 7)
            writeGroup();

        group[inGroup++] = bytes[i];

        // The group in progress is the last one once a full group more would
        // pass the limit.
        if (packed.getDataSize() + 8 > packLimit)
            break;
    }

    // For empty input this writes a single zero header, which unpackDsiData turns back into no
    // bytes.
    writeGroup();
    return packed.getMemoryBlock();
}

juce::MemoryBlock TreskLuaUtils::unpackDsiData (const juce::MemoryBlock& data)
{
    juce::MemoryOutputStream unpacked;
    const auto* bytes = static_cast<const juce::uint8*> (data.getData());
    const auto size = data.getSize();

    // Groups start every eight bytes, a header and up to seven data bytes. The last one may be
    // shorter, and a header with nothing behind it yields nothing.
    for (size_t start = 0; start < size; start += 8)
    {
        const auto header = bytes[start];

        for (size_t k = 0; k < 7 && start + 1 + k < size; ++k)
        {
            // Moves bit k of the header back to the top of data byte k: header 05 gives 80, 00, 80
            // (hex), so 01 02 7F become 81 02 FF again.
            const auto topBit = (juce::uint8) (((header >> k) & 1) << 7);
            unpacked.writeByte ((char) (bytes[start + 1 + k] | topBit));

            if (unpacked.getDataSize() > packLimit)
                return unpacked.getMemoryBlock();
        }
    }

    return unpacked.getMemoryBlock();
}

//==============================================================================
namespace
{
    // Scripts work with LMemoryBlock, whereas the class functions return juce::MemoryBlock; these
    // two convert the result and are what gets bound.
    LMemoryBlock pack (const juce::MemoryBlock& data)     { return TreskLuaValues::forLua (TreskLuaUtils::packDsiData (data)); }
    LMemoryBlock unpack (const juce::MemoryBlock& data)   { return TreskLuaValues::forLua (TreskLuaUtils::unpackDsiData (data)); }
}

void TreskLuaUtils::wrapForLua (lua_State* L)
{
    using namespace luabind;
    using U = TreskLuaUtils;

    TreskLuaArgs::installErrorHandler();

    class_<U> utils ("TreskLuaUtils");
    luabind::scope statics;

    // Called with a dot on the class they are functions of its table; on
    // the global object luabind finds only members, so they are both.
    auto both = [&] (const char* name, auto function)
    {
        utils.def (name, function);
        // The comma is luabind's operator, which appends the function to the scope.
        statics, def (name, function);
    };

    both ("getVersionMajor", &U::getVersionMajor);
    both ("getVersionMinor", &U::getVersionMinor);
    both ("getVersionRevision", &U::getVersionRevision);
    both ("getVersionString", &U::getVersionString);
    both ("getPi", &U::getPi);
    both ("get16bitSigned", &U::get16bitSigned);
    both ("get8bitSigned", &U::get8bitSigned);
    both ("base64_encode", &U::base64Encode);
    both ("base64_decode", &U::base64Decode);
    // luabind supplies the lua_State parameter itself, so a script calls this and the next one
    // without arguments.
    both ("getMidiOutputDevices", &U::getMidiOutputDevices);
    both ("getMidiInputDevices", &U::getMidiInputDevices);
    both ("askForTextInputWindow", &U::askForTextInputWindow);
    both ("questionWindow", &U::questionWindow);
    both ("infoWindow", &U::infoWindow);
    both ("warnWindow", &U::warnWindow);
    both ("openFileWindow", &U::openFileWindow);
    both ("saveFileWindow", &U::saveFileWindow);
    both ("getDirectoryWindow", &U::getDirectoryWindow);
    both ("packDsiData", &pack);
    both ("unpackDsiData", &unpack);

    // Bound as a member only, so unlike the others it is not among the functions of the class
    // table.
    utils.def ("openMultipleFilesWindow", &U::openMultipleFilesWindow);
    // Must follow the last call of both, as functions added to statics later would not reach the
    // class.
    utils.scope [ statics ];

    // Up to here the bindings were only described; this enters them into the state, in the global
    // table because no module name is given.
    module (L) [ utils ];
}
