/*
 * Turns a script's data handle and byte count into an address for native calls, measuring the
 * block at that moment, and registers the handle's class.
 */
#include "lua_api/LMemoryBlockData.h"

#include <luabind/luabind.hpp>

#include "lua_api/TreskLuaArguments.h"

void* LMemoryBlockData::addressFor (const LMemoryBlockData* handle, double numBytes, const char* where)
{
    const auto available = handle != nullptr ? handle->getSize() : (size_t) 0;
    // A nil handle counts as zero bytes, so asking it for 1 byte fails here.
    const auto count = TreskLuaArgs::checked (numBytes, 0, (int64_t) available, where, "size");

    if (handle == nullptr || count == 0)
        return nullptr;

    return handle->getAddress();
}

void LMemoryBlockData::wrapForLua (lua_State* L)
{
    using namespace luabind;

    TreskLuaArgs::installErrorHandler();

    module (L)
    [
        class_<LMemoryBlockData> ("MemoryBlockData")
    ];
}
