/*
 * Implements the Lua methods of USB devices and open device handles on top of TreskUsbBackend. A
 * method takes the libusb pointer from the record in argument 1, checks the other arguments, makes
 * the call and returns its values or the error triple. New records are pushed empty before libusb
 * hands anything out and filled on success; a device or handle record then holds its owner, if
 * there is one, until release. Synchronous transfers go through a Lua-owned block and deliver
 * completions before pushing results. Release clears the record's pointer, so the collectors pass
 * over what a script has already closed.
 */
#include "lua_usb/TreskLuaUsbRecords.h"
#include "lua_usb/TreskUsbBackend.h"

#include <cstdio>
#include <cstring>

namespace TreskLuaUsb
{
    namespace
    {
        // 16 * 1024 * 1024 bytes, the limit for both directions of dataTransfer. It fits an int,
        // so the casts made after the check lose nothing.
        constexpr int maxTransferLength = 16777216;

        libusb_device* deviceArg (lua_State* L)
        {
            return static_cast<libusb_device*> (checkRecord (L, 1, RecordType::device)->pointer);
        }

        libusb_device_handle* handleArg (lua_State* L)
        {
            return static_cast<libusb_device_handle*> (checkRecord (L, 1, RecordType::deviceHandle)->pointer);
        }

        /** True, or the error triple of a libusb result. */
        int pushResult (lua_State* L, int result)
        {
            if (result < 0)
                return pushUsbError (L, result);
            lua_pushboolean (L, 1);
            return 1;
        }

        /** A number, or the error triple. */
        int pushCount (lua_State* L, int result)
        {
            if (result < 0)
                return pushUsbError (L, result);
            lua_pushinteger (L, result);
            return 1;
        }

        /** Argument arg as a length within low … high, else the argument error. */
        int checkLength (lua_State* L, int arg, int64_t low, int64_t high)
        {
            // Compared as 64 bits before narrowing: 4294967297 would otherwise become 1 and pass.
            const auto length = checkInteger (L, arg);
            if (length < low || length > high)
            {
                // Gives texts such as "0 to 65535 expected, got 70000". Three numbers of at most
                // 20 characters and the words between them take 80 bytes with the terminator.
                // luaL_argerror does not return, so the cast below sees checked lengths.
                char text[96];
                std::snprintf (text, sizeof (text), "%lld to %lld expected, got %lld",
                               (long long) low, (long long) high, (long long) length);
                luaL_argerror (L, arg, text);
            }
            return (int) length;
        }

        // A missing or nil timeout gives 0, which libusb takes as waiting without limit. Other
        // values are milliseconds and keep their low 32 bits, so -1 turns into 4294967295.
        unsigned int optionalTimeout (lua_State* L, int arg)
        {
            return lua_isnoneornil (L, arg) ? 0u : (unsigned int) (uint32_t) checkInteger (L, arg);
        }

        // Transfer memory is a Lua userdata: it stays on the stack during the call, and Lua
        // reclaims it even when a later error jumps out of the function.
        unsigned char* newBlock (lua_State* L, size_t size)
        {
            return static_cast<unsigned char*> (lua_newuserdata (L, size));
        }

        //==============================================================================
        // Device methods

        int getBusNumber (lua_State* L)
        {
            lua_pushinteger (L, TreskUsbBackend::get().getBusNumber (deviceArg (L)));
            return 1;
        }

        int getDeviceAddress (lua_State* L)
        {
            lua_pushinteger (L, TreskUsbBackend::get().getDeviceAddress (deviceArg (L)));
            return 1;
        }

        int getMaxPacketSize (lua_State* L)
        {
            // A separate statement, so that a bad argument 1 is reported before argument 2 is
            // looked at. C++ does not fix the order in which the arguments of one call are
            // evaluated.
            auto* device = deviceArg (L);
            // The endpoint goes in as its full address with the direction bit, such as 0x81 for IN
            // endpoint 1.
            return pushCount (L, TreskUsbBackend::get().getMaxPacketSize (device, (uint8_t) checkInteger (L, 2)));
        }

        int getMaxIsoPacketSize (lua_State* L)
        {
            auto* device = deviceArg (L);
            return pushCount (L, TreskUsbBackend::get().getMaxIsoPacketSize (device, (uint8_t) checkInteger (L, 2)));
        }

        // Gives the reference back now and not at collection. The pointer is cleared on the way,
        // so collectDevice does not give it back a second time.
        int unrefDevice (lua_State* L)
        {
            releaseDevice (checkRecord (L, 1, RecordType::device));
            return 0;
        }

        int openDevice (lua_State* L)
        {
            auto* device = checkRecord (L, 1, RecordType::device);
            lua_settop (L, 1);
            // Created before the device is opened, because pushing it can raise a Lua memory error
            // and there must be no open handle to lose at that point. The device at index 1
            // becomes its parent.
            auto* record = pushRecord (L, RecordType::deviceHandle, nullptr, nullptr, 1);

            libusb_device_handle* handle = nullptr;
            const int result = TreskUsbBackend::get().open (static_cast<libusb_device*> (device->pointer), &handle);
            // The empty record is left below the error values. With its null pointer,
            // collectDeviceHandle has nothing to close.
            if (result != 0)
                return pushUsbError (L, result);

            record->pointer = handle;
            record->owner = device->owner;
            // The handle takes a hold of its own, so a script may release the device record first
            // without letting the owner go while the handle is open.
            if (record->owner != nullptr)
                record->owner->hold();
            return 1;
        }

        int getDeviceDescriptor (lua_State* L)
        {
            auto* device = deviceArg (L);
            libusb_device_descriptor descriptor {};
            TreskUsbBackend::get().getDeviceDescriptor (device, &descriptor);
            // The bytes are copied into a Lua block, so the local descriptor may end with this
            // function.
            pushDescriptorOverBytes (L, LIBUSB_DT_DEVICE, reinterpret_cast<const unsigned char*> (&descriptor), sizeof (descriptor));
            return 1;
        }

        /** Calls fetch with the device; its configuration as a record whose
            parent is the device. Arguments are read before. */
        template <typename Fetch>
        int getConfig (lua_State* L, Fetch&& fetch)
        {
            auto* device = deviceArg (L);
            lua_settop (L, 1);
            // As in openDevice, the record exists before libusb allocates anything, so a Lua error
            // while pushing it cannot strand a configuration.
            auto* record = pushConfigRecord (L, 1);

            libusb_config_descriptor* config = nullptr;
            const int result = fetch (device, &config);
            if (result != 0)
                return pushUsbError (L, result);

            // Takes config over whether or not it succeeds, so there is nothing to free here.
            adoptParsedConfig (record, config);
            return 1;
        }

        int getActiveConfigDescriptor (lua_State* L)
        {
            return getConfig (L, [] (libusb_device* d, libusb_config_descriptor** c)
                              { return TreskUsbBackend::get().getActiveConfigDescriptor (d, c); });
        }

        int getConfigDescriptor (lua_State* L)
        {
            // Called for its check alone, so that a wrong argument 1 is reported before argument
            // 2; getConfig fetches the pointer itself. The index must be captured before that,
            // since getConfig cuts the stack to one value.
            deviceArg (L);
            const auto index = (uint8_t) checkInteger (L, 2);
            return getConfig (L, [index] (libusb_device* d, libusb_config_descriptor** c)
                              { return TreskUsbBackend::get().getConfigDescriptor (d, index, c); });
        }

        int getConfigDescriptorByValue (lua_State* L)
        {
            deviceArg (L);
            // Compared with the descriptor's bConfigurationValue, unlike the index of
            // getConfigDescriptor, which counts configurations from 0.
            const auto value = (uint8_t) checkInteger (L, 2);
            return getConfig (L, [value] (libusb_device* d, libusb_config_descriptor** c)
                              { return TreskUsbBackend::get().getConfigDescriptorByValue (d, value, c); });
        }

        const luaL_Reg deviceMethods[] =
        {
            { "get_bus_number", getBusNumber },
            { "get_device_address", getDeviceAddress },
            { "get_max_packet_size", getMaxPacketSize },
            { "get_max_iso_packet_size", getMaxIsoPacketSize },
            { "unref_device", unrefDevice },
            { "open", openDevice },
            { "get_device_descriptor", getDeviceDescriptor },
            { "get_active_config_descriptor", getActiveConfigDescriptor },
            { "get_config_descriptor", getConfigDescriptor },
            { "get_config_descriptor_by_value", getConfigDescriptorByValue },
            { nullptr, nullptr },
        };

        // Also runs for records whose pointer was released by hand, so a null pointer has to pass
        // without an error.
        int collectDevice (lua_State* L)
        {
            auto* record = testRecord (L, 1, RecordType::device);
            if (record != nullptr && record->pointer != nullptr)
                releaseDevice (record);
            return 0;
        }

        //==============================================================================
        // Device-handle methods

        int closeHandle (lua_State* L)
        {
            auto* record = checkRecord (L, 1, RecordType::deviceHandle);
            // Pending transfers still refer to the handle, so closing is refused with an error
            // while there are some. The collector cannot refuse like this and drains them instead.
            if (transfersInFlight (record) > 0)
                return luaL_argerror (L, 1, "device handle has transfers in flight");

            releaseDeviceHandle (record);
            return 0;
        }

        int getDevice (lua_State* L)
        {
            auto* handle = checkRecord (L, 1, RecordType::deviceHandle);
            lua_settop (L, 1);
            auto* record = pushRecord (L, RecordType::device, nullptr, nullptr, 1);

            auto& usb = TreskUsbBackend::get();
            auto* device = usb.getDevice (static_cast<libusb_device_handle*> (handle->pointer));
            // libusb returns the handle's device without adding a reference. releaseDevice will
            // later give one back, so the record needs one of its own.
            record->pointer = usb.refDevice (device);
            record->owner = handle->owner;
            if (record->owner != nullptr)
                record->owner->hold();
            return 1;
        }

        int getConfiguration (lua_State* L)
        {
            int configuration = 0;
            // A negative result is the error; the value itself arrives through the out parameter,
            // where 0 means that the device is not configured.
            const int result = TreskUsbBackend::get().getConfiguration (handleArg (L), &configuration);
            if (result < 0)
                return pushUsbError (L, result);
            lua_pushinteger (L, configuration);
            return 1;
        }

        int setConfiguration (lua_State* L)
        {
            auto* handle = handleArg (L);
            return pushResult (L, TreskUsbBackend::get().setConfiguration (handle, checkInt (L, 2)));
        }

        int claimInterface (lua_State* L)
        {
            auto* handle = handleArg (L);
            return pushResult (L, TreskUsbBackend::get().claimInterface (handle, checkInt (L, 2)));
        }

        int releaseInterface (lua_State* L)
        {
            auto* handle = handleArg (L);
            return pushResult (L, TreskUsbBackend::get().releaseInterface (handle, checkInt (L, 2)));
        }

        int setInterfaceAltSetting (lua_State* L)
        {
            auto* handle = handleArg (L);
            // Read into a local so that argument 2 is checked before argument 3.
            const int interfaceNumber = checkInt (L, 2);
            return pushResult (L, TreskUsbBackend::get().setInterfaceAltSetting (handle, interfaceNumber, checkInt (L, 3)));
        }

        int clearHalt (lua_State* L)
        {
            auto* handle = handleArg (L);
            return pushResult (L, TreskUsbBackend::get().clearHalt (handle, (uint8_t) checkInteger (L, 2)));
        }

        int resetDevice (lua_State* L)
        {
            return pushResult (L, TreskUsbBackend::get().resetDevice (handleArg (L)));
        }

        int kernelDriverActive (lua_State* L)
        {
            auto* handle = handleArg (L);
            const int result = TreskUsbBackend::get().kernelDriverActive (handle, checkInt (L, 2));
            if (result < 0)
                return pushUsbError (L, result);
            // libusb answers 1 for an active driver and 0 for none, so 0 has to become false;
            // pushResult would turn it into true.
            lua_pushboolean (L, result == 1);
            return 1;
        }

        int detachKernelDriver (lua_State* L)
        {
            auto* handle = handleArg (L);
            return pushResult (L, TreskUsbBackend::get().detachKernelDriver (handle, checkInt (L, 2)));
        }

        int attachKernelDriver (lua_State* L)
        {
            auto* handle = handleArg (L);
            return pushResult (L, TreskUsbBackend::get().attachKernelDriver (handle, checkInt (L, 2)));
        }

        /** The string of the first count bytes of the block, or the error triple. */
        int pushReceived (lua_State* L, int result, const unsigned char* block, int length)
        {
            if (result < 0)
                return pushUsbError (L, result);
            // A result above the block's length is cut to it, so the string cannot take in bytes
            // from beyond the block.
            lua_pushlstring (L, reinterpret_cast<const char*> (block), (size_t) (result < length ? result : length));
            return 1;
        }

        int getStringDescriptorAscii (lua_State* L)
        {
            auto* handle = handleArg (L);
            const auto index = (uint8_t) checkInteger (L, 2);
            const int length = checkLength (L, 3, 1, 65535);   // libusb writes its terminating zero into it

            auto* block = newBlock (L, (size_t) length);
            const int result = TreskUsbBackend::get().getStringDescriptorAscii (handle, index, block, length);
            // libusb handles events while a synchronous call waits, so asynchronous transfers may
            // have finished in the meantime. They are delivered once the call has returned, with
            // its result in a local and the block still on the stack.
            deliverCompletions (L);
            // libusb's count leaves out the terminating zero, so the zero does not end up in the
            // Lua string.
            return pushReceived (L, result, block, length);
        }

        int getDescriptor (lua_State* L)
        {
            auto* handle = handleArg (L);
            const int type = checkDescriptorType (L);
            const auto index = (uint8_t) checkInteger (L, 3);
            const int length = checkLength (L, 4, 0, 65535);

            auto* block = newBlock (L, (size_t) length);
            // The request's wValue has the type in the high byte and the index in the low one:
            // configuration (type 2), index 1, gives 0x0201.
            const auto value = (uint16_t) (((type & 0xff) << 8) | index);
            // The last argument is a fixed limit of 1000 milliseconds; the method has no timeout
            // argument.
            const int result = TreskUsbBackend::get().controlTransfer (handle, LIBUSB_ENDPOINT_IN, LIBUSB_REQUEST_GET_DESCRIPTOR,
                                                                       value, 0, block, (uint16_t) length, 1000);
            deliverCompletions (L);
            if (result < 0)
                return pushUsbError (L, result);

            const int received = result < length ? result : length;
            // The four types with a field table come back as records, with zero fields where the
            // device sent less. Other types come back as raw bytes in a string.
            switch (type & 0xff)
            {
                case LIBUSB_DT_DEVICE:
                case LIBUSB_DT_CONFIG:
                case LIBUSB_DT_INTERFACE:
                case LIBUSB_DT_ENDPOINT:
                    pushDescriptorOverBytes (L, type & 0xff, block, received);
                    return 1;
                default:
                    return pushReceived (L, result, block, length);
            }
        }

        int getStringDescriptor (lua_State* L)
        {
            auto* handle = handleArg (L);
            const auto index = (uint8_t) checkInteger (L, 2);
            const auto language = (uint16_t) checkInteger (L, 3);
            const int length = checkLength (L, 4, 0, 65535);

            auto* block = newBlock (L, (size_t) length);
            // Index 2 in US English (0x0409) is asked for with wValue 0x0302 and wIndex 0x0409.
            // The script gets the descriptor as sent, a two-byte header and UTF-16LE text, and not
            // the converted text of getStringDescriptorAscii.
            const int result = TreskUsbBackend::get().controlTransfer (handle, LIBUSB_ENDPOINT_IN, LIBUSB_REQUEST_GET_DESCRIPTOR,
                                                                       (uint16_t) ((LIBUSB_DT_STRING << 8) | index), language,
                                                                       block, (uint16_t) length, 1000);
            deliverCompletions (L);
            return pushReceived (L, result, block, length);
        }

        int controlTransfer (lua_State* L)
        {
            auto* handle = handleArg (L);
            const auto requestType = (uint8_t) checkInteger (L, 2);
            const auto request = (uint8_t) checkInteger (L, 3);
            const auto value = (uint16_t) checkInteger (L, 4);
            const auto index = (uint16_t) checkInteger (L, 5);
            // Bit 7 of the request type is the direction and decides what argument 6 has to be:
            // the length to read for 0xC0, the data to send for 0x40.
            const bool in = (requestType & LIBUSB_ENDPOINT_IN) != 0;

            uint16_t length = 0;
            if (in)
            {
                // lua_type does not count a numeric string as a number, so an argument meant for
                // the other direction is reported and not converted.
                if (lua_type (L, 6) != LUA_TNUMBER)
                    return luaL_typerror (L, 6, "number");
                length = (uint16_t) toInteger (lua_tonumber (L, 6));
            }
            else
            {
                if (lua_type (L, 6) != LUA_TSTRING)
                    return luaL_typerror (L, 6, "string");
                const auto size = lua_objlen (L, 6);
                // The length travels in a 16-bit field of the request, so a longer string cannot
                // be described there. The check comes before the narrowing below.
                if (size > 65535)
                    return luaL_argerror (L, 6, lua_pushfstring (L, "string of at most 65535 bytes expected, got %d bytes", (int) size));
                length = (uint16_t) size;
            }

            const auto timeout = optionalTimeout (L, 7);
            // Outgoing data is copied into the block as well, because libusb takes a writable
            // pointer while the contents of a Lua string must not change.
            auto* block = newBlock (L, length);
            if (! in)
                std::memcpy (block, lua_tostring (L, 6), length);

            const int result = TreskUsbBackend::get().controlTransfer (handle, requestType, request, value, index,
                                                                       block, length, timeout);
            deliverCompletions (L);
            if (result < 0)
                return pushUsbError (L, result);

            if (! in)
            {
                // An OUT transfer has no data to return, so the script gets the number of bytes
                // transferred.
                lua_pushinteger (L, result);
                return 1;
            }
            return pushReceived (L, result, block, length);
        }

        /** The bulk and interrupt transfers; with interrupt, success gives the
            data or count alone. */
        int dataTransfer (lua_State* L, bool interrupt)
        {
            auto* handle = handleArg (L);
            const auto endpoint = (uint8_t) checkInteger (L, 2);
            // Bit 7 of the endpoint address is the direction: 0x81 reads, 0x01 writes.
            const bool in = (endpoint & LIBUSB_ENDPOINT_IN) != 0;

            size_t length = 0;
            const char* outgoing = nullptr;
            if (in)
            {
                length = (size_t) checkLength (L, 3, 0, maxTransferLength);
            }
            else
            {
                // outgoing points into the string at argument 3, which stays on the stack until
                // the bytes are copied into the block.
                if (interrupt)
                    outgoing = luaL_checklstring (L, 3, &length);
                else if (lua_isstring (L, 3))
                    outgoing = lua_tolstring (L, 3, &length);
                else
                    return luaL_typerror (L, 3, "string");

                // Checked as size_t before any cast to int. The size shown in the message is
                // capped for the same reason, since %d takes an int.
                if (length > (size_t) maxTransferLength)
                    return luaL_argerror (L, 3, lua_pushfstring (L, "string of at most %d bytes expected, got %d bytes",
                                                                 maxTransferLength, (int) (length > INT32_MAX ? INT32_MAX : length)));
            }

            const auto timeout = optionalTimeout (L, 4);
            auto* block = newBlock (L, length);
            if (! in)
                std::memcpy (block, outgoing, length);

            auto& usb = TreskUsbBackend::get();
            int transferred = 0;
            const int result = interrupt ? usb.interruptTransfer (handle, endpoint, block, (int) length, &transferred, timeout)
                                         : usb.bulkTransfer (handle, endpoint, block, (int) length, &transferred, timeout);
            deliverCompletions (L);

            // A timeout is not treated as a failure, because part of the data may already have
            // moved. A bulk read that stops after 100 bytes returns those 100 bytes, the error
            // name and -7.
            if (result < 0 && result != LIBUSB_ERROR_TIMEOUT)
                return pushUsbError (L, result);

            // Keeps the count between 0 and length, so the string pushed below stays within the
            // block.
            if (transferred < 0)
                transferred = 0;
            if ((size_t) transferred > length)
                transferred = (int) length;

            if (in)
                lua_pushlstring (L, reinterpret_cast<const char*> (block), (size_t) transferred);
            else
                lua_pushinteger (L, transferred);

            // An interrupt transfer that timed out falls through and returns three values, as a
            // bulk transfer does both on success and on timeout.
            if (interrupt && result == 0)
                return 1;

            lua_pushstring (L, libusb_error_name (result));
            lua_pushinteger (L, result);
            return 3;
        }

        int bulkTransfer (lua_State* L)      { return dataTransfer (L, false); }
        int interruptTransfer (lua_State* L) { return dataTransfer (L, true); }

        const luaL_Reg handleMethods[] =
        {
            { "close", closeHandle },
            { "get_device", getDevice },
            { "get_configuration", getConfiguration },
            { "set_configuration", setConfiguration },
            { "claim_interface", claimInterface },
            { "release_interface", releaseInterface },
            { "set_interface_alt_setting", setInterfaceAltSetting },
            { "clear_halt", clearHalt },
            { "reset_device", resetDevice },
            { "kernel_driver_active", kernelDriverActive },
            { "detach_kernel_driver", detachKernelDriver },
            { "attach_kernel_driver", attachKernelDriver },
            { "get_string_descriptor_ascii", getStringDescriptorAscii },
            { "get_descriptor", getDescriptor },
            { "get_string_descriptor", getStringDescriptor },
            { "control_transfer", controlTransfer },
            { "bulk_transfer", bulkTransfer },
            { "interrupt_transfer", interruptTransfer },
            { nullptr, nullptr },
        };

        // Waits for the handle's transfers where closeHandle would raise an error. If draining
        // does not succeed, the handle stays open and the record keeps its pointer and its hold on
        // the owner.
        int collectDeviceHandle (lua_State* L)
        {
            auto* record = testRecord (L, 1, RecordType::deviceHandle);
            if (record == nullptr || record->pointer == nullptr)
                return 0;

            // libusb must not meet a closed handle in a transfer it still has.
            if (transfersInFlight (record) > 0 && ! drainTransfersOf (L, record))
                return 0;

            releaseDeviceHandle (record);
            return 0;
        }
    }

    namespace
    {
        /** The record is released: its context may exit once the last goes. */
        void forgetOwner (Record* r)
        {
            r->pointer = nullptr;
            if (auto* owner = r->owner)
            {
                // Cleared before the drop, which may be the owner's end, so the record is not left
                // pointing to it.
                r->owner = nullptr;
                owner->drop();
            }
        }
    }

    // Expects a live pointer, which the callers check. The device goes back to libusb before the
    // owner is dropped, because a libusb context has to outlive its devices.
    void releaseDevice (Record* r)
    {
        TreskUsbBackend::get().unrefDevice (static_cast<libusb_device*> (r->pointer));
        forgetOwner (r);
    }

    void releaseDeviceHandle (Record* r)
    {
        // Closed before the drop, since the context must still be there. Callers make sure
        // beforehand that no transfer is in flight on the handle.
        TreskUsbBackend::get().close (static_cast<libusb_device_handle*> (r->pointer));
        forgetOwner (r);
    }

    TypeFunctions deviceFunctions()
    {
        // The two middle lists are the getters and setters, in the order fieldFunctions also uses.
        // A device is used through methods alone, so both are empty.
        return { deviceMethods, noFunctions, noFunctions, collectDevice };
    }

    TypeFunctions deviceHandleFunctions()
    {
        return { handleMethods, noFunctions, noFunctions, collectDeviceHandle };
    }
}
