// Scripts of a loaded panel: the bytes become a short Lua program of calls of
// the classes and members that the bindings register, on the panel's real
// objects (one widget of every type, the framework components inside them)
// and on framework objects, with arguments from a hostile pool, and with
// objects of the panel deleted between calls.
//
// Each operation starts with a byte whose low three bits give its kind and
// whose next bits give the number of arguments (0 to 4):
//   0-2  call by index:      object slot, method index, result slot, arguments
//   3    call by name:       object slot, name length, name, result slot, arguments
//   4    class by index:     class index, function index (0: construct), result slot, arguments
//   5    class by name:      name length, class name, name length, function name, result slot, arguments
//   6    between calls:      0 remove a modulator from the panel (the upper bits pick it,
//                            modulo their number), 1 and 2 restore one or
//                            two layers in place of all, 3 refresh the MIDI devices, 4 remove the
//                            last modulator through the manager, 5 deliver pending
//                            messages, else collect garbage
//   7    global function:    function index, result slot, arguments
// An argument byte names a pool value, the object called (255) or an object
// slot (the prelude's last slots hold huge texts for the framework's layouts). The deletions (0 to 4) are left out when TRESK_FUZZ_SCRIPT_DELETIONS=0;
// TRESK_FUZZ_SCRIPT_PRINT=1 prints the classes that no object of the prelude
// has, each program and how many of its calls failed, and how many of those
// on deleted objects. Members that wait (for a user, or as long as an argument
// says) are never called.
#include "TreskFuzzSupport.h"

#include "TreskScriptedDialogs.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <luabind/luabind.hpp>
#include <luabind/detail/class_registry.hpp>

#include "foundation/TreskIds.h"
#include "lua/TreskLuaManager.h"
#include "lua_api/TreskLuaLimits.h"
#include "manager/TreskManager.h"
#include "midi_devices/TreskMIDIDeviceManager.h"
#include "modulators/TreskModulator.h"
#include "panel/TreskPanel.h"
#include "panel_editor/TreskPanelCanvas.h"
#include "panel_editor/TreskPanelEditor.h"

#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace
{
    // Bounds a program whatever the size of the input. Operations of kind 6 count too, although
    // they add no call.
    constexpr int maxOperations = 48;
    // Slots run from 1 to 160. The prelude fills the first 136, so results stored in 137 to 160
    // replace none of its objects, while a lower result slot does.
    constexpr int objectSlots = 160;

    // Lua expressions of the hostile pool; the prelude puts them in P.
    const char* const pool[] =
    {
        "nil", "true", "false", "0", "1", "-1", "2", "3", "7", "10", "16", "17", "127", "128", "255", "256", "1000", "4096",
        "65535", "2^24", "2^31 - 1", "-2^31", "2^31", "-2^31 - 1", "2^32", "2^53", "-2^53", "2^64", "0/0", "1/0", "-1/0",
        "0.5", "-0.5", "1.5", "1e300", "-1e300", "1e-300",
        "''", "'a'", "'abc'", "'S1'", "'S2'", "'name'", "'x'", "','", "' '", "'0'", "'ff'", "'f0 43 10 f7'",
        "'*'", "'S*'", "'?'", "'*a*'", "string.rep('*', 2048)", "string.rep('*a', 30) .. 'b'", "string.rep('a', 60)",
        "string.rep('x', 4096)", "string.rep('ab ', 1000)", "'\\255\\254\\253'", "'\\192\\128'", "'\\237\\160\\128'",
        "'\\195\\169'", "'a\\0b'", "'%s%n'", "'\\n\\r\\t'",
        "{}", "{1, 2, 3}", "{'a', 300, -1}", "function() end", "function() error('x') end",
    };

    // 70 entries now, so argument bytes 0 to 69 name pool values and 70 upwards name object slots.
    // Adding an entry shifts that border and changes what existing inputs mean. Above 95 entries
    // the last object slots could no longer be named by an argument.
    constexpr int poolSize = (int) (sizeof (pool) / sizeof (pool[0]));

    // Free functions that scripts call: the bit module's, the program's and
    // the usb module's that return at once (not the event handling, which
    // waits).
    const char* const globals[] =
    {
        "bit.tobit", "bit.tohex", "bit.bnot", "bit.band", "bit.bor", "bit.bxor", "bit.lshift", "bit.rshift",
        "bit.arshift", "bit.rol", "bit.ror", "bit.bswap", "toJuceString", "J", "console", "_debug",
        "usb.init", "usb.exit", "usb.alloc_transfer", "usb.cpu_to_le16", "usb.le16_to_cpu", "usb.get_device_list",
        "usb.open_device_with_vid_pid", "usb.get_pollfds", "usb.pollfds_handle_timeouts", "usb.set_debug",
    };

    bool deletionsEnabled()
    {
        // Read once and kept for the process. Only the exact text "0" turns deletions off; an
        // unset variable or another value leaves them on.
        static const bool enabled = []
        {
            auto* value = std::getenv ("TRESK_FUZZ_SCRIPT_DELETIONS");
            return value == nullptr || std::string (value) != "0";
        }();
        return enabled;
    }

    /** A saved editor with n layers: its restore deletes the layers there are. */
    juce::ValueTree savedLayers (int n)
    {
        // Builds panel > editor > layers, the nesting handed to restoreState. For n = 2 the layers
        // are "Restored 0" with index 0 and "Restored 1" with index 1.
        juce::ValueTree editor (TreskIds::uiPanelEditor);
        for (int i = 0; i < n; ++i)
        {
            juce::ValueTree layer (TreskIds::uiPanelCanvasLayer);
            layer.setProperty (TreskIds::uiPanelCanvasLayerName, "Restored " + juce::String (i), nullptr);
            layer.setProperty (TreskIds::uiPanelCanvasLayerIndex, i, nullptr);
            editor.appendChild (layer, nullptr);
        }
        juce::ValueTree saved (TreskIds::panel);
        saved.appendChild (editor, nullptr);
        return saved;
    }

    /** The names a script can call: for every registered class its members
        (inherited ones included) and the functions of its class table. */
    struct Vocabulary
    {
        // Sorted containers, so that a name's position depends only on the set of names and not on
        // the order of a hash table. Index calls rely on this: the same input picks the same
        // member in every run.
        std::map<std::string, std::set<std::string>> methods, statics;
        // Erasing a name from the sets above stops only calls by index. These maps become XM and
        // XS, which the calls by name look up.
        std::map<std::string, std::set<std::string>> leftOutMethods, leftOutStatics;   // not called by name either
        std::vector<std::string> classes;
    };

    // Expects the table on top of the Lua stack and leaves it there. Anything other than a table
    // adds no names.
    void addFunctionNames (lua_State* L, std::set<std::string>& names)
    {
        if (! lua_istable (L, -1))
            return;

        lua_pushnil (L);
        while (lua_next (L, -2) != 0)
        {
            // The key's type is tested before lua_tostring, which would turn a number key into a
            // string in place and so confuse the next lua_next.
            if (lua_type (L, -2) == LUA_TSTRING && lua_isfunction (L, -1))
            {
                const std::string name = lua_tostring (L, -2);
                const bool special = name.rfind ("__", 0) == 0;
                // Names with two leading underscores are Lua's or the binding's own hooks and are
                // dropped, "__init" or "__gc" for example. The arithmetic, comparison and
                // concatenation operators stay, since a script reaches them by ordinary
                // expressions.
                const bool operatorName = name == "__add" || name == "__sub" || name == "__mul" || name == "__div"
                                           || name == "__lt" || name == "__le" || name == "__eq" || name == "__concat";
                if (! special || operatorName)
                    names.insert (name);
            }

            // Pops the value and keeps the key, from which lua_next goes on.
            lua_pop (L, 1);
        }
    }

    Vocabulary vocabularyOf (lua_State* L)
    {
        Vocabulary v;

        // Entries without a name are skipped, as a script could not address them. Classes
        // registered under the same name share one set of names.
        for (auto& entry : luabind::detail::class_registry::get_registry (L)->get_classes())
        {
            auto* rep = entry.second;
            if (rep == nullptr || rep->name() == nullptr || *rep->name() == 0)
                continue;

            const std::string name = rep->name();
            // Each of the two getters pushes one table, and each pop takes it off again, so the
            // stack is level after every class.
            rep->get_table (L);
            addFunctionNames (L, v.methods[name]);
            lua_pop (L, 1);
            rep->get_default_table (L);
            addFunctionNames (L, v.statics[name]);
            lua_pop (L, 1);
        }

        // A script deletes its debugger's prompt and the devices only on
        // purpose. What waits for a user who never comes (a window's own
        // modal loop), or for as long as an argument says, is left out too.
        v.leftOutMethods = { { "TreskLuaDebugger", { "read" } },
                             { "AlertWindow", { "runModalLoop" } },
                             { "Thread", { "wait", "waitForThreadToExit" } },
                             { "ThreadWithProgressWindow", { "wait" } } };
        v.leftOutStatics = { { "Time", { "waitForMillisecondCounter" } } };

        // The count test matters: indexing the map for a class that is not registered would create
        // an empty entry, and the loop that fills classes would then offer it as a class.
        for (auto& [name, left] : v.leftOutMethods)
            for (auto& member : left)
                if (v.methods.count (name) > 0)
                    v.methods[name].erase (member);

        for (auto& [name, left] : v.leftOutStatics)
            for (auto& member : left)
                if (v.statics.count (name) > 0)
                    v.statics[name].erase (member);

        // Refreshing the devices is also action 3 of between(), which counts as a deletion. With
        // deletions off it therefore leaves the list that fz.call picks from as well.
        if (! deletionsEnabled())
            v.methods["TreskMIDIDeviceManager"].erase ("refreshDevices");

        // Taken last, from the sorted keys, so position in classes is position in the Lua table C.
        // A class without any member names is listed too, because it may still be constructed.
        for (auto& [name, ignored] : v.methods)
            v.classes.push_back (name);

        return v;
    }

    // Gives a Lua table constructor in sorted order, {'a','b',} for the names a and b; Lua accepts
    // the trailing comma. Names go in unescaped, so they must hold no quote or backslash.
    std::string luaList (const std::set<std::string>& names)
    {
        std::string list = "{";
        for (auto& n : names)
            list += "'" + n + "',";
        return list + "}";
    }

    /** Defines fz (the calling helpers), M and S (member and class function
        names by class) and C (class names); once per state. */
    std::string runtime (const Vocabulary& v)
    {
        // The fuzz entry point runs this text before every program, not only on a new panel, so
        // the tables and the counters in fz start from the same state each time.
        std::string code = "fz = {} M = {} S = {} C = {}\n";

        for (auto& [name, names] : v.methods)
            code += "M['" + name + "'] = " + luaList (names) + "\n";
        for (auto& [name, names] : v.statics)
            code += "S['" + name + "'] = " + luaList (names) + "\n";
        for (auto& name : v.classes)
            code += "C[#C + 1] = '" + name + "'\n";

        // Keys join class and member with a dot, as in XM['Thread.wait'], so one flat table
        // answers the lookup for a call by name.
        code += "XM = {} XS = {}\n";
        for (auto& [name, left] : v.leftOutMethods)
            for (auto& member : left)
                code += "XM['" + name + "." + member + "'] = true\n";
        for (auto& [name, left] : v.leftOutStatics)
            for (auto& member : left)
                code += "XS['" + name + "." + member + "'] = true\n";

        // The names are written without quotes, so Lua evaluates them and G holds the functions
        // themselves. Were the bit or usb table absent, indexing it would raise an error, this
        // chunk would fail and the program would be skipped.
        code += "G = {";
        for (auto* g : globals)
            code += juce::String (g).toStdString() + ",";
        code += "}\n";

        // Every member lookup and call goes through pcall, so a failing call is counted and the
        // rest of the chunk still runs. Indices wrap: k = 7 on a class with 3 members gives 7 % 3
        // + 1, the second. In fz.classNamed k = 0 or '' constructs, and other numbers are shifted
        // by one first, so k = 1 is the first class function. fz.keep stores only the first
        // result, and only when the call succeeded, r is above 0 and the value is not nil.
        code += R"lua(
fz.calls, fz.failed, fz.deleted = 0, 0, 0
function fz.keep(r, ok, value)
  fz.calls = fz.calls + 1
  if not ok then
    fz.failed = fz.failed + 1 fz.last = value
    if type(value) == 'string' and value:find('the object was deleted', 1, true) then fz.deleted = fz.deleted + 1 end
  end
  if ok and r > 0 and value ~= nil then O[r] = value end
end
function fz.className(x)
  if type(x) ~= 'userdata' then return nil end
  local ok, info = pcall(class_info, x)
  if ok and info ~= nil then return info.name end
end
function fz.invoke(r, f, ...)
  if type(f) ~= 'function' and type(f) ~= 'userdata' then return end
  fz.keep(r, pcall(f, ...))
end
function fz.call(s, k, r, ...)
  local x = O[s]
  local names = M[fz.className(x) or '']
  if names == nil or #names == 0 then return end
  local ok, f = pcall(function() return x[names[k % #names + 1]] end)
  if ok then fz.invoke(r, f, x, ...) end
end
function fz.callNamed(s, name, r, ...)
  local x = O[s]
  local cls = fz.className(x) or ''
  if M[cls] == nil or XM[cls .. '.' .. name] then return end
  local ok, f = pcall(function() return x[name] end)
  if ok then fz.invoke(r, f, x, ...) end
end
function fz.class(c, k, r, ...)
  fz.classNamed(C[c % #C + 1], k, r, ...)
end
function fz.classNamed(name, k, r, ...)
  local cls = rawget(_G, name)
  if cls == nil then return end
  if k == 0 or k == '' then return fz.invoke(r, cls, ...) end
  local names = S[name]
  if type(k) == 'number' then
    if names == nil or #names == 0 then return end
    k = names[(k - 1) % #names + 1]
  elseif names == nil or XS[name .. '.' .. k] then
    return
  end
  local ok, f = pcall(function() return cls[k] end)
  if ok then fz.invoke(r, f, ...) end
end
function fz.global(k, r, ...)
  fz.invoke(r, G[k % #G + 1], ...)
end
)lua";
        return code;
    }

    /** The objects of the panel and of the framework that each program
        starts from, and the pool. */
    std::string prelude()
    {
        // The pool is built anew for each program, but within one program an entry is a single
        // value: P[66], the empty table, is the same table wherever it is passed, so a call can
        // see what an earlier one put in it. "nil" leaves P[1] unset, which reads as nil.
        std::string code = "P = {}\n";
        for (int i = 0; i < poolSize; ++i)
            code += "P[" + std::to_string (i + 1) + "] = " + pool[i] + "\n";

        // put stores false when an expression fails or gives nil, so each object keeps its slot
        // number whatever happened before it; calls on such a slot return at once because false
        // has no class name. Slot numbers matter to the last lines: O[#O] is the text editor made
        // just before, and O[68] is the label from LookAndFeel.createLabel. A new line further up
        // would shift 68, and with it the meaning of existing inputs.
        code += R"lua(
O = {}
local function put(make) local ok, v = pcall(make) if ok and v ~= nil then O[#O + 1] = v else O[#O + 1] = false end end
put(function() return panel end)
put(function() return panel:getModulatorByName('S1') end)
put(function() return panel:getModulatorByName('S1'):getComponent() end)
put(function() return panel:getModulatorByName('S1'):getMidiMessage() end)
put(function() return panel:getModulatorByName('S2') end)
put(function() return panel:getModulatorByName('G1'):getComponent() end)
put(function() return panel:getCanvas() end)
put(function() return panel:getCanvas():getLayerFromArray(0) end)
put(function() return panel:getPanelEditor() end)
put(function() return resources end)
put(function() return devices end)
put(function() return utils end)
put(function() return timer end)
put(function() return converter end)
put(function() return afm end)
put(function() return atc end)
put(function() return native end)
put(function() return String('abc') end)
put(function() return StringArray('a') end)
put(function() return MemoryBlock({1, 2, 3}) end)
put(function() return BigInteger(7) end)
put(function() return MidiMessage(144, 60, 100, 0) end)
put(function() return MidiBuffer(MidiMessage(176, 7, 1, 0)) end)
put(function() return SparseSet() end)
put(function() return Range(1, 5) end)
put(function() return File(FUZZ_HOME) end)
put(function() return ValueTree('t') end)
put(function() return TreskLuaMemoryBlock(4, true) end)
put(function() return TreskMidiMessage('b0 01 02') end)
put(function() return Identifier('x') end)
put(function() return var(1) end)
put(function() return StringRef('abc') end)
put(function() return TreskLuaObjectWrapper({1, 2}) end)
put(function() return DragAndDropSourceDetails() end)
for _, name in ipairs({'B1', 'TB', 'IB', 'C1', 'LB', 'FL', 'LC', 'W1', 'FS', 'IS', 'FI', 'CU', 'K1', 'XY', 'PB', 'IM', 'AR', 'HL', 'T1', 'L1'}) do
  put(function() return panel:getComponent(name) end)
end
put(function() return panel:getSlider('S1'):getOwnedSlider() end)
put(function() return panel:getCombo('C1'):getOwnedComboBox() end)
put(function() return panel:getCanvas():getChildComponent(0) end)
put(function() return Component('c') end)
put(function() return ToggleButton('t') end)
put(function() return TextButton('b') end)
put(function() return ComboBox('c') end)
put(function() return TextEditor('e') end)
put(function() return GroupComponent('g', 'text') end)
put(function() return PopupMenu() end)
put(function() return DropShadow() end)
put(function() return DropShadower(DropShadow()) end)
put(function() return LookAndFeel() end)
put(function() return LookAndFeel.createLabel() end)
put(function() return LookAndFeel.createTextButton() end)
put(function() return MouseCursor() end)
put(function() return ModifierKeys(0) end)
put(function() return KeyPress() end)
put(function() return Image(Image.ARGB, 8, 8, true) end)
put(function() return Graphics(Image(Image.ARGB, 8, 8, true)) end)
put(function() return Colour(0xff336699) end)
put(function() return Justification(36) end)
put(function() return GlyphArrangement() end)
put(function() return Font(12, Font.plain) end)
put(function() return Font(12, Font.plain):getTypeface() end)
put(function() return Typeface.createSystemTypefaceFor(Font(12, Font.plain)) end)
put(function() return Rectangle(1, 2, 30, 40) end)
put(function() return RectangleFloat(1, 2, 30, 40) end)
put(function() return RectanglePlacement(36) end)
put(function() return Point(1, 2) end)
put(function() return Line(0, 0, 3, 4) end)
put(function() return AttributedString('abc') end)
put(function() return AttributedString.Attribute(Range(0, 1), Font(12, Font.plain), Colour(0xff000000)) end)
put(function() return Drawable.createFromSVG('<svg width="4" height="4"><rect width="2" height="2"/></svg>') end)
put(function() return DrawableComposite() end)
put(function() return ColourGradient() end)
put(function() return FillType(Colour(0xff000000)) end)
put(function() return Path() end)
put(function() return PathStrokeType(1) end)
put(function() return AffineTransform() end)
put(function() return RelativeCoordinate(5) end)
put(function() return RelativePoint(1, 2) end)
put(function() return RelativeParallelogram(RectangleFloat(0, 0, 4, 4)) end)
put(function() return Drawable.createFromImageFile(File(FUZZ_HOME):getChildFile('fuzz.png')) end)
put(function() return ImageFileFormat.loadFrom(File(FUZZ_HOME):getChildFile('fuzz.png')) end)
put(function() return LookAndFeel.createImageButton() end)
put(function() return AudioSampleBuffer(2, 16) end)
put(function() return WavAudioFormat() end)
put(function() return AiffAudioFormat() end)
put(function() return OggVorbisAudioFormat() end)
put(function() return FlacAudioFormat() end)
put(function() local m = AudioFormatManager() m:registerBasicFormats() return m end)
put(function() afm:registerBasicFormats() return afm:getKnownFormat(0) end)
put(function() return afm:createReaderFor(File(FUZZ_HOME):getChildFile('fuzz.wav')) end)
put(function() return AudtioThumbnailCache(2) end)
put(function() return MidiBufferIterator(MidiBuffer(MidiMessage(176, 7, 1, 0))) end)
put(function() return WavAudioFormat.createBWAVMetadata('d', 'o', 'r', Time(0), 0, 'h') end)
put(function() return AlertWindow('t', 'm', AlertWindow.InfoIcon) end)
put(function() return BubbleMessageComponent(0) end)
put(function() return Time(0) end)
put(function() return Time.getCurrentTime() end)
put(function() return Result.fail('x') end)
put(function() return Random(1) end)
put(function() return XmlElement('a') end)
put(function() return XmlDocument('<a b="1"><c/></a>') end)
put(function() return XmlDocument.parseXML('<a b="1"><c>t</c></a>') end)
put(function() return ZipFile(File(FUZZ_HOME):getChildFile('fuzz.zip')) end)
put(function() return ZipFile(File(FUZZ_HOME):getChildFile('fuzz.zip')):getEntry(0) end)
put(function() return ZipFile(File(FUZZ_HOME):getChildFile('fuzz.zip')):createStreamForEntry(0) end)
put(function() return Value(1) end)
put(function() return URL('file://' .. FUZZ_HOME .. '/fuzz.zip') end)
put(function() return Thread('t') end)
put(function() return ThreadWithProgressWindow('t', false, false, 100, 'c') end)
put(function() return CriticalSection() end)
put(function() return ScopedTryLock(CriticalSection()) end)
put(function() return TreskLuaComponentAnimator() end)
-- Texts for the framework's layouts, after the objects so that their slots
-- stay: four times what a layout takes, long words past what an editor
-- wraps in bounded work, words past a balanced layout's bound; an editor one
-- pixel wide that wraps, its text value and a label's.
put(function() return string.rep('w', 4 * 65535 + 1) end)
put(function() return string.rep(string.rep('x', 1000) .. ' ', 8) end)
put(function() return string.rep('word ', 2000) end)
put(function() local e = TextEditor('w') e:setMultiLine(true, true) e:setSize(1, 100) return e end)
put(function() return O[#O]:getTextValue() end)
put(function() return O[68]:getTextValue() end)
)lua";
        return code;
    }

    /** A short WAV file, a small PNG image and a zip archive in the
        temporary home, for the prelude's reader, drawable, archive, entry
        and stream. */
    void writeDataFiles (const juce::File& home)
    {
        {
            // The inner scopes close each stream before the function returns, so the files are
            // complete when the first prelude opens them.
            juce::Image image (juce::Image::ARGB, 4, 4, true);
            image.setPixelAt (1, 2, juce::Colours::red);
            juce::FileOutputStream png (home.getChildFile ("fuzz.png"));
            if (png.openedOk())
            {
                // A FileOutputStream on an existing file starts at its end. Going back to 0 and
                // truncating makes the file hold this image alone.
                png.setPosition (0);
                png.truncate();
                juce::PNGImageFormat().writeImageToStream (image, png);
            }
        }

        {
            // The stream stays owned here until a writer exists.
            std::unique_ptr<juce::OutputStream> out (home.getChildFile ("fuzz.wav").createOutputStream());
            std::unique_ptr<juce::AudioFormatWriter> writer (
                juce::WavAudioFormat().createWriterFor (out.get(), 44100.0, 1, 16, {}, 0));
            if (writer != nullptr)
            {
                // A writer that was created owns the stream and deletes it. Without the release it
                // would be deleted twice; with a null writer the unique_ptr still frees it.
                out.release();
                juce::AudioBuffer<float> samples (1, 64);
                // Four rising ramps of 16 samples, each from -0.5 to 15 / 16 - 0.5 = 0.4375, so
                // nothing is clipped.
                for (int i = 0; i < 64; ++i)
                    samples.setSample (0, i, (float) (i % 16) / 16.0f - 0.5f);
                writer->writeFromAudioSampleBuffer (samples, 0, 64);
            }
        }

        juce::ZipFile::Builder zip;
        // The builder takes over the streams, and each stream copies its text. One entry is
        // compressed at level 9 and the other is stored as it is; the lengths 11 and 10 leave out
        // the terminating zero. The fixed time keeps the archive the same from run to run.
        zip.addEntry (new juce::MemoryInputStream ("first entry", 11, true), 9, "a.txt", juce::Time (2020, 1, 2, 3, 4, 5));
        zip.addEntry (new juce::MemoryInputStream ("<a b=\"1\"/>", 10, true), 0, "sub/b.xml", juce::Time (2020, 1, 2, 3, 4, 5));
        juce::FileOutputStream out (home.getChildFile ("fuzz.zip"));
        if (out.openedOk())
        {
            out.setPosition (0);
            out.truncate();
            zip.writeToStream (out, nullptr);
        }
    }

    /** The bytes read as operations. */
    class Program
    {
    public:
        // Keeps pointers into the input without copying it, so the bytes must outlive the reading.
        // The steps it returns hold their own strings.
        Program (const uint8_t* data, size_t size) : p (data), end (data + size) {}

        struct Step
        {
            std::string lua;       // calls to run, or
            // Done before the step's calls; -1 means nothing to do. A byte read from the input is
            // 0 to 255 and so never looks like -1.
            int between = -1;      // what to do before them
        };

        std::vector<Step> steps()
        {
            // Starts with one empty step, so that list.back() exists and calls ahead of the first
            // kind 6 have a place to go.
            std::vector<Step> list { {} };

            for (int n = 0; n < maxOperations && p < end; ++n)
            {
                // Byte 27 is binary 00011011: the low three bits give kind 3, and 27 >> 3 = 3
                // gives three arguments. The upper bits reach 31, so byte 255 is kind 7 with 31 %
                // 5 = 1 argument.
                const auto op = next();
                const int kind = op & 7;
                const int argc = (op >> 3) % 5;

                if (kind == 6)
                {
                    // Opens a new step, and the calls that follow collect in it. Two calls, then
                    // kind 6 with byte 5, then one call give two steps: both calls with -1, and
                    // the last call with 5. The argument count is not used here.
                    list.push_back ({ {}, next() });
                    continue;
                }

                // Fetched again for every operation, since push_back may move the steps and leave
                // an older reference dangling.
                auto& lua = list.back().lua;

                // In each case the bytes are read in separate statements. C++ does not fix the
                // order in which the operands of + are evaluated, so two reads in one expression
                // could swap and an input would mean different programs on different compilers.
                switch (kind)
                {
                    case 3:
                    {
                        const int slot = slotOf (next());
                        const auto name = nameOf();
                        lua += "fz.callNamed(" + std::to_string (slot) + ", " + name + ", " + result (next());
                        lua += arguments (argc, slot) + ")\n";
                        break;
                    }
                    case 4:
                    {
                        // Class and function numbers go out as they are, because the lengths of C
                        // and S are known only in Lua, where the helpers wrap them.
                        const int c = next();
                        const int k = next();
                        lua += "fz.class(" + std::to_string (c) + ", " + std::to_string (k) + ", " + result (next());
                        // There is no called object, so self is 0 and argument byte 255 loses its
                        // special meaning: it becomes slot (255 - 70) % 160 + 1 = 26.
                        lua += arguments (argc, 0) + ")\n";
                        break;
                    }
                    case 5:
                    {
                        // A function name of length 0 comes out as '' and makes fz.classNamed
                        // construct the class.
                        const auto className = nameOf();
                        const auto function = nameOf();
                        lua += "fz.classNamed(" + className + ", " + function + ", " + result (next());
                        lua += arguments (argc, 0) + ")\n";
                        break;
                    }
                    case 7:
                    {
                        const int k = next();
                        lua += "fz.global(" + std::to_string (k) + ", " + result (next());
                        lua += arguments (argc, 0) + ")\n";
                        break;
                    }
                    default:
                    {
                        // Bytes 8, 1, 4, 137, 4 become fz.call(2, 4, 137, P[5]): kind 0 with one
                        // argument, slot 2, member index 4, result slot 137 and the pool's fifth
                        // value, 1.
                        const int slot = slotOf (next());
                        // One byte, so on a class with more than 256 members the later ones can be
                        // reached only by name.
                        const int k = next();
                        lua += "fz.call(" + std::to_string (slot) + ", " + std::to_string (k) + ", " + result (next());
                        lua += arguments (argc, slot) + ")\n";
                        break;
                    }
                }
            }

            return list;
        }

    private:
        // Reads 0 past the end, so an operation cut short is still a complete call: the missing
        // slot is 1, the missing result is dropped and missing arguments are nil.
        int next() { return p < end ? *p++ : 0; }

        // Lua slots count from 1. Bytes 160 to 255 wrap round to slots 1 to 96, so those are
        // picked more often.
        static int slotOf (int byte) { return byte % objectSlots + 1; }

        // Unlike slotOf this may give 0, which tells fz.keep to drop the value; bytes 0 and 161
        // both do.
        std::string result (int byte) { return std::to_string (byte % (objectSlots + 1)); }

        /** A Lua string of up to 32 name characters. */
        std::string nameOf()
        {
            const int length = next() % 33;
            std::string name = "'";
            for (int i = 0; i < length; ++i)
            {
                // A byte that is not a letter, digit or underscore is used up but left out, so the
                // name may be shorter than its length. This also keeps quotes and backslashes from
                // ending the Lua string early.
                const auto c = (char) next();
                if (juce::CharacterFunctions::isLetterOrDigit (c) || c == '_')
                    name += c;
            }
            return name + "'";
        }

        std::string arguments (int count, int self)
        {
            std::string text;
            for (int i = 0; i < count; ++i)
            {
                const int a = next();
                // With 70 pool values, byte 69 is P[70], byte 70 is O[1] and byte 137 is O[68].
                // From byte 230 on the slots start again at O[1].
                if (a == 255 && self > 0)
                    text += ", O[" + std::to_string (self) + "]";
                else if (a < poolSize)
                    text += ", P[" + std::to_string (a + 1) + "]";
                else
                    text += ", O[" + std::to_string (slotOf (a - poolSize)) + "]";
            }
            return text;
        }

        const uint8_t* p;
        const uint8_t* end;
    };

    //==========================================================================
    TreskPanel* makePanel()
    {
        // The prelude looks modulators up by these names, so a renamed one turns its slots into
        // false. With the widgets listed below the panel has 23 modulators.
        juce::ValueTree tree (TreskIds::panel);
        tree.setProperty (TreskIds::name, "Scripted", nullptr);
        tree.appendChild (TreskFuzz::modulatorTree ("S1", TreskIds::uiSlider, 0), nullptr);
        tree.appendChild (TreskFuzz::modulatorTree ("S2", TreskIds::uiSlider, 5), nullptr);
        tree.appendChild (TreskFuzz::modulatorTree ("G1", TreskIds::uiGroup, 9), nullptr);
        tree.appendChild (TreskFuzz::modulatorTree ("T1", TreskIds::uiTabs, 9), nullptr);
        tree.appendChild (TreskFuzz::modulatorTree ("L1", TreskIds::uiLabel, 7), nullptr);

        // One widget of every other type.
        const std::pair<const char*, const juce::Identifier*> others[] =
        {
            { "B1", &TreskIds::uiButton }, { "TB", &TreskIds::uiToggleButton }, { "IB", &TreskIds::uiImageButton },
            { "C1", &TreskIds::uiCombo }, { "LB", &TreskIds::uiListBox }, { "FL", &TreskIds::uiFileListBox },
            { "LC", &TreskIds::uiLCDLabel }, { "W1", &TreskIds::uiWaveform }, { "FS", &TreskIds::uiFixedSlider },
            { "IS", &TreskIds::uiImageSlider }, { "FI", &TreskIds::uiFixedImageSlider }, { "CU", &TreskIds::uiCustomComponent },
            { "K1", &TreskIds::uiMidiKeyboard }, { "XY", &TreskIds::uiXYSurface }, { "PB", &TreskIds::uiProgressBar },
            { "IM", &TreskIds::uiImage }, { "AR", &TreskIds::uiArrow }, { "HL", &TreskIds::uiHyperlink },
        };

        for (auto& [name, type] : others)
            tree.appendChild (TreskFuzz::modulatorTree (name, *type, 0), nullptr);

        // The manager holds the panel from here on; callers end it through removePanel, not by
        // delete.
        return TreskFuzz::manager().addPanel (tree);
    }

    bool runLua (TreskLuaManager& lua, const std::string& code)
    {
        // Held while the chunk is loaded and run, so that no other holder of the lock uses the
        // state in between.
        const TreskScriptLock::ScopedLockType sl (lua.getLock());
        auto* L = lua.getLuaState();

        if (luaL_loadbuffer (L, code.data(), code.size(), "fuzz") != 0)
        {
            // The error message is taken off the stack, here and after a failed run. One state
            // serves up to 64 programs, and leftover messages would pile up in it.
            lua_pop (L, 1);
            return false;
        }

        const bool ok = lua_pcall (L, 0, 0, 0) == 0;
        if (! ok)
            lua_pop (L, 1);
        return ok;
    }

    /** True when it deleted something. */
    bool between (TreskPanel& panel, int what)
    {
        // Goes by the action and not by its effect: the result is true even if the panel had no
        // modulator left. That only means the panel is replaced sooner than needed.
        const bool deletion = (what & 7) <= 4;
        if (deletion && ! deletionsEnabled())
            return false;

        switch (what & 7)
        {
            case 0:
                // The test also prevents a modulo by zero. For what = 200 the action is 0 and the
                // upper bits give 25, so with 23 modulators the one at index 2 goes.
                if (panel.getNumModulators() > 0)
                    panel.removeModulator (panel.getModulatorByIndex ((what >> 3) % panel.getNumModulators()));
                break;
            case 1:
            case 2:
                // Only a canvas that already exists is restored. The action number is the layer
                // count as well, 1 or 2.
                if (auto* canvas = panel.getExistingCanvas())
                    canvas->restoreState (savedLayers (what & 7));
                break;
            case 3:
                TreskFuzz::manager().getMidiDeviceManager().refreshDevices();
                break;
            case 4:
                if (panel.getNumModulators() > 0)
                    TreskFuzz::manager().removeModulator (panel.getModulatorByIndex (panel.getNumModulators() - 1));
                break;
            case 5:
                TreskFuzz::pump();
                break;
            default:
                // Finalises objects that scripts no longer refer to, between calls rather than
                // whenever the collector happens to run. The Lua manager is not tested for null
                // here; the caller has done so.
                runLua (*panel.getLuaManager(), "collectgarbage()");
                break;
        }

        return deletion;
    }
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    // Built with the first input and used for every panel after it. The class names can be read
    // only from a live Lua state, so a probe panel is made for that and removed again.
    static const std::string runtimeCode = []
    {
        auto& manager = TreskFuzz::manager();
        // Set before the first panel is made, so that panels come up with Lua enabled.
        manager.getManagerTree().setProperty (TreskIds::treskLuaDisabled, false, nullptr);

       #if TRESK_TEST_HOOKS
        // Small texts and blocks: each program stays quick and small while
        // the caps are reached as they are at the full limit. (Searches in
        // texts take time in proportion to both lengths.)
        TreskLuaLimits::setMaxBytesForTests (16 * 1024);
       #endif

        // Must come before the first prelude, which opens these files under the same folder
        // through FUZZ_HOME.
        writeDataFiles (juce::File::getSpecialLocation (juce::File::tempDirectory));

        auto* probe = makePanel();
        const auto code = runtime (vocabularyOf (probe->getLuaManager()->getLuaState()));
        manager.removePanel (probe->getEditor (true));
        return code;
    }();

    // A panel serves several programs in turn (making one takes most of the
    // time of a run); a new one follows any deletion and every 64 programs.
    static TreskPanel* panel = nullptr;
    static int runs = 0;

    if (panel == nullptr)
    {
        panel = makePanel();
        runs = 0;
    }

    auto* lua = panel->getLuaManager();
    // Programs 1 to 63 on a panel start with false; the 64th starts with true, so the panel is
    // removed after it even without a deletion.
    bool deleted = ++runs >= 64;

    const auto home = juce::File::getSpecialLocation (juce::File::tempDirectory).getFullPathName();
    // The order counts: a null manager ends the test first, then the helpers are defined, then
    // FUZZ_HOME is set ahead of the prelude that reads it. If one of them fails the program is
    // skipped, but the cleanup below still runs.
    if (lua != nullptr && runLua (*lua, runtimeCode)
         && runLua (*lua, "FUZZ_HOME = " + juce::String (home).quoted().toStdString() + "\n" + prelude()))
    {
        static const bool print = std::getenv ("TRESK_FUZZ_SCRIPT_PRINT") != nullptr;

        // Once: the classes with members that no object of the prelude has.
        static bool shown = false;
        // std::exchange returns the old value and sets the flag, so the list is printed with the
        // first program only.
        if (print && ! std::exchange (shown, true))
            runLua (*lua, "local held, missing = {}, {} "
                          "for i = 1, #O do local n = fz.className(O[i]) if n then held[n] = true end end "
                          "for _, n in ipairs(C) do if #M[n] > 0 and not held[n] then missing[#missing + 1] = n end end "
                          "io.stderr:write('-- no object in the prelude: ', table.concat(missing, ' '), '\\n')");

        // The Program is gone once steps() has returned; the loop keeps the returned list alive.
        for (auto& step : Program (data, size).steps())
        {
            // Printed before the step runs, so that after a crash the last lines show the calls
            // that led to it.
            if (print)
                std::fprintf (stderr, "%s%s", step.between >= 0 ? ("-- between " + std::to_string (step.between) + "\n").c_str() : "",
                              step.lua.c_str());

            // between() stands on the left on purpose: with deleted first, || would skip every
            // later action once something had been deleted.
            if (step.between >= 0)
                deleted = between (*panel, step.between) || deleted;

            // The text is empty when the input starts with kind 6 or has two of them in a row. The
            // result is ignored, as failing calls are an expected outcome.
            if (! step.lua.empty())
                runLua (*lua, step.lua);
        }

        if (print)
            runLua (*lua, "io.stderr:write('-- calls ', fz.calls, ', failed ', fz.failed, ' (', fz.deleted, ' on deleted objects): ', "
                          "tostring(fz.last), '\\n') fz.calls, fz.failed, fz.deleted = 0, 0, 0");

        // Lets go of the program's objects and finalises them while the panel they may refer to
        // still exists, so this has to come before removePanel.
        runLua (*lua, "O = nil P = nil collectgarbage()");
    }

    if (deleted)
    {
        TreskFuzz::manager().removePanel (panel->getEditor (true));
        // Makes the next input build a new panel instead of using the removed one.
        panel = nullptr;
    }

    // Delivers what the program or the removal left pending now, so that it does not run during
    // the next input.
    TreskFuzz::pump();
    // The records would otherwise grow with each input for as long as the process runs.
    TreskScriptedDialogs::get().records.clear();
    return 0;
}
