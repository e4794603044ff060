/*
 * Stands in for libusb with objects held in memory, so a caller's USB traffic can be scripted and
 * checked without hardware. The opaque context, device and handle pointers it gives out are its
 * own objects, cast, while transfers and config descriptors are real libusb structs on the heap.
 * Results come from preset fields and from queues that are used up front first. What the caller
 * does is recorded in logs such as calls, dataCalls and waits, and misuse raises faults instead of
 * stopping the run. Asynchronous transfers go from submitTransfer to completeTransfers, which runs
 * their callbacks only when events are handled.
 */
#include "TreskFakeUsbBackend.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

TreskFakeUsbBackend::TreskFakeUsbBackend() = default;

TreskFakeUsbBackend::~TreskFakeUsbBackend()
{
    // What the module kept or leaked; the fake owns the memory.
    for (auto* t : transfers)
        std::free (t);
    // A descriptor released through freeConfigDescriptor has already left parsed, so only the
    // blocks of those still outstanding are freed here.
    for (auto& p : parsed)
        for (auto* block : p.blocks)
            std::free (block);
}

// The returned reference stays valid as more devices are added, because the vector holds pointers
// and the Device itself never moves. The same stable address serves as the libusb_device pointer.
TreskFakeUsbBackend::Device& TreskFakeUsbBackend::addDevice (uint16_t vendor, uint16_t product)
{
    auto d = std::make_unique<Device>();
    // Named from the count before insertion, so the first device is dev1 and the second dev2. The
    // call log identifies devices by these names.
    d->name = "dev" + std::to_string (devices.size() + 1);
    d->descriptor.bLength = 18;
    d->descriptor.bDescriptorType = LIBUSB_DT_DEVICE;
    d->descriptor.idVendor = vendor;
    d->descriptor.idProduct = product;
    devices.push_back (std::move (d));
    return *devices.back();
}

// Counts contexts created by init with a non-null pointer. The default context is tracked apart,
// in defaultRefs.
int TreskFakeUsbBackend::liveContexts() const
{
    return (int) std::count_if (contexts.begin(), contexts.end(), [] (auto& c) { return c->live; });
}

int TreskFakeUsbBackend::openHandles() const
{
    return (int) std::count_if (handles.begin(), handles.end(), [] (auto& h) { return h->open; });
}

std::vector<std::string> TreskFakeUsbBackend::takeCalls()
{
    auto taken = std::move (calls);
    // A moved-from vector has no guaranteed content, so clear makes sure the next batch of calls
    // starts empty.
    calls.clear();
    return taken;
}

// Gives the name used in the log and checks the context on the way: a default context without a
// reference, an exited context and an unknown pointer each add a fault. Callers still get a name
// back and carry on.
std::string TreskFakeUsbBackend::contextName (libusb_context* context)
{
    if (context == nullptr)
    {
        if (defaultRefs == 0)
            ++faults;
        return "default";
    }

    // Compares addresses before reading anything, so an unknown pointer is never dereferenced.
    for (auto& c : contexts)
        if (reinterpret_cast<libusb_context*> (c.get()) == context)
        {
            if (! c->live)
                ++faults;
            return c->name;
        }

    ++faults;
    return "?";
}

// Checks the reference count before the caller changes it, so dropping a reference that was never
// held is counted. The pointer must come from this backend, as it is cast without a lookup.
TreskFakeUsbBackend::Device& TreskFakeUsbBackend::deviceOf (libusb_device* device)
{
    auto* d = reinterpret_cast<Device*> (device);
    if (d->references <= 0)
        ++faults;   // a device no one holds a reference to
    return *d;
}

// A closed handle stays in handles with open set to false, which is why use after close can be
// noticed here instead of touching freed memory.
TreskFakeUsbBackend::Handle& TreskFakeUsbBackend::handleOf (libusb_device_handle* handle)
{
    auto* h = reinterpret_cast<Handle*> (handle);
    if (! h->open)
        ++faults;
    return *h;
}

//==============================================================================
int TreskFakeUsbBackend::init (libusb_context** context)
{
    if (context == nullptr)
    {
        calls.push_back ("init default");
        if (initResult == 0)
            ++defaultRefs;
        return initResult;
    }

    // Exited contexts stay in the vector, so a number is not reused. A failed init logs "init
    // failed", uses up no number and leaves *context unwritten.
    auto c = std::make_unique<Context>();
    c->name = "ctx" + std::to_string (contexts.size() + 1);
    calls.push_back ("init " + (initResult == 0 ? c->name : std::string ("failed")));
    if (initResult != 0)
        return initResult;

    *context = reinterpret_cast<libusb_context*> (c.get());
    contexts.push_back (std::move (c));
    return 0;
}

void TreskFakeUsbBackend::exit (libusb_context* context)
{
    // The name is taken before the state changes, so a first, proper exit sees a live context and
    // a repeated one adds a fault.
    const auto name = contextName (context);
    calls.push_back ("exit " + name);

    if (context == nullptr)
    {
        // An exit without a matching default init has already been counted by contextName; the
        // count stays at 0 rather than going negative.
        if (defaultRefs > 0)
            --defaultRefs;
        return;
    }

    reinterpret_cast<Context*> (context)->live = false;
}

ssize_t TreskFakeUsbBackend::getDeviceList (libusb_context* context, libusb_device*** list)
{
    calls.push_back ("list " + contextName (context));
    // A scripted failure returns before any reference is taken or list counted, so the caller then
    // has nothing to free.
    if (listFailure < 0)
        return listFailure;

    // One extra slot holds the null terminator that freeDeviceList walks to. The returned count
    // leaves it out: two devices give three slots and a result of 2.
    auto** entries = new libusb_device*[devices.size() + 1];
    for (size_t i = 0; i < devices.size(); ++i)
    {
        // Each listed device gains one reference, which the caller drops through freeDeviceList
        // with unrefDevices set or through unrefDevice.
        ++devices[i]->references;
        entries[i] = reinterpret_cast<libusb_device*> (devices[i].get());
    }
    entries[devices.size()] = nullptr;

    ++lists;
    *list = entries;
    return (ssize_t) devices.size();
}

void TreskFakeUsbBackend::freeDeviceList (libusb_device** list, int unrefDevices)
{
    calls.push_back (unrefDevices != 0 ? "free list and unref" : "free list");
    if (unrefDevices != 0)
        for (auto** d = list; *d != nullptr; ++d)
            --deviceOf (*d).references;

    // lists is the number of device lists still outstanding; it returns to 0 when each successful
    // getDeviceList has been matched.
    --lists;
    delete[] list;
}

void TreskFakeUsbBackend::unrefDevice (libusb_device* device)
{
    auto& d = deviceOf (device);
    calls.push_back ("unref " + d.name);
    --d.references;
}

int TreskFakeUsbBackend::getDeviceDescriptor (libusb_device* device, libusb_device_descriptor* descriptor)
{
    *descriptor = deviceOf (device).descriptor;
    return 0;
}

int TreskFakeUsbBackend::open (libusb_device* device, libusb_device_handle** handle)
{
    auto& d = deviceOf (device);
    calls.push_back ("open " + d.name);
    // A refused open is logged but makes no handle, takes no reference and leaves *handle
    // unwritten.
    if (d.openResult != 0)
        return d.openResult;

    auto h = std::make_unique<Handle>();
    h->name = "handle" + std::to_string (handles.size() + 1);
    h->device = &d;
    // An open handle keeps its own reference on the device, so the caller may free the device list
    // while using the handle. close gives this reference back.
    ++d.references;
    *handle = reinterpret_cast<libusb_device_handle*> (h.get());
    handles.push_back (std::move (h));
    return 0;
}

void TreskFakeUsbBackend::close (libusb_device_handle* handle)
{
    auto& h = handleOf (handle);
    calls.push_back ("close " + h.name);
    h.open = false;
    --h.device->references;
}

// Does not sleep: the timeout is only recorded. Completion callbacks run inside this call, before
// it returns, and eventsResult is returned whatever was completed. The record goes to waits, not
// to calls.
int TreskFakeUsbBackend::handleEventsTimeoutCompleted (libusb_context* context, timeval* timeout, int* completed)
{
    waits.push_back ({ contextName (context), (long) timeout->tv_sec, (long) timeout->tv_usec, completed != nullptr });
    completeTransfers();
    return eventsResult;
}

const libusb_pollfd** TreskFakeUsbBackend::getPollfds (libusb_context* context)
{
    calls.push_back ("pollfds " + contextName (context));
    if (! givePollfds)
        return nullptr;

    // The array is allocated but its entries point at members of the backend, so freePollfds
    // deletes the array alone. The last entry is the null terminator.
    auto** list = new const libusb_pollfd*[3] { &pollfdEntries[0], &pollfdEntries[1], nullptr };
    ++pollfdLists;
    return list;
}

void TreskFakeUsbBackend::freePollfds (const libusb_pollfd** pollfds)
{
    // Null is what getPollfds returns when givePollfds is off; it was not counted there, so it
    // must not lower pollfdLists here.
    if (pollfds == nullptr)
        return;

    --pollfdLists;
    delete[] pollfds;
}

int TreskFakeUsbBackend::pollfdsHandleTimeouts (libusb_context* context)
{
    calls.push_back ("timeouts " + contextName (context));
    return handlesTimeouts;
}

int TreskFakeUsbBackend::setOption (libusb_context* context, libusb_option option, int value)
{
    calls.push_back ("option " + contextName (context));
    // Any option is logged and accepted, but a value is kept only for the log level.
    if (option == LIBUSB_OPTION_LOG_LEVEL)
        logLevels.push_back (value);
    return 0;
}

//==============================================================================
int TreskFakeUsbBackend::next (const std::string& call, int otherwise)
{
    auto& queue = results[call];
    if (queue.empty())
        return otherwise;
    const int r = queue.front();
    queue.pop_front();
    return r;
}

libusb_device* TreskFakeUsbBackend::refDevice (libusb_device* device)
{
    auto& d = deviceOf (device);
    calls.push_back ("ref " + d.name);
    ++d.references;
    return device;
}

uint8_t TreskFakeUsbBackend::getBusNumber (libusb_device* device)     { return deviceOf (device).bus; }
uint8_t TreskFakeUsbBackend::getDeviceAddress (libusb_device* device) { return deviceOf (device).address; }

// Looks the endpoint up by its full address, direction bit included, so 0x81 and 0x01 are separate
// entries. The log shows it in decimal: 0x81 on dev1 gives "max packet dev1 129".
int TreskFakeUsbBackend::getMaxPacketSize (libusb_device* device, unsigned char endpoint)
{
    auto& d = deviceOf (device);
    calls.push_back ("max packet " + d.name + " " + std::to_string (endpoint));
    if (d.configResult != 0)
        return LIBUSB_ERROR_OTHER;   // the active configuration cannot be read
    auto found = d.maxPacketSizes.find (endpoint);
    return found != d.maxPacketSizes.end() ? found->second : LIBUSB_ERROR_NOT_FOUND;
}

int TreskFakeUsbBackend::getMaxIsoPacketSize (libusb_device* device, unsigned char endpoint)
{
    // Logged under the same "max packet" name, so the call log does not tell the two queries
    // apart.
    return getMaxPacketSize (device, endpoint);
}

// Builds a full descriptor tree from the shape and keeps a copy of its counts and extra pointers
// in made and extras. freeConfigDescriptor compares the tree with that copy, so both must visit
// the parts in the same order.
int TreskFakeUsbBackend::parseConfig (Device& device, const ConfigShape& shape, libusb_config_descriptor** config)
{
    Parsed p;
    // Each block is noted in p.blocks, so it can be released without walking the tree. calloc
    // zeroes the fields not set below, and a size of 0 still gets one byte, so an empty list has a
    // block of its own.
    auto allocate = [&p] (size_t size)
    {
        auto* block = std::calloc (1, size > 0 ? size : 1);
        p.blocks.push_back (block);
        return block;
    };
    auto bytes = [&] (const std::string& text) -> const unsigned char*
    {
        // Empty text gives a null pointer and no entry in extras; freeConfigDescriptor skips nulls
        // in the same way, which keeps the two lists aligned.
        if (text.empty())
            return nullptr;
        auto* block = static_cast<unsigned char*> (allocate (text.size()));
        std::memcpy (block, text.data(), text.size());
        p.extras.push_back (block);
        return block;
    };

    auto* c = static_cast<libusb_config_descriptor*> (allocate (sizeof (libusb_config_descriptor)));
    c->bLength = 9;
    c->bDescriptorType = LIBUSB_DT_CONFIG;
    c->wTotalLength = 0x1234;
    c->bNumInterfaces = (uint8_t) shape.interfaces.size();
    c->bConfigurationValue = shape.value;
    c->MaxPower = 50;
    c->extra = bytes (shape.extra);
    c->extra_length = (int) shape.extra.size();

    auto* interfaces = static_cast<libusb_interface*> (allocate (shape.interfaces.size() * sizeof (libusb_interface)));
    c->interface = interfaces;
    // made holds the counts as written into the descriptor. Two interfaces with one and two
    // alternate settings give altsettings {1, 2} and three entries in endpoints, one per alternate
    // setting.
    p.made.interfaces = c->bNumInterfaces;
    for (size_t i = 0; i < shape.interfaces.size(); ++i)
    {
        auto& alts = shape.interfaces[i];
        auto* a = static_cast<libusb_interface_descriptor*> (allocate (alts.size() * sizeof (libusb_interface_descriptor)));
        interfaces[i].altsetting = a;
        interfaces[i].num_altsetting = (int) alts.size();
        p.made.altsettings.push_back ((int) alts.size());
        for (size_t k = 0; k < alts.size(); ++k)
        {
            a[k].bLength = 9;
            a[k].bDescriptorType = LIBUSB_DT_INTERFACE;
            a[k].bInterfaceNumber = alts[k].interfaceNumber;
            a[k].bAlternateSetting = alts[k].alternateSetting;
            a[k].bNumEndpoints = (uint8_t) alts[k].endpoints.size();
            a[k].bInterfaceClass = LIBUSB_CLASS_VENDOR_SPEC;
            // This must run before the endpoint extras are added, because extras is compared in
            // order: configuration, then each alternate setting followed by its endpoints.
            a[k].extra = bytes (alts[k].extra);
            a[k].extra_length = (int) alts[k].extra.size();
            p.made.endpoints.push_back (a[k].bNumEndpoints);

            auto* e = static_cast<libusb_endpoint_descriptor*> (allocate (alts[k].endpoints.size() * sizeof (libusb_endpoint_descriptor)));
            // The caller sees null when there are no endpoints, though a one-byte block was
            // allocated; p.blocks still owns that block.
            a[k].endpoint = alts[k].endpoints.empty() ? nullptr : e;
            for (size_t n = 0; n < alts[k].endpoints.size(); ++n)
            {
                e[n].bLength = 7;
                e[n].bDescriptorType = LIBUSB_DT_ENDPOINT;
                e[n].bEndpointAddress = alts[k].endpoints[n].address;
                e[n].bmAttributes = LIBUSB_TRANSFER_TYPE_BULK;
                e[n].wMaxPacketSize = alts[k].endpoints[n].maxPacketSize;
                e[n].extra = bytes (alts[k].endpoints[n].extra);
                e[n].extra_length = (int) alts[k].endpoints[n].extra.size();
            }
        }
    }

    calls.push_back ("parse config " + std::to_string (shape.value) + " of " + device.name);
    p.config = c;
    // Moving p hands over its lists of pointers but not the blocks themselves, so c stays valid
    // until freeConfigDescriptor or the destructor.
    parsed.push_back (std::move (p));
    *config = c;
    return 0;
}

int TreskFakeUsbBackend::getActiveConfigDescriptor (libusb_device* device, libusb_config_descriptor** config)
{
    auto& d = deviceOf (device);
    // A scripted error wins over the missing configuration, which is reported as not found.
    if (d.configResult != 0 || d.configs.empty())
        return d.configResult != 0 ? d.configResult : LIBUSB_ERROR_NOT_FOUND;
    // The first shape counts as the active configuration. setConfiguration only logs and returns a
    // result, so it does not change this choice.
    return parseConfig (d, d.configs.front(), config);
}

int TreskFakeUsbBackend::getConfigDescriptor (libusb_device* device, uint8_t index, libusb_config_descriptor** config)
{
    auto& d = deviceOf (device);
    if (d.configResult != 0)
        return d.configResult;
    // The index is a position in configs, not the configuration value; with two shapes, 0 and 1
    // are accepted and 2 is not found.
    if (index >= d.configs.size())
        return LIBUSB_ERROR_NOT_FOUND;
    return parseConfig (d, d.configs[index], config);
}

int TreskFakeUsbBackend::getConfigDescriptorByValue (libusb_device* device, uint8_t value, libusb_config_descriptor** config)
{
    auto& d = deviceOf (device);
    if (d.configResult != 0)
        return d.configResult;
    // If two shapes share a value, the first one is used.
    for (auto& shape : d.configs)
        if (shape.value == value)
            return parseConfig (d, shape, config);
    return LIBUSB_ERROR_NOT_FOUND;
}

// Releases a descriptor made by parseConfig after checking that the caller put the parser's counts
// and extra pointers back in place. A changed tree adds a fault but is still released in full,
// because the blocks come from the record and not from the tree.
void TreskFakeUsbBackend::freeConfigDescriptor (libusb_config_descriptor* config)
{
    auto found = std::find_if (parsed.begin(), parsed.end(), [config] (auto& p) { return p.config == config; });
    if (found == parsed.end())
    {
        ++faults;   // not one of the parser's
        calls.push_back ("free foreign config");
        return;
    }

    // What the parser's release walks: its own counts and extra bytes.
    FreedConfig got { config->bNumInterfaces, {}, {}, true };
    std::vector<const unsigned char*> extras;
    auto keep = [&extras] (const unsigned char* e) { if (e != nullptr) extras.push_back (e); };
    keep (config->extra);
    // Stops at the smaller of the current and the recorded count, so a raised interface count does
    // not lead past the allocated array. The same holds for the alternate settings below.
    for (int i = 0; i < config->bNumInterfaces && i < found->made.interfaces; ++i)
    {
        // The current count is recorded even if it was changed. If the parser made 2 alternate
        // settings and the caller left 1, got holds {1} against {2} and parserValues becomes
        // false.
        got.altsettings.push_back (config->interface[i].num_altsetting);
        for (int k = 0; k < config->interface[i].num_altsetting && k < found->made.altsettings[(size_t) i]; ++k)
        {
            auto& alt = config->interface[i].altsetting[k];
            got.endpoints.push_back (alt.bNumEndpoints);
            keep (alt.extra);
            for (int n = 0; n < alt.bNumEndpoints; ++n)
                keep (alt.endpoint[n].extra);
        }
    }

    // Extra data is compared by pointer and order, not by content: a swapped buffer is noticed,
    // edited bytes in the same buffer are not.
    got.parserValues = got.interfaces == found->made.interfaces && got.altsettings == found->made.altsettings
                        && got.endpoints == found->made.endpoints && extras == found->extras;
    if (! got.parserValues)
        ++faults;

    // The configuration value has to be read before the blocks are freed, since config itself is
    // one of them.
    calls.push_back ("free config " + std::to_string (config->bConfigurationValue));
    freedConfigs.push_back (got);
    for (auto* block : found->blocks)
        std::free (block);
    parsed.erase (found);
}

// Adds no reference and writes no log entry; the device stays referenced through the open handle.
libusb_device* TreskFakeUsbBackend::getDevice (libusb_device_handle* handle)
{
    return reinterpret_cast<libusb_device*> (handleOf (handle).device);
}

// Shared path for simple handle operations: checks the handle, logs the call with its argument,
// then takes the next result scripted under that call name. The queue belongs to the name, so all
// handles draw from the same one.
int TreskFakeUsbBackend::handleCall (libusb_device_handle* handle, const std::string& call, int argument)
{
    calls.push_back (call + " " + handleOf (handle).name + " " + std::to_string (argument));
    return next (call);
}

int TreskFakeUsbBackend::getConfiguration (libusb_device_handle* handle, int* configuration)
{
    const int r = handleCall (handle, "get configuration", 0);
    // The value has a queue of its own, with 1 as the fallback. On an error neither that queue nor
    // *configuration is touched.
    if (r >= 0)
        *configuration = next ("configuration value", 1);
    return r;
}

int TreskFakeUsbBackend::setConfiguration (libusb_device_handle* h, int c)       { return handleCall (h, "set configuration", c); }
int TreskFakeUsbBackend::claimInterface (libusb_device_handle* h, int i)         { return handleCall (h, "claim", i); }
int TreskFakeUsbBackend::releaseInterface (libusb_device_handle* h, int i)       { return handleCall (h, "release", i); }
int TreskFakeUsbBackend::clearHalt (libusb_device_handle* h, unsigned char e)    { return handleCall (h, "clear halt", e); }
int TreskFakeUsbBackend::resetDevice (libusb_device_handle* h)                   { return handleCall (h, "reset", 0); }
int TreskFakeUsbBackend::kernelDriverActive (libusb_device_handle* h, int i)     { return handleCall (h, "kernel driver active", i); }
int TreskFakeUsbBackend::detachKernelDriver (libusb_device_handle* h, int i)     { return handleCall (h, "detach", i); }
int TreskFakeUsbBackend::attachKernelDriver (libusb_device_handle* h, int i)     { return handleCall (h, "attach", i); }

int TreskFakeUsbBackend::setInterfaceAltSetting (libusb_device_handle* h, int i, int alternate)
{
    // Packs both numbers into the one logged argument: interface 2 with alternate setting 3 is
    // logged as 2003.
    return handleCall (h, "alt setting", i * 1000 + alternate);
}

int TreskFakeUsbBackend::getStringDescriptorAscii (libusb_device_handle* handle, uint8_t index, unsigned char* data, int length)
{
    calls.push_back ("ascii " + handleOf (handle).name + " " + std::to_string (index) + " " + std::to_string (length));
    if (index == 0)
        return LIBUSB_ERROR_INVALID_PARAM;   // as libusb answers
    const std::string text = "Fake " + std::to_string (index);
    // One byte is reserved for the terminator, so length must be at least 1. With index 1 and
    // length 4, "Fake 1" is cut to "Fak" and the result is 3, which leaves out the terminator.
    const int n = std::min ((int) text.size(), length - 1);
    std::memcpy (data, text.data(), (size_t) n);
    data[n] = 0;
    return n;
}

int TreskFakeUsbBackend::controlTransfer (libusb_device_handle* handle, uint8_t requestType, uint8_t request, uint16_t value,
                                          uint16_t index, unsigned char* data, uint16_t length, unsigned int timeout)
{
    DataCall call { "control", handleOf (handle).name, requestType, request, value, index, 0, length, timeout, {} };
    const bool in = (requestType & LIBUSB_ENDPOINT_IN) != 0;
    // Outgoing bytes are copied now, so the record does not depend on the caller's buffer
    // afterwards. For incoming transfers the recorded data stays empty.
    if (! in)
        call.data.assign (reinterpret_cast<const char*> (data), length);
    dataCalls.push_back (call);

    // With nothing scripted, the whole length succeeds and an incoming buffer is filled with
    // zeros. A scripted reply replaces this, taken from the queue that bulk and interrupt
    // transfers use too.
    Reply reply { length, length, std::string (length, '\0') };
    if (! replies.empty())
    {
        reply = replies.front();
        replies.pop_front();
    }

    // The copy is limited by the result, the scripted data and the caller's buffer. With result 8,
    // 4 bytes of data and length 64, 4 bytes are written and 8 is still returned. A negative
    // result writes nothing.
    if (in && reply.result > 0)
        std::memcpy (data, reply.data.data(), std::min ((size_t) reply.result, std::min (reply.data.size(), (size_t) length)));
    return reply.result;
}

// Common body of the bulk and interrupt transfers; what is only the label in the record. Unlike a
// control transfer, the status and the byte count are separate, so a reply can carry an error
// together with partial data.
int TreskFakeUsbBackend::dataTransfer (const std::string& what, libusb_device_handle* handle, unsigned char endpoint,
                                       unsigned char* data, int length, int* transferred, unsigned int timeout)
{
    DataCall call { what, handleOf (handle).name, 0, 0, 0, 0, endpoint, length, timeout, {} };
    const bool in = (endpoint & LIBUSB_ENDPOINT_IN) != 0;
    if (! in)
        call.data.assign (reinterpret_cast<const char*> (data), (size_t) length);
    dataCalls.push_back (call);

    // With nothing scripted, the transfer succeeds in full and incoming data is filled with the
    // letter d.
    Reply reply { 0, length, std::string ((size_t) length, 'd') };
    if (! replies.empty())
    {
        reply = replies.front();
        replies.pop_front();
    }

    *transferred = std::min (reply.transferred, length);
    // Copied whatever reply.result is, so a scripted timeout can still deliver the bytes that
    // arrived before it.
    if (in)
        std::memcpy (data, reply.data.data(), std::min ((size_t) *transferred, reply.data.size()));
    return reply.result;
}

int TreskFakeUsbBackend::bulkTransfer (libusb_device_handle* handle, unsigned char endpoint, unsigned char* data, int length,
                                       int* transferred, unsigned int timeout)
{
    return dataTransfer ("bulk", handle, endpoint, data, length, transferred, timeout);
}

int TreskFakeUsbBackend::interruptTransfer (libusb_device_handle* handle, unsigned char endpoint, unsigned char* data,
                                            int length, int* transferred, unsigned int timeout)
{
    return dataTransfer ("interrupt", handle, endpoint, data, length, transferred, timeout);
}

//==============================================================================
libusb_transfer* TreskFakeUsbBackend::allocTransfer (int isoPackets)
{
    calls.push_back ("alloc " + std::to_string (isoPackets));
    if (isoPackets < 0)
    {
        ++faults;   // libusb ends the process here
        return nullptr;
    }

    // The iso packet descriptors lie directly behind the struct, as libusb lays them out, so both
    // share one block and one free. Zeroing leaves dev_handle and callback null until the caller
    // fills them in.
    auto* t = static_cast<libusb_transfer*> (std::calloc (1, sizeof (libusb_transfer)
                                                                + (size_t) isoPackets * sizeof (libusb_iso_packet_descriptor)));
    t->num_iso_packets = isoPackets;
    transfers.push_back (t);
    return t;
}

void TreskFakeUsbBackend::freeTransfer (libusb_transfer* transfer)
{
    calls.push_back ("free");
    auto found = std::find (transfers.begin(), transfers.end(), transfer);
    // A transfer may be freed only when it was allocated here and is not submitted. Otherwise
    // nothing is released, and one that is still submitted stays in transfers for the destructor.
    if (found == transfers.end() || std::find (submitted.begin(), submitted.end(), transfer) != submitted.end())
    {
        ++faults;   // unknown, or still libusb's
        return;
    }

    transfers.erase (found);
    std::free (transfer);
}

int TreskFakeUsbBackend::submitTransfer (libusb_transfer* transfer)
{
    calls.push_back ("submit");
    if (transfer->dev_handle == nullptr)
        ++faults;   // libusb ends the process here
    else
        handleOf (transfer->dev_handle);

    const int r = next ("submit");
    // Only an accepted transfer is queued. After a scripted error it still belongs to the caller
    // and may be freed at once.
    if (r == 0)
    {
        submitted.push_back (transfer);
        // Snapshot of the fields at submission; completeTransfers compares against it to notice
        // changes made in the meantime.
        heldFields[transfer] = HeldFields::of (*transfer);
    }
    return r;
}

// status and actual_length are left out because completeTransfers writes them itself. The buffer
// is held by address, so a change to its content does not count.
TreskFakeUsbBackend::HeldFields TreskFakeUsbBackend::HeldFields::of (const libusb_transfer& t)
{
    return { t.dev_handle, t.flags, t.endpoint, t.type, t.timeout, t.length, t.num_iso_packets, t.buffer, t.callback,
             t.user_data };
}

bool TreskFakeUsbBackend::HeldFields::operator== (const HeldFields& o) const
{
    return handle == o.handle && flags == o.flags && endpoint == o.endpoint && type == o.type && timeout == o.timeout
           && length == o.length && isoPackets == o.isoPackets && buffer == o.buffer && callback == o.callback
           && userData == o.userData;
}

// Only marks the transfer; it comes back later through completeTransfers with its callback. A
// transfer that is not submitted, or is already marked, gives not found.
int TreskFakeUsbBackend::cancelTransfer (libusb_transfer* transfer)
{
    calls.push_back ("cancel");
    if (std::find (submitted.begin(), submitted.end(), transfer) == submitted.end()
         || std::find (cancelled.begin(), cancelled.end(), transfer) != cancelled.end())
        return LIBUSB_ERROR_NOT_FOUND;

    cancelled.push_back (transfer);
    return 0;
}

// Works in two passes: first it decides which submitted transfers finish and fills in their
// results, then it hands them back. Callbacks may submit again, which changes submitted, so they
// must not run during the first pass.
void TreskFakeUsbBackend::completeTransfers()
{
    std::vector<libusb_transfer*> done;
    for (auto* t : submitted)
    {
        const bool isCancelled = std::find (cancelled.begin(), cancelled.end(), t) != cancelled.end();
        if (isCancelled)
        {
            // While giveBackCancelled is off, a cancelled transfer stays submitted and can be
            // handed back by a later call. Cancelled transfers use up no scripted completion.
            if (! giveBackCancelled)
                continue;
            t->status = LIBUSB_TRANSFER_CANCELLED;
            t->actual_length = 0;
        }
        else
        {
            // Completions go to uncancelled transfers in order of submission. With A, B and C
            // submitted, B cancelled and one completion scripted, A takes it, C keeps waiting, and
            // B returns if giveBackCancelled is on. That is why the loop continues instead of
            // stopping.
            if (completions.empty())
                continue;
            auto c = completions.front();
            completions.pop_front();
            t->status = (libusb_transfer_status) c.status;
            // Capped at the requested length: a scripted 100 on a 64-byte transfer reports 64.
            t->actual_length = std::min (c.actualLength, t->length);
            if ((t->endpoint & LIBUSB_ENDPOINT_IN) != 0 && t->buffer != nullptr)
                std::memcpy (t->buffer, c.data.data(), std::min (c.data.size(), (size_t) t->length));
        }
        done.push_back (t);
    }

    for (auto* t : done)
    {
        // Compared before the callback, which may rightly change the fields for its next
        // submission.
        if (! (HeldFields::of (*t) == heldFields[t]))
            ++faults;   // changed while libusb held it
        heldFields.erase (t);

        // All bookkeeping is dropped before the callback, so the callback can free the transfer or
        // submit it again. A leftover entry in cancelled would make the resubmitted transfer look
        // cancelled.
        submitted.erase (std::find (submitted.begin(), submitted.end(), t));
        cancelled.erase (std::remove (cancelled.begin(), cancelled.end(), t), cancelled.end());
        calls.push_back ("complete");
        if (t->callback != nullptr)
            t->callback (t);
    }
}
