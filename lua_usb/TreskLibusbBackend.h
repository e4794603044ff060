/*
 * Declares the concrete USB backend that hands calls on to libusb, so that the Lua module reaches
 * devices through the TreskUsbBackend interface. Results keep libusb's conventions: negative codes
 * are errors, and lists, descriptors and transfers given out here go back through the matching
 * free member. The class declares no state of its own; contexts, devices and handles stay with the
 * caller.
 */
#pragma once

#include "lua_usb/TreskUsbBackend.h"

/** The backend of the program: each member calls the libusb function of its
    name. */
class TreskLibusbBackend final : public TreskUsbBackend
{
public:
    /* A null argument initializes libusb's default context; otherwise the new context is written
       through the pointer. Zero means success. */
    int init (libusb_context** context) override;
    void exit (libusb_context* context) override;
    /* Returns the number of devices or a negative error code. */
    ssize_t getDeviceList (libusb_context* context, libusb_device*** list) override;
    /* With unrefDevices 0 only the array is freed and the device references stay with the caller;
       with 1 the listed devices lose their list reference too. */
    void freeDeviceList (libusb_device** list, int unrefDevices) override;
    void unrefDevice (libusb_device* device) override;
    int getDeviceDescriptor (libusb_device* device, libusb_device_descriptor* descriptor) override;
    int open (libusb_device* device, libusb_device_handle** handle) override;
    void close (libusb_device_handle* handle) override;
    /* A null completed means that no flag can end the wait early. */
    int handleEventsTimeoutCompleted (libusb_context* context, timeval* timeout, int* completed) override;
    const libusb_pollfd** getPollfds (libusb_context* context) override;
    void freePollfds (const libusb_pollfd** pollfds) override;
    /* The result is a yes or no, not an error code. */
    int pollfdsHandleTimeouts (libusb_context* context) override;
    int setOption (libusb_context* context, libusb_option option, int value) override;

    libusb_device* refDevice (libusb_device* device) override;
    uint8_t getBusNumber (libusb_device* device) override;
    uint8_t getDeviceAddress (libusb_device* device) override;
    int getMaxPacketSize (libusb_device* device, unsigned char endpoint) override;
    int getMaxIsoPacketSize (libusb_device* device, unsigned char endpoint) override;
    int getActiveConfigDescriptor (libusb_device* device, libusb_config_descriptor** config) override;
    int getConfigDescriptor (libusb_device* device, uint8_t index, libusb_config_descriptor** config) override;
    int getConfigDescriptorByValue (libusb_device* device, uint8_t value, libusb_config_descriptor** config) override;
    /* Takes the descriptors from all three config getters above. */
    void freeConfigDescriptor (libusb_config_descriptor* config) override;
    libusb_device* getDevice (libusb_device_handle* handle) override;
    int getConfiguration (libusb_device_handle* handle, int* configuration) override;
    int setConfiguration (libusb_device_handle* handle, int configuration) override;
    int claimInterface (libusb_device_handle* handle, int interfaceNumber) override;
    int releaseInterface (libusb_device_handle* handle, int interfaceNumber) override;
    int setInterfaceAltSetting (libusb_device_handle* handle, int interfaceNumber, int alternateSetting) override;
    int clearHalt (libusb_device_handle* handle, unsigned char endpoint) override;
    int resetDevice (libusb_device_handle* handle) override;
    int kernelDriverActive (libusb_device_handle* handle, int interfaceNumber) override;
    int detachKernelDriver (libusb_device_handle* handle, int interfaceNumber) override;
    int attachKernelDriver (libusb_device_handle* handle, int interfaceNumber) override;
    int getStringDescriptorAscii (libusb_device_handle* handle, uint8_t index, unsigned char* data, int length) override;
    int controlTransfer (libusb_device_handle* handle, uint8_t requestType, uint8_t request, uint16_t value,
                         uint16_t index, unsigned char* data, uint16_t length, unsigned int timeout) override;
    /* A timeout can come after part of the data has moved, so transferred matters even then. */
    int bulkTransfer (libusb_device_handle* handle, unsigned char endpoint, unsigned char* data, int length,
                      int* transferred, unsigned int timeout) override;
    int interruptTransfer (libusb_device_handle* handle, unsigned char endpoint, unsigned char* data, int length,
                           int* transferred, unsigned int timeout) override;
    libusb_transfer* allocTransfer (int isoPackets) override;
    void freeTransfer (libusb_transfer* transfer) override;
    int submitTransfer (libusb_transfer* transfer) override;
    /* Only asks for the cancellation: the transfer ends later, during event handling, and must not
       be freed before that. */
    int cancelTransfer (libusb_transfer* transfer) override;
};
