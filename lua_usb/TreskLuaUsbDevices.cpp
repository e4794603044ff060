#include "lua_usb/TreskLuaUsbRecords.h"
#include "lua_usb/TreskUsbBackend.h"

namespace TreskLuaUsb
{
    namespace
    {

        int collectDevice (lua_State* L)
        {
            auto* record = testRecord (L, 1, RecordType::device);
            if (record != nullptr && record->pointer != nullptr)
                releaseDevice (record);
            return 0;
        }

        int collectDeviceHandle (lua_State* L)
        {
            auto* record = testRecord (L, 1, RecordType::deviceHandle);
            if (record != nullptr && record->pointer != nullptr)
                releaseDeviceHandle (record);
            return 0;
        }
    }

    void releaseDevice (Record* r)
    {
        TreskUsbBackend::get().unrefDevice (static_cast<libusb_device*> (r->pointer));
        r->pointer = nullptr;
        if (auto* owner = r->owner)
        {
            r->owner = nullptr;
            owner->drop();
        }
    }

    void releaseDeviceHandle (Record* r)
    {
        TreskUsbBackend::get().close (static_cast<libusb_device_handle*> (r->pointer));
        r->pointer = nullptr;
        if (auto* owner = r->owner)
        {
            r->owner = nullptr;
            owner->drop();
        }
    }

    TypeFunctions deviceFunctions()
    {
        return { noFunctions, noFunctions, noFunctions, collectDevice };
    }

    TypeFunctions deviceHandleFunctions()
    {
        return { noFunctions, noFunctions, noFunctions, collectDeviceHandle };
    }
}
