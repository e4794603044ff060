#include "lua_usb/TreskLuaUsbRecords.h"

namespace TreskLuaUsb
{
    TypeFunctions transferFunctions()
    {
        return { noFunctions, noFunctions, noFunctions, nullptr };
    }
}
