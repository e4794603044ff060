#include "lua_usb/TreskLuaUsbRecords.h"

namespace TreskLuaUsb
{
    TypeFunctions descriptorFunctions (RecordType)
    {
        return { noFunctions, noFunctions, noFunctions, nullptr };
    }
}
