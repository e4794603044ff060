// The usb module in a bare Lua state, over the real libusb (which finds no
// device here) and over the scripted backend.
#include <gtest/gtest.h>

#include "TreskUsbLua.h"

#include "lua_usb/TreskLuaUsbRecords.h"

#include <cstdlib>

namespace
{
    // Each of these takes a context: as a method of a context record, or as a module function with
    // the context first, where nil or nothing means the default context. The tests below go
    // through the list for registration and for the refusal before usb.init().
    const char* const contextFunctionNames[] =
    {
        "exit", "get_device_list", "open_device_with_vid_pid", "handle_events", "handle_events_timeout",
        "handle_events_completed", "get_pollfds", "pollfds_handle_timeouts", "set_debug",
    };
}

//==============================================================================
TEST (TreskLuaUsbTest, TheModuleIsOneTableWhoseFunctionsCloseOverIt)
{
    TreskUsbLua lua;

    // run() gives the chunk's results as text joined by ", ", and a raised error as "error: " with
    // its message. The expected strings in this file rest on that form.
    EXPECT_EQ (lua.run ("return require 'usb' == usb, package.loaded.usb == usb, type(usb)"), "true, true, table");

    // upvalues(f): how many upvalues the function has and whether the first is
    // the module table (debug.getupvalue sees no upvalues of C functions).
    lua_pushcfunction (lua.L, [] (lua_State* L)
    {
        luaL_checktype (L, 1, LUA_TFUNCTION);
        int n = 0;
        // lua_getupvalue gives an empty name for a C function's upvalue and null past the last
        // one, so the test has to be against null. Each value found is pushed and must be popped
        // to keep the stack level.
        while (lua_getupvalue (L, 1, n + 1) != nullptr)
        {
            lua_pop (L, 1);
            ++n;
        }
        // With usb pushed first and the upvalue after it, the two sit at -2 and -1 for the
        // comparison. lua_rawequal compares identity without metamethods. With n at 0 the second
        // push is skipped, which does no harm because the results are pushed afterwards.
        lua_getglobal (L, "usb");
        const bool first = n > 0 && lua_getupvalue (L, 1, 1) != nullptr && lua_rawequal (L, -1, -2);
        lua_pushinteger (L, n);
        lua_pushboolean (L, first);
        // Lua takes the top two values, n and first, and drops what is left below them.
        return 2;
    });
    lua_setglobal (lua.L, "upvalues");

    // Every function the module registers, wherever it sits, has exactly one
    // upvalue: the module table.
    EXPECT_EQ (lua.run (R"(
        local checked, wrong = 0, {}
        local function check(where, f)
            checked = checked + 1
            local n, first = upvalues(f)
            if n ~= 1 or not first then wrong[#wrong + 1] = where end
        end
        local function walk(where, t)
            for k, v in pairs(t) do
                if type(v) == 'function' then check(where .. '.' .. k, v) end
            end
        end
        walk('usb', usb)
        local registry = debug.getregistry()
        local context = registry.libusb_context
        walk('context', context)
        walk('context.__index', context.__index)
        for _, key in ipairs { 'struct libusb_device_descriptor', 'struct libusb_endpoint_descriptor',
                               'struct libusb_interface_descriptor', 'struct libusb_interface',
                               'struct libusb_config_descriptor', 'struct libusb_device',
                               'struct libusb_device_handle', 'struct libusb_transfer' } do
            local mt = registry[key]
            walk(key, mt)
            walk(key .. '.methods', mt.methods)
            walk(key .. '.getters', mt.getters)
            walk(key .. '.setters', mt.setters)
        end
        return checked > 20, table.concat(wrong, ' ')
    )"), "true, ");

    // The context's metatable: __gc and a plain table of the nine functions.
    EXPECT_EQ (lua.run (R"(
        local mt = debug.getregistry().libusb_context
        local keys, functions = {}, {}
        for k in pairs(mt) do keys[#keys + 1] = k end
        for k, f in pairs(mt.__index) do functions[#functions + 1] = k; assert(usb[k] ~= nil) end
        table.sort(keys); table.sort(functions)
        return table.concat(keys, ' '), table.concat(functions, ' ')
    )"), "__gc __index, exit get_device_list get_pollfds handle_events handle_events_completed "
         "handle_events_timeout open_device_with_vid_pid pollfds_handle_timeouts set_debug");

    // The eight record types under their keys, in the shape of a record type.
    struct Type { const char* key; const char* name; bool gc; };
    // gc says whether the metatable must have a __gc. For the four types without one the field has
    // to be absent, which type() shows as "nil". The error messages name a type by its key, while
    // tostring of a record starts with the short name.
    const Type types[] =
    {
        { "struct libusb_device_descriptor", "device_descriptor", false },
        { "struct libusb_endpoint_descriptor", "endpoint_descriptor", false },
        { "struct libusb_interface_descriptor", "interface_descriptor", false },
        { "struct libusb_interface", "interface", false },
        { "struct libusb_config_descriptor", "config_descriptor", true },
        { "struct libusb_device", "device", true },
        { "struct libusb_device_handle", "device_handle", true },
        { "struct libusb_transfer", "transfer", true },
    };

    for (auto& t : types)
    {
        // The keys contain a space, so the registry is indexed with a quoted string and not with a
        // dot.
        const std::string mt = std::string ("debug.getregistry()['") + t.key + "']";
        EXPECT_EQ (lua.run ("local mt = " + mt + " return mt.typename, type(mt.methods), type(mt.getters), type(mt.setters), "
                            "type(mt.__index), type(mt.__newindex), type(mt.__tostring)"),
                   std::string (t.name) + ", table, table, table, function, function, function") << t.key;
        EXPECT_EQ (lua.run ("return type(" + mt + ".__gc)"), t.gc ? "function" : "nil") << t.key;
    }

    // The module functions beside the nine context functions.
    for (auto* name : { "init", "alloc_transfer", "cpu_to_le16", "le16_to_cpu" })
        EXPECT_EQ (lua.run (std::string ("return type(usb.") + name + ")"), "function") << name;
    // The module function and the context method of one name must be two different function
    // values, though both carry the module table as their upvalue.
    for (auto* name : contextFunctionNames)
        EXPECT_EQ (lua.run (std::string ("return usb.") + name + " ~= debug.getregistry().libusb_context.__index." + name
                            + ", type(usb." + name + ")"), "true, function") << name;
}

TEST (TreskLuaUsbTest, NumericConstantsHaveLibusbValues)
{
    struct Constant { const char* name; int value; };
    // The names are libusb's own without the LIBUSB_ prefix. TRANSFER_ERROR, 1, is a transfer
    // status and not one of the negative ERROR_ codes.
    const Constant constants[] =
    {
        { "CLASS_WIRELESS", 0xe0 }, { "CLASS_DATA", 10 }, { "CLASS_PER_INTERFACE", 0 }, { "CLASS_HUB", 9 },
        { "CLASS_VENDOR_SPEC", 0xff }, { "CLASS_PRINTER", 7 }, { "CLASS_PTP", 6 }, { "CLASS_APPLICATION", 0xfe },
        { "CLASS_MASS_STORAGE", 8 }, { "CLASS_HID", 3 }, { "CLASS_COMM", 2 }, { "CLASS_AUDIO", 1 },
        { "DT_DEVICE", 1 }, { "DT_HUB", 0x29 }, { "DT_REPORT", 0x22 }, { "DT_HID", 0x21 }, { "DT_STRING", 3 },
        { "DT_CONFIG", 2 }, { "DT_INTERFACE", 4 }, { "DT_PHYSICAL", 0x23 }, { "DT_ENDPOINT", 5 },
        { "ENDPOINT_OUT", 0 }, { "ENDPOINT_IN", 0x80 },
        { "TRANSFER_TYPE_INTERRUPT", 3 }, { "TRANSFER_TYPE_BULK", 2 }, { "TRANSFER_TYPE_CONTROL", 0 },
        { "TRANSFER_TYPE_ISOCHRONOUS", 1 },
        { "ISO_SYNC_TYPE_ASYNC", 1 }, { "ISO_SYNC_TYPE_ADAPTIVE", 2 }, { "ISO_SYNC_TYPE_NONE", 0 }, { "ISO_SYNC_TYPE_SYNC", 3 },
        { "ISO_USAGE_TYPE_IMPLICIT", 2 }, { "ISO_USAGE_TYPE_DATA", 0 }, { "ISO_USAGE_TYPE_FEEDBACK", 1 },
        { "REQUEST_GET_CONFIGURATION", 8 }, { "REQUEST_SET_ADDRESS", 5 }, { "REQUEST_SET_FEATURE", 3 },
        { "REQUEST_SYNCH_FRAME", 12 }, { "REQUEST_SET_CONFIGURATION", 9 }, { "REQUEST_GET_STATUS", 0 },
        { "REQUEST_SET_INTERFACE", 11 }, { "REQUEST_CLEAR_FEATURE", 1 }, { "REQUEST_GET_INTERFACE", 10 },
        { "REQUEST_SET_DESCRIPTOR", 7 }, { "REQUEST_GET_DESCRIPTOR", 6 },
        { "REQUEST_TYPE_CLASS", 0x20 }, { "REQUEST_TYPE_RESERVED", 0x60 }, { "REQUEST_TYPE_VENDOR", 0x40 },
        { "REQUEST_TYPE_STANDARD", 0 },
        { "RECIPIENT_DEVICE", 0 }, { "RECIPIENT_INTERFACE", 1 }, { "RECIPIENT_OTHER", 3 }, { "RECIPIENT_ENDPOINT", 2 },
        { "ERROR_OVERFLOW", -8 }, { "ERROR_TIMEOUT", -7 }, { "ERROR_ACCESS", -3 }, { "ERROR_OTHER", -99 },
        { "ERROR_NOT_SUPPORTED", -12 }, { "ERROR_BUSY", -6 }, { "ERROR_NO_MEM", -11 }, { "ERROR_NO_DEVICE", -4 },
        { "ERROR_NOT_FOUND", -5 }, { "ERROR_PIPE", -9 }, { "ERROR_INVALID_PARAM", -2 }, { "ERROR_IO", -1 },
        { "ERROR_INTERRUPTED", -10 },
        { "TRANSFER_ERROR", 1 }, { "TRANSFER_OVERFLOW", 6 }, { "TRANSFER_TIMED_OUT", 2 }, { "TRANSFER_CANCELLED", 3 },
        { "TRANSFER_NO_DEVICE", 5 }, { "TRANSFER_COMPLETED", 0 }, { "TRANSFER_STALL", 4 },
    };
    // The number is the sum of the eleven enumeration groups: 12 + 9 + 2 + 4 + 4 + 3 + 11 + 4 + 4
    // + 13 + 7 = 73. A constant added to the module has to be added here, to the count of numbers
    // below and to its group in the next test.
    ASSERT_EQ (sizeof (constants) / sizeof (constants[0]), 73u);

    TreskUsbLua lua;
    // Lua prints plain decimal, so 0xe0 is compared as "224" and -99 as "-99".
    for (auto& c : constants)
        EXPECT_EQ (lua.run (std::string ("return usb.") + c.name), std::to_string (c.value)) << c.name;

    // Nothing else is a number in the module table: no success code, flags,
    // speeds or log levels.
    EXPECT_EQ (lua.run ("local n = 0 for k, v in pairs(usb) do if type(v) == 'number' then n = n + 1 end end "
                        "return n, usb.SUCCESS, usb.TRANSFER_FREE_BUFFER, usb.LOG_LEVEL_DEBUG"), "73, nil, nil, nil");
}

TEST (TreskLuaUsbTest, EnumerationTablesMapFullAndShortNames)
{
    struct Table { const char* name; const char* prefix; int members; };
    // members counts the full names. As each value is stored under a full and a short name, a
    // table has twice as many keys, 24 for class_code. Two short names that fell together would
    // make the key count too small.
    const Table tables[] =
    {
        { "class_code", "LIBUSB_CLASS_", 12 }, { "descriptor_type", "LIBUSB_DT_", 9 },
        { "endpoint_direction", "LIBUSB_ENDPOINT_", 2 }, { "transfer_type", "LIBUSB_TRANSFER_TYPE_", 4 },
        { "iso_sync_type", "LIBUSB_ISO_SYNC_TYPE_", 4 }, { "iso_usage_type", "LIBUSB_ISO_USAGE_TYPE_", 3 },
        { "standard_request", "LIBUSB_REQUEST_", 11 }, { "request_type", "LIBUSB_REQUEST_TYPE_", 4 },
        { "request_recipient", "LIBUSB_RECIPIENT_", 4 }, { "error", "LIBUSB_ERROR_", 13 },
        { "transfer_status", "LIBUSB_TRANSFER_", 7 },
    };

    TreskUsbLua lua;
    // One table for each row above; a further table in the module would need its own row.
    EXPECT_EQ (lua.run ("local n = 0 for k, v in pairs(usb) do if type(v) == 'table' then n = n + 1 end end return n"), "11");

    // Each full name is the numeric constant's name with "LIBUSB_" and has the
    // same value; its short name is the rest after the group's prefix in lower
    // case, except the two status names that keep only their last word.
    for (auto& t : tables)
    {
        // For LIBUSB_DT_CONFIG with the prefix LIBUSB_DT_, k:sub(8) is DT_CONFIG, the numeric
        // constant, and the rest after the prefix gives the short name config; both must hold 2.
        // The assignment to the single variable short drops the replacement count that gsub
        // returns as a second value. Names that break a rule are collected in bad, so a failure
        // prints them.
        EXPECT_EQ (lua.run (std::string ("local t, prefix = usb.") + t.name + ", '" + t.prefix + "'" + R"(
            local keys, full, bad = 0, 0, {}
            for k, v in pairs(t) do
                keys = keys + 1
                if type(k) ~= 'string' or type(v) ~= 'number' then bad[#bad + 1] = tostring(k) end
                if type(k) == 'string' and k:sub(1, 7) == 'LIBUSB_' then
                    full = full + 1
                    local short = k:sub(#prefix + 1):lower()
                    if prefix == 'LIBUSB_TRANSFER_' then short = short:gsub('^timed_', ''):gsub('^no_', '') end
                    if usb[k:sub(8)] ~= v or t[short] ~= v or k:sub(1, #prefix) ~= prefix then bad[#bad + 1] = k end
                end
            end
            return full, keys, table.concat(bad, ' ')
        )"), std::to_string (t.members) + ", " + std::to_string (2 * t.members) + ", ") << t.name;
    }

    EXPECT_EQ (lua.run ("return usb.DT_DEVICE, usb.descriptor_type.device, usb.descriptor_type.LIBUSB_DT_DEVICE"), "1, 1, 1");
    // LIBUSB_TRANSFER_TIMED_OUT, 2, is reached as out, and LIBUSB_TRANSFER_NO_DEVICE, 5, as
    // device. The longer lower-case spellings must not exist beside them.
    EXPECT_EQ (lua.run ("local s = usb.transfer_status return s.out, s.device, s.timed_out, s.no_device"), "2, 5, nil, nil");
    // The tables lead from name to number and not back, so class_code[3] is nil although the HID
    // class is 3.
    EXPECT_EQ (lua.run ("return usb.error.other, usb.ERROR_OTHER, usb.class_code[3], usb.error.LIBUSB_SUCCESS"),
               "-99, -99, nil, nil");
}

TEST (TreskLuaUsbTest, DescriptorTypesAreNumbersOrNamesOfTheModulesTable)
{
    TreskUsbLua lua;
    lua_getglobal (lua.L, "usb");
    // The closure carries the usb table as its one upvalue, like the module's own functions, so
    // checkDescriptorType can be called here without a device. The value it checks is argument 2,
    // which is why the calls below pass nil first.
    lua_pushcclosure (lua.L, [] (lua_State* L) { lua_pushinteger (L, TreskLuaUsb::checkDescriptorType (L)); return 1; }, 1);
    lua_setglobal (lua.L, "descriptorType");

    // Lua takes the function name in the message from the global the chunk calls, so this text has
    // to agree with the name set above.
    const std::string expected = "error: test:1: bad argument #2 to 'descriptorType' (enum libusb_descriptor_type expected, got ";
    struct Case { const char* argument; std::string result; };
    // A number is cut to its integer part, so 2.9 gives 2. A string is looked up as a name and not
    // converted, so '1' fails although 1 is accepted. Case matters: 'config' is a short name,
    // 'CONFIG' is neither a short nor a full one.
    const Case cases[] =
    {
        { "1", "1" }, { "'device'", "1" }, { "'config'", "2" }, { "'LIBUSB_DT_STRING'", "3" }, { "2.9", "2" },
        { "'CONFIG'", expected + "string)" }, { "'1'", expected + "string)" }, { "'foo'", expected + "string)" },
        { "{}", expected + "table)" }, { "nil", expected + "nil)" },
    };

    for (auto& c : cases)
        EXPECT_EQ (lua.run (std::string ("return descriptorType(nil, ") + c.argument + ")"), c.result) << c.argument;

    // A missing argument is told apart from an explicit nil: "no value" here, "nil" in the table
    // above.
    EXPECT_EQ (lua.run ("return descriptorType(nil)"), expected + "no value)");

    // The table is read at each call.
    EXPECT_EQ (lua.run ("usb.descriptor_type.foo = 9 return descriptorType(nil, 'foo')"), "9");
    // An entry that is not a number is refused like an unknown name. The message speaks of the
    // argument, which is a string in both cases.
    EXPECT_EQ (lua.run ("usb.descriptor_type.bar = 'x' return descriptorType(nil, 'bar')"), expected + "string)");
}

TEST (TreskLuaUsbTest, SixteenBitConversionsCutTheIntegerPart)
{
    TreskUsbLua lua;
    struct Case { const char* call; const char* result; };
    // 74565 is 0x12345, and its low 16 bits, 0x2345, are 9029. The fraction goes first, so -1.9
    // becomes -1 and then 65535. Values out of range end as 65535 or 0, the low bits of the
    // largest and the smallest signed integer, and NaN gives 0. Numeric strings are converted as
    // Lua does. The results are those of a little-endian host, where neither function swaps bytes.
    const Case cases[] =
    {
        { "usb.cpu_to_le16(74565)", "9029" }, { "usb.le16_to_cpu(-1)", "65535" }, { "usb.cpu_to_le16('74565')", "9029" },
        { "usb.le16_to_cpu(1.9)", "1" }, { "usb.cpu_to_le16(-1.9)", "65535" }, { "usb.le16_to_cpu(1e300)", "65535" },
        { "usb.cpu_to_le16(-1e300)", "0" }, { "usb.le16_to_cpu(0/0)", "0" }, { "usb.cpu_to_le16(1/0)", "65535" },
        { "usb.le16_to_cpu('x')", "error: test:1: bad argument #1 to 'le16_to_cpu' (number expected, got string)" },
        { "usb.cpu_to_le16()", "error: test:1: bad argument #1 to 'cpu_to_le16' (number expected, got no value)" },
    };

    for (auto& c : cases)
        EXPECT_EQ (lua.run (std::string ("return ") + c.call), c.result) << c.call;
}

//==============================================================================
TEST (TreskLuaUsbTest, ContextsOverTheRealLibusb)
{
    TreskUsbLua lua;

    // Where libusb cannot start here, init gives its error triple.
    const auto started = lua.run ("local r, name, code = usb.init() "
                                  "if r then usb.exit() return 'true' end return tostring(name) .. ' ' .. tostring(code)");
    // started is "true", or the error name and code joined by a space. A failed start is still
    // checked for the shape of its triple before the test is skipped.
    if (started != "true")
    {
        EXPECT_EQ (lua.run ("local r, name, code = usb.init() return r, type(name), type(code), code < 0"),
                   "nil, string, number, true");
        // GTEST_SKIP returns from the test, so nothing below runs without a working libusb.
        GTEST_SKIP() << "libusb does not start here: " << started;
    }

    // No argument, nil and false all mean the default context, and the result is true instead of a
    // record. Each run exits again, so the next form starts from an uninitialized state.
    for (auto* form : { "usb.init()", "usb.init(nil)", "usb.init(false)" })
        EXPECT_EQ (lua.run (std::string ("local r = ") + form + " usb.exit() return r"), "true") << form;

    // The argument counts by Lua truth, so 1 asks for a context of its own just as true does. The
    // context's metatable has no __tostring, so the text is Lua's own, and "userdata: " is its
    // first ten characters.
    for (auto* form : { "usb.init(true)", "usb.init(1)" })
        EXPECT_EQ (lua.run (std::string ("local ctx = ") + form + " local text = tostring(ctx) ctx:exit() "
                            "return text:sub(1, 10), type(ctx)"), "userdata: , userdata") << form;

    // ctx is a global and serves the runs down to its exit below. next() giving nil shows that the
    // table has no other keys either.
    EXPECT_EQ (lua.run ("ctx = usb.init(true) return #ctx:get_device_list(), next(ctx:get_device_list())"), "0, nil");
    // Which descriptors libusb polls depends on the platform, so their types are checked and not
    // their number or values.
    EXPECT_EQ (lua.run ("local fds = ctx:get_pollfds() "
                        "local ok = type(fds) == 'table' "
                        "for i, p in ipairs(fds) do ok = ok and type(p.fd) == 'number' and type(p.events) == 'number' end "
                        "return ok, ctx:pollfds_handle_timeouts()"), "true, true");
    // select('#') counts the results: a device that is not found gives exactly one nil, without an
    // error name or code.
    EXPECT_EQ (lua.run ("return select('#', ctx:open_device_with_vid_pid(0xffff, 0xffff)), "
                        "ctx:open_device_with_vid_pid(0xffff, 0xffff)"), "1, nil");
    // The time is in seconds, so this waits at most about ten milliseconds.
    EXPECT_EQ (lua.run ("return ctx:handle_events_timeout(0.01)"), "true");
    EXPECT_EQ (lua.run ("ctx:set_debug(0) return 'set'"), "set");

    // The first exit succeeds and the second raises. In a method call Lua leaves self out of the
    // argument numbers, so a fault in the context reads "bad self"; the same fault through
    // usb.exit(ctx) is argument #1.
    EXPECT_EQ (lua.run ("ctx:exit() ctx:exit()"),
               "error: test:1: calling 'exit' on bad self (context has already been deinitialized)");
    EXPECT_EQ (lua.run ("usb.exit(ctx)"), "error: test:1: bad argument #1 to 'exit' (context has already been deinitialized)");
    // Lua runs a userdata's finalizer in one collection and frees its memory in a later one, hence
    // two. The context was exited above, so its finalizer meets one that is already done with.
    EXPECT_EQ (lua.run ("ctx = nil collectgarbage() collectgarbage() return 'collected'"), "collected");

    // The default context through the real libusb: devices through the
    // module table, then its exit.
    EXPECT_EQ (lua.run ("usb.init() local list = usb.get_device_list() usb.exit() return #list"), "0");
}

TEST (TreskLuaUsbTest, DefaultContextFunctionsRefuseBeforeInitOverTheRealLibusb)
{
    // libusb 1.0.26 would crash in most of these.
    TreskUsbLua lua;
    // The context is checked before the other arguments, so 1 and 2 merely fill the places of
    // functions that take more. The refusal has to come before libusb is called.
    for (auto* name : contextFunctionNames)
        EXPECT_EQ (lua.run (std::string ("usb.") + name + "(nil, 1, 2)"),
                   std::string ("error: test:1: bad argument #1 to '") + name + "' (default context is not initialized)") << name;
}

//==============================================================================
TEST_F (TreskLuaUsbFakeTest, EventHandlingWaitsTheTimesItIsGiven)
{
    struct Case { const char* seconds; long wholeSeconds, microseconds; };
    // Seconds are split into whole seconds and microseconds: 1.5 becomes 1 and 500000. Negative
    // times, minus infinity and NaN become zero, so they do not wait. 1e300 is held at 2147483647,
    // the largest signed 32-bit number, with no microseconds. The string '3' is converted as Lua
    // does.
    const Case cases[] =
    {
        { "0.25", 0, 250000 }, { "2", 2, 0 }, { "1.5", 1, 500000 }, { "-1", 0, 0 }, { "0/0", 0, 0 },
        { "'3'", 3, 0 }, { "1e300", 2147483647, 0 }, { "-1/0", 0, 0 },
    };

    ASSERT_EQ (lua.run ("ctx = usb.init(true) return type(ctx)"), "userdata");
    for (auto& c : cases)
    {
        // Emptied for each case, so that the size check proves one wait for each call and index 0
        // is this case's wait.
        usb.waits.clear();
        EXPECT_EQ (lua.run (std::string ("return ctx:handle_events_timeout(") + c.seconds + ")"), "true") << c.seconds;
        ASSERT_EQ (usb.waits.size(), 1u) << c.seconds;
        EXPECT_EQ (usb.waits[0].context, "ctx1");
        EXPECT_EQ (usb.waits[0].seconds, c.wholeSeconds) << c.seconds;
        EXPECT_EQ (usb.waits[0].microseconds, c.microseconds) << c.seconds;
        EXPECT_FALSE (usb.waits[0].withFlag);
    }

    usb.waits.clear();
    EXPECT_EQ (lua.run ("return ctx:handle_events()"), "true");
    // newproxy(true) makes a userdata of zero bytes. The argument is used as a C int for the
    // completion flag, so its size is checked before the backend gets it.
    EXPECT_EQ (lua.run ("return ctx:handle_events_completed(newproxy(true)) and 'no' or 'short'"),
               "error: test:1: bad argument #1 to 'handle_events_completed' (userdata of at least 4 bytes expected, got 0 bytes)");
    // The check is on size and not on type, so the context record itself passes as the flag.
    EXPECT_EQ (lua.run ("return usb.handle_events_completed(ctx, ctx)"), "true");
    // Two and not three: the call with the short userdata was refused before it reached the
    // backend. Neither of the others is given a time, and both wait with 60 seconds.
    ASSERT_EQ (usb.waits.size(), 2u);
    EXPECT_EQ (usb.waits[0].seconds, 60);
    EXPECT_EQ (usb.waits[0].microseconds, 0);
    EXPECT_FALSE (usb.waits[0].withFlag);
    EXPECT_EQ (usb.waits[1].seconds, 60);
    EXPECT_TRUE (usb.waits[1].withFlag);

    // The same argument is #1 in the method call and #2 in the module function, where the context
    // takes the first place.
    EXPECT_EQ (lua.run ("return ctx:handle_events_completed(42)"),
               "error: test:1: bad argument #1 to 'handle_events_completed' (userdata expected, got number)");
    EXPECT_EQ (lua.run ("return usb.handle_events_completed(ctx)"),
               "error: test:1: bad argument #2 to 'handle_events_completed' (userdata expected, got no value)");

    // From here the backend reports a failure for each wait, and both forms must pass it on as
    // nil, name and code.
    usb.eventsResult = LIBUSB_ERROR_INTERRUPTED;
    EXPECT_EQ (lua.run ("return ctx:handle_events()"), "nil, LIBUSB_ERROR_INTERRUPTED, -10");
    EXPECT_EQ (lua.run ("return ctx:handle_events_timeout(1)"), "nil, LIBUSB_ERROR_INTERRUPTED, -10");
}

TEST_F (TreskLuaUsbFakeTest, PollDescriptorsTimeoutsAndLogLevel)
{
    ASSERT_EQ (lua.run ("ctx = usb.init(true) return type(ctx)"), "userdata");
    // The backend scripts two descriptors, 5 with events 1 and 6 with events 4. They arrive as an
    // array from 1 with fd and events fields.
    EXPECT_EQ (lua.run ("local fds = ctx:get_pollfds() return #fds, fds[1].fd, fds[1].events, fds[2].fd, fds[2].events"),
               "2, 5, 1, 6, 4");
    // The list belongs to the backend and has to be freed once its values are copied into Lua
    // tables.
    EXPECT_EQ (usb.outstandingPollfds(), 0);
    // When the backend gives no list, the result is nil and not an empty table, so a script can
    // tell the two apart.
    usb.givePollfds = false;
    EXPECT_EQ (lua.run ("return ctx:get_pollfds()"), "nil");

    EXPECT_EQ (lua.run ("return ctx:pollfds_handle_timeouts()"), "true");
    // The backend answers with an int. In Lua 0 counts as true, so it has to be turned into a
    // boolean for the script to see false.
    usb.handlesTimeouts = 0;
    EXPECT_EQ (lua.run ("return ctx:pollfds_handle_timeouts()"), "false");

    EXPECT_EQ (lua.run ("return select('#', ctx:set_debug(3))"), "0");
    // Levels are held between 0 and 4: 9 becomes 4 and -5 becomes 0, while the string '2' is
    // converted. set_debug returns nothing, so the run's text is empty.
    EXPECT_EQ (lua.run ("ctx:set_debug(9) ctx:set_debug(-5) usb.set_debug(ctx, '2')"), "");
    EXPECT_EQ (usb.logLevels, (std::vector<int> { 3, 4, 0, 2 }));
}

TEST_F (TreskLuaUsbFakeTest, FailuresGiveTheLibusbErrorTriple)
{
    struct Case { int code; const char* name; };
    // -42 is no libusb code; libusb's name for such a value is "**UNKNOWN**", and the number must
    // still come through unchanged.
    const Case cases[] =
    {
        { -1, "LIBUSB_ERROR_IO" }, { -2, "LIBUSB_ERROR_INVALID_PARAM" }, { -3, "LIBUSB_ERROR_ACCESS" },
        { -4, "LIBUSB_ERROR_NO_DEVICE" }, { -5, "LIBUSB_ERROR_NOT_FOUND" }, { -6, "LIBUSB_ERROR_BUSY" },
        { -7, "LIBUSB_ERROR_TIMEOUT" }, { -8, "LIBUSB_ERROR_OVERFLOW" }, { -9, "LIBUSB_ERROR_PIPE" },
        { -10, "LIBUSB_ERROR_INTERRUPTED" }, { -11, "LIBUSB_ERROR_NO_MEM" }, { -12, "LIBUSB_ERROR_NOT_SUPPORTED" },
        { -99, "LIBUSB_ERROR_OTHER" }, { -42, "**UNKNOWN**" },
    };

    // Both kinds of context are started while the backend still succeeds, so the failures below
    // come from listing and not from a missing context.
    ASSERT_EQ (lua.run ("ctx = usb.init(true) usb.init() return type(ctx)"), "userdata");
    for (auto& c : cases)
    {
        usb.listFailure = c.code;
        const auto triple = std::string ("nil, ") + c.name + ", " + std::to_string (c.code);
        EXPECT_EQ (lua.run ("return ctx:get_device_list()"), triple);
        EXPECT_EQ (lua.run ("return usb.get_device_list()"), triple);
        // Opening by ids lists the devices as well, but its failure is a single nil whatever the
        // code.
        EXPECT_EQ (lua.run ("return select('#', ctx:open_device_with_vid_pid(1, 2))"), "1");
    }

    usb.listFailure = 0;
    usb.initResult = LIBUSB_ERROR_NO_MEM;
    EXPECT_EQ (lua.run ("return usb.init(true)"), "nil, LIBUSB_ERROR_NO_MEM, -11");
    EXPECT_EQ (lua.run ("return usb.init()"), "nil, LIBUSB_ERROR_NO_MEM, -11");
    // The failed usb.init() must not be counted: the one reference is from the successful call at
    // the top. So the first exit below succeeds and the second is refused.
    EXPECT_EQ (usb.defaultReferences(), 1);
    EXPECT_EQ (lua.run ("usb.exit() return usb.exit()"), "error: test:1: bad argument #1 to 'exit' (default context is not initialized)");
    EXPECT_EQ (usb.defaultReferences(), 0);
}

TEST_F (TreskLuaUsbFakeTest, DeviceListsGiveRecordsOfTheirContext)
{
    usb.addDevice (0x1234, 0x0001);
    usb.addDevice (0x1234, 0x0002);
    usb.addDevice (0x5678, 0x0001);

    ASSERT_EQ (lua.run ("ctx = usb.init(true) usb.init() return type(ctx)"), "userdata");
    // A device's environment table holds its context at index 1. That reference keeps the context
    // from being collected while a device record made through it is still in use.
    EXPECT_EQ (lua.run ("list = ctx:get_device_list() return #list, tostring(list[1]):match('^device: 0x%x+$') ~= nil, "
                        "debug.getfenv(list[1])[1] == ctx, tostring(list[1]) ~= tostring(list[2])"),
               "3, true, true, true");
    // The list is freed without dropping the references in it, because each one passes to the
    // record made for that device. That leaves one reference on each device.
    EXPECT_EQ (usb.takeCalls(), (std::vector<std::string> { "init ctx1", "init default", "list ctx1", "free list" }));
    EXPECT_EQ (usb.device (0).references, 1);

    // Through the module table: the default context, no parent.
    EXPECT_EQ (lua.run ("defaults = usb.get_device_list() local env = debug.getfenv(defaults[3]) "
                        "return #defaults, type(env), env[1], #env"), "3, table, nil, 0");
    // Listing through the module does not start the default context again. Each device now has a
    // second reference, held by its record in defaults.
    EXPECT_EQ (usb.takeCalls(), (std::vector<std::string> { "list default", "free list" }));

    // In the backend's order: dropping the default list releases its third
    // device last.
    EXPECT_EQ (lua.run ("for i = 3, 1, -1 do getmetatable(defaults[i]).__gc(defaults[i]) end defaults = nil return 1"), "1");
    // The finalizers are called by hand here, and Lua will run them again when the records are
    // collected. The second run must not drop a reference again, or the counts and faults at the
    // end would be wrong.
    EXPECT_EQ (usb.takeCalls(), (std::vector<std::string> { "unref dev3", "unref dev2", "unref dev1" }));

    // Records have no fields: reading one gives nil, writing one raises.
    EXPECT_EQ (lua.run ("return list[1].foo, list[1].open == getmetatable(list[1]).methods.open, type(list[1].open)"),
               "nil, true, function");
    // A name that is a method can be read but not written, and other keys are refused on writing
    // as well; the message shows the key, even when it is a number.
    EXPECT_EQ (lua.run ("list[1].foo = 1"), "error: no setter for field foo");
    EXPECT_EQ (lua.run ("list[1][7] = 1"), "error: no setter for field 7");

    // This drops the references of the first list. Together with the releases by hand above, every
    // device is back at zero.
    EXPECT_EQ (lua.run ("list = nil collectgarbage() return 1"), "1");
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ (usb.device (i).references, 0) << i;
    EXPECT_EQ (usb.outstandingLists(), 0);
    EXPECT_EQ (usb.faults, 0);
}

TEST_F (TreskLuaUsbFakeTest, OpenByIdsOpensTheFirstMatchAndBalancesReferences)
{
    // The second and third device have the same ids, so which one gets opened shows the order of
    // the search.
    usb.addDevice (0x1234, 0x0001);
    usb.addDevice (0x1234, 0x0002);
    usb.addDevice (0x1234, 0x0002);

    ASSERT_EQ (lua.run ("ctx = usb.init(true) return type(ctx)"), "userdata");
    usb.takeCalls();
    // Ids are cut to 16 bits, so 0x11234 finds the vendor 0x1234. Like a device, the handle keeps
    // its context in its environment table.
    EXPECT_EQ (lua.run ("h = ctx:open_device_with_vid_pid(0x11234, 2) "
                        "return tostring(h):match('^device_handle: 0x') ~= nil, debug.getfenv(h)[1] == ctx"), "true, true");
    // No device record is made here, so the list is freed together with its references. The handle
    // holds a reference of its own, which is why dev2 stays at 1.
    EXPECT_EQ (usb.takeCalls(), (std::vector<std::string> { "list ctx1", "open dev2", "free list and unref" }));
    EXPECT_EQ (usb.device (0).references, 0);
    EXPECT_EQ (usb.device (1).references, 1);   // the handle's
    EXPECT_EQ (usb.device (2).references, 0);

    EXPECT_EQ (lua.run ("return select('#', ctx:open_device_with_vid_pid(0x1234, 3)), ctx:open_device_with_vid_pid(0x1234, 3)"),
               "1, nil");

    // A device that is found but cannot be opened looks to the script like one that is not there:
    // one nil and no error code.
    usb.device (1).openResult = LIBUSB_ERROR_ACCESS;
    EXPECT_EQ (lua.run ("return select('#', ctx:open_device_with_vid_pid(0x1234, 2)), ctx:open_device_with_vid_pid(0x1234, 2)"),
               "1, nil");
    // Each run calls the function twice, so each case shows up twice. No match means no open call.
    // After dev2 refuses, dev3 is not tried although its ids match too.
    EXPECT_EQ (usb.takeCalls(), (std::vector<std::string> { "list ctx1", "free list and unref", "list ctx1", "free list and unref",
                                                             "list ctx1", "open dev2", "free list and unref",
                                                             "list ctx1", "open dev2", "free list and unref" }));

    // ctx is still a global, so collecting the handle closes it without an exit. The close gives
    // back the handle's reference on dev2.
    EXPECT_EQ (lua.run ("h = nil collectgarbage() return 1"), "1");
    EXPECT_EQ (usb.takeCalls(), (std::vector<std::string> { "close handle1" }));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ (usb.device (i).references, 0) << i;
    EXPECT_EQ (usb.faults, 0);
}

//==============================================================================
TEST (TreskLuaUsbDefaultContextTest, EachStateCountsItsOwnInitializations)
{
    TreskFakeUsbBackend usb;
    TreskUsbBackend::ScopedOverride installed { usb };
    usb.addDevice (1, 2);
    // The states are declared after the backend and its override, so they close first and their
    // last releases still reach this backend.
    TreskUsbLua a, b;
    // The count covers more than one state, so it is compared with its value at the start and not
    // with zero, which other tests in the same process may have changed.
    const int usersBefore = TreskLuaUsb::defaultContextUsers();

    // Before any init, nothing reaches the backend.
    for (auto* name : contextFunctionNames)
        EXPECT_EQ (a.run (std::string ("usb.") + name + "()"),
                   std::string ("error: test:1: bad argument #1 to '") + name + "' (default context is not initialized)") << name;
    // Event handling is recorded in waits and not in calls, so both have to be empty.
    EXPECT_TRUE (usb.calls.empty());
    EXPECT_TRUE (usb.waits.empty());

    EXPECT_EQ (a.run ("return usb.init()"), "true");
    EXPECT_EQ (b.run ("return usb.init()"), "true");
    // Each state's init reaches the backend, so the default context is held once for a and once
    // for b.
    EXPECT_EQ (usb.defaultReferences(), 2);
    EXPECT_EQ (TreskLuaUsb::defaultContextUsers(), usersBefore + 2);

    EXPECT_EQ (a.run ("return usb.exit()"), "");
    // b still holds the default context, but a has used up its own init. Without a count for each
    // state, this exit would take away b's reference, and b's calls below would fail.
    EXPECT_EQ (a.run ("return usb.exit()"), "error: test:1: bad argument #1 to 'exit' (default context is not initialized)");
    EXPECT_EQ (a.run ("return usb.get_device_list()"),
               "error: test:1: bad argument #1 to 'get_device_list' (default context is not initialized)");
    EXPECT_EQ (usb.defaultReferences(), 1);

    EXPECT_EQ (b.run ("local list = usb.get_device_list() return #list"), "1");
    // nil as the first argument stands for the default context, and b can still use it after a has
    // left.
    EXPECT_EQ (b.run ("return usb.handle_events_timeout(nil, 0)"), "true");
    // The list from the run above is garbage by now. Collecting it first releases its device
    // before the default context goes.
    EXPECT_EQ (b.run ("collectgarbage() return usb.exit()"), "");
    EXPECT_EQ (usb.defaultReferences(), 0);
    EXPECT_EQ (TreskLuaUsb::defaultContextUsers(), usersBefore);
    EXPECT_EQ (usb.faults, 0);

    // Two inits in one state need two exits.
    EXPECT_EQ (a.run ("usb.init() usb.init() usb.exit() return #usb.get_device_list()"), "1");
    // Traced through: two inits make 2, the exit above leaves 1 and the list still works, the
    // first exit here leaves 0 and the second is refused.
    EXPECT_EQ (a.run ("collectgarbage() usb.exit() return usb.exit()"), "error: test:1: bad argument #1 to 'exit' (default context is not initialized)");
    EXPECT_EQ (usb.defaultReferences(), 0);
}

TEST (TreskLuaUsbDefaultContextTest, AClosedStateLeavesTheDefaultContextAsItWas)
{
    TreskFakeUsbBackend usb;
    TreskUsbBackend::ScopedOverride installed { usb };
    usb.addDevice (1, 2);

    {
        // The block closes the state while the backend is still installed, so the checks below see
        // what closing did.
        TreskUsbLua a;
        EXPECT_EQ (a.run ("usb.init() devices = usb.get_device_list() return #devices"), "1");
    }

    // The module never exits the default context on its own; the devices
    // were released all the same.
    EXPECT_EQ (usb.defaultReferences(), 1);
    EXPECT_EQ (usb.device (0).references, 0);
    // Gives back the reference of the script's usb.init() directly on the backend, since the state
    // that held it is gone.
    usb.exit (nullptr);
    EXPECT_EQ (usb.faults, 0);
}

//==============================================================================
TEST_F (TreskLuaUsbFakeTest, AnExitedContextStaysUntilItsDevicesAreGone)
{
    for (int i = 0; i < 3; ++i)
        usb.addDevice (1, (uint16_t) i);

    // The exit is asked for while three device records exist, so it is put off. For the script the
    // context is closed at once; for the backend it stays alive until the last record goes.
    ASSERT_EQ (lua.run ("ctx = usb.init(true) list = ctx:get_device_list() ctx:exit() return #list"), "3");
    usb.takeCalls();
    EXPECT_EQ (usb.liveContexts(), 1);

    // Its devices answer as released, and so does the context.
    EXPECT_EQ (lua.run ("return ctx:get_device_list()"),
               "error: test:1: calling 'get_device_list' on bad self (context has already been deinitialized)");

    // Foreign records: the metamethods name the type they expect; __gc does nothing.
    EXPECT_EQ (lua.run ("return getmetatable(list[1]).__tostring(ctx)"),
               "error: test:1: bad argument #1 to '__tostring' (struct libusb_device expected, got userdata)");
    // Scripts can reach __gc through the metatable and call it with anything: another module type,
    // a number, nothing, or a userdata of another library. It has to return quietly and leave the
    // real owner's resource alone.
    EXPECT_EQ (lua.run ("local mt = getmetatable(list[1]) mt.__gc(ctx) mt.__gc(1) mt.__gc() mt.__gc(io.stdout) "
                        "getmetatable(ctx).__gc(list[1]) return 'nothing'"), "nothing");
    // The log was last emptied after the exit, so this also shows that the refused get_device_list
    // did not reach the backend.
    EXPECT_TRUE (usb.takeCalls().empty());

    EXPECT_EQ (lua.run ("list = nil collectgarbage() collectgarbage() return 1"), "1");
    const auto calls = usb.takeCalls();
    // Three unrefs and the postponed exit. The exit has to be last, because the devices belong to
    // the context.
    ASSERT_EQ (calls.size(), 4u);
    EXPECT_EQ (calls.back(), "exit ctx1");
    EXPECT_EQ (usb.liveContexts(), 0);

    // The context has already exited with its last device, so collecting its record must not exit
    // it a second time.
    EXPECT_EQ (lua.run ("ctx = nil collectgarbage() return 1"), "1");
    EXPECT_TRUE (usb.takeCalls().empty());
    EXPECT_EQ (usb.faults, 0);
}

TEST_F (TreskLuaUsbFakeTest, ClosingTheStateReleasesChildrenBeforeTheirContext)
{
    usb.addDevice (1, 1);
    usb.addDevice (1, 2);

    // Two devices in each list make 4. The records stay in globals, so they are still in use when
    // the state closes.
    ASSERT_EQ (lua.run ("ctx = usb.init(true) list = ctx:get_device_list() h = ctx:open_device_with_vid_pid(1, 2) "
                        "usb.init() defaults = usb.get_device_list() return #list + #defaults"), "4");
    usb.takeCalls();
    // Closing a state runs the finalizers of everything left in it, reachable or not.
    lua.close();

    auto calls = usb.takeCalls();
    // Four unrefs, one handle close and one context exit.
    ASSERT_EQ (calls.size(), 6u);
    EXPECT_EQ (calls.back(), "exit ctx1");
    // The order among the children is left open, so they are sorted before comparing. The last
    // call stays out of the sort, because the place of the exit is the rule under test.
    std::sort (calls.begin(), calls.end() - 1);
    EXPECT_EQ (calls, (std::vector<std::string> { "close handle1", "unref dev1", "unref dev1", "unref dev2", "unref dev2",
                                                  "exit ctx1" }));
    EXPECT_EQ (usb.defaultReferences(), 1);   // left as the script had it
    usb.exit (nullptr);
    EXPECT_EQ (usb.faults, 0);
}

//==============================================================================
TEST_F (TreskLuaUsbFakeTest, BadArgumentsRaiseTheirErrorAndTheStateGoesOn)
{
    usb.addDevice (1, 2);
    // Sets up one of each: a live context, an exited one, the default context, a device and a
    // handle. The cases below use them by these global names.
    ASSERT_EQ (lua.run ("ctx = usb.init(true) gone = usb.init(true) gone:exit() usb.init() "
                        "dev = ctx:get_device_list()[1] h = ctx:open_device_with_vid_pid(1, 2) return 1"), "1");

    struct Case { const char* code; const char* error; };
    // A null error marks code that must run and give nil. Called with a colon, a function counts
    // its arguments without the context, so the same fault is one number lower than in the usb
    // form. gone.exit(gone) uses a dot and so reports argument #1 and not a bad self. The last two
    // rows damage the device metatable for the rest of the test and have to stay at the end; a
    // lookup must then give nil and not raise.
    const Case cases[] =
    {
        { "usb.exit(1)", "bad argument #1 to 'exit' (libusb_context expected, got number)" },
        { "usb.get_device_list('ctx')", "bad argument #1 to 'get_device_list' (libusb_context expected, got string)" },
        { "usb.get_device_list(dev)", "bad argument #1 to 'get_device_list' (libusb_context expected, got userdata)" },
        { "usb.get_pollfds(io.stdout)", "bad argument #1 to 'get_pollfds' (libusb_context expected, got userdata)" },
        { "usb.set_debug(false, 1)", "bad argument #1 to 'set_debug' (libusb_context expected, got boolean)" },
        { "usb.exit(gone)", "bad argument #1 to 'exit' (context has already been deinitialized)" },
        { "gone:handle_events()", "calling 'handle_events' on bad self (context has already been deinitialized)" },
        { "gone.exit(gone)", "bad argument #1 to 'exit' (context has already been deinitialized)" },
        { "ctx:open_device_with_vid_pid()", "bad argument #1 to 'open_device_with_vid_pid' (number expected, got no value)" },
        { "usb.open_device_with_vid_pid(ctx, 1, {})", "bad argument #3 to 'open_device_with_vid_pid' (number expected, got table)" },
        { "ctx:handle_events_timeout('soon')", "bad argument #1 to 'handle_events_timeout' (number expected, got string)" },
        { "usb.handle_events_timeout(nil)", "bad argument #2 to 'handle_events_timeout' (number expected, got no value)" },
        { "ctx:handle_events_completed(function() end)", "bad argument #1 to 'handle_events_completed' (userdata expected, got function)" },
        { "usb.handle_events_completed(nil, newproxy())", "bad argument #2 to 'handle_events_completed' (userdata of at least 4 bytes expected, got 0 bytes)" },
        { "ctx:set_debug()", "bad argument #1 to 'set_debug' (number expected, got no value)" },
        { "usb.cpu_to_le16(ctx)", "bad argument #1 to 'cpu_to_le16' (number expected, got userdata)" },
        { "return dev.x.y", "test:1: attempt to index field 'x' (a nil value)" },
        { "dev.open = 1", "no setter for field open" },
        { "h.close = nil", "no setter for field close" },
        { "getmetatable(dev).__index(h, 'x')", "bad argument #1 to '__index' (struct libusb_device expected, got userdata)" },
        { "getmetatable(h).__newindex(dev, 'x', 1)", "bad argument #1 to '__newindex' (struct libusb_device_handle expected, got userdata)" },
        { "getmetatable(dev).__tostring()", "bad argument #1 to '__tostring' (struct libusb_device expected, got no value)" },
        { "getmetatable(dev).getters = 1 return dev.x", nullptr },
        { "getmetatable(dev).methods = nil return dev.x", nullptr },
    };

    for (auto& c : cases)
    {
        const auto result = lua.run (c.code);
        // rfind with position 0 is a test for a prefix. Errors in arguments and in self get the
        // chunk's position in front. The setter errors carry none, and the row with the index
        // error has its position written out in the table.
        if (c.error == nullptr)
            EXPECT_EQ (result, "nil") << c.code;
        else if (std::string (c.error).rfind ("bad argument", 0) == 0 || std::string (c.error).rfind ("calling", 0) == 0)
            EXPECT_EQ (result, std::string ("error: test:1: ") + c.error) << c.code;
        else
            EXPECT_EQ (result, std::string ("error: ") + c.error) << c.code;

        // The state goes on.
        EXPECT_EQ (lua.run ("return #ctx:get_device_list(), #usb.get_device_list(), usb.cpu_to_le16(1)"), "1, 1, 1") << c.code;
    }

    // Each round leaves two device lists as garbage. Collecting them now makes their releases
    // happen before the faults are read.
    EXPECT_EQ (lua.run ("collectgarbage() return 1"), "1");
    EXPECT_EQ (usb.faults, 0);
    // A refused call must not leave a device list behind that was fetched and not freed.
    EXPECT_EQ (usb.outstandingLists(), 0);
}
