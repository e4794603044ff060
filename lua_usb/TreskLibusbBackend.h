#pragma once

#include "lua_usb/TreskUsbBackend.h"

/** The backend of the program: each member calls the libusb function of its
    name. */
class TreskLibusbBackend final : public TreskUsbBackend
{
public:
    int init (libusb_context** context) override;
    void exit (libusb_context* context) override;
    ssize_t getDeviceList (libusb_context* context, libusb_device*** list) override;
    void freeDeviceList (libusb_device** list, int unrefDevices) override;
    void unrefDevice (libusb_device* device) override;
    int getDeviceDescriptor (libusb_device* device, libusb_device_descriptor* descriptor) override;
    int open (libusb_device* device, libusb_device_handle** handle) override;
    void close (libusb_device_handle* handle) override;
    int handleEventsTimeoutCompleted (libusb_context* context, timeval* timeout, int* completed) override;
    const libusb_pollfd** getPollfds (libusb_context* context) override;
    void freePollfds (const libusb_pollfd** pollfds) override;
    int pollfdsHandleTimeouts (libusb_context* context) override;
    int setOption (libusb_context* context, libusb_option option, int value) override;
};
