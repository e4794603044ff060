#pragma once

// The record machinery shared by the files of the `usb` module. Every
// function here is plain Lua C API code: Lua errors unwind with longjmp, so
// nothing with a destructor lives across a call that can raise.

extern "C"
{
#include <lua.h>
#include <lauxlib.h>
}

#include <libusb-1.0/libusb.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace TreskLuaUsb
{
    /** The eight record types in their order of registration, then the context. */
    enum class RecordType
    {
        deviceDescriptor, endpointDescriptor, interfaceDescriptor, interface, configDescriptor,
        device, deviceHandle, transfer, context
    };

    constexpr int recordTypeCount = 8;

    /** The registry key of a record type's metatable, also the type name of
        its argument errors. */
    const char* registryKey (RecordType type);

    /** What keeps the libusb object that records point into: a context or a
        parsed configuration. Each record made through it holds it once, its
        own record once; once the owner is released (exit, free) its records
        answer as released, and what the release must do waits until the last
        holder lets go. */
    struct Owner
    {
        virtual ~Owner() = default;

        void hold() noexcept { ++holders; }
        void drop() { if (--holders == 0) finish(); }

        bool alive = true;
        int holders = 1;

    protected:
        /** The last holder is gone. */
        virtual void finish() { delete this; }
    };

    /** A context (null: libusb's default context). The libusb exit of a
        released context waits until no device or handle made through it is
        left, so that no release reaches a destroyed context. */
    struct ContextOwner final : Owner
    {
        explicit ContextOwner (libusb_context* c) noexcept : context (c) {}

        /** Marks the owner released and lets go of its own hold: the exit runs
            once the last record made through it is released. */
        void release (int exitsOwed);

        libusb_context* const context;
        int pendingExits = 0;

    protected:
        void finish() override;
    };

    /** The block of every record: the libusb pointer (null once released),
        the owner it was made through (none for blocks that Lua keeps alive)
        and a detail of its type. */
    struct Record
    {
        void* pointer;
        Owner* owner;
        void* detail;
    };

    inline bool isLive (const Record* r) noexcept
    {
        return r->pointer != nullptr && (r->owner == nullptr || r->owner->alive);
    }

    constexpr const char* releasedText = "context has already been deinitialized";

    //==============================================================================
    /** A Lua number as a 64-bit integer, truncated toward zero: NaN gives 0 and
        values beyond the range are clamped first, so no conversion is undefined. */
    inline int64_t toInteger (lua_Number n) noexcept
    {
        if (std::isnan (n))
            return 0;
        if (n >= 9223372036854775807.0)
            return std::numeric_limits<int64_t>::max();
        if (n <= -9223372036854775808.0)
            return std::numeric_limits<int64_t>::min();
        return (int64_t) n;
    }

    inline int64_t clampInteger (int64_t v, int64_t low, int64_t high) noexcept
    {
        return v < low ? low : (v > high ? high : v);
    }

    /** luaL_checknumber, truncated toward zero. */
    inline int64_t checkInteger (lua_State* L, int arg) { return toInteger (luaL_checknumber (L, arg)); }

    /** An integer argument passed on as a C int (clamped to its range). */
    inline int checkInt (lua_State* L, int arg) { return (int) clampInteger (checkInteger (L, arg), INT32_MIN, INT32_MAX); }

    /** A field of a libusb structure at a byte offset (no aliasing or enum
        loads of values the script wrote). */
    template <typename T>
    T readAt (const void* base, size_t offset)
    {
        T value;
        std::memcpy (&value, static_cast<const unsigned char*> (base) + offset, sizeof (T));
        return value;
    }

    template <typename T>
    void writeAt (void* base, size_t offset, T value)
    {
        std::memcpy (static_cast<unsigned char*> (base) + offset, &value, sizeof (T));
    }

    //==============================================================================
    /** Stores each function of the list (ended by an empty entry) into the
        table below the value on top of the stack, as a closure over that
        value; then pops the value. */
    void setUpvalueFunctions (lua_State* L, const luaL_Reg* functions);

    /** Pushes nil, the libusb name of the code and the code; returns 3. */
    int pushUsbError (lua_State* L, int code);

    /** Pushes a new record of the type. With a parent index (an absolute
        stack index, 0 for none) the record gets an environment table holding
        that value at index 1. The owner is held here when given. */
    Record* pushRecord (lua_State* L, RecordType type, void* pointer, Owner* owner, int parentIndex);

    /** Argument arg as a live record of the type, else the argument error. */
    Record* checkRecord (lua_State* L, int arg, RecordType type);

    /** Argument arg as a record of the type, released or not; null for
        anything else. Never raises. */
    Record* testRecord (lua_State* L, int arg, RecordType type);

    /** Argument 1 as a context: the state's default context when absent or
        nil (which must have been initialized in this state), else a live
        context record. */
    ContextOwner* getContextArg (lua_State* L);

    //==============================================================================
    /** Fills the module table on top of the stack with the numeric constants
        and the enumeration tables. */
    void registerUsbConstants (lua_State* L);

    /** Argument 2 of the calling closure (whose upvalue is the module table)
        as a descriptor type: a number, or a name of the module's
        descriptor_type table. */
    int checkDescriptorType (lua_State* L);

    //==============================================================================
    inline constexpr luaL_Reg noFunctions[] = { { nullptr, nullptr } };

    /** The methods, getters, setters and finaliser of one record type. */
    struct TypeFunctions
    {
        const luaL_Reg* methods;
        const luaL_Reg* getters;
        const luaL_Reg* setters;
        lua_CFunction gc;   // null for the types that release nothing
    };

    //==============================================================================
    struct TransferQueue;

    /** What the module keeps per Lua state, in a block of the registry. */
    struct StateData
    {
        int defaultInits;            // this state's initializations of the default context
        ContextOwner* defaultOwner;  // what default-context records of this state are made through
        TransferQueue* transfers;    // this state's transfers given back by libusb, and those in flight
    };

    StateData* stateData (lua_State* L);

    TransferQueue* createTransferQueue();
    void dropTransferQueue (TransferQueue* queue);

    /** Runs the callbacks of this state's transfers that libusb gave back,
        in order. Event handling and the synchronous transfers call it. */
    void deliverCompletions (lua_State* L);

    /** The module function alloc_transfer. */
    int allocTransfer (lua_State* L);

    /** How many transfers are in flight on a device handle record. */
    inline int transfersInFlight (const Record* handle) noexcept { return (int) (intptr_t) handle->detail; }

    /** A handle record is collected while transfers are in flight on it:
        they are cancelled and waited for, calling no Lua. False when libusb
        kept one, so that the handle must stay open. */
    bool drainTransfersOf (lua_State* L, Record* handle);

    //==============================================================================
    /** Pushes a configuration record (released until adoptParsedConfig). */
    Record* pushConfigRecord (lua_State* L, int parentIndex);

    /** The record owns a configuration of libusb's parser from now on. */
    void adoptParsedConfig (Record* record, libusb_config_descriptor* config);

    /** Pushes a descriptor record of the type (1, 2, 4 or 5) over a new
        zero-filled block of libusb's structure, with the first bytes of data
        over its fixed fields; the block is the record's parent. */
    void pushDescriptorOverBytes (lua_State* L, int descriptorType, const unsigned char* data, int count);

    /** Writes an error message with no position and raises it (setters). */
    int raiseFieldError (lua_State* L, const char* format, const char* field, int valueIndex);

    TypeFunctions deviceFunctions();
    TypeFunctions deviceHandleFunctions();
    TypeFunctions descriptorFunctions (RecordType type);
    TypeFunctions transferFunctions();

    /** Releases what a device or handle record holds (collection and the
        explicit release). */
    void releaseDevice (Record* r);
    void releaseDeviceHandle (Record* r);
}
