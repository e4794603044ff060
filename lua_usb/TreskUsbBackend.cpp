/*
 * Hands out the process-wide backend from one atomic slot, where null selects the libusb
 * forwarder; nested overrides each restore what they displaced, so they must end in reverse order.
 */
#include "lua_usb/TreskUsbBackend.h"

#include "lua_usb/TreskLibusbBackend.h"

#include <atomic>

namespace
{
    std::atomic<TreskUsbBackend*> overrideSlot { nullptr };
}

TreskUsbBackend& TreskUsbBackend::get()
{
    if (auto* installed = overrideSlot.load())
        return *installed;

    static TreskLibusbBackend libusb;
    return libusb;
}

TreskUsbBackend::ScopedOverride::ScopedOverride (TreskUsbBackend& replacement)
    : previous (overrideSlot.exchange (&replacement))
{
}

TreskUsbBackend::ScopedOverride::~ScopedOverride()
{
    overrideSlot.store (previous);
}
