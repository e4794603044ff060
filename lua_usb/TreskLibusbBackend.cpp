#include "lua_usb/TreskLibusbBackend.h"

int TreskLibusbBackend::init (libusb_context** context)                { return libusb_init (context); }
void TreskLibusbBackend::exit (libusb_context* context)                { libusb_exit (context); }
void TreskLibusbBackend::unrefDevice (libusb_device* device)           { libusb_unref_device (device); }
void TreskLibusbBackend::close (libusb_device_handle* handle)          { libusb_close (handle); }
void TreskLibusbBackend::freePollfds (const libusb_pollfd** pollfds)   { libusb_free_pollfds (pollfds); }
int TreskLibusbBackend::pollfdsHandleTimeouts (libusb_context* context) { return libusb_pollfds_handle_timeouts (context); }

ssize_t TreskLibusbBackend::getDeviceList (libusb_context* context, libusb_device*** list)
{
    return libusb_get_device_list (context, list);
}

void TreskLibusbBackend::freeDeviceList (libusb_device** list, int unrefDevices)
{
    libusb_free_device_list (list, unrefDevices);
}

int TreskLibusbBackend::getDeviceDescriptor (libusb_device* device, libusb_device_descriptor* descriptor)
{
    return libusb_get_device_descriptor (device, descriptor);
}

int TreskLibusbBackend::open (libusb_device* device, libusb_device_handle** handle)
{
    return libusb_open (device, handle);
}

int TreskLibusbBackend::handleEventsTimeoutCompleted (libusb_context* context, timeval* timeout, int* completed)
{
    return libusb_handle_events_timeout_completed (context, timeout, completed);
}

const libusb_pollfd** TreskLibusbBackend::getPollfds (libusb_context* context)
{
    return libusb_get_pollfds (context);
}

int TreskLibusbBackend::setOption (libusb_context* context, libusb_option option, int value)
{
    return libusb_set_option (context, option, value);
}
