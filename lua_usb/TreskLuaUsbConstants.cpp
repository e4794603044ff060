/*
 * Puts libusb's numeric constants into the module table and turns a script's descriptor type
 * argument back into a number. Flat constants become fields named without the library prefix;
 * enumerations become tables that list each value under a full and a short name.
 * registerUsbConstants copies the static arrays into Lua when the module is opened.
 * checkDescriptorType later reads the descriptor_type table from the module table, which it
 * reaches as upvalue 1, so it follows what scripts have made of that table.
 */
#include "lua_usb/TreskLuaUsbRecords.h"

namespace
{
    // One flat field of the module table: { "DT_HUB", 0x29 } makes DT_HUB with the value 41.
    struct Constant
    {
        const char* name;   // without "LIBUSB_"
        int value;
    };

    // The numeric constants, in their order of registration.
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

        { "ISO_SYNC_TYPE_ASYNC", 1 }, { "ISO_SYNC_TYPE_ADAPTIVE", 2 }, { "ISO_SYNC_TYPE_NONE", 0 },
        { "ISO_SYNC_TYPE_SYNC", 3 },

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

    // Adding or removing a flat constant stops the build until this number is changed too. The
    // enumerations below repeat the values and are not covered by the check.
    static_assert (sizeof (constants) / sizeof (constants[0]) == 73, "the module has 73 numeric constants");

    // One value under two keys. Names must be unique only within their own enumeration: "device"
    // is 1 among the descriptor types, 0 among the recipients and 5 among the transfer statuses.
    struct Member
    {
        const char* fullName;
        const char* shortName;
        int value;
    };

    // The member array has no end mark, so count alone limits the loop over it.
    struct Enumeration
    {
        const char* name;
        const Member* members;
        int count;
    };

    const Member classCodes[] =
    {
        { "LIBUSB_CLASS_WIRELESS", "wireless", 0xe0 }, { "LIBUSB_CLASS_DATA", "data", 10 },
        { "LIBUSB_CLASS_PER_INTERFACE", "per_interface", 0 }, { "LIBUSB_CLASS_HUB", "hub", 9 },
        { "LIBUSB_CLASS_VENDOR_SPEC", "vendor_spec", 0xff }, { "LIBUSB_CLASS_PRINTER", "printer", 7 },
        { "LIBUSB_CLASS_PTP", "ptp", 6 }, { "LIBUSB_CLASS_APPLICATION", "application", 0xfe },
        { "LIBUSB_CLASS_MASS_STORAGE", "mass_storage", 8 }, { "LIBUSB_CLASS_HID", "hid", 3 },
        { "LIBUSB_CLASS_COMM", "comm", 2 }, { "LIBUSB_CLASS_AUDIO", "audio", 1 },
    };

    const Member descriptorTypes[] =
    {
        { "LIBUSB_DT_DEVICE", "device", 1 }, { "LIBUSB_DT_HUB", "hub", 0x29 }, { "LIBUSB_DT_REPORT", "report", 0x22 },
        { "LIBUSB_DT_HID", "hid", 0x21 }, { "LIBUSB_DT_STRING", "string", 3 }, { "LIBUSB_DT_CONFIG", "config", 2 },
        { "LIBUSB_DT_INTERFACE", "interface", 4 }, { "LIBUSB_DT_PHYSICAL", "physical", 0x23 },
        { "LIBUSB_DT_ENDPOINT", "endpoint", 5 },
    };

    // The direction bit of an endpoint address, to be combined with the endpoint number: 0x80 | 1
    // gives 0x81, IN endpoint 1.
    const Member endpointDirections[] =
    {
        { "LIBUSB_ENDPOINT_OUT", "out", 0 }, { "LIBUSB_ENDPOINT_IN", "in", 0x80 },
    };

    // The values of the two low bits of an endpoint's attributes: 0x05 & 3 gives 1, isochronous.
    const Member transferTypes[] =
    {
        { "LIBUSB_TRANSFER_TYPE_INTERRUPT", "interrupt", 3 }, { "LIBUSB_TRANSFER_TYPE_BULK", "bulk", 2 },
        { "LIBUSB_TRANSFER_TYPE_CONTROL", "control", 0 }, { "LIBUSB_TRANSFER_TYPE_ISOCHRONOUS", "isochronous", 1 },
    };

    // Unshifted values of bits 2 and 3 of the same attributes: (0x05 >> 2) & 3 gives 1, async.
    const Member isoSyncTypes[] =
    {
        { "LIBUSB_ISO_SYNC_TYPE_ASYNC", "async", 1 }, { "LIBUSB_ISO_SYNC_TYPE_ADAPTIVE", "adaptive", 2 },
        { "LIBUSB_ISO_SYNC_TYPE_NONE", "none", 0 }, { "LIBUSB_ISO_SYNC_TYPE_SYNC", "sync", 3 },
    };

    // Unshifted as well, from bits 4 and 5: (0x25 >> 4) & 3 gives 2, implicit.
    const Member isoUsageTypes[] =
    {
        { "LIBUSB_ISO_USAGE_TYPE_IMPLICIT", "implicit", 2 }, { "LIBUSB_ISO_USAGE_TYPE_DATA", "data", 0 },
        { "LIBUSB_ISO_USAGE_TYPE_FEEDBACK", "feedback", 1 },
    };

    const Member standardRequests[] =
    {
        { "LIBUSB_REQUEST_GET_CONFIGURATION", "get_configuration", 8 }, { "LIBUSB_REQUEST_SET_ADDRESS", "set_address", 5 },
        { "LIBUSB_REQUEST_SET_FEATURE", "set_feature", 3 }, { "LIBUSB_REQUEST_SYNCH_FRAME", "synch_frame", 12 },
        { "LIBUSB_REQUEST_SET_CONFIGURATION", "set_configuration", 9 }, { "LIBUSB_REQUEST_GET_STATUS", "get_status", 0 },
        { "LIBUSB_REQUEST_SET_INTERFACE", "set_interface", 11 }, { "LIBUSB_REQUEST_CLEAR_FEATURE", "clear_feature", 1 },
        { "LIBUSB_REQUEST_GET_INTERFACE", "get_interface", 10 }, { "LIBUSB_REQUEST_SET_DESCRIPTOR", "set_descriptor", 7 },
        { "LIBUSB_REQUEST_GET_DESCRIPTOR", "get_descriptor", 6 },
    };

    // Unlike the isochronous values these are already in position, so they combine by OR with a
    // direction and a recipient: 0x80 | 0x40 | 0 gives 0xc0, a vendor request that reads from the
    // device.
    const Member requestTypes[] =
    {
        { "LIBUSB_REQUEST_TYPE_CLASS", "class", 0x20 }, { "LIBUSB_REQUEST_TYPE_RESERVED", "reserved", 0x60 },
        { "LIBUSB_REQUEST_TYPE_VENDOR", "vendor", 0x40 }, { "LIBUSB_REQUEST_TYPE_STANDARD", "standard", 0 },
    };

    const Member requestRecipients[] =
    {
        { "LIBUSB_RECIPIENT_DEVICE", "device", 0 }, { "LIBUSB_RECIPIENT_INTERFACE", "interface", 1 },
        { "LIBUSB_RECIPIENT_OTHER", "other", 3 }, { "LIBUSB_RECIPIENT_ENDPOINT", "endpoint", 2 },
    };

    // The codes are all negative, so a libusb call can return either a count or an error in one
    // number. Scripts can compare the third result of pushUsbError with these values.
    const Member errors[] =
    {
        { "LIBUSB_ERROR_OVERFLOW", "overflow", -8 }, { "LIBUSB_ERROR_TIMEOUT", "timeout", -7 },
        { "LIBUSB_ERROR_ACCESS", "access", -3 }, { "LIBUSB_ERROR_OTHER", "other", -99 },
        { "LIBUSB_ERROR_NOT_SUPPORTED", "not_supported", -12 }, { "LIBUSB_ERROR_BUSY", "busy", -6 },
        { "LIBUSB_ERROR_NO_MEM", "no_mem", -11 }, { "LIBUSB_ERROR_NO_DEVICE", "no_device", -4 },
        { "LIBUSB_ERROR_NOT_FOUND", "not_found", -5 }, { "LIBUSB_ERROR_PIPE", "pipe", -9 },
        { "LIBUSB_ERROR_INVALID_PARAM", "invalid_param", -2 }, { "LIBUSB_ERROR_IO", "io", -1 },
        { "LIBUSB_ERROR_INTERRUPTED", "interrupted", -10 },
    };

    // Two short names here are the last word only.
    const Member transferStatuses[] =
    {
        { "LIBUSB_TRANSFER_ERROR", "error", 1 }, { "LIBUSB_TRANSFER_OVERFLOW", "overflow", 6 },
        { "LIBUSB_TRANSFER_TIMED_OUT", "out", 2 }, { "LIBUSB_TRANSFER_CANCELLED", "cancelled", 3 },
        { "LIBUSB_TRANSFER_NO_DEVICE", "device", 5 }, { "LIBUSB_TRANSFER_COMPLETED", "completed", 0 },
        { "LIBUSB_TRANSFER_STALL", "stall", 4 },
    };

    // Taking the array by reference lets the compiler deduce n, so count follows when members are
    // added. Only the address is kept: the array must outlive the result, as the static ones here
    // do.
    template <size_t n>
    constexpr Enumeration enumeration (const char* name, const Member (&members)[n])
    {
        return { name, members, (int) n };
    }

    // Each name becomes a field of the module table. checkDescriptorType looks up
    // "descriptor_type" by that name, so the two must change together.
    const Enumeration enumerations[] =
    {
        enumeration ("class_code", classCodes),
        enumeration ("descriptor_type", descriptorTypes),
        enumeration ("endpoint_direction", endpointDirections),
        enumeration ("transfer_type", transferTypes),
        enumeration ("iso_sync_type", isoSyncTypes),
        enumeration ("iso_usage_type", isoUsageTypes),
        enumeration ("standard_request", standardRequests),
        enumeration ("request_type", requestTypes),
        enumeration ("request_recipient", requestRecipients),
        enumeration ("error", errors),
        enumeration ("transfer_status", transferStatuses),
    };
}

namespace TreskLuaUsb
{
    // Expects the module table on top of the stack and leaves it there, since each lua_setfield
    // pops the value it stores.
    void registerUsbConstants (lua_State* L)
    {
        for (auto& c : constants)
        {
            lua_pushinteger (L, c.value);
            lua_setfield (L, -2, c.name);
        }

        for (auto& e : enumerations)
        {
            // Reserves two keys per member: the seven transfer statuses ask for 14 slots.
            lua_createtable (L, 0, 2 * e.count);
            for (int i = 0; i < e.count; ++i)
            {
                lua_pushinteger (L, e.members[i].value);
                lua_setfield (L, -2, e.members[i].fullName);
                lua_pushinteger (L, e.members[i].value);
                lua_setfield (L, -2, e.members[i].shortName);
            }
            lua_setfield (L, -2, e.name);
        }
    }

    // Reads argument 2 as a number or a name: 3, "string" and "LIBUSB_DT_STRING" all give 3 while
    // the table is unchanged. It must run inside a function registered through setUpvalueFunctions
    // with the module table as upvalue. Other input raises a Lua error.
    int checkDescriptorType (lua_State* L)
    {
        constexpr const char* expected = "enum libusb_descriptor_type";

        // lua_type keeps numeric strings out of this branch; lua_isnumber would let "3" in. The
        // number is brought into the range of int but not compared with the known types.
        if (lua_type (L, 2) == LUA_TNUMBER)
            return (int) clampInteger (toInteger (lua_tonumber (L, 2)), INT32_MIN, INT32_MAX);

        if (lua_type (L, 2) != LUA_TSTRING)
            return luaL_typerror (L, 2, expected);

        // Read at every call: a script's changes to the table count.
        lua_getfield (L, lua_upvalueindex (1), "descriptor_type");
        // A script may have replaced the field with something else; then the call ends in the type
        // error below.
        if (lua_istable (L, -1))
        {
            lua_pushvalue (L, 2);
            // Unlike lua_rawget, this follows an __index metamethod that a script may have set on
            // the table.
            lua_gettable (L, -2);
            if (lua_type (L, -1) == LUA_TNUMBER)
            {
                const auto value = toInteger (lua_tonumber (L, -1));
                // Takes off the value and the table, so the caller finds its stack as it was.
                lua_pop (L, 2);
                return (int) clampInteger (value, INT32_MIN, INT32_MAX);
            }
        }

        // Reached for an unknown name or an entry that is not a number. luaL_typerror raises the
        // error and does not come back.
        return luaL_typerror (L, 2, expected);
    }
}
