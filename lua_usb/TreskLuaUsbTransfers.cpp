/*
 * Lets Lua scripts allocate, fill, submit, cancel and free libusb transfers, and runs their
 * callbacks on the Lua state that owns them. A submitted transfer is pinned in the registry and
 * marked in flight. When libusb completes it, on whichever thread handles events, the completion
 * function only appends it to the state's queue under a mutex and touches no Lua. The owning state
 * later empties that queue in deliverCompletions, which first returns each transfer to the script
 * and then calls its function. Collecting a transfer or its handle in mid-flight goes through
 * drain, which cancels and waits. Fields are refused for writing while a transfer is in flight,
 * since libusb is using the structure then.
 */
#include "lua_usb/TreskLuaUsbRecords.h"
#include "lua_usb/TreskUsbBackend.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <deque>
#include <mutex>
#include <vector>

namespace TreskLuaUsb
{
    struct TransferInfo;

    /** A Lua state's transfers: those in flight, and those libusb gave back
        whose callbacks have not run yet. libusb gives a transfer back inside
        whichever event handling completes it, on any thread (the default
        context is shared by every panel); the callback then waits here until
        the transfer's own state handles events. */
    struct TransferQueue
    {
        std::mutex mutex;
        std::deque<TransferInfo*> givenBack;   // guarded by the mutex
        // Entries do not own their transfers. endFlight takes an entry out when the flight is
        // over, and drain does so when it gives up on one.
        std::vector<TransferInfo*> inFlight;   // the state's own thread only
        std::atomic<int> holders { 1 };        // the state and each transfer

        // Gives up one hold, and the last one deletes the queue, so the caller must not touch it
        // afterwards. Counting lets the state and its transfers be finalised in either order when
        // the Lua state closes.
        void drop()
        {
            if (--holders == 0)
                delete this;
        }
    };

    /** What the module keeps of a transfer beside libusb's structure (its
        user_data while submitted). */
    struct TransferInfo
    {
        // Freed by releaseTransfer together with this block; the record's pointer field names the
        // same structure.
        libusb_transfer* transfer = nullptr;
        TransferQueue* queue = nullptr;
        int reference = LUA_NOREF;          // holds the record while in flight
        // Stays true after givenBack turns true, until the callback is about to run. In that gap
        // libusb is finished with the transfer, but the script still may not write, free or
        // resubmit it.
        bool inFlight = false;              // submitted, callback not yet run
        bool givenBack = false;             // guarded by the queue's mutex
        // A plain pointer into Lua memory. The record stays alive because the transfer's
        // environment holds it under dev_handle, and setDevHandle refuses to replace it during a
        // flight.
        Record* handle = nullptr;           // while in flight
        ContextOwner* context = nullptr;    // held while in flight
    };

    namespace
    {
        // 16 * 1024 * 1024 bytes. This bounds a buffer requested by size; one given as a string is
        // bounded by the range of an int instead.
        constexpr int maxBufferLength = 16777216;

        // Transfers that libusb never gave back when their state closed: it may
        // still write to them, so they are kept (with their queues) for good,
        // past the program's static destructors too.
        std::mutex keptMutex;
        // A reference to a heap vector that is not deleted, so no static destructor runs for it at
        // program exit.
        std::vector<TransferInfo*>& keptTransfers = *new std::vector<TransferInfo*>();

        // Only its address matters. As a light userdata key it cannot equal any of the string keys
        // in the same environment table.
        char callbackFunctionKey;   // the transfer environment's key of the callback function

        // Called by libusb inside event handling, possibly on another state's thread, so it must
        // not use Lua or the inFlight list. The flag and the queue entry change under one lock, so
        // nobody sees one without the other.
        void LIBUSB_CALL transferCompleted (libusb_transfer* transfer)
        {
            auto* info = static_cast<TransferInfo*> (transfer->user_data);
            const std::lock_guard<std::mutex> lock (info->queue->mutex);
            info->givenBack = true;
            info->queue->givenBack.push_back (info);
        }

        // Takes the lock because transferCompleted may be setting the flag on another thread at
        // this moment.
        bool isGivenBack (TransferInfo* info)
        {
            const std::lock_guard<std::mutex> lock (info->queue->mutex);
            return info->givenBack;
        }

        // Finds the entry by a linear search and does nothing when it is absent. Call it on the
        // state's own thread, as the list has no lock.
        void removeFromFlight (TransferInfo* info)
        {
            auto& flying = info->queue->inFlight;
            for (size_t i = 0; i < flying.size(); ++i)
                if (flying[i] == info)
                {
                    flying.erase (flying.begin() + (std::ptrdiff_t) i);
                    break;
                }
        }

        /** The transfer is the script's again. */
        void endFlight (lua_State* L, TransferInfo* info)
        {
            removeFromFlight (info);
            info->inFlight = false;
            // The handle record stores its count of flights in its detail pointer: with two
            // transfers flying, 2 becomes 1 here.
            if (info->handle != nullptr)
                info->handle->detail = (void*) (intptr_t) (transfersInFlight (info->handle) - 1);
            info->handle = nullptr;
            if (auto* context = info->context)
            {
                // Cleared before the drop, because dropping the last hold finishes the owner and
                // the pointer must not outlive it.
                info->context = nullptr;
                context->drop();
            }
            // From here the registry no longer keeps the record alive. A caller that goes on using
            // it needs it on the stack: submitTransfer has it as argument 1, and
            // deliverCompletions pushes it beforehand.
            luaL_unref (L, LUA_REGISTRYINDEX, info->reference);
            info->reference = LUA_NOREF;
        }

        /** Cancels a transfer in flight and handles events (at most a second)
            until libusb gives it back; calls no Lua. False when it did not:
            the transfer is then kept. */
        bool drain (lua_State* L, TransferInfo* info)
        {
            if (! info->inFlight)
                return true;

            auto& usb = TreskUsbBackend::get();
            // A transfer that is already back only waits for its callback, so there is nothing to
            // cancel and the loop below is skipped.
            bool back = isGivenBack (info);
            if (! back)
                usb.cancelTransfer (info->transfer);

            // Cancelling only asks libusb to stop; the transfer still comes back through
            // transferCompleted, which needs events to be handled. The steady clock keeps the
            // limit independent of changes to the system time.
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (1);
            while (! back && std::chrono::steady_clock::now() < deadline)
            {
                // 100000 microseconds, a tenth of a second, so the deadline is checked about ten
                // times even when no event arrives. Other transfers completing in these rounds are
                // merely queued, which is why no Lua runs here.
                timeval wait { 0, 100000 };
                usb.handleEventsTimeoutCompleted (info->context != nullptr ? info->context->context : nullptr, &wait, nullptr);
                back = isGivenBack (info);
            }

            if (! back)
            {
                // The handle's count is deliberately not lowered and the context's hold is not
                // dropped: libusb still uses both. The count is what later makes drainTransfersOf
                // answer false for that handle.
                removeFromFlight (info);
                info->handle = nullptr;
                const std::lock_guard<std::mutex> lock (keptMutex);
                keptTransfers.push_back (info);
                return false;
            }

            {
                // The callback will not run for a drained transfer. Its entry has to leave the
                // queue, or deliverCompletions would later pop a pointer to a block that
                // collectTransfer has deleted.
                const std::lock_guard<std::mutex> lock (info->queue->mutex);
                auto& queue = info->queue->givenBack;
                for (auto i = queue.begin(); i != queue.end(); ++i)
                    if (*i == info)
                    {
                        queue.erase (i);
                        break;
                    }
            }

            endFlight (L, info);
            return true;
        }

        // Needs a transfer that is not in flight. The null pointer makes later method calls fail
        // in checkRecord and lets collectTransfer return early, so an explicit free followed by
        // collection releases once. The queue is dropped before the block that names it is
        // deleted. The buffer is left to Lua, which owns it.
        void releaseTransfer (Record* r)
        {
            auto* info = static_cast<TransferInfo*> (r->detail);
            TreskUsbBackend::get().freeTransfer (static_cast<libusb_transfer*> (r->pointer));
            r->pointer = nullptr;
            r->detail = nullptr;
            info->queue->drop();
            delete info;
        }

        /** Runs the callback of the transfer record at the index. */
        void runCallback (lua_State* L, int recordIndex, TransferInfo* info)
        {
            // The index of the record must be absolute, since values are pushed on top of it
            // before it is used. Everything pushed here is removed by returning to this height.
            const int base = lua_gettop (L);
            lua_getfenv (L, recordIndex);
            const int env = lua_gettop (L);
            lua_getfield (L, env, "callback");
            if (! lua_isthread (L, -1))
            {
                lua_settop (L, base);
                return;
            }

            // The coroutine stays on this stack while it runs: the callback may
            // write another one. One that is busy (its own callback handles
            // events) leaves the call to a fresh thread.
            auto* co = lua_tothread (L, -1);
            lua_Debug active;
            // The coroutine is idle when its status is 0, it holds just the function and the
            // record that setCallback put there, and it has no active call. Copies are pushed so
            // that the originals at 1 and 2 remain for the next completion.
            if (lua_status (co) == 0 && lua_gettop (co) == 2 && lua_getstack (co, 0, &active) == 0)
            {
                lua_pushvalue (co, 1);
                lua_pushvalue (co, 2);
            }
            else
            {
                // The new thread stays on this stack, which keeps it from being collected. The
                // function comes from the environment's second entry, because the busy coroutine's
                // stack cannot be relied on.
                co = lua_newthread (L);
                lua_pushlightuserdata (L, &callbackFunctionKey);
                lua_rawget (L, env);
                lua_pushvalue (L, recordIndex);
                lua_xmove (L, co, 2);
            }

            auto* t = info->transfer;
            lua_checkstack (co, 2);
            // The direction bit decides the second argument: endpoint 0x81 gives the received
            // bytes as a string, endpoint 0x02 gives the number of bytes sent.
            if ((t->endpoint & LIBUSB_ENDPOINT_IN) != 0)
            {
                int length = t->actual_length;
                if (length < 0 || t->buffer == nullptr)
                    length = 0;
                // Never reads past the buffer: with a length of 512, an actual_length of 64 passes
                // 64 bytes and one of 600 would pass 512.
                if (length > t->length)
                    length = t->length;
                lua_pushlstring (co, reinterpret_cast<const char*> (t->buffer), (size_t) length);
            }
            else
            {
                lua_pushinteger (co, t->actual_length);
            }

            // The two arguments are the record and the data. An error is printed and goes no
            // further, so that one failing callback does not stop the delivery of the others. The
            // callback may free or resubmit its transfer, so neither the info nor the structure is
            // read after this call.
            if (lua_pcall (co, 2, 0, 0) != 0)
            {
                if (auto* message = lua_tostring (co, -1))
                    std::fprintf (stderr, "%s\n", message);
                else
                    std::fprintf (stderr, "(error object is a %s value)\n", luaL_typename (co, -1));
                lua_pop (co, 1);
            }

            lua_settop (L, base);
        }

        TransferInfo* infoOf (Record* r) { return static_cast<TransferInfo*> (r->detail); }
        libusb_transfer* transferOf (Record* r) { return static_cast<libusb_transfer*> (r->pointer); }

        // Uses lua_error rather than luaL_error, so the message carries no source position, like
        // those of raiseFieldError.
        int refuseInFlight (lua_State* L, const char* field)
        {
            lua_pushfstring (L, "field %s cannot be written while the transfer is in flight", field);
            return lua_error (L);
        }

        //==============================================================================
        // Methods

        int freeTransfer (lua_State* L)
        {
            auto* record = checkRecord (L, 1, RecordType::transfer);
            if (infoOf (record)->inFlight)
                return luaL_argerror (L, 1, "transfer is in flight");

            releaseTransfer (record);
            return 0;
        }

        // Returns true, or nil with the name and code of the libusb error; a transfer already in
        // flight answers busy without reaching libusb. A missing or released handle raises an
        // argument error instead.
        int submitTransfer (lua_State* L)
        {
            auto* record = checkRecord (L, 1, RecordType::transfer);
            auto* info = infoOf (record);
            auto* t = transferOf (record);
            if (info->inFlight)
                return pushUsbError (L, LIBUSB_ERROR_BUSY);

            // Fixes the stack layout: the record at 1, its environment at 2, the handle at 3. The
            // handle is judged by its record, since the raw pointer in the structure does not
            // change when the handle is closed.
            lua_settop (L, 1);
            lua_getfenv (L, 1);
            lua_getfield (L, 2, "dev_handle");
            auto* handle = testRecord (L, 3, RecordType::deviceHandle);
            if (handle == nullptr || t->dev_handle == nullptr)   // libusb would end the process
                return luaL_argerror (L, 1, "transfer has no dev_handle");
            if (! isLive (handle))
                return luaL_argerror (L, 1, releasedText);

            // Held until its callback ran, so that dropping it is safe.
            lua_pushvalue (L, 1);
            // The one step here that can raise a Lua error comes before any bookkeeping, so a
            // failure leaves the transfer untouched. All the bookkeeping then precedes the submit
            // call, because another thread may complete the transfer before that call returns.
            info->reference = luaL_ref (L, LUA_REGISTRYINDEX);
            info->inFlight = true;
            info->givenBack = false;
            info->handle = handle;
            handle->detail = (void*) (intptr_t) (transfersInFlight (handle) + 1);
            // Holding the context's owner postpones its libusb exit until this flight has ended,
            // even if the script releases the context meanwhile.
            info->context = static_cast<ContextOwner*> (handle->owner);
            if (info->context != nullptr)
                info->context->hold();
            info->queue->inFlight.push_back (info);

            t->callback = transferCompleted;
            t->user_data = info;
            t->flags &= (uint8_t) ~(LIBUSB_TRANSFER_FREE_BUFFER | LIBUSB_TRANSFER_FREE_TRANSFER);

            const int result = TreskUsbBackend::get().submitTransfer (t);
            if (result != 0)
            {
                // libusb did not take the transfer, so no completion will come; the flight is
                // undone at once and the script can correct the fields and try again.
                endFlight (L, info);
                return pushUsbError (L, result);
            }

            lua_pushboolean (L, 1);
            return 1;
        }

        // Success means only that the request was accepted. The transfer remains in flight until
        // libusb gives it back, and its callback still runs.
        int cancelTransfer (lua_State* L)
        {
            auto* record = checkRecord (L, 1, RecordType::transfer);
            if (! infoOf (record)->inFlight)
            {
                // A closed handle that the transfer still names never reaches libusb.
                lua_settop (L, 1);
                lua_getfenv (L, 1);
                lua_getfield (L, 2, "dev_handle");
                auto* handle = testRecord (L, 3, RecordType::deviceHandle);
                if (handle != nullptr && ! isLive (handle))
                    return pushUsbError (L, LIBUSB_ERROR_NOT_FOUND);
            }

            const int result = TreskUsbBackend::get().cancelTransfer (transferOf (record));
            if (result != 0)
                return pushUsbError (L, result);
            lua_pushboolean (L, 1);
            return 1;
        }

        // The finaliser. A flying transfer is referenced from the registry, so it is met here in
        // flight only when the whole state closes. Records whose allocation failed or that were
        // freed earlier have a null pointer and need nothing.
        int collectTransfer (lua_State* L)
        {
            auto* record = testRecord (L, 1, RecordType::transfer);
            if (record == nullptr || record->pointer == nullptr)
                return 0;

            if (infoOf (record)->inFlight && ! drain (L, infoOf (record)))
            {
                // Neither the structure nor its info may be freed now. Clearing the record
                // detaches it, and the info keeps its hold on the queue, which transferCompleted
                // would still use.
                record->pointer = nullptr;   // libusb still has it
                record->detail = nullptr;
                return 0;
            }

            releaseTransfer (record);
            return 0;
        }

        const luaL_Reg transferMethods[] =
        {
            { "free", freeTransfer }, { "submit", submitTransfer }, { "cancel", cancelTransfer }, { nullptr, nullptr },
        };

        //==============================================================================
        // Fields

        /** The environment's value under the key (no record test). */
        int getEnvironmentField (lua_State* L, const char* key)
        {
            // Checks the type alone, so these two fields can be read even after the transfer was
            // freed. The callback field yields the coroutine made by setCallback, not the
            // function.
            luaL_checkudata (L, 1, registryKey (RecordType::transfer));
            lua_getfenv (L, 1);
            lua_getfield (L, -1, key);
            return 1;
        }

        int getDevHandle (lua_State* L) { return getEnvironmentField (L, "dev_handle"); }
        int getCallback (lua_State* L)  { return getEnvironmentField (L, "callback"); }

        enum class Width { u8, u32, i32 };

        // One function is instantiated per field. The unsigned 32-bit case is pushed as a
        // lua_Number because lua_Integer may be 32 bits wide, where 4294967295 would turn
        // negative.
        template <size_t offset, Width width>
        int getNumber (lua_State* L)
        {
            auto* t = transferOf (checkRecord (L, 1, RecordType::transfer));
            switch (width)
            {
                case Width::u8:  lua_pushinteger (L, readAt<uint8_t> (t, offset)); break;
                case Width::u32: lua_pushnumber (L, (lua_Number) readAt<uint32_t> (t, offset)); break;
                case Width::i32: lua_pushinteger (L, readAt<int32_t> (t, offset)); break;
            }
            return 1;
        }

        // The setters pass an index into this list, as a string literal cannot be a template
        // argument. The order must match the indices used in transferSetters.
        constexpr const char* numberFieldNames[] = { "flags", "endpoint", "type", "timeout", "status", "actual_length" };

        // Numeric strings are accepted too, as lua_isnumber allows them. The value is truncated
        // toward zero and then wrapped to the field's width, not clamped: 300 becomes 44 in a byte
        // field, and -1 becomes 4294967295 in timeout.
        template <int name, size_t offset, Width width, uint8_t keptBits = 0xff>
        int setNumber (lua_State* L)
        {
            if (! lua_isnumber (L, 2))
                return raiseFieldError (L, "invalid value for field %s (number expected, got %s)", numberFieldNames[name], 2);

            // libusb reads these while it holds the transfer, and writes the
            // status and length when it gives it back (on whichever thread
            // handles the events).
            auto* record = checkRecord (L, 1, RecordType::transfer);
            if (infoOf (record)->inFlight)
                return refuseInFlight (L, numberFieldNames[name]);

            auto* t = transferOf (record);
            const auto value = toInteger (lua_tonumber (L, 2));
            switch (width)
            {
                case Width::u8:  writeAt (t, offset, (uint8_t) ((uint8_t) value & keptBits)); break;
                case Width::u32: writeAt (t, offset, (uint32_t) value); break;
                case Width::i32: writeAt (t, offset, (int32_t) (uint32_t) value); break;
            }
            return 0;
        }

        // Gives a copy of the full buffer length, not just the actual_length bytes that were
        // transferred. No buffer gives nil, while an empty one gives an empty string.
        int getBuffer (lua_State* L)
        {
            auto* t = transferOf (checkRecord (L, 1, RecordType::transfer));
            if (t->buffer == nullptr)
                lua_pushnil (L);
            else
                lua_pushlstring (L, reinterpret_cast<const char*> (t->buffer), (size_t) (t->length > 0 ? t->length : 0));
            return 1;
        }

        int setDevHandle (lua_State* L)
        {
            // testRecord accepts released handles as well, so liveness is tested separately below
            // and gets its own message.
            auto* handle = testRecord (L, 2, RecordType::deviceHandle);
            if (handle == nullptr)
                return raiseFieldError (L, "invalid value for field %s (device_handle expected, got %s)", "dev_handle", 2);

            auto* record = checkRecord (L, 1, RecordType::transfer);
            if (infoOf (record)->inFlight)
                return refuseInFlight (L, "dev_handle");
            if (! isLive (handle))
                return luaL_argerror (L, 2, releasedText);

            // The environment entry keeps the handle record from being collected while the
            // structure holds its raw pointer. Both must change together, since submitTransfer
            // checks the first and libusb uses the second.
            lua_getfenv (L, 1);
            lua_pushvalue (L, 2);
            lua_setfield (L, -2, "dev_handle");
            transferOf (record)->dev_handle = static_cast<libusb_device_handle*> (handle->pointer);
            return 0;
        }

        // Prepares a coroutine holding the function and the record, which runCallback reuses for
        // each completion. Record, environment and coroutine refer to each other, but purely
        // through Lua values, so the collector can still free the cycle.
        int setCallback (lua_State* L)
        {
            if (! lua_isfunction (L, 2))
                return raiseFieldError (L, "invalid value for field %s (function expected, got %s)", "callback", 2);

            auto* record = checkRecord (L, 1, RecordType::transfer);
            if (infoOf (record)->inFlight)
                return refuseInFlight (L, "callback");

            lua_settop (L, 2);
            lua_getfenv (L, 1);                          // 3
            auto* co = lua_newthread (L);                // 4
            lua_pushvalue (L, 2);
            lua_pushvalue (L, 1);
            lua_xmove (L, co, 2);                        // the coroutine holds: function, record
            lua_setfield (L, 3, "callback");
            // A second reference to the bare function, for the fresh thread that runCallback makes
            // when the coroutine is busy.
            lua_pushlightuserdata (L, &callbackFunctionKey);
            lua_pushvalue (L, 2);
            lua_rawset (L, 3);

            auto* t = transferOf (record);
            t->user_data = infoOf (record);
            t->callback = transferCompleted;
            return 0;
        }

        // A string is copied, because libusb may write into the buffer and Lua strings must not
        // change; a number gives that many zero bytes. The actual type decides, without
        // conversion: 64 makes a buffer of 64 bytes, while "64" makes one of two bytes.
        int setBuffer (lua_State* L)
        {
            auto* record = checkRecord (L, 1, RecordType::transfer);
            if (infoOf (record)->inFlight)
                return refuseInFlight (L, "buffer");

            size_t length = 0;
            const char* bytes = nullptr;
            if (lua_type (L, 2) == LUA_TSTRING)
            {
                bytes = lua_tolstring (L, 2, &length);
            }
            else if (lua_type (L, 2) == LUA_TNUMBER)
            {
                const auto size = toInteger (lua_tonumber (L, 2));
                if (size < 0 || size > maxBufferLength)
                {
                    lua_pushfstring (L, "invalid value for field buffer (0 to %d expected, got ", maxBufferLength);
                    // The size may exceed an int, which is all that the %d of lua_pushfstring
                    // takes, so it is formatted separately and joined to the text.
                    char number[32];
                    std::snprintf (number, sizeof (number), "%lld)", (long long) size);
                    lua_pushstring (L, number);
                    lua_concat (L, 2);
                    return lua_error (L);
                }
                length = (size_t) size;
            }
            else
            {
                return raiseFieldError (L, "invalid value for field %s (string or number expected, got %s)", "buffer", 2);
            }

            // The structure stores the length as an int, so a longer string could not be
            // represented.
            if (length > (size_t) INT32_MAX)
                return raiseFieldError (L, "invalid value for field %s (a shorter string expected, got a longer %s)", "buffer", 2);

            // The string stays at index 2, which keeps bytes valid while the allocation of the new
            // block may run the collector.
            lua_settop (L, 2);
            lua_getfenv (L, 1);
            auto* block = static_cast<unsigned char*> (lua_newuserdata (L, length));
            if (bytes != nullptr)
                std::memcpy (block, bytes, length);
            else
                std::memset (block, 0, length);
            // The environment owns the block, and the structure only points to it. Storing it
            // first means that a memory error raised here leaves the structure with its old block,
            // which the environment still holds.
            lua_setfield (L, 3, "buffer");

            auto* t = transferOf (record);
            t->buffer = block;
            t->length = (int) length;
            return 0;
        }

        // libusb_free_transfer also honours the free-buffer flag, so masking at submission alone
        // would not be enough: it would pass Lua's memory to free. With both bits removed, writing
        // 15 to flags stores 9.
        constexpr uint8_t ownFlags = (uint8_t) ~(LIBUSB_TRANSFER_FREE_BUFFER | LIBUSB_TRANSFER_FREE_TRANSFER);

        const luaL_Reg transferGetters[] =
        {
            { "dev_handle", getDevHandle },
            { "flags", getNumber<offsetof (libusb_transfer, flags), Width::u8> },
            { "endpoint", getNumber<offsetof (libusb_transfer, endpoint), Width::u8> },
            { "type", getNumber<offsetof (libusb_transfer, type), Width::u8> },
            { "timeout", getNumber<offsetof (libusb_transfer, timeout), Width::u32> },
            { "status", getNumber<offsetof (libusb_transfer, status), Width::i32> },
            { "actual_length", getNumber<offsetof (libusb_transfer, actual_length), Width::i32> },
            { "callback", getCallback },
            { "buffer", getBuffer },
            { nullptr, nullptr },
        };

        // The first template argument of each number setter is its position in numberFieldNames
        // and is used only in error messages.
        const luaL_Reg transferSetters[] =
        {
            { "dev_handle", setDevHandle },
            // The flags that would hand the record's buffer and transfer to libusb are masked.
            { "flags", setNumber<0, offsetof (libusb_transfer, flags), Width::u8, ownFlags> },
            { "endpoint", setNumber<1, offsetof (libusb_transfer, endpoint), Width::u8> },
            { "type", setNumber<2, offsetof (libusb_transfer, type), Width::u8> },
            { "timeout", setNumber<3, offsetof (libusb_transfer, timeout), Width::u32> },
            { "status", setNumber<4, offsetof (libusb_transfer, status), Width::i32> },
            { "actual_length", setNumber<5, offsetof (libusb_transfer, actual_length), Width::i32> },
            { "callback", setCallback },
            { "buffer", setBuffer },
            { nullptr, nullptr },
        };
    }

    //==============================================================================
    TypeFunctions transferFunctions()
    {
        return { transferMethods, transferGetters, transferSetters, collectTransfer };
    }

    // The new queue starts with one hold, the state's own, which dropTransferQueue gives up.
    TransferQueue* createTransferQueue()
    {
        return new TransferQueue();
    }

    void dropTransferQueue (TransferQueue* queue)
    {
        queue->drop();
    }

    // Takes an optional count of isochronous packets, 0 when absent or nil; a fraction is cut, so
    // 3.7 means 3. Returns the record, or nil and a message when libusb cannot allocate.
    int allocTransfer (lua_State* L)
    {
        int packets = 0;
        if (! lua_isnoneornil (L, 1))
        {
            const auto n = checkInteger (L, 1);
            if (n < 0 || n > 65535)   // libusb ends the process on a negative count
            {
                char text[64];
                std::snprintf (text, sizeof (text), "0 to 65535 expected, got %lld", (long long) n);
                return luaL_argerror (L, 1, text);
            }
            packets = (int) n;
        }

        // The record and its table come first because creating them can raise. With a null pointer
        // the finaliser ignores the record, whereas a structure allocated earlier would leak. The
        // new table also replaces the default environment, which records would otherwise share.
        auto* record = pushRecord (L, RecordType::transfer, nullptr, nullptr, 0);
        lua_newtable (L);
        lua_setfenv (L, -2);

        auto* queue = stateData (L)->transfers;
        auto* t = TreskUsbBackend::get().allocTransfer (packets);
        if (t == nullptr)
        {
            lua_pushnil (L);
            lua_pushliteral (L, "allocation error");
            return 2;
        }

        auto* info = new TransferInfo();
        info->transfer = t;
        info->queue = queue;
        // The hold that releaseTransfer gives back, so the queue outlives each transfer that
        // points to it.
        ++queue->holders;
        record->pointer = t;
        record->detail = info;
        return 1;
    }

    void deliverCompletions (lua_State* L)
    {
        auto* data = stateData (L);
        if (data == nullptr || data->transfers == nullptr)
            return;

        auto* queue = data->transfers;
        for (;;)
        {
            TransferInfo* info = nullptr;
            {
                // The lock covers only the removal of one entry. The callback may handle events
                // itself, which enters transferCompleted and locks this same mutex; holding it
                // across the call would deadlock.
                const std::lock_guard<std::mutex> lock (queue->mutex);
                if (queue->givenBack.empty())
                    return;
                info = queue->givenBack.front();
                queue->givenBack.pop_front();
            }

            // Pushed before endFlight drops the registry reference, which may be the last one. The
            // flight ends before the callback runs, so the callback can write fields, resubmit or
            // free the transfer.
            lua_rawgeti (L, LUA_REGISTRYINDEX, info->reference);
            endFlight (L, info);
            runCallback (L, lua_gettop (L), info);
            lua_pop (L, 1);
        }
    }

    bool drainTransfersOf (lua_State* L, Record* handle)
    {
        auto* data = stateData (L);
        if (data == nullptr || data->transfers == nullptr)
            return true;

        // drain changes the inFlight list, so the search starts afresh after each one instead of
        // continuing an iteration. Both outcomes of drain remove the entry, so the loop ends,
        // after about a second at worst for each transfer.
        bool allBack = true;
        for (;;)
        {
            TransferInfo* next = nullptr;
            for (auto* info : data->transfers->inFlight)
                if (info->handle == handle)
                {
                    next = info;
                    break;
                }

            // One that libusb kept still counts on the handle.
            if (next == nullptr)
                return allBack && transfersInFlight (handle) == 0;

            if (! drain (L, next))
                allBack = false;
        }
    }
}
