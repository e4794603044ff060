// The panel as scripts see it (the global "panel"): its modulators, widgets,
// MIDI output, global variables, canvas and editor, the property searches
// and the packing of modulator values into data.

#include "panel/TreskPanel.h"

#include "lua_editor/TreskLuaDebugger.h"

#include <luabind/luabind.hpp>

#include "foundation/TreskLog.h"
#include "foundation/TreskIds.h"
#include "lua_api/LMemoryBlock.h"
#include "lua_api/TreskLuaArguments.h"
#include "lua_api/TreskLuaValues.h"
#include "lua_api/TreskPanelNotificationType.h"
#include "lua_api/TreskWildcardPattern.h"
#include "manager/TreskManager.h"
#include "modulators/TreskMidiInputComparator.h"
#include "modulators/TreskMidiMessage.h"
#include "modulators/TreskModulator.h"
#include "modulators/TreskPanelMIDIInputThread.h"
#include "panel/TreskByteEncoding.h"
#include "panel/TreskPanelFileType.h"
#include "panel_editor/TreskPanelCanvas.h"
#include "panel_editor/TreskPanelEditor.h"
#include "widgets/TreskComponent.h"
#include "widgets/TreskComponentFactory.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <optional>

namespace { namespace scripted
{
    using Processor = TreskModulatorProcessor;

    /** A script's index: truncated and clamped; NaN names no position (-1). */
    int indexArgument (double value) noexcept
    {
        // The panel's variable calls reject -1 as out of range, so a NaN index reads 0 and writes
        // nothing. An index of 2.7 means 2.
        return std::isnan (value) ? -1 : TreskLuaArgs::toInt (value);
    }

    /** The identifier of a property name; none for the empty name, which no
        tree can hold. */
    std::optional<juce::Identifier> propertyId (const juce::String& name)
    {
        if (name.isEmpty())
            return {};

        return juce::Identifier (name);
    }

    /** The property as text; "" when missing. */
    juce::String propertyText (TreskModulator& m, const std::optional<juce::Identifier>& id)
    {
        // A missing property and an empty one look the same here, and so does an empty property
        // name. Searches for the empty text therefore match modulators that lack the property.
        return id ? m.getProperty (*id).toString() : juce::String();
    }

    /** Calls f (position, modulator) for every modulator, fetching each one
        under the list lock and reading the length again on every step. */
    template <typename Visit>
    void forEachModulator (TreskPanel& panel, Visit&& visit)
    {
        for (int i = 0; i < panel.getNumModulators(); ++i)
            visit (i, *panel.getModulatorByIndex (i));
    }

    //==========================================================================
    TreskModulator* getModulatorByName (TreskPanel& panel, const juce::String& name)
    {
        return panel.getModulatorByName (name);
    }

    TreskModulator* getModulatorByIndex (TreskPanel& panel, double index)
    {
        return panel.getModulatorByIndex (TreskLuaArgs::toInt (index));
    }

    int getNumModulators (const TreskPanel& panel) { return panel.getNumModulators(); }

    /** Sends under the lock of the message's owner: the send fills the
        message's own buffer. A NaN time is no delay. */
    void sendMidi (TreskPanel& panel, TreskMidiMessage& message, double time)
    {
        if (std::isnan (time))
            time = 0.0;

        // The lock is optional because a message may have no owner. Once taken it lives to the end
        // of the function, so it covers the whole send below.
        std::optional<juce::ScopedWriteLock> locked;
        if (auto* lock = message.getOwnerLock())
            locked.emplace (*lock);

        panel.sendMidi (message, time);
    }

    void sendMidiMessageNow (TreskPanel& panel, TreskMidiMessage& message) { sendMidi (panel, message, 0.0); }

    void sendFrameworkMessage (TreskPanel& panel, const juce::MidiMessage& message, double time)
    {
        // The message comes in as const and has no owner to ask for a lock, so unlike sendMidi
        // only the NaN time needs handling.
        panel.sendMidi (message, std::isnan (time) ? 0.0 : time);
    }

    void sendFrameworkBuffer (TreskPanel& panel, const juce::MidiBuffer& buffer, double time)
    {
        panel.sendMidi (buffer, std::isnan (time) ? 0.0 : time);
    }

    TreskPanelEditor* getPanelEditor (TreskPanel& panel) { return panel.getEditor (true); }
    /** The editor is made when the panel has none yet. */
    TreskPanelCanvas* getCanvas (TreskPanel& panel)      { return panel.getEditor (true)->getCanvas(); }

    bool getRestoreState (const TreskPanel& panel)   { return panel.getRestoreState(); }
    bool getBootstrapState (const TreskPanel& panel) { return panel.getBootstrapState(); }
    bool getProgramState (const TreskPanel& panel)   { return panel.getProgramState(); }

    // An index outside the list gives the script 0 rather than an error.
    int getGlobalVariable (TreskPanel& panel, double index) { return panel.getGlobalVariable (indexArgument (index)); }

    void setGlobalVariable (TreskPanel& panel, double index, double value)
    {
        // The write source is left to the default in the method's declaration. The list has the
        // new value when this returns, so a script that reads it back at once sees its own write,
        // even if the text follows later.
        panel.setGlobalVariable (indexArgument (index), TreskLuaArgs::toInt (value));
    }

    // The comparator's class has no Lua registration: a call raises
    // "Trying to use unregistered class".
    TreskMidiInputComparator& getInputComparator (TreskPanel& panel)
    {
        return panel.getInputThread (false).getInputComparator();
    }

    // Does nothing. It stays registered in wrapForLua because a script that calls it would
    // otherwise stop with an error.
    void dumpDebugData (TreskPanel&) {}

    //==========================================================================
    /** The widget of the modulator of that name, or the placeholder's. */
    TreskComponent* getComponent (TreskPanel& panel, const juce::String& name)
    {
        // An unknown name and a modulator without a widget both fall through to the placeholder's
        // widget, so a script can chain calls on the result. getWidgetOfType differs: it gives
        // null in these cases.
        if (auto* m = panel.getModulatorByName (name))
            if (auto* widget = m->getComponent())
                return widget;

        return panel.getOwner().getPlaceholderModulator().getComponent();
    }

    /** The widget of the modulator of that name when its class is the type's;
        Lua sees it as its most-derived registered class. */
    template <const juce::Identifier* uiType>
    TreskComponent* getWidgetOfType (TreskPanel& panel, const juce::String& name)
    {
        // The type comes in as the address of an identifier, which makes one function per widget
        // class to register. The identifier itself is read at call time, so it need not be
        // initialised before the registration is compiled in. An unknown name or a widget of
        // another class gives null, which Lua sees as nil.
        auto* m = panel.getModulatorByName (name);
        auto* widget = m != nullptr ? m->getComponent() : nullptr;
        return TreskComponentFactory::isOfType (widget, *uiType) ? widget : nullptr;
    }

    //==========================================================================
    constexpr int longArgument = 512;

    // The common end of the single searches. An empty name or a search without a match gives the
    // placeholder modulator instead of null, and setModulatorValuesFromData relies on that when it
    // uses the result without a check. With several matches the first one found wins.
    TreskModulator* firstWithProperty (TreskPanel& panel, const juce::String& name, const juce::var& value)
    {
        if (auto id = propertyId (name))
        {
            const auto found = panel.findModulatorsWithProperty (*id, value);
            if (! found.isEmpty())
                return found.getFirst();
        }

        return &panel.getOwner().getPlaceholderModulator();
    }

    TreskModulator* modulatorWithProperty (TreskPanel& panel, const juce::String& name, const juce::var& value)
    {
        // The length test only logs; the search still runs with the long name. A name of exactly
        // 512 characters passes without a warning, 513 does not.
        if (name.length() > longArgument)
            TreskLog::log ("TreskPanel::getModulatorWithProperty looks like the propertyName is longer then 512 bytes, "
                           "that might indicate a bad call", TreskLog::Warn);

        return firstWithProperty (panel, name, value);
    }

    TreskModulator* getModulatorWithIntProperty (TreskPanel& panel, const juce::String& name, double value)
    {
        // The number becomes an integer var before the search, so a script's 3.0 looks for 3.
        return modulatorWithProperty (panel, name, TreskLuaArgs::toInt (value));
    }

    TreskModulator* getModulatorWithTextProperty (TreskPanel& panel, const juce::String& name, const juce::String& value)
    {
        // Name and value are tested together here, and the call below goes straight to
        // firstWithProperty, so a long name is logged once and not again by modulatorWithProperty.
        if (name.length() > longArgument || value.length() > longArgument)
            TreskLog::log ("TreskPanel::getModulatorWithProperty looks like the propertyName or the propertyValue are "
                           "longer then 512 bytes, that might indicate a bad call", TreskLog::Warn);

        return firstWithProperty (panel, name, value);
    }

    luabind::object getModulatorsWithProperty (TreskPanel& panel, const juce::String& name, const juce::String& value,
                                               lua_State* L)
    {
        // luabind supplies the lua_State itself; a script passes just the name and the value. The
        // table holds plain pointers, and Lua does not own the modulators behind them.
        auto table = luabind::newtable (L);
        const auto id = propertyId (name);

        forEachModulator (panel, [&] (int i, TreskModulator& m)
        {
            // The key is the modulator's position plus one, not a running count. Matches at
            // positions 0 and 3 land under keys 1 and 4 with nothing between them, so a script
            // needs pairs to reach both; ipairs stops at the gap.
            if (propertyText (m, id) == value)
                table[i + 1] = &m;
        });

        return table;
    }

    luabind::object wildcardTable (TreskPanel& panel, const juce::String& pattern, bool ignoreCase, lua_State* L,
                                   const std::function<juce::String (TreskModulator&)>& textOf)
    {
        // The pattern is prepared once and then used for each modulator. The callers differ just
        // in textOf, which picks the text to compare.
        const TreskWildcardPattern wildcard (pattern, "TreskPanel:getModulatorsWildcard");
        auto table = luabind::newtable (L);

        forEachModulator (panel, [&] (int i, TreskModulator& m)
        {
            // Unlike getModulatorsWithProperty, a modulator that does not match gets a 0, so the
            // table has no gaps. Three modulators of which the second matches give { 0, modulator,
            // 0 }. In Lua 0 counts as true, so a script must compare an entry with 0 instead of
            // testing it alone.
            if (wildcard.matches (textOf (m), ignoreCase))
                table[i + 1] = &m;
            else
                table[i + 1] = 0;
        });

        return table;
    }

    luabind::object getModulatorsWildcard (TreskPanel& panel, const juce::String& pattern, bool ignoreCase, lua_State* L)
    {
        // Compares the modulator names. The overload with a property name, registered under the
        // same Lua name, compares that property's text.
        return wildcardTable (panel, pattern, ignoreCase, L, [] (TreskModulator& m) { return m.getName(); });
    }

    luabind::object getModulatorsWildcardOf (TreskPanel& panel, const juce::String& pattern, const juce::String& name,
                                             bool ignoreCase, lua_State* L)
    {
        // The identifier is made once, outside the loop. The lambda may hold it by reference
        // because wildcardTable finishes with the lambda before it returns.
        const auto id = propertyId (name);
        return wildcardTable (panel, pattern, ignoreCase, L, [&id] (TreskModulator& m) { return propertyText (m, id); });
    }

    //==========================================================================
    // Packing values into data: modulator values at the positions their
    // property gives, b bytes each, least significant first. Positions are
    // 64-bit offsets; bytes before or beyond the block are not written.

    /** The packed data of the modulators whose position lies in [first, end). */
    LMemoryBlock packValues (TreskPanel& panel, const juce::String& name, juce::int64 first, juce::int64 end,
                             double bytesPerValue, bool useMappedValue)
    {
        // The script's width is cut to an integer, and a width below one byte gives an empty
        // block.
        const int b = TreskLuaArgs::toInt (bytesPerValue);
        if (b < 1)
            return {};

        // The product is formed in 64 bits, as the number of modulators times the width can exceed
        // an int. The size is compared with the limit before any memory is asked for.
        const auto total = (juce::int64) panel.getNumModulators() * b;
        if ((double) total > (double) LMemoryBlock::maxSize())
            TreskLuaArgs::outOfRange ("TreskPanel:getModulatorValuesAsData", "size", (double) total);

        // Starts zero-filled, so a position that no modulator claims reads as zeros.
        juce::MemoryBlock block ((size_t) total, true);
        auto* bytes = static_cast<juce::uint8*> (block.getData());
        auto length = total;
        const auto id = propertyId (name);

        forEachModulator (panel, [&] (int, TreskModulator& m)
        {
            // With an empty property name each modulator counts as position 0. Modulators that
            // share a position write to the same bytes, and the later one in the panel's order
            // remains.
            const juce::int64 p = id ? TreskLuaArgs::toInt (m.getProperty (*id)) : 0;

            // The range is half-open: first 2 and end 5 take positions 2, 3 and 4.
            if (p < first || p >= end)
            {
                --length;
                return;
            }

            auto& processor = m.getProcessor();
            // The flag chooses between the mapped value and the processor's own one.
            // setModulatorValuesFromData must be given the same flag to read the data back in the
            // same terms.
            const int value = Processor::truncate (useMappedValue ? processor.getValueMapped() : processor.getValue());
            // Offsets count from position 0 and not from first: at two bytes per value, position 3
            // starts at byte 6 whatever the range is. Both factors fit an int, so the 64-bit
            // product cannot overflow.
            const auto offset = p * b;
            const auto available = (juce::int64) block.getSize() - offset;
            // Drops positions below zero and those past the block. With ten modulators of two
            // bytes the block has 20 bytes, so position 10 would start at byte 20, where nothing
            // is left.
            if (offset < 0 || available <= 0)
                return;

            // Offset and block size are both multiples of b, so a value that starts inside the
            // block also ends inside it. The minimum keeps the write bounded without leaning on
            // that.
            const auto count = (int) juce::jmin ((juce::int64) b, available);
            // Unsigned, so the shifts below are well defined for negative values as well.
            const auto bits = (juce::uint32) value;

            // The value 300 is 0x12C: at two bytes it is stored as 2C 01, at one byte just 2C
            // remains. More than four bytes cannot come from the shifts, as a 32-bit value has no
            // more.
            for (int k = 0; k < juce::jmin (count, 4); ++k)
                bytes[offset + k] = (juce::uint8) (bits >> (8 * k));

            // Bytes past the fourth repeat the sign, so a wide reader gets the same number: -2 at
            // six bytes is FE followed by five times FF, while 2 is 02 followed by zeros.
            if (count > 4)
                std::memset (bytes + offset + 4, value < 0 ? 0xff : 0x00, (size_t) (count - 4));
        });

        block.setSize ((size_t) juce::jmax ((juce::int64) 0, length));
        return TreskLuaValues::forLua (std::move (block));
    }

    LMemoryBlock getModulatorValuesAsData (TreskPanel& panel, const juce::String& name, double, double bytesPerValue,
                                           bool useMappedValue)
    {
        // The unnamed number is accepted from the script and ignored. The range starts at 0, so
        // modulators with a negative position are left out.
        return packValues (panel, name, 0, std::numeric_limits<juce::int64>::max(), bytesPerValue, useMappedValue);
    }

    LMemoryBlock getModulatorValuesAsDataForTree (TreskPanel& panel, const juce::ValueTree&, const juce::String& name,
                                                  double, double bytesPerValue, bool useMappedValue)
    {
        // The tree is ignored too: the result covers the whole panel, just as without a tree. The
        // 0 fills the unused number.
        return getModulatorValuesAsData (panel, name, 0, bytesPerValue, useMappedValue);
    }

    LMemoryBlock getModulatorValuesAsDataInRange (TreskPanel& panel, const juce::String& name, double, double first,
                                                  double end, double bytesPerValue, bool useMappedValue)
    {
        // Both ends are cut to integers; first belongs to the range and end does not.
        return packValues (panel, name, TreskLuaArgs::toInt (first), TreskLuaArgs::toInt (end), bytesPerValue, useMappedValue);
    }

    /** Values from the data, b bytes each (the low four read, least
        significant first), into the modulators at positions first, first + 1
        and on; stored with changedByLua and published, never sent. */
    void setModulatorValuesFromData (TreskPanel& panel, const juce::MemoryBlock& data, const juce::String& name, double,
                                     double firstPosition, double bytesPerValue, bool useMappedValue)
    {
        const int b = TreskLuaArgs::toInt (bytesPerValue);
        if (b < 1)
            return;

        const auto first = (juce::int64) TreskLuaArgs::toInt (firstPosition);
        // Counts whole values only: seven bytes at a width of two give three values, and the last
        // byte is not read. The width is at least 1 here, so the division is defined.
        const auto count = data.getSize() / (size_t) b;
        const auto* bytes = static_cast<const juce::uint8*> (data.getData());

        for (size_t i = 0; i < count; ++i)
        {
            // Summed in 64 bits, because a start near the largest int plus the index can pass it.
            // Only such a position is searched for as a 64-bit value.
            const auto position = first + (juce::int64) i;
            const auto positionValue = position >= std::numeric_limits<int>::min() && position <= std::numeric_limits<int>::max()
                                         ? juce::var ((int) position) : juce::var (position);
            // Searches the panel anew for each value, so the cost grows with values times
            // modulators. Where several modulators share a position only the first one found is
            // set. Without a match this is the placeholder.
            auto* m = modulatorWithProperty (panel, name, positionValue);

            juce::uint32 bits = 0;
            // Rebuilds the number from the low bytes up. Fewer than four bytes carry no sign: FE
            // FF at a width of two gives 65534, while FE FF FF FF at four gives -2. Beyond four
            // bytes the rest is skipped.
            for (int k = 0; k < juce::jmin (b, 4); ++k)
                bits |= (juce::uint32) bytes[i * (size_t) b + (size_t) k] << (8 * k);

            if (m->isStatic())
                continue;

            auto& processor = m->getProcessor();
            auto value = (int) bits;

            // Mapped data holds values from the processor's map, so they are turned into the map's
            // index before being stored. The map is read under the processor's lock, and the inner
            // scope releases that lock before setValueGeneric is called.
            if (useMappedValue)
            {
                const juce::ScopedReadLock sl (processor.getLock());
                value = processor.getValueMap().getIndexForValue (value);
            }

            processor.setValueGeneric ({ (double) value, changedByLua }, false, true);
        }
    }
}}

// Defers a write to the message thread, also when called on that thread. It returns true before
// the write has run, so the result says nothing about its outcome. If the panel is gone by the
// time the message arrives, the write is dropped.
bool TreskPanel::postWrite (std::function<void (TreskLuaObject&)> write)
{
    juce::MessageManager::callAsync ([panel = selfReference, write = std::move (write)]
    {
        if (auto* p = panel.get())
            write (*p);
    });
    return true;
}

void TreskPanel::wrapForLua (lua_State* L)
{
    using namespace luabind;

    TreskLuaArgs::installErrorHandler();

    // The quoted names are what panel scripts use, odd spellings such as "InstanceSingleRestriced"
    // included, so changing one breaks the scripts that use it. Functions that share a name, like
    // the three sendMidi ones, are told apart by the types and number of the script's arguments; a
    // new overload must differ there. Several functions have two names: isRestoring is
    // getRestoreState, and the widget getters exist with and without "Component".
    module (L)
    [
        class_<TreskPanel, TreskLuaObject> ("TreskPanel")
            .enum_ ("TreskInstance")
            [
                value ("InstanceSingle", TreskManager::InstanceSingle),
                value ("InstanceMulti", TreskManager::InstanceMulti),
                value ("InstanceSingleRestriced", TreskManager::InstanceSingleRestriced),
                value ("InstanceSingleEngine", TreskManager::InstanceSingleEngine),
                value ("InstanceMultiEngine", TreskManager::InstanceMultiEngine),
                value ("InstanceSingleRestrictedEngine", TreskManager::InstanceSingleRestrictedEngine)
            ]
            .enum_ ("TreskByteSplit")
            [
                value ("SplitNone", SplitNone),
                value ("Split4Bits", Split4Bits),
                value ("Split7Bits", Split7Bits),
                value ("Split8Bits", Split8Bits)
            ]
            .enum_ ("TreskByteEncoding")
            [
                value ("EncodeNormal", EncodeNormal),
                value ("EncodeMSBFirst", EncodeMSBFirst),
                value ("EncodeLSBFirst", EncodeLSBFirst),
                value ("EncodeDSI", EncodeDSI)
            ]
            .enum_ ("TreskNotificationType")
            [
                value ("NotifySuccess", NotifySuccess),
                value ("NotifyFailure", NotifyFailure),
                value ("NotifyInformation", NotifyInformation),
                value ("NotifyWarning", NotifyWarning)
            ]
            .enum_ ("TreskPanelFileType")
            [
                value ("PanelFileXML", PanelFileXML),
                value ("PanelFileXMLCompressed", PanelFileXMLCompressed),
                value ("PanelFileBinary", PanelFileBinary),
                value ("PanelFileBinaryCompressed", PanelFileBinaryCompressed),
                value ("PanelFileExport", PanelFileExport)
            ]
            .def ("getModulatorByName", &scripted::getModulatorByName)
            .def ("getModulator", &scripted::getModulatorByName)
            .def ("getModulatorByIndex", &scripted::getModulatorByIndex)
            .def ("getNumModulators", &scripted::getNumModulators)
            .def ("sendMidiMessageNow", &scripted::sendMidiMessageNow)
            .def ("sendMidi", &scripted::sendMidi)
            .def ("sendMidi", &scripted::sendFrameworkMessage)
            .def ("sendMidi", &scripted::sendFrameworkBuffer)
            .def ("getPanelEditor", &scripted::getPanelEditor)
            .def ("getRestoreState", &scripted::getRestoreState)
            .def ("getBootstrapState", &scripted::getBootstrapState)
            .def ("isRestoring", &scripted::getRestoreState)
            .def ("setRestoreState", &TreskPanel::setRestoreState)
            .def ("setProgramState", &TreskPanel::setProgramState)
            .def ("getProgramState", &scripted::getProgramState)
            .def ("getComponent", &scripted::getComponent)
            .def ("getGlobalVariable", &scripted::getGlobalVariable)
            .def ("setGlobalVariable", &scripted::setGlobalVariable)
            .def ("getCanvas", &scripted::getCanvas)
            .def ("getWaveformComponent", &scripted::getWidgetOfType<&TreskIds::uiWaveform>)
            .def ("getWaveform", &scripted::getWidgetOfType<&TreskIds::uiWaveform>)
            .def ("getLabelComponent", &scripted::getWidgetOfType<&TreskIds::uiLabel>)
            .def ("getLabel", &scripted::getWidgetOfType<&TreskIds::uiLabel>)
            .def ("getLCDLabelComponent", &scripted::getWidgetOfType<&TreskIds::uiLCDLabel>)
            .def ("getLCDLabel", &scripted::getWidgetOfType<&TreskIds::uiLCDLabel>)
            .def ("getToggleButtonComponent", &scripted::getWidgetOfType<&TreskIds::uiToggleButton>)
            .def ("getToggleButton", &scripted::getWidgetOfType<&TreskIds::uiToggleButton>)
            .def ("getImageButtonComponent", &scripted::getWidgetOfType<&TreskIds::uiImageButton>)
            .def ("getImageButton", &scripted::getWidgetOfType<&TreskIds::uiImageButton>)
            .def ("getButtonComponent", &scripted::getWidgetOfType<&TreskIds::uiButton>)
            .def ("getButton", &scripted::getWidgetOfType<&TreskIds::uiButton>)
            .def ("getComboComponent", &scripted::getWidgetOfType<&TreskIds::uiCombo>)
            .def ("getCombo", &scripted::getWidgetOfType<&TreskIds::uiCombo>)
            .def ("getListBoxComponent", &scripted::getWidgetOfType<&TreskIds::uiListBox>)
            .def ("getListBox", &scripted::getWidgetOfType<&TreskIds::uiListBox>)
            .def ("getFileListBoxComponent", &scripted::getWidgetOfType<&TreskIds::uiFileListBox>)
            .def ("getFileListBox", &scripted::getWidgetOfType<&TreskIds::uiFileListBox>)
            .def ("getSliderComponent", &scripted::getWidgetOfType<&TreskIds::uiSlider>)
            .def ("getSlider", &scripted::getWidgetOfType<&TreskIds::uiSlider>)
            .def ("getFixedImageSliderComponent", &scripted::getWidgetOfType<&TreskIds::uiFixedImageSlider>)
            .def ("getFixedImageSlider", &scripted::getWidgetOfType<&TreskIds::uiFixedImageSlider>)
            .def ("getFixedSliderComponent", &scripted::getWidgetOfType<&TreskIds::uiFixedSlider>)
            .def ("getFixedSlider", &scripted::getWidgetOfType<&TreskIds::uiFixedSlider>)
            .def ("getImageSliderComponent", &scripted::getWidgetOfType<&TreskIds::uiImageSlider>)
            .def ("getImageSlider", &scripted::getWidgetOfType<&TreskIds::uiImageSlider>)
            .def ("getModulatorWithProperty", &scripted::getModulatorWithIntProperty)
            .def ("getModulatorWithProperty", &scripted::getModulatorWithTextProperty)
            .def ("getModulatorsWithProperty", &scripted::getModulatorsWithProperty)
            .def ("getModulatorsWildcard", &scripted::getModulatorsWildcard)
            .def ("getModulatorsWildcard", &scripted::getModulatorsWildcardOf)
            .def ("getInputComparator", &scripted::getInputComparator)
            .def ("getModulatorValuesAsData", &scripted::getModulatorValuesAsData)
            .def ("getModulatorValuesAsData", &scripted::getModulatorValuesAsDataForTree)
            .def ("getModulatorValuesAsData", &scripted::getModulatorValuesAsDataInRange)
            .def ("setModulatorValuesFromData", &scripted::setModulatorValuesFromData)
            .def ("dumpDebugData", &scripted::dumpDebugData)
    ];
}

// The one place here that names the concrete debugger class; the caller gets it as a
// TreskLuaDebuggerLink and owns it.
std::unique_ptr<TreskLuaDebuggerLink> TreskPanel::createLuaDebugger (TreskLuaManager& engine)
{
    return std::make_unique<TreskLuaDebugger> (engine);
}
