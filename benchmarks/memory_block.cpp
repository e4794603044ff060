// A Lua table of byte values read into each script block class (the
// framework's MemoryBlock as scripts see it, and TreskLuaMemoryBlock). The
// argument is the number of values; the cost per byte should not grow with
// it (items per second counts bytes).
#include <benchmark/benchmark.h>

extern "C"
{
#include <lua.h>
#include <lauxlib.h>
#include <lualib.h>
}

#include <luabind/luabind.hpp>

#include "lua/TreskLuaMemoryBlock.h"
#include "lua_api/LMemoryBlock.h"

namespace
{
    void BM_MemoryBlockFromTable (benchmark::State& state)
    {
        const auto count = (int) state.range (0);

        auto* L = luaL_newstate();
        luaL_openlibs (L);
        luabind::open (L);

        {
            lua_createtable (L, count, 0);
            for (int i = 1; i <= count; ++i)
            {
                lua_pushnumber (L, (lua_Number) ((i * 7) & 0xff));
                lua_rawseti (L, -2, i);
            }

            const luabind::object table (luabind::from_stack (L, -1));
            lua_pop (L, 1);

            size_t total = 0;
            for (auto _ : state)
            {
                const LMemoryBlock block (table);
                const TreskLuaMemoryBlock own (table);
                total += block.getSize() + (size_t) own.getSize();
                benchmark::DoNotOptimize (total);
            }

            state.SetItemsProcessed ((int64_t) state.iterations() * 2 * count);
        }

        lua_close (L);
    }
}

BENCHMARK (BM_MemoryBlockFromTable)->Arg (1024)->Arg (65536);
