#pragma once

#include <libusb-1.0/libusb.h>

#include <sys/types.h>

/** Every libusb call of the `usb` module goes through this interface, one
    member per libusb function. The process-wide slot holds the forwarder to
    the real libusb unless a scoped override is installed (tests install a
    scripted backend that hands out tokens for contexts and devices).

    The slot needs no installation: the forwarder is the default, so every
    program that opens a panel has a working module. */
class TreskUsbBackend
{
public:
    virtual ~TreskUsbBackend() = default;

    virtual int init (libusb_context** context) = 0;
    virtual void exit (libusb_context* context) = 0;
    virtual ssize_t getDeviceList (libusb_context* context, libusb_device*** list) = 0;
    virtual void freeDeviceList (libusb_device** list, int unrefDevices) = 0;
    virtual void unrefDevice (libusb_device* device) = 0;
    virtual int getDeviceDescriptor (libusb_device* device, libusb_device_descriptor* descriptor) = 0;
    virtual int open (libusb_device* device, libusb_device_handle** handle) = 0;
    virtual void close (libusb_device_handle* handle) = 0;
    virtual int handleEventsTimeoutCompleted (libusb_context* context, timeval* timeout, int* completed) = 0;
    virtual const libusb_pollfd** getPollfds (libusb_context* context) = 0;
    virtual void freePollfds (const libusb_pollfd** pollfds) = 0;
    virtual int pollfdsHandleTimeouts (libusb_context* context) = 0;
    /** libusb_set_option with one integer value (the log level). */
    virtual int setOption (libusb_context* context, libusb_option option, int value) = 0;

    /** The installed backend: the scoped override, else the real libusb. */
    static TreskUsbBackend& get();

    /** Installs a backend for the lifetime of this object, then puts the
        previous one back. The backend must outlive every Lua state that used
        the module meanwhile (closing a state releases its records). */
    class ScopedOverride
    {
    public:
        explicit ScopedOverride (TreskUsbBackend& replacement);
        ~ScopedOverride();

        ScopedOverride (const ScopedOverride&) = delete;
        ScopedOverride& operator= (const ScopedOverride&) = delete;

    private:
        TreskUsbBackend* previous;
    };
};
