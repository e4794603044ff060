/*
 * Builds the Lua module for USB access: luaopen_usb fills the module table with constants and
 * functions and sets up the metatables of the record types. Script calls check their arguments,
 * reach libusb through TreskUsbBackend and return userdata records, plain values, or nil with an
 * error name and code. Device and handle records hold the ContextOwner of their context, so that
 * its libusb exit can wait for them. Per Lua state, a StateData in the registry counts the
 * default-context inits; a count under a mutex covers the whole process.
 */
#include "lua_usb/TreskLuaUsb.h"

#include "lua_usb/TreskLuaUsbRecords.h"
#include "lua_usb/TreskUsbBackend.h"

#include <cmath>
#include <mutex>

namespace TreskLuaUsb
{
    namespace
    {
        constexpr const char* contextKey = "libusb_context";

        // Indexed by the value of RecordType, so the order must follow that enumeration.
        // luaL_checkudata also puts these names into its error messages.
        const char* const registryKeys[] =
        {
            "struct libusb_device_descriptor", "struct libusb_endpoint_descriptor",
            "struct libusb_interface_descriptor", "struct libusb_interface", "struct libusb_config_descriptor",
            "struct libusb_device", "struct libusb_device_handle", "struct libusb_transfer", contextKey,
        };

        // Same order as registryKeys, but without the context, whose metatable does not come from
        // registerType.
        const char* const typeNames[] =
        {
            "device_descriptor", "endpoint_descriptor", "interface_descriptor", "interface", "config_descriptor",
            "device", "device_handle", "transfer",
        };

        //==============================================================================
        // libusb's default context is shared by every Lua state of the process;
        // the module counts the initializations it holds.
        std::mutex defaultMutex;
        // Guarded by defaultMutex. Inits that a closed state never exited stay counted.
        int defaultUsers = 0;

        // The lock spans the libusb call, so the count and libusb's own state change together when
        // Lua states run on several threads. A failed init leaves the count alone.
        int initDefaultContext()
        {
            const std::lock_guard<std::mutex> lock (defaultMutex);
            const int result = TreskUsbBackend::get().init (nullptr);
            if (result == 0)
                ++defaultUsers;
            return result;
        }

        // Must balance one earlier successful initDefaultContext().
        void exitDefaultContext()
        {
            const std::lock_guard<std::mutex> lock (defaultMutex);
            TreskUsbBackend::get().exit (nullptr);
            --defaultUsers;
        }

        //==============================================================================
        char stateDataKey;

        /** The state closes: its default-context records no longer count as
            made through a live context, and the module keeps libusb's default
            context as the script left it. */
        int collectStateData (lua_State* L)
        {
            // Acts only on the block that the registry holds for this state; another argument is
            // ignored.
            auto* data = stateData (L);
            if (data == nullptr || data != lua_touserdata (L, 1))
                return 0;

            if (auto* queue = data->transfers)
            {
                // Cleared before the drop, so a second run finds nothing to do. The owner below is
                // handled in the same order.
                data->transfers = nullptr;
                dropTransferQueue (queue);
            }

            if (auto* owner = data->defaultOwner)
            {
                data->defaultOwner = nullptr;
                data->defaultInits = 0;
                // With no exit owed, finish() skips its loop: libusb's default context stays
                // initialized and defaultUsers keeps its value.
                owner->release (0);
            }
            return 0;
        }

        // Opening the module again in the same state keeps the existing data, and with it the
        // count of inits.
        void createStateData (lua_State* L)
        {
            if (stateData (L) != nullptr)
                return;

            lua_pushlightuserdata (L, &stateDataKey);
            auto* data = static_cast<StateData*> (lua_newuserdata (L, sizeof (StateData)));
            // The fields get their values before the block enters the registry, from where
            // stateData() hands it out.
            data->defaultInits = 0;
            data->defaultOwner = nullptr;
            data->transfers = nullptr;

            lua_createtable (L, 0, 1);
            lua_pushvalue (L, 1);
            const luaL_Reg gc[] = { { "__gc", collectStateData }, { nullptr, nullptr } };
            setUpvalueFunctions (L, gc);
            lua_setmetatable (L, -2);
            lua_rawset (L, LUA_REGISTRYINDEX);
            // Made last: a Lua allocation error further up leaves no queue behind, and from here
            // collectStateData can find it.
            data->transfers = createTransferQueue();
        }

        //==============================================================================
        template <RecordType type>
        int usbIndex (lua_State* L)
        {
            luaL_checkudata (L, 1, registryKey (type));
            // Fixes the stack at record and key, so that the metatable lands at index 3 and stays
            // there whatever is pushed later.
            lua_settop (L, 2);
            luaL_getmetatable (L, registryKey (type));

            // Getters come first, so one hides a method of the same name. It is called here with
            // the record, and its single result becomes the field's value.
            lua_getfield (L, 3, "getters");
            if (lua_istable (L, -1))
            {
                lua_pushvalue (L, 2);
                lua_rawget (L, -2);
                if (! lua_isnil (L, -1))
                {
                    lua_pushvalue (L, 1);
                    lua_call (L, 1, 1);
                    return 1;
                }
            }

            // A method is returned without being called. An unknown key ends as nil.
            lua_getfield (L, 3, "methods");
            if (! lua_istable (L, -1))
                return 0;

            lua_pushvalue (L, 2);
            lua_rawget (L, -2);
            return 1;
        }

        // Calls the setter with the record and the new value and drops its result. A field without
        // a setter raises an error, and so does an unknown name, so scripts cannot add fields to a
        // record.
        template <RecordType type>
        int usbNewIndex (lua_State* L)
        {
            luaL_checkudata (L, 1, registryKey (type));
            lua_settop (L, 3);
            luaL_getmetatable (L, registryKey (type));

            lua_getfield (L, 4, "setters");
            if (lua_istable (L, -1))
            {
                lua_pushvalue (L, 2);
                lua_rawget (L, -2);
                if (! lua_isnil (L, -1))
                {
                    lua_pushvalue (L, 1);
                    lua_pushvalue (L, 3);
                    lua_call (L, 2, 1);
                    return 0;
                }
            }

            // The key can be of any Lua type, so it is turned into text for the message.
            lua_getglobal (L, "tostring");
            lua_pushvalue (L, 2);
            lua_call (L, 1, 1);
            lua_pushfstring (L, "no setter for field %s", lua_tostring (L, -1));
            return lua_error (L);
        }

        // Prints the type name and the address of the Lua userdata, not the libusb pointer. Only
        // the type is checked, so a released record can be printed too.
        template <RecordType type>
        int usbToString (lua_State* L)
        {
            auto* block = luaL_checkudata (L, 1, registryKey (type));
            luaL_getmetatable (L, registryKey (type));
            lua_getfield (L, -1, "typename");
            lua_pushfstring (L, "%s: %p", lua_tostring (L, -1), block);
            return 1;
        }

        // On a second opening in the same state luaL_newmetatable returns the existing metatable,
        // and its entries are replaced. Existing records share that metatable and so use the new
        // functions as well.
        template <RecordType type>
        void registerType (lua_State* L, const TypeFunctions& functions)
        {
            luaL_newmetatable (L, registryKey (type));

            // Without a gc function the fourth name is null, which already ends the list for
            // setUpvalueFunctions.
            const luaL_Reg metamethods[] =
            {
                { "__index", usbIndex<type> }, { "__newindex", usbNewIndex<type> }, { "__tostring", usbToString<type> },
                { functions.gc != nullptr ? "__gc" : nullptr, functions.gc }, { nullptr, nullptr },
            };
            lua_pushvalue (L, 1);
            setUpvalueFunctions (L, metamethods);

            const std::pair<const char*, const luaL_Reg*> tables[] =
            {
                { "methods", functions.methods }, { "getters", functions.getters }, { "setters", functions.setters },
            };
            for (auto& t : tables)
            {
                lua_newtable (L);
                lua_pushvalue (L, 1);
                setUpvalueFunctions (L, t.second);
                lua_setfield (L, -2, t.first);
            }

            lua_pushstring (L, typeNames[(int) type]);
            lua_setfield (L, -2, "typename");
            lua_pop (L, 1);
        }

        void registerUsbTypes (lua_State* L)
        {
            registerType<RecordType::deviceDescriptor> (L, descriptorFunctions (RecordType::deviceDescriptor));
            registerType<RecordType::endpointDescriptor> (L, descriptorFunctions (RecordType::endpointDescriptor));
            registerType<RecordType::interfaceDescriptor> (L, descriptorFunctions (RecordType::interfaceDescriptor));
            registerType<RecordType::interface> (L, descriptorFunctions (RecordType::interface));
            registerType<RecordType::configDescriptor> (L, descriptorFunctions (RecordType::configDescriptor));
            registerType<RecordType::device> (L, deviceFunctions());
            registerType<RecordType::deviceHandle> (L, deviceHandleFunctions());
            registerType<RecordType::transfer> (L, transferFunctions());
        }

        //==============================================================================
        // Module functions

        int usbInit (lua_State* L)
        {
            // No argument, nil or false selects the default context; anything else, such as true,
            // makes a separate one.
            if (lua_isnoneornil (L, 1) || (lua_isboolean (L, 1) && ! lua_toboolean (L, 1)))
            {
                auto* data = stateData (L);
                const int result = initDefaultContext();
                if (result != 0)
                    return pushUsbError (L, result);

                // The first init of this state makes the owner and later ones only raise the
                // count: after two inits defaultInits is 2, with one shared owner.
                if (data->defaultInits++ == 0)
                    data->defaultOwner = new ContextOwner (nullptr);

                lua_pushboolean (L, 1);
                return 1;
            }

            // The record first, so that an allocation error leaks no context.
            auto* record = pushRecord (L, RecordType::context, nullptr, nullptr, 0);
            libusb_context* context = nullptr;
            const int result = TreskUsbBackend::get().init (&context);
            // The record left behind has a null pointer, which collectContext skips.
            if (result != 0)
                return pushUsbError (L, result);

            record->pointer = context;
            record->owner = new ContextOwner (context);
            return 1;
        }

        // Serves both directions, since on a little-endian machine there is nothing to swap. For
        // example, 0x12345 comes back as 0x2345.
        int usbCpuToLe16 (lua_State* L)
        {
            // This platform is little-endian: only the cut to 16 bits.
            lua_pushinteger (L, (uint16_t) checkInteger (L, 1));
            return 1;
        }

        //==============================================================================
        // Context functions: argument 1 is a context record, or absent or nil
        // for the default context.

        int usbExit (lua_State* L)
        {
            if (lua_isnoneornil (L, 1))
            {
                auto* data = stateData (L);
                if (data->defaultInits == 0)
                    return luaL_argerror (L, 1, "default context is not initialized");

                // After two inits, the first exit takes the count from 2 to 1 and exits libusb at
                // once, while the owner stays for the other init. The second takes it to 0 and
                // goes through the owner below.
                if (--data->defaultInits > 0)
                {
                    exitDefaultContext();
                    return 0;
                }

                // The last exit is left to the owner, so that it can wait while records or a
                // running handleEvents() hold it. The field is cleared first because release() may
                // delete the owner.
                auto* owner = data->defaultOwner;
                data->defaultOwner = nullptr;
                owner->release (1);
                return 0;
            }

            auto* record = checkRecord (L, 1, RecordType::context);
            auto* owner = static_cast<ContextOwner*> (record->owner);
            // Cleared before release(), so the finalizer finds a null pointer and does not exit
            // the same context a second time.
            record->pointer = nullptr;
            record->owner = nullptr;
            owner->release (1);
            return 0;
        }

        // Exits a context that the script left open. testRecord is used because it returns null
        // for a wrong argument, where checkRecord would raise an error.
        int collectContext (lua_State* L)
        {
            auto* record = testRecord (L, 1, RecordType::context);
            if (record == nullptr || record->pointer == nullptr)
                return 0;

            auto* owner = static_cast<ContextOwner*> (record->owner);
            record->pointer = nullptr;
            record->owner = nullptr;
            owner->release (1);
            return 0;
        }

        // Returns an array of device records from index 1 on. Each one holds the owner and keeps
        // argument 1, the context record or nil, as its parent.
        int usbGetDeviceList (lua_State* L)
        {
            auto* owner = getContextArg (L);
            auto& usb = TreskUsbBackend::get();

            libusb_device** list = nullptr;
            const auto count = usb.getDeviceList (owner->context, &list);
            if (count < 0)
                return pushUsbError (L, (int) count);

            lua_createtable (L, (int) count, 0);
            for (int i = 0; i < (int) count; ++i)
            {
                pushRecord (L, RecordType::device, list[i], owner, 1);   // takes over the list's reference
                lua_rawseti (L, -2, i + 1);
            }

            // Frees the array alone: the device references now belong to the records.
            usb.freeDeviceList (list, 0);
            return 1;
        }

        // Opens the first device with the given vendor and product ids. A failed listing, no match
        // and a failed open all give a single nil, without an error name or code.
        int usbOpenDeviceWithVidPid (lua_State* L)
        {
            auto* owner = getContextArg (L);
            const auto vendor = (uint16_t) checkInteger (L, 2);
            const auto product = (uint16_t) checkInteger (L, 3);
            auto& usb = TreskUsbBackend::get();

            // Made before the device is opened, so an allocation error cannot leave an open handle
            // behind.
            auto* record = pushRecord (L, RecordType::deviceHandle, nullptr, nullptr, 1);

            libusb_device** list = nullptr;
            const auto count = usb.getDeviceList (owner->context, &list);
            if (count < 0)
            {
                lua_pushnil (L);
                return 1;
            }

            libusb_device_handle* handle = nullptr;
            for (ssize_t i = 0; i < count; ++i)
            {
                libusb_device_descriptor descriptor {};
                // A device whose descriptor cannot be read is passed over like one with other ids.
                if (usb.getDeviceDescriptor (list[i], &descriptor) != 0
                     || descriptor.idVendor != vendor || descriptor.idProduct != product)
                    continue;

                // Only the first match is tried: if its open fails, the search still ends and a
                // second device with the same ids stays untouched.
                if (usb.open (list[i], &handle) != 0)
                    handle = nullptr;
                break;
            }

            // The listed devices lose their list references here; an open handle keeps its own
            // reference to its device.
            usb.freeDeviceList (list, 1);

            if (handle == nullptr)
            {
                lua_pushnil (L);
                return 1;
            }

            // The record was pushed without an owner, so the hold that pushRecord would have taken
            // is taken by hand.
            record->pointer = handle;
            record->owner = owner;
            owner->hold();
            return 1;
        }

        // Shared by the three event functions below. Completions are delivered before libusb waits
        // and again afterwards, for those that arrived in between.
        int handleEvents (lua_State* L, ContextOwner* owner, timeval timeout, int* completed)
        {
            // A callback may exit the context: its exit waits for this call.
            owner->hold();

            // Transfers that another state's event handling completed first.
            deliverCompletions (L);
            const int result = TreskUsbBackend::get().handleEventsTimeoutCompleted (owner->context, &timeout, completed);
            deliverCompletions (L);
            // The owner may be deleted by this call if a callback exited the context, so nothing
            // after it uses the owner.
            owner->drop();

            if (result != 0)
                return pushUsbError (L, result);

            lua_pushboolean (L, 1);
            return 1;
        }

        // Waits up to 60 seconds. Running out of time is no error in libusb, so true does not
        // prove that an event came.
        int usbHandleEvents (lua_State* L)
        {
            auto* owner = getContextArg (L);
            return handleEvents (L, owner, { 60, 0 }, nullptr);
        }

        int usbHandleEventsTimeout (lua_State* L)
        {
            auto* owner = getContextArg (L);
            auto seconds = luaL_checknumber (L, 2);

            // Beyond these libusb's conversions are undefined or refuse the time.
            if (std::isnan (seconds) || seconds < 0)
                seconds = 0;
            // Infinity ends up here as well.
            if (seconds > 2147483647.0)
                seconds = 2147483647.0;

            // Splits the time: 1.25 gives 1 second and 250000 microseconds. The fraction is below
            // 1, so the microseconds stay below 1000000.
            const auto whole = std::floor (seconds);
            timeval timeout {};
            timeout.tv_sec = (time_t) whole;
            timeout.tv_usec = (suseconds_t) std::floor ((seconds - whole) * 1000000.0);
            return handleEvents (L, owner, timeout, nullptr);
        }

        // The start of the userdata serves as the int flag that libusb checks for completion. The
        // userdata stays at stack index 2 during the call, so it is not collected while libusb
        // uses it.
        int usbHandleEventsCompleted (lua_State* L)
        {
            auto* owner = getContextArg (L);
            if (lua_type (L, 2) != LUA_TUSERDATA)
                return luaL_typerror (L, 2, "userdata");

            const auto size = lua_objlen (L, 2);
            if (size < sizeof (int))
                return luaL_argerror (L, 2, lua_pushfstring (L, "userdata of at least 4 bytes expected, got %d bytes", (int) size));

            return handleEvents (L, owner, { 60, 0 }, static_cast<int*> (lua_touserdata (L, 2)));
        }

        // Copies libusb's null-terminated list into an array of tables with fd and events, then
        // frees the list.
        int usbGetPollfds (lua_State* L)
        {
            auto* owner = getContextArg (L);
            auto& usb = TreskUsbBackend::get();

            auto** pollfds = usb.getPollfds (owner->context);
            if (pollfds == nullptr)
            {
                lua_pushnil (L);
                return 1;
            }

            lua_newtable (L);
            for (int i = 0; pollfds[i] != nullptr; ++i)
            {
                lua_createtable (L, 0, 2);
                lua_pushinteger (L, pollfds[i]->fd);
                lua_setfield (L, -2, "fd");
                lua_pushinteger (L, pollfds[i]->events);
                lua_setfield (L, -2, "events");
                lua_rawseti (L, -2, i + 1);
            }

            usb.freePollfds (pollfds);
            return 1;
        }

        // True means that libusb's own descriptors also signal its timeouts; with false the caller
        // must see to them when it polls.
        int usbPollfdsHandleTimeouts (lua_State* L)
        {
            auto* owner = getContextArg (L);
            lua_pushboolean (L, TreskUsbBackend::get().pollfdsHandleTimeouts (owner->context) != 0);
            return 1;
        }

        // A level out of range moves to the nearest end, so 9 acts as LIBUSB_LOG_LEVEL_DEBUG. The
        // result of setOption is not passed on to the script.
        int usbSetDebug (lua_State* L)
        {
            auto* owner = getContextArg (L);
            const auto level = (int) clampInteger (checkInteger (L, 2), LIBUSB_LOG_LEVEL_NONE, LIBUSB_LOG_LEVEL_DEBUG);
            TreskUsbBackend::get().setOption (owner->context, LIBUSB_OPTION_LOG_LEVEL, level);
            return 0;
        }

        // Registered twice, as methods of context records and as module functions:
        // ctx:handle_events_timeout (0.5) and usb.handle_events_timeout (nil, 0.5) run the same
        // code, the second on the default context.
        const luaL_Reg contextFunctions[] =
        {
            { "exit", usbExit },
            { "get_device_list", usbGetDeviceList },
            { "open_device_with_vid_pid", usbOpenDeviceWithVidPid },
            { "handle_events", usbHandleEvents },
            { "handle_events_timeout", usbHandleEventsTimeout },
            { "handle_events_completed", usbHandleEventsCompleted },
            { "get_pollfds", usbGetPollfds },
            { "pollfds_handle_timeouts", usbPollfdsHandleTimeouts },
            { "set_debug", usbSetDebug },
            { nullptr, nullptr },
        };
    }

    //==============================================================================
    StateData* stateData (lua_State* L)
    {
        // The address of stateDataKey is the key, so it cannot collide with keys of other code.
        // The pointer outlives the pop because the registry keeps the userdata. Null means that
        // createStateData has not stored a block in this state.
        lua_pushlightuserdata (L, &stateDataKey);
        lua_rawget (L, LUA_REGISTRYINDEX);
        auto* data = static_cast<StateData*> (lua_touserdata (L, -1));
        lua_pop (L, 1);
        return data;
    }

    const char* registryKey (RecordType type)
    {
        return registryKeys[(int) type];
    }

    // The owed exits are set before drop(), since giving up the last reference can end in finish()
    // and the deletion of this object. Nothing may touch a member after it.
    void ContextOwner::release (int exitsOwed)
    {
        alive = false;
        pendingExits = exitsOwed;
        drop();
    }

    // Carries out the owed exits, one after release (1) and none after release (0), then deletes
    // the object, which must therefore come from new.
    void ContextOwner::finish()
    {
        for (; pendingExits > 0; --pendingExits)
        {
            // A null context stands for the default one, whose exit must go through the lock and
            // the count.
            if (context == nullptr)
                exitDefaultContext();
            else
                TreskUsbBackend::get().exit (context);
        }

        delete this;
    }

    // Expects the target table just below the top and the upvalue on top; pops the upvalue and
    // leaves the table. Each function becomes a closure with that value as upvalue 1. A null name
    // ends the list, while a null function skips just its entry.
    void setUpvalueFunctions (lua_State* L, const luaL_Reg* functions)
    {
        luaL_checkstack (L, 1, "too many upvalues");

        for (; functions->name != nullptr; ++functions)
        {
            if (functions->func == nullptr)
                continue;   // a field without a setter

            lua_pushvalue (L, -1);
            lua_pushcclosure (L, functions->func, 1);
            lua_setfield (L, -3, functions->name);
        }

        lua_pop (L, 1);
    }

    // Pushes the failure results and returns their number, so callers can return it directly. For
    // -3 a script gets nil, "LIBUSB_ERROR_ACCESS" and -3.
    int pushUsbError (lua_State* L, int code)
    {
        lua_pushnil (L);
        if (auto* name = libusb_error_name (code))
            lua_pushstring (L, name);
        else
            lua_pushnil (L);
        lua_pushinteger (L, code);
        return 3;
    }

    // Leaves the new record on top of the stack. parentIndex must be a positive index, because the
    // pushes in here shift relative ones; 0 means no parent.
    Record* pushRecord (lua_State* L, RecordType type, void* pointer, Owner* owner, int parentIndex)
    {
        auto* record = static_cast<Record*> (lua_newuserdata (L, sizeof (Record)));
        // The metatable may bring a finalizer, which must find null fields if an error strikes
        // before the record is filled.
        record->pointer = nullptr;
        record->owner = nullptr;
        record->detail = nullptr;

        luaL_getmetatable (L, registryKey (type));
        lua_setmetatable (L, -2);

        // The environment table refers to the parent, so the parent is not collected while this
        // record is reachable.
        if (parentIndex != 0)
        {
            lua_createtable (L, 1, 0);
            lua_pushvalue (L, parentIndex);
            lua_rawseti (L, -2, 1);
            lua_setfenv (L, -2);
        }

        // Filled last: nothing above can leave a held owner behind.
        record->pointer = pointer;
        record->owner = owner;
        if (owner != nullptr)
            owner->hold();
        return record;
    }

    // A wrong type or a record that is no longer live raises a Lua error, so the function returns
    // only for live records.
    Record* checkRecord (lua_State* L, int arg, RecordType type)
    {
        auto* record = static_cast<Record*> (luaL_checkudata (L, arg, registryKey (type)));
        if (! isLive (record))
            luaL_argerror (L, arg, releasedText);
        return record;
    }

    // Compares metatables without raising an error and does not ask whether the record is live.
    // The stack ends as it began: lua_getmetatable pushes nothing when it fails.
    Record* testRecord (lua_State* L, int arg, RecordType type)
    {
        if (lua_type (L, arg) != LUA_TUSERDATA || ! lua_getmetatable (L, arg))
            return nullptr;

        luaL_getmetatable (L, registryKey (type));
        const bool same = lua_rawequal (L, -1, -2) != 0;
        lua_pop (L, 2);
        return same ? static_cast<Record*> (lua_touserdata (L, arg)) : nullptr;
    }

    // Finds the owner of the context that argument 1 names. It takes no hold, so a caller that
    // needs the owner to outlast callbacks must hold it, as handleEvents() does.
    ContextOwner* getContextArg (lua_State* L)
    {
        if (lua_gettop (L) == 0)
            lua_settop (L, 1);   // records made here hold argument 1, nil, as their parent

        if (lua_isnoneornil (L, 1))
        {
            // libusb 1.0.26 crashes on a default-context call without one.
            auto* data = stateData (L);
            if (data == nullptr || data->defaultInits == 0)
                luaL_argerror (L, 1, "default context is not initialized");
            return data->defaultOwner;
        }

        return static_cast<ContextOwner*> (checkRecord (L, 1, RecordType::context)->owner);
    }

    // Must not be called with defaultMutex held, since a std::mutex cannot be locked twice by one
    // thread.
    int defaultContextUsers()
    {
        const std::lock_guard<std::mutex> lock (defaultMutex);
        return defaultUsers;
    }
}

//==============================================================================
extern "C" int luaopen_usb (lua_State* L)
{
    using namespace TreskLuaUsb;

    lua_settop (L, 1);
    const char* name = lua_tostring (L, 1);
    const luaL_Reg none[] = { { nullptr, nullptr } };
    // With a name, luaL_register sets the global and the package.loaded entry and reuses a table
    // already loaded under it. Without one, the table goes to the caller alone.
    if (name != nullptr)
        luaL_register (L, name, none);
    else
        lua_newtable (L);
    // From here the module table is both index 1 and the top of the stack; the registration
    // helpers rely on both.
    lua_replace (L, 1);
    lua_settop (L, 1);

    registerUsbConstants (L);
    registerUsbTypes (L);
    createStateData (L);

    // Context records have methods but no getters, so __index is a plain table here and not a
    // function like usbIndex.
    luaL_newmetatable (L, contextKey);
    const luaL_Reg contextGc[] = { { "__gc", collectContext }, { nullptr, nullptr } };
    lua_pushvalue (L, 1);
    setUpvalueFunctions (L, contextGc);
    lua_newtable (L);
    lua_pushvalue (L, 1);
    setUpvalueFunctions (L, contextFunctions);
    lua_setfield (L, -2, "__index");
    lua_pop (L, 1);

    const luaL_Reg moduleFunctions[] =
    {
        { "init", usbInit },
        { "alloc_transfer", allocTransfer },
        { "cpu_to_le16", usbCpuToLe16 },
        { "le16_to_cpu", usbCpuToLe16 },
        { nullptr, nullptr },
    };
    // The module table is the target and, as the copy on top, also the upvalue. That way its
    // functions can read its fields at call time.
    lua_pushvalue (L, 1);
    setUpvalueFunctions (L, moduleFunctions);

    lua_pushvalue (L, 1);
    setUpvalueFunctions (L, contextFunctions);

    lua_settop (L, 1);
    return 1;
}
