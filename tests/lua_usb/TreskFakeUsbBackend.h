#pragma once

#include "lua_usb/TreskUsbBackend.h"

#include <memory>
#include <string>
#include <vector>

/** A scripted libusb for the tests of the `usb` module: it hands out tokens
    for contexts, devices and handles, counts contexts and device references,
    records every call and time-out, and answers with the results a test sets.

    A call that would reach libusb's default context while the fake has none
    is recorded as a fault (libusb itself would crash there). */
class TreskFakeUsbBackend : public TreskUsbBackend
{
public:
    struct Device
    {
        std::string name;
        libusb_device_descriptor descriptor {};
        int references = 0;
        int openResult = 0;
    };

    struct Wait
    {
        std::string context;
        long seconds, microseconds;
        bool withFlag;
    };

    TreskFakeUsbBackend();
    ~TreskFakeUsbBackend() override;

    /** A device listed after the ones there are, named "dev1", "dev2" ... */
    Device& addDevice (uint16_t vendor, uint16_t product);

    // What the calls answer.
    int initResult = 0;
    ssize_t listFailure = 0;          // a negative code makes the list fail
    int eventsResult = 0;
    bool givePollfds = true;
    int handlesTimeouts = 1;

    // What was asked.
    std::vector<std::string> calls;   // "init ctx1", "list default", "unref dev2", "exit ctx1" ...
    std::vector<Wait> waits;
    std::vector<int> logLevels;
    int faults = 0;

    int defaultReferences() const { return defaultRefs; }
    int liveContexts() const;
    int openHandles() const;
    int outstandingLists() const { return lists; }
    int outstandingPollfds() const { return pollfdLists; }
    Device& device (int index) { return *devices[(size_t) index]; }

    /** The calls since the last look, then forgets them. */
    std::vector<std::string> takeCalls();

    // TreskUsbBackend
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

protected:
    struct Context { std::string name; bool live = true; };
    struct Handle { std::string name; Device* device; bool open = true; };

    /** The name of a context token ("default" for null); a fault when it
        names no live context. */
    std::string contextName (libusb_context* context);
    Device& deviceOf (libusb_device* device);
    Handle& handleOf (libusb_device_handle* handle);

    std::vector<std::unique_ptr<Context>> contexts;
    std::vector<std::unique_ptr<Device>> devices;
    std::vector<std::unique_ptr<Handle>> handles;
    int defaultRefs = 0, lists = 0, pollfdLists = 0;
    libusb_pollfd pollfdEntries[2] { { 5, 1 }, { 6, 4 } };
};
