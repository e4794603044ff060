/*
 * Forwards each call to the libusb function it stands for, passing arguments and results through
 * unchanged. It holds no state and adds no checks, so libusb's rules on order and ownership fall
 * on the caller. A context is set up first, devices are listed and opened, interfaces are claimed
 * before transfers, and everything is undone in reverse, with the context going last.
 */
#include "lua_usb/TreskLibusbBackend.h"

int TreskLibusbBackend::init (libusb_context** context)                { return libusb_init (context); }
void TreskLibusbBackend::exit (libusb_context* context)                { libusb_exit (context); }
// Gives back one reference, from refDevice or a device list; the device is destroyed when the last
// one goes.
void TreskLibusbBackend::unrefDevice (libusb_device* device)           { libusb_unref_device (device); }
void TreskLibusbBackend::close (libusb_device_handle* handle)          { libusb_close (handle); }
void TreskLibusbBackend::freePollfds (const libusb_pollfd** pollfds)   { libusb_free_pollfds (pollfds); }
// Matters only to callers that poll the descriptors themselves: a result of 0 means they must also
// watch libusb's timeouts, 1 means the descriptors cover them.
int TreskLibusbBackend::pollfdsHandleTimeouts (libusb_context* context) { return libusb_pollfds_handle_timeouts (context); }

// The count is signed because a negative result is an error code. The list itself needs
// freeDeviceList afterwards, even when it holds no devices.
ssize_t TreskLibusbBackend::getDeviceList (libusb_context* context, libusb_device*** list)
{
    return libusb_get_device_list (context, list);
}

// A nonzero unrefDevices also drops the list's reference on each device, so one that is to be kept
// must be opened or passed to refDevice before this.
void TreskLibusbBackend::freeDeviceList (libusb_device** list, int unrefDevices)
{
    libusb_free_device_list (list, unrefDevices);
}

int TreskLibusbBackend::getDeviceDescriptor (libusb_device* device, libusb_device_descriptor* descriptor)
{
    return libusb_get_device_descriptor (device, descriptor);
}

// The handle holds its own reference to the device, so the list it came from can be freed while
// the handle is open.
int TreskLibusbBackend::open (libusb_device* device, libusb_device_handle** handle)
{
    return libusb_open (device, handle);
}

// libusb checks completed after taking the event lock, so a thread does not wait for an event
// another thread has just handled.
int TreskLibusbBackend::handleEventsTimeoutCompleted (libusb_context* context, timeval* timeout, int* completed)
{
    return libusb_handle_events_timeout_completed (context, timeout, completed);
}

// Null means failure or a platform without pollable descriptors, such as Windows. Otherwise the
// array goes back through freePollfds.
const libusb_pollfd** TreskLibusbBackend::getPollfds (libusb_context* context)
{
    return libusb_get_pollfds (context);
}

// libusb_set_option is variadic; this signature narrows it to options that take one int or
// nothing.
int TreskLibusbBackend::setOption (libusb_context* context, libusb_option option, int value)
{
    return libusb_set_option (context, option, value);
}

libusb_device* TreskLibusbBackend::refDevice (libusb_device* device)       { return libusb_ref_device (device); }
uint8_t TreskLibusbBackend::getBusNumber (libusb_device* device)           { return libusb_get_bus_number (device); }
uint8_t TreskLibusbBackend::getDeviceAddress (libusb_device* device)       { return libusb_get_device_address (device); }
void TreskLibusbBackend::freeConfigDescriptor (libusb_config_descriptor* c) { libusb_free_config_descriptor (c); }
// Adds no reference: the device is only sure to last as long as the handle, unless refDevice is
// called.
libusb_device* TreskLibusbBackend::getDevice (libusb_device_handle* handle) { return libusb_get_device (handle); }
// A not-found error here means the device has to be enumerated again, and the old handle should be
// closed.
int TreskLibusbBackend::resetDevice (libusb_device_handle* handle)         { return libusb_reset_device (handle); }
libusb_transfer* TreskLibusbBackend::allocTransfer (int isoPackets)        { return libusb_alloc_transfer (isoPackets); }
// Must not be called while the transfer is in flight; wait for its callback first.
void TreskLibusbBackend::freeTransfer (libusb_transfer* transfer)          { libusb_free_transfer (transfer); }
int TreskLibusbBackend::submitTransfer (libusb_transfer* transfer)         { return libusb_submit_transfer (transfer); }
// Only requests the cancellation. The transfer ends later, in its callback, which needs event
// handling to keep running.
int TreskLibusbBackend::cancelTransfer (libusb_transfer* transfer)         { return libusb_cancel_transfer (transfer); }

int TreskLibusbBackend::getMaxPacketSize (libusb_device* device, unsigned char endpoint)
{
    return libusb_get_max_packet_size (device, endpoint);
}

// Unlike getMaxPacketSize, this counts the extra transactions of a high-speed microframe: a raw
// value of 0x1400 means 1024 bytes times 3, so 3072.
int TreskLibusbBackend::getMaxIsoPacketSize (libusb_device* device, unsigned char endpoint)
{
    return libusb_get_max_iso_packet_size (device, endpoint);
}

int TreskLibusbBackend::getActiveConfigDescriptor (libusb_device* device, libusb_config_descriptor** config)
{
    return libusb_get_active_config_descriptor (device, config);
}

// Here index is a position counted from 0, while getConfigDescriptorByValue takes the number the
// configuration gives itself, often 1 for the first. Both results are released with
// freeConfigDescriptor.
int TreskLibusbBackend::getConfigDescriptor (libusb_device* device, uint8_t index, libusb_config_descriptor** config)
{
    return libusb_get_config_descriptor (device, index, config);
}

int TreskLibusbBackend::getConfigDescriptorByValue (libusb_device* device, uint8_t value, libusb_config_descriptor** config)
{
    return libusb_get_config_descriptor_by_value (device, value, config);
}

// The return value is only the status; a configuration of 0 means the device is unconfigured.
int TreskLibusbBackend::getConfiguration (libusb_device_handle* handle, int* configuration)
{
    return libusb_get_configuration (handle, configuration);
}

// Belongs before claimInterface, since it fails as busy while interfaces are claimed. A value of
// -1 unconfigures the device.
int TreskLibusbBackend::setConfiguration (libusb_device_handle* handle, int configuration)
{
    return libusb_set_configuration (handle, configuration);
}

int TreskLibusbBackend::claimInterface (libusb_device_handle* handle, int interfaceNumber)
{
    return libusb_claim_interface (handle, interfaceNumber);
}

int TreskLibusbBackend::releaseInterface (libusb_device_handle* handle, int interfaceNumber)
{
    return libusb_release_interface (handle, interfaceNumber);
}

int TreskLibusbBackend::setInterfaceAltSetting (libusb_device_handle* handle, int interfaceNumber, int alternateSetting)
{
    return libusb_set_interface_alt_setting (handle, interfaceNumber, alternateSetting);
}

// Needed after a bulk or interrupt transfer reports a stall, as the endpoint stays halted until
// then.
int TreskLibusbBackend::clearHalt (libusb_device_handle* handle, unsigned char endpoint)
{
    return libusb_clear_halt (handle, endpoint);
}

// Not a plain status: 1 means a kernel driver holds the interface, 0 that none does, and negative
// values are errors.
int TreskLibusbBackend::kernelDriverActive (libusb_device_handle* handle, int interfaceNumber)
{
    return libusb_kernel_driver_active (handle, interfaceNumber);
}

// Goes before claimInterface, which fails while a kernel driver holds the interface;
// attachKernelDriver comes after releaseInterface.
int TreskLibusbBackend::detachKernelDriver (libusb_device_handle* handle, int interfaceNumber)
{
    return libusb_detach_kernel_driver (handle, interfaceNumber);
}

int TreskLibusbBackend::attachKernelDriver (libusb_device_handle* handle, int interfaceNumber)
{
    return libusb_attach_kernel_driver (handle, interfaceNumber);
}

int TreskLibusbBackend::getStringDescriptorAscii (libusb_device_handle* handle, uint8_t index, unsigned char* data, int length)
{
    return libusb_get_string_descriptor_ascii (handle, index, data, length);
}

// Returns the number of data bytes moved, or a negative error. Bit 0x80 of requestType sets the
// direction: when set, data is filled from the device.
int TreskLibusbBackend::controlTransfer (libusb_device_handle* handle, uint8_t requestType, uint8_t request, uint16_t value,
                                         uint16_t index, unsigned char* data, uint16_t length, unsigned int timeout)
{
    return libusb_control_transfer (handle, requestType, request, value, index, data, length, timeout);
}

// Returns 0 on success and reports the byte count through transferred. Check that count after a
// timeout too, since part of the data may have moved.
int TreskLibusbBackend::bulkTransfer (libusb_device_handle* handle, unsigned char endpoint, unsigned char* data, int length,
                                      int* transferred, unsigned int timeout)
{
    return libusb_bulk_transfer (handle, endpoint, data, length, transferred, timeout);
}

int TreskLibusbBackend::interruptTransfer (libusb_device_handle* handle, unsigned char endpoint, unsigned char* data,
                                           int length, int* transferred, unsigned int timeout)
{
    return libusb_interrupt_transfer (handle, endpoint, data, length, transferred, timeout);
}
