#include "lua_api/TreskLuaObjectWrapper.h"
