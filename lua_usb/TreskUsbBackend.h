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

    virtual libusb_device* refDevice (libusb_device* device) = 0;
    virtual uint8_t getBusNumber (libusb_device* device) = 0;
    virtual uint8_t getDeviceAddress (libusb_device* device) = 0;
    virtual int getMaxPacketSize (libusb_device* device, unsigned char endpoint) = 0;
    virtual int getMaxIsoPacketSize (libusb_device* device, unsigned char endpoint) = 0;
    virtual int getActiveConfigDescriptor (libusb_device* device, libusb_config_descriptor** config) = 0;
    virtual int getConfigDescriptor (libusb_device* device, uint8_t index, libusb_config_descriptor** config) = 0;
    virtual int getConfigDescriptorByValue (libusb_device* device, uint8_t value, libusb_config_descriptor** config) = 0;
    virtual void freeConfigDescriptor (libusb_config_descriptor* config) = 0;

    virtual libusb_device* getDevice (libusb_device_handle* handle) = 0;
    virtual int getConfiguration (libusb_device_handle* handle, int* configuration) = 0;
    virtual int setConfiguration (libusb_device_handle* handle, int configuration) = 0;
    virtual int claimInterface (libusb_device_handle* handle, int interfaceNumber) = 0;
    virtual int releaseInterface (libusb_device_handle* handle, int interfaceNumber) = 0;
    virtual int setInterfaceAltSetting (libusb_device_handle* handle, int interfaceNumber, int alternateSetting) = 0;
    virtual int clearHalt (libusb_device_handle* handle, unsigned char endpoint) = 0;
    virtual int resetDevice (libusb_device_handle* handle) = 0;
    virtual int kernelDriverActive (libusb_device_handle* handle, int interfaceNumber) = 0;
    virtual int detachKernelDriver (libusb_device_handle* handle, int interfaceNumber) = 0;
    virtual int attachKernelDriver (libusb_device_handle* handle, int interfaceNumber) = 0;
    virtual int getStringDescriptorAscii (libusb_device_handle* handle, uint8_t index, unsigned char* data, int length) = 0;
    /** Also the road of libusb_get_descriptor and libusb_get_string_descriptor,
        which libusb.h defines as control requests. */
    virtual int controlTransfer (libusb_device_handle* handle, uint8_t requestType, uint8_t request, uint16_t value,
                                 uint16_t index, unsigned char* data, uint16_t length, unsigned int timeout) = 0;
    virtual int bulkTransfer (libusb_device_handle* handle, unsigned char endpoint, unsigned char* data, int length,
                              int* transferred, unsigned int timeout) = 0;
    virtual int interruptTransfer (libusb_device_handle* handle, unsigned char endpoint, unsigned char* data, int length,
                                   int* transferred, unsigned int timeout) = 0;

    virtual libusb_transfer* allocTransfer (int isoPackets) = 0;
    virtual void freeTransfer (libusb_transfer* transfer) = 0;
    virtual int submitTransfer (libusb_transfer* transfer) = 0;
    virtual int cancelTransfer (libusb_transfer* transfer) = 0;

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
