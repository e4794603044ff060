#pragma once

#include "lua_usb/TreskUsbBackend.h"

#include <deque>
#include <map>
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
    struct EndpointShape { uint8_t address; uint16_t maxPacketSize; std::string extra; };
    struct AltSettingShape { uint8_t interfaceNumber, alternateSetting; std::vector<EndpointShape> endpoints; std::string extra; };
    struct ConfigShape
    {
        uint8_t value;
        std::vector<std::vector<AltSettingShape>> interfaces;
        std::string extra;
    };

    struct Device
    {
        std::string name;
        libusb_device_descriptor descriptor {};
        int references = 0;
        int openResult = 0;
        uint8_t bus = 3, address = 7;
        std::map<int, int> maxPacketSizes;   // endpoint: size or error
        int configResult = 0;                // a failure of reading the configurations
        std::vector<ConfigShape> configs;     // the first is active
    };

    /** What libusb gets back from a control, bulk or interrupt call. */
    struct Reply
    {
        int result;
        int transferred;
        std::string data;   // received bytes (device to host)
    };

    struct DataCall
    {
        std::string what;   // "control", "bulk", "interrupt"
        std::string handle;
        int requestType, request, value, index;   // control
        int endpoint;                             // bulk and interrupt
        int length;
        unsigned int timeout;
        std::string data;   // sent bytes (host to device)
    };

    /** How the next event handling completes the oldest submitted transfer. */
    struct Completion
    {
        int status;
        int actualLength;
        std::string data;
    };

    /** A configuration as the parser's release got it. */
    struct FreedConfig
    {
        int interfaces = 0;
        std::vector<int> altsettings, endpoints;
        bool parserValues = false;   // counts and extra bytes as the parser made them
    };

    struct Wait
    {
        std::string context;
        long seconds, microseconds;
        bool withFlag;
    };

    TreskFakeUsbBackend();
    ~TreskFakeUsbBackend() override;

    TreskFakeUsbBackend (const TreskFakeUsbBackend&) = delete;
    TreskFakeUsbBackend& operator= (const TreskFakeUsbBackend&) = delete;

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

    std::map<std::string, std::deque<int>> results;   // the next results of a call by name ("claim", "submit" ...)
    std::deque<Reply> replies;                         // control, bulk and interrupt
    std::vector<DataCall> dataCalls;
    std::deque<Completion> completions;
    bool giveBackCancelled = true;
    std::vector<FreedConfig> freedConfigs;

    int liveTransfers() const { return (int) transfers.size(); }
    int submittedTransfers() const { return (int) submitted.size(); }
    int parsedConfigs() const { return (int) parsed.size(); }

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

    libusb_device* refDevice (libusb_device* device) override;
    uint8_t getBusNumber (libusb_device* device) override;
    uint8_t getDeviceAddress (libusb_device* device) override;
    int getMaxPacketSize (libusb_device* device, unsigned char endpoint) override;
    int getMaxIsoPacketSize (libusb_device* device, unsigned char endpoint) override;
    int getActiveConfigDescriptor (libusb_device* device, libusb_config_descriptor** config) override;
    int getConfigDescriptor (libusb_device* device, uint8_t index, libusb_config_descriptor** config) override;
    int getConfigDescriptorByValue (libusb_device* device, uint8_t value, libusb_config_descriptor** config) override;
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
    int bulkTransfer (libusb_device_handle* handle, unsigned char endpoint, unsigned char* data, int length,
                      int* transferred, unsigned int timeout) override;
    int interruptTransfer (libusb_device_handle* handle, unsigned char endpoint, unsigned char* data, int length,
                           int* transferred, unsigned int timeout) override;
    libusb_transfer* allocTransfer (int isoPackets) override;
    void freeTransfer (libusb_transfer* transfer) override;
    int submitTransfer (libusb_transfer* transfer) override;
    int cancelTransfer (libusb_transfer* transfer) override;

protected:
    int next (const std::string& call, int otherwise = 0);
    int handleCall (libusb_device_handle* handle, const std::string& call, int argument);
    int dataTransfer (const std::string& what, libusb_device_handle* handle, unsigned char endpoint, unsigned char* data,
                      int length, int* transferred, unsigned int timeout);
    int parseConfig (Device& device, const ConfigShape& shape, libusb_config_descriptor** config);
    void completeTransfers();

    struct Parsed
    {
        libusb_config_descriptor* config;
        std::vector<void*> blocks;   // everything allocated for it
        FreedConfig made;
        std::vector<const unsigned char*> extras;
    };

    std::vector<libusb_transfer*> transfers, submitted, cancelled;

    /** What libusb reads of a transfer it holds, as it was submitted: one
        that changes before it is given back is a fault (libusb would lose
        or misroute its completion). */
    struct HeldFields
    {
        libusb_device_handle* handle;
        uint8_t flags, endpoint, type;
        unsigned int timeout;
        int length, isoPackets;
        unsigned char* buffer;
        libusb_transfer_cb_fn callback;
        void* userData;

        static HeldFields of (const libusb_transfer& t);
        bool operator== (const HeldFields& other) const;
    };

    std::map<libusb_transfer*, HeldFields> heldFields;
    std::vector<Parsed> parsed;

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
