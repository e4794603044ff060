#include "modulators/TreskMidiMessage.h"
#include "modulators/TreskMidiBytes.h"

#include <luabind/object.hpp>
#include <luabind/error.hpp>

#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <vector>

#include "foundation/TreskLog.h"
#include "foundation/TreskIds.h"
#include "lua_api/TreskLuaObjectWrapper.h"
#include "modulators/TreskMidiInputComparator.h"
#include "modulators/TreskMidiMessageOwner.h"
#include "modulators/TreskMidiText.h"
#include "modulators/TreskModulator.h"
#include "modulators/TreskModulatorProcessor.h"

namespace
{
    juce::MidiMessage makeMidi (std::initializer_list<int> bytes)
    {
        juce::uint8 data[4] {};
        int size = 0;

        for (auto b : bytes)
            data[size++] = (juce::uint8) b;

        return juce::MidiMessage (data, size);
    }

    juce::MidiMessage midiFromBlock (const juce::MemoryBlock& block)
    {
        static const juce::uint8 none = 0;

        if (block.getSize() == 0)
            return juce::MidiMessage (&none, 0);

        return juce::MidiMessage (block.getData(), (int) block.getSize());
    }

    /** A property as an int; a double beyond the int range (a script's or
        a file's) is clamped instead of cast. */
    int intFromProperty (const juce::var& value)
    {
        return value.isDouble() ? TreskModulatorProcessor::truncate ((double) value) : (int) value;
    }

    using TreskMidiBytes::byteOf;

    bool isChannelType (int type) noexcept
    {
        return type == CC || type == Aftertouch || type == NoteOn || type == NoteOff
            || type == ChannelPressure || type == ProgramChange || type == PitchWheel;
    }

    bool carriesNumber (int type) noexcept
    {
        return type == CC || type == Aftertouch || type == NoteOn || type == NoteOff;
    }

    /** The properties of a new message, in their order. */
    std::initializer_list<juce::NamedValueSet::NamedValue> midiMessageDefaults()
    {
        static const std::initializer_list<juce::NamedValueSet::NamedValue> defaults {
            { TreskIds::midiMessageType, (int) None },
            { TreskIds::midiMessageChannelOverride, false },
            { TreskIds::midiMessageChannel, 1 },
            { TreskIds::midiMessageTreskNumber, 1 },
            { TreskIds::midiMessageTreskValue, 0 },
            { TreskIds::midiMessageMultiList, juce::String() },
            { TreskIds::midiMessageSysExFormula, juce::String() }
        };
        return defaults;
    }
}

//==============================================================================
TreskMidiMessagePart::TreskMidiMessagePart (int vk, int nk, int fv, int fn,
                                            const juce::MidiMessage& bytes, const juce::Array<TreskSysexToken>& t)
    : valueKind (vk), numberKind (nk), fixedValue (fv), fixedNumber (fn), midiMessage (bytes), tokens (t)
{
}

int TreskMidiMessagePart::kindBits (int kind, int x) noexcept
{
    switch (kind)
    {
        case LSB7bitValue: return x & 0x7f;
        case MSB7bitValue: return (x >> 7) & 0x7f;
        case LSB4bitValue: return x & 0x0f;
        case MSB4bitValue: return (x >> 4) & 0x0f;
        default:           return x;
    }
}

int TreskMidiMessagePart::numberToWrite (int number) const noexcept
{
    return kindBits (numberKind, fixedNumber >= 0 ? fixedNumber : number);
}

int TreskMidiMessagePart::valueToWrite (int value) const noexcept
{
    return kindBits (valueKind, fixedValue >= 0 ? fixedValue : juce::jmax (0, value));
}

int TreskMidiMessagePart::byteAt (int index) const noexcept
{
    return byteOf (midiMessage, index);
}

void TreskMidiMessagePart::setNumber (int number)
{
    const int s = byteAt (0);
    const int c = s >= 0xf0 ? 0 : (s & 0x0f);

    switch (s & 0xf0)
    {
        case 0x80:
        case 0x90:
            assignMidi (midiMessage, makeMidi ({ s, numberToWrite (number) & 0x7f, byteAt (2) }));
            break;
        case 0xb0:
        case 0xa0:
            assignMidi (midiMessage, makeMidi ({ (s & 0xf0) | c, numberToWrite (number) & 0x7f,
                                                 valueToWrite (byteAt (2)) & 0x7f }));
            break;
        case 0xc0:
            assignMidi (midiMessage, makeMidi ({ s, valueToWrite (byteAt (1)) & 0x7f }));
            break;
        default:
            break;
    }
}

void TreskMidiMessagePart::setValue (int value)
{
    const int s = byteAt (0);
    const int x = valueToWrite (value);

    switch (s & 0xf0)
    {
        case 0x80:
        case 0x90:
            assignMidi (midiMessage, makeMidi ({ s, byteAt (1), juce::jmin (x, 127) }));
            break;
        case 0xb0:
        case 0xa0:
            assignMidi (midiMessage, makeMidi ({ s, numberToWrite (byteAt (1)) & 0x7f, juce::jmin (x, 127) & 0x7f }));
            break;
        case 0xd0:
        case 0xc0:
            assignMidi (midiMessage, makeMidi ({ s, juce::jmin (x, 127) & 0x7f }));
            break;
        case 0xe0:
        {
            const int y = juce::jmin (x, 0x3fff);
            assignMidi (midiMessage, makeMidi ({ s, y & 0x7f, (y >> 7) & 0x7f }));
            break;
        }
        default:
            break;
    }
}

int TreskMidiMessagePart::getNumber() const noexcept
{
    switch (byteAt (0) & 0xf0)
    {
        case 0xb0: case 0xc0: case 0x80: case 0x90: case 0xa0:
            return numberToWrite (byteAt (1));
        default:
            return -1;
    }
}

int TreskMidiMessagePart::getValue() const noexcept
{
    switch (byteAt (0) & 0xf0)
    {
        case 0xb0: case 0xa0: case 0x80: case 0x90: return valueToWrite (byteAt (2));
        case 0xd0: case 0xc0:                       return valueToWrite (byteAt (1));
        case 0xe0:                                  return valueToWrite (byteAt (2) * 128 + byteAt (1));
        default:                                    return -1;
    }
}

void TreskMidiMessagePart::setChannel (int channel)
{
    const int s = byteAt (0);

    const int size = midiMessage.getRawDataSize();

    if (size > 0 && s < 0xf0)
    {
        const auto status = (juce::uint8) ((s & 0xf0) | ((channel - 1) & 0x0f));

        if (size <= 4)
        {
            // A channel message: its bytes fit here, no block needed.
            juce::uint8 data[4] {};
            std::memcpy (data, midiMessage.getRawData(), (size_t) size);
            data[0] = status;
            assignMidi (midiMessage, juce::MidiMessage (data, size));
            return;
        }

        juce::MemoryBlock bytes (midiMessage.getRawData(), (size_t) size);
        bytes[0] = (char) status;
        assignMidi (midiMessage, midiFromBlock (bytes));
    }
}

//==============================================================================
TreskMidiMessage::TreskMidiMessage() : TreskMidiMessage (TreskIds::midi)
{
}

TreskMidiMessage::TreskMidiMessage (const juce::Identifier& treeType) : messageTree (treeType, midiMessageDefaults())
{
    messageTree.addListener (this);
}

TreskMidiMessage::TreskMidiMessage (const TreskMidiMessage& other)
    : juce::ValueTree::Listener(),
      TreskScriptTarget(),
      messageTree (other.messageTree.createCopy()),
      parts (other.parts)
{
    // The copy has a tree of its own, so nothing done here reaches the
    // source; it does not listen to it.
    if (parts.isEmpty())
        writeDefaults();
    else
        initializationResult = initFromMidiData (parts.getReference (0).midiMessage);
}

TreskMidiMessage::TreskMidiMessage (const TreskLuaObjectWrapper& luaData) : TreskMidiMessage()
{
    const auto data = memoryBlockFromLuaTable (luaData.getObject());

    if (data.getSize() > 0)
        initFromBytes (midiFromBlock (data));
    else
        TreskLog::log ("TreskMidiMessage::ctor LUA input data is zero size", TreskLog::Warn);
}

TreskMidiMessage::TreskMidiMessage (const luabind::adl::object& luaTable)
    : TreskMidiMessage (TreskLuaObjectWrapper (luaTable))
{
}

TreskMidiMessage::TreskMidiMessage (const juce::MemoryBlock& data) : TreskMidiMessage()
{
    initFromBytes (midiFromBlock (data));
}

TreskMidiMessage::TreskMidiMessage (const juce::MidiMessage& message) : TreskMidiMessage()
{
    initFromBytes (message);
}

TreskMidiMessage::TreskMidiMessage (const juce::String& hexData) : TreskMidiMessage()
{
    if (hexData.isEmpty() || ! hexData.containsOnly ("abcdefABCDEF0123456789 "))
    {
        TreskLog::log ("TreskMidiMessage::ctor initial string is not a valid HEX data string", TreskLog::Warn);
        initializationResult = "Initial string is not a valid HEX data string";
        return;
    }

    juce::MemoryBlock data;
    data.loadFromHexString (hexData);

    if (data.getSize() == 0)
    {
        TreskLog::log ("TreskMidiMessage::ctor string passed to constructor resulted in zero size memory string:" + hexData,
                       TreskLog::Warn);
        initializationResult = "String passed to constructor resulted in zero size memory";
        return;
    }

    initFromBytes (midiFromBlock (data));
}

TreskMidiMessage::~TreskMidiMessage()
{
    releaseScriptHandles();
    messageTree.removeListener (this);
}

TreskMidiMessage& TreskMidiMessage::operator= (const TreskMidiMessage& other)
{
    if (this == &other)
        return *this;

    // A tree of its own, as with the copy constructor; this message listens to it.
    messageTree.removeListener (this);
    messageTree = other.messageTree.createCopy();
    messageTree.addListener (this);

    parts = other.parts;
    initializationResult = other.initializationResult;
    ownGlobalVariables = other.ownGlobalVariables;
    messageType = other.messageType;
    messageNumber = other.messageNumber;
    midiBuffer = other.midiBuffer;
    inputPattern = other.inputPattern;
    return *this;
}

void TreskMidiMessage::writeDefaults()
{
    for (const auto& property : midiMessageDefaults())
        messageTree.setProperty (property.name, property.value, nullptr);
}

int TreskMidiMessage::typeFromMidiData (const juce::MidiMessage& bytes)
{
    const int s = byteOf (bytes, 0);

    switch (s & 0xf0)
    {
        case 0xb0: return CC;
        case 0xa0: return Aftertouch;
        case 0x90: return byteOf (bytes, 2) != 0 ? NoteOn : NoteOff;
        case 0x80: return NoteOff;
        case 0xd0: return ChannelPressure;
        case 0xc0: return ProgramChange;
        case 0xe0: return PitchWheel;
        default:   break;
    }

    switch (s)
    {
        case 0xf0: return SysEx;
        case 0xf8: return MidiClock;
        case 0xfb: return MidiClockContinue;
        case 0xfa: return MidiClockStart;
        case 0xfc: return MidiClockStop;
        case 0xfe: return ActiveSense;
        default:   return None;
    }
}

juce::String TreskMidiMessage::initFromMidiData (const juce::MidiMessage& bytes)
{
    messageType = typeFromMidiData (bytes);

    messageTree.setProperty (TreskIds::midiMessageType, messageType, nullptr);

    if (isChannelType (messageType))
        messageTree.setProperty (TreskIds::midiMessageChannel, (byteOf (bytes, 0) & 0x0f) + 1, nullptr);

    if (carriesNumber (messageType))
        messageTree.setProperty (TreskIds::midiMessageTreskNumber, byteOf (bytes, 1), nullptr);

    if (carriesNumber (messageType))
        messageTree.setProperty (TreskIds::midiMessageTreskValue, byteOf (bytes, 2), nullptr);
    else if (messageType == ChannelPressure || messageType == ProgramChange)
        messageTree.setProperty (TreskIds::midiMessageTreskValue, byteOf (bytes, 1), nullptr);
    else if (messageType == PitchWheel)
        messageTree.setProperty (TreskIds::midiMessageTreskValue, byteOf (bytes, 2) * 128 + byteOf (bytes, 1), nullptr);

    return {};
}

void TreskMidiMessage::initFromBytes (const juce::MidiMessage& bytes)
{
    initializationResult = initFromMidiData (bytes);

    if (messageType == SysEx)
        addPart (bytes);
}

//==============================================================================
void TreskMidiMessage::valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& property)
{
    auto readInt = [this] (const juce::Identifier& id) { return intFromProperty (messageTree.getProperty (id)); };

    if (property == TreskIds::midiMessageType)
    {
        setMidiMessageType (readInt (TreskIds::midiMessageType));
        setNumber (readInt (TreskIds::midiMessageTreskNumber));
    }
    else if (property == TreskIds::midiMessageSysExFormula)
    {
        const auto formula = messageTree.getProperty (TreskIds::midiMessageSysExFormula).toString();

        if (readInt (TreskIds::midiMessageType) == SysEx && formula.isNotEmpty())
        {
            if (getSysexProcessor() != nullptr)
            {
                parts.clearQuick();
                parts.add (TreskSysexProcessor::sysexFormulaToParts (formula));
            }

            setValue (readInt (TreskIds::midiMessageTreskValue));
        }
    }
    else if (property == TreskIds::midiMessageChannel)
    {
        setChannel (readInt (TreskIds::midiMessageChannel));
    }
    else if (property == TreskIds::midiMessageTreskValue)
    {
        setValue (readInt (TreskIds::midiMessageTreskValue));
        return;
    }
    else if (property == TreskIds::midiMessageTreskNumber)
    {
        setNumber (readInt (TreskIds::midiMessageTreskNumber));
    }
    else if (property == TreskIds::midiMessageMultiList)
    {
        buildMultiParts (messageTree.getProperty (TreskIds::midiMessageMultiList).toString());
        setNumber (readInt (TreskIds::midiMessageTreskNumber));
    }

    // A restore builds the pattern once, from all its properties.
    if (restoring)
        patternStale = true;
    else
        rebuildInputPattern();
}

//==============================================================================
void TreskMidiMessage::setMidiMessageType (int type)
{
    const int channel = getChannel();
    const int value = getValue();
    const int number = getNumber();
    const int n = juce::jlimit (0, 15, channel - 1);

    const int number7 = juce::jmin (number, 127) & 0x7f;
    const int value7 = juce::jmin (value, 127) & 0x7f;
    const int velocity = juce::jmin ((int) (juce::uint8) juce::jmin (value, 127), 127);

    if (type >= 0 && type <= ActiveSense && type != Multi)
    {
        parts.clearQuick();

        switch (type)
        {
            case CC:              parts.add (TreskMidiMessagePart (makeMidi ({ 0xb0 | n, number7, value7 }))); break;
            case Aftertouch:      parts.add (TreskMidiMessagePart (makeMidi ({ 0xa0 | n, number7, value7 }))); break;
            case ChannelPressure: parts.add (TreskMidiMessagePart (makeMidi ({ 0xd0 | n, value7 }))); break;
            case NoteOn:          parts.add (TreskMidiMessagePart (makeMidi ({ 0x90 | n, number7, velocity }))); break;
            case NoteOff:         parts.add (TreskMidiMessagePart (makeMidi ({ 0x80 | n, number7, velocity }))); break;
            case ProgramChange:   parts.add (TreskMidiMessagePart (makeMidi ({ 0xc0 | n, value7 }))); break;
            case PitchWheel:
            {
                const int v = juce::jmin (value, 0x3fff);
                parts.add (TreskMidiMessagePart (makeMidi ({ 0xe0 | n, v & 0x7f, (v >> 7) & 0x7f })));
                break;
            }
            case MidiClock:         parts.add (TreskMidiMessagePart (makeMidi ({ 0xf8 }))); break;
            case MidiClockContinue: parts.add (TreskMidiMessagePart (makeMidi ({ 0xfb }))); break;
            case MidiClockStop:     parts.add (TreskMidiMessagePart (makeMidi ({ 0xfc }))); break;
            case MidiClockStart:    parts.add (TreskMidiMessagePart (makeMidi ({ 0xfa }))); break;
            case ActiveSense:       parts.add (TreskMidiMessagePart (makeMidi ({ 0xf0, 0xf7 }))); break;
            case SysEx:
            {
                const auto formula = messageTree.getProperty (TreskIds::midiMessageSysExFormula).toString();

                if (formula.isNotEmpty())
                {
                    parts.add (TreskSysexProcessor::sysexFormulaToParts (formula));
                    rebuildInputPattern();
                }
                break;
            }
            default:
                break;
        }
    }
    else if (type == Multi)
    {
        buildMultiParts (messageTree.getProperty (TreskIds::midiMessageMultiList).toString());
    }

    messageType = type;
}

void TreskMidiMessage::setNumber (int number)
{
    messageNumber = number;

    if (messageType == SysEx || messageType > PitchWheel)
        return;

    auto apply = [number] (TreskMidiMessagePart& part)
    {
        if (part.fixedValue == -2)
            part.setValue (number);
        else
            part.setNumber (number);
    };

    if (messageType == Multi)
    {
        for (auto& part : parts)
            apply (part);
    }
    else if (! parts.isEmpty())
    {
        apply (parts.getReference (0));
    }
}

int TreskMidiMessage::getNumber() const
{
    if (messageType == Multi)
        return messageNumber;

    if (messageType == SysEx || parts.size() != 1)
        return 1;

    return parts.getReference (0).getNumber();
}

void TreskMidiMessage::setValue (int value)
{
    if (messageType > PitchWheel)
        return;

    if (messageType == Multi)
    {
        for (int i = 0; i < parts.size(); ++i)
            setPartValue (i, value);
    }
    else
    {
        setPartValue (0, value);
    }
}

void TreskMidiMessage::setPartValue (int index, int value)
{
    if (! juce::isPositiveAndBelow (index, parts.size()))
        return;

    auto& part = parts.getReference (index);

    if (part.fixedValue == -2)
        return;

    if (part.byteAt (0) != 0xf0 && messageType != SysEx)
    {
        part.setValue (value);
    }
    else if (auto* processor = getSysexProcessor())
    {
        const int channel = getChannel();
        processor->setSysExValue (part.tokens, part.midiMessage, value, channel);
    }
}

int TreskMidiMessage::getValue()
{
    if (messageType == Multi)
        return getMultiValue();

    if (messageType == SysEx)
    {
        if (parts.size() != 1)
            return 1;

        const auto& part = parts.getReference (0);

        if (auto* processor = getSysexProcessor())
            return (int) processor->getSysExValue (part.tokens, part);

        double sum = -1.0;

        for (const auto& token : part.tokens)
            if (token.type == ByteValue || (token.type >= LSB7bitValue && token.type <= MSB4bitValue))
                sum += getTokenValue (part.byteAt (token.position), token.type);

        return (int) sum;
    }

    return parts.size() == 1 ? parts.getReference (0).getValue() : 0;
}

void TreskMidiMessage::setChannel (int channel)
{
    channel = juce::jmax (1, channel);

    for (auto& part : parts)
        if (part.byteAt (0) < 0xf0)
            part.setChannel (channel);
}

int TreskMidiMessage::getChannel()
{
    if (! parts.isEmpty() && parts.getReference (0).byteAt (0) != 0xf0)
    {
        const int s = parts.getReference (0).byteAt (0);
        return juce::jmax (1, s < 0xf0 ? (s & 0x0f) + 1 : 0);
    }

    return juce::jmax (1, intFromProperty (messageTree.getProperty (TreskIds::midiMessageChannel)));
}

void TreskMidiMessage::setNumberOfAllParts (int number)
{
    for (int i = 0; i < parts.size(); ++i)
        setPartNumber (i, number);
}

void TreskMidiMessage::setPartNumber (int index, int number)
{
    if (! juce::isPositiveAndBelow (index, parts.size()))
        return;

    auto& part = parts.getReference (index);

    if (part.fixedValue == -2)
        part.setValue (number);
    else
        part.setNumber (number);
}

void TreskMidiMessage::setValueOfAllParts (int value)
{
    for (int i = 0; i < parts.size(); ++i)
        setPartValue (i, value);
}

//==============================================================================
juce::MemoryBlock TreskMidiMessage::getData() const
{
    juce::MemoryBlock data;

    for (const auto& part : parts)
        data.append (part.midiMessage.getRawData(), (size_t) part.midiMessage.getRawDataSize());

    return data;
}

int TreskMidiMessage::getSize() const
{
    return (int) getData().getSize();
}

juce::String TreskMidiMessage::toString() const
{
    const auto data = getData();
    return juce::String::toHexString (data.getData(), (int) data.getSize(), 1);
}

juce::var TreskMidiMessage::getProperty (const juce::Identifier& name) const
{
    return messageTree.getProperty (name);
}

void TreskMidiMessage::setProperty (const juce::Identifier& name, const juce::var& value, bool)
{
    messageTree.setProperty (name, value, nullptr);
}

juce::Result TreskMidiMessage::getInitializationResult() const
{
    return initializationResult.isEmpty() ? juce::Result::ok() : juce::Result::fail (initializationResult);
}

void TreskMidiMessage::rebuildInputPattern()
{
    inputPattern.reset();

    for (const auto& part : parts)
    {
        if (part.fixedValue == -2)
        {
            inputPattern.append (part.midiMessage.getRawData(), (size_t) part.midiMessage.getRawDataSize());
        }
        else
        {
            auto partPattern = createInputPattern (part, part.tokens, getGlobalVariables());

            if (inputPattern.isEmpty())
                inputPattern = std::move (partPattern);
            else
                inputPattern.append (partPattern.getData(), partPattern.getSize());
        }
    }
}

void TreskMidiMessage::clearParts()
{
    parts.clearQuick();
    rebuildInputPattern();
}

void TreskMidiMessage::addPart (const juce::MidiMessage& bytes)
{
    parts.add (TreskMidiMessagePart (bytes));
    rebuildInputPattern();
}

juce::MidiBuffer TreskMidiMessage::getMidiBuffer()
{
    midiBuffer.clear();

    for (int i = 0; i < parts.size(); ++i)
        midiBuffer.addEvent (parts.getReference (i).midiMessage, i + 1);

    return midiBuffer;
}

juce::Array<int, juce::CriticalSection>& TreskMidiMessage::getGlobalVariables()
{
    return ownGlobalVariables;
}

TreskSysexProcessor* TreskMidiMessage::getSysexProcessor()
{
    return nullptr;
}

void TreskMidiMessage::restoreState (const juce::ValueTree& savedState)
{
    const juce::ScopedValueSetter<bool> restoringNow (restoring, true);
    patternStale = false;

    for (int i = 0; i < savedState.getNumProperties(); ++i)
    {
        const auto name = savedState.getPropertyName (i);
        messageTree.setProperty (name, savedState.getProperty (name), nullptr);
    }

    for (const auto& child : savedState)
        messageTree.appendChild (child.createCopy(), nullptr);

    const auto formula = messageTree.getProperty (TreskIds::midiMessageSysExFormula).toString();

    if (formula.isNotEmpty())
    {
        if (intFromProperty (messageTree.getProperty (TreskIds::midiMessageType)) != SysEx)
        {
            messageTree.setProperty (TreskIds::midiMessageSysExFormula, juce::String(), nullptr);
        }
        else
        {
            messageTree.setProperty (TreskIds::midiMessageSysExFormula, formula, nullptr);
            messageTree.setProperty (TreskIds::midiMessageType, (int) SysEx, nullptr);
        }
    }

    if (patternStale)
        rebuildInputPattern();
}

//==============================================================================
TreskOwnedMidiMessage::TreskOwnedMidiMessage (TreskMidiMessageOwner& o) : owner (o)
{
    updateChannelMirror();
}

TreskOwnedMidiMessage::TreskOwnedMidiMessage (TreskMidiMessageOwner& o, const juce::Identifier& treeType)
    : TreskMidiMessage (treeType), owner (o)
{
    updateChannelMirror();
}

void TreskOwnedMidiMessage::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    // Whoever writes the tree (property rows and their undo, links, scripts,
    // a restore), the parts change under the owner's lock, which an input
    // thread holds while it merges received bytes into them. No script runs
    // in here, so the script-method lock is not needed first.
    std::optional<juce::ScopedWriteLock> locked;
    if (auto* ownerLock = getOwnerLock())
        locked.emplace (*ownerLock);

    TreskMidiMessage::valueTreePropertyChanged (tree, property);

    if (property == TreskIds::midiMessageChannel || property == TreskIds::midiMessageChannelOverride)
        updateChannelMirror();
}

int TreskOwnedMidiMessage::getOverriddenChannel() const
{
    return intFromProperty (getProperty (TreskIds::midiMessageChannel));
}

std::atomic<juce::uint32> TreskOwnedMidiMessage::overrideChannelChanges { 0 };

void TreskOwnedMidiMessage::updateChannelMirror()
{
    const bool overridden = (bool) getProperty (TreskIds::midiMessageChannelOverride);
    const auto channel = overridden ? (juce::int64) getOverriddenChannel() : followsOwner;

    if (overrideChannel.exchange (channel, std::memory_order_relaxed) != channel)
        overrideChannelChanges.fetch_add (1, std::memory_order_release);
}

juce::ReadWriteLock* TreskOwnedMidiMessage::getOwnerLock()
{
    return owner.getMessageLock();
}

void TreskOwnedMidiMessage::setChannel (int)
{
    if ((bool) getProperty (TreskIds::midiMessageChannelOverride))
        TreskMidiMessage::setChannel (getOverriddenChannel());
    else
        TreskMidiMessage::setChannel (juce::jlimit (1, 16, owner.getOwnedMidiMessageChannel()));
}

int TreskOwnedMidiMessage::getChannel()
{
    if ((bool) getProperty (TreskIds::midiMessageChannelOverride))
        return getOverriddenChannel();

    return juce::jlimit (1, 16, owner.getOwnedMidiMessageChannel());
}

juce::Array<int, juce::CriticalSection>& TreskOwnedMidiMessage::getGlobalVariables()
{
    return owner.getGlobalVariables();
}

TreskSysexProcessor* TreskOwnedMidiMessage::getSysexProcessor()
{
    return owner.getSysexProcessor();
}

//==============================================================================
void addToMidiBuffer (juce::MidiBuffer& buffer, const TreskMidiMessage& message)
{
    for (const auto& part : message.getParts())
        buffer.addEvent (part.midiMessage, 1);
}

juce::MemoryBlock memoryBlockFromLuaTable (const luabind::object& luaData)
{
    juce::MemoryBlock data;
    appendLuaTableBytes (data, luaData);
    return data;
}

void appendLuaTableBytes (juce::MemoryBlock& destination, const luabind::object& luaData)
{
    if (! luaData.is_valid() || luabind::type (luaData) != LUA_TTABLE)
        return;

    auto* L = luaData.interpreter();
    const int top = lua_gettop (L);
    luaData.push (L);
    const int table = lua_gettop (L);

    std::vector<juce::uint8> bytes;
    bytes.reserve (lua_objlen (L, table));
    bool failed = false;

    lua_pushnil (L);
    while (lua_next (L, table) != 0)
    {
        if (lua_type (L, -1) != LUA_TNUMBER)
        {
            failed = true;
            break;
        }

        // Outside the int range the number is clamped first; NaN gives 0.
        const auto number = (double) lua_tonumber (L, -1);
        int value = 0;
        if (! std::isnan (number))
            value = (int) std::trunc (juce::jlimit ((double) std::numeric_limits<int>::min(),
                                                    (double) std::numeric_limits<int>::max(), number));

        bytes.push_back ((juce::uint8) (value & 0xff));
        lua_pop (L, 1);
    }

    lua_settop (L, top);

    // The bytes read before a value that is not a number stay.
    if (! bytes.empty())
        destination.append (bytes.data(), bytes.size());

    if (failed)
        throw luabind::cast_failed (L, typeid (int));
}

int getModulatorMidiMessageType (TreskModulator* modulator, int deviceType)
{
    auto* message = modulator != nullptr ? modulator->getMidiMessage (deviceType) : nullptr;
    return message != nullptr ? message->getMidiMessageType() : (int) None;
}

int getModulatorMidiMessageNumber (TreskModulator* modulator, int deviceType)
{
    auto* message = modulator != nullptr ? modulator->getMidiMessage (deviceType) : nullptr;

    if (message == nullptr || message->getParts().size() != 1)
        return -1;

    return getMidiMessageNumber (message->getParts().getReference (0).midiMessage);
}

int getMidiMessageNumber (const juce::MidiMessage& message)
{
    switch (classifyMidiMessage (message))
    {
        case CC: case Aftertouch: case NoteOn: case NoteOff:
            return byteOf (message, 1);
        default:
            return -1;
    }
}

void setBits (int& value, int mask, bool set) noexcept
{
    value = set ? (value | mask) : (value & ~mask);
}
