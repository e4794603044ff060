#include "TreskFakeUsbBackend.h"

#include <algorithm>

TreskFakeUsbBackend::TreskFakeUsbBackend() = default;
TreskFakeUsbBackend::~TreskFakeUsbBackend() = default;

TreskFakeUsbBackend::Device& TreskFakeUsbBackend::addDevice (uint16_t vendor, uint16_t product)
{
    auto d = std::make_unique<Device>();
    d->name = "dev" + std::to_string (devices.size() + 1);
    d->descriptor.bLength = 18;
    d->descriptor.bDescriptorType = LIBUSB_DT_DEVICE;
    d->descriptor.idVendor = vendor;
    d->descriptor.idProduct = product;
    devices.push_back (std::move (d));
    return *devices.back();
}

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
    calls.clear();
    return taken;
}

std::string TreskFakeUsbBackend::contextName (libusb_context* context)
{
    if (context == nullptr)
    {
        if (defaultRefs == 0)
            ++faults;
        return "default";
    }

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

TreskFakeUsbBackend::Device& TreskFakeUsbBackend::deviceOf (libusb_device* device)
{
    auto* d = reinterpret_cast<Device*> (device);
    if (d->references <= 0)
        ++faults;   // a device no one holds a reference to
    return *d;
}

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
    const auto name = contextName (context);
    calls.push_back ("exit " + name);

    if (context == nullptr)
    {
        if (defaultRefs > 0)
            --defaultRefs;
        return;
    }

    reinterpret_cast<Context*> (context)->live = false;
}

ssize_t TreskFakeUsbBackend::getDeviceList (libusb_context* context, libusb_device*** list)
{
    calls.push_back ("list " + contextName (context));
    if (listFailure < 0)
        return listFailure;

    auto** entries = new libusb_device*[devices.size() + 1];
    for (size_t i = 0; i < devices.size(); ++i)
    {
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
    if (d.openResult != 0)
        return d.openResult;

    auto h = std::make_unique<Handle>();
    h->name = "handle" + std::to_string (handles.size() + 1);
    h->device = &d;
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

int TreskFakeUsbBackend::handleEventsTimeoutCompleted (libusb_context* context, timeval* timeout, int* completed)
{
    waits.push_back ({ contextName (context), (long) timeout->tv_sec, (long) timeout->tv_usec, completed != nullptr });
    return eventsResult;
}

const libusb_pollfd** TreskFakeUsbBackend::getPollfds (libusb_context* context)
{
    calls.push_back ("pollfds " + contextName (context));
    if (! givePollfds)
        return nullptr;

    auto** list = new const libusb_pollfd*[3] { &pollfdEntries[0], &pollfdEntries[1], nullptr };
    ++pollfdLists;
    return list;
}

void TreskFakeUsbBackend::freePollfds (const libusb_pollfd** pollfds)
{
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
    if (option == LIBUSB_OPTION_LOG_LEVEL)
        logLevels.push_back (value);
    return 0;
}
