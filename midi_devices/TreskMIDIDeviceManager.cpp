/*
 * Builds one device for each port the backend reports and finds them again by kind, index or name.
 * A kind is turned into a list by listFor, and the list is read through deviceAt and sizeOf, which
 * lock it for a single read. Pointers stay valid after that lock is released because a refresh
 * moves old devices to a third list, where they stay until the manager is destroyed. Refresh
 * listeners are told once the new lists are complete.
 */
#include "midi_devices/TreskMIDIDeviceManager.h"

#include "foundation/TreskLog.h"
#include "foundation/TreskIds.h"
#include "midi_devices/TreskMIDISettingsPanel.h"

TreskMIDIDeviceManager::TreskMIDIDeviceManager (TreskMidiPortBackend& b)
    : backend (b), tree (TreskIds::midiDeviceManager)
{
    refreshDevices();
}

TreskMIDIDeviceManager::~TreskMIDIDeviceManager()
{
    // Each device's destructor calls getTree on the manager, so the lists are emptied here while
    // the manager is still whole.
    for (auto* list : { &inputDevices, &outputDevices, &retiredDevices })
    {
        const juce::ScopedLock sl (list->getLock());
        for (int i = list->size(); --i >= 0;)
            list->remove (i, true);
    }
}

void TreskMIDIDeviceManager::refreshDevices()
{
    for (auto* list : { &inputDevices, &outputDevices })
    {
        // The old devices leave their list under its lock but are retired outside it. Retiring
        // waits for an input callback in flight, and that callback could itself be waiting for the
        // list to look up a device.
        juce::Array<TreskMIDIDevice*> old;
        {
            const juce::ScopedLock sl (list->getLock());
            for (int i = list->size(); --i >= 0;)
                old.add (list->removeAndReturn (i));
        }

        for (auto* device : old)
        {
            device->retire();

            const juce::ScopedLock sl (retiredDevices.getLock());
            retiredDevices.add (device);
        }
    }

    // Read after the old devices have closed, so a new device does not compete with its
    // predecessor for the same port.
    const auto inputs = backend.getInputPorts();
    const auto outputs = backend.getOutputPorts();

    for (int i = 0; i < inputs.size(); ++i)
    {
        // The constructor attaches the device's tree to the manager's, so running this loop first
        // is what puts the inputs ahead of the outputs. The index passed equals the position in
        // the list.
        auto device = std::make_unique<TreskMIDIDevice> (*this, i, inputs[i].name, inputs[i].identifier, true);
        const juce::ScopedLock sl (inputDevices.getLock());
        inputDevices.add (device.release());
    }

    for (int i = 0; i < outputs.size(); ++i)
    {
        auto device = std::make_unique<TreskMIDIDevice> (*this, i, outputs[i].name, outputs[i].identifier, false);
        const juce::ScopedLock sl (outputDevices.getLock());
        outputDevices.add (device.release());
    }

    // No list lock is held here, so listeners are free to look up and open devices.
    refreshListeners.call ([this] (RefreshListener& l) { l.midiDevicesRefreshed (*this); });
}

TreskMIDIDeviceManager::DeviceList* TreskMIDIDeviceManager::listFor (int kind)
{
    switch (kind)
    {
        case outputDevice:     return &outputDevices;
        case inputDevice:
        case controllerDevice: return &inputDevices;
        default:               return nullptr;
    }
}

TreskMIDIDevice* TreskMIDIDeviceManager::deviceAt (DeviceList& list, int index)
{
    const juce::ScopedLock sl (list.getLock());
    // OwnedArray answers null for an index outside its range, negative ones included, so callers
    // need no range check of their own.
    return list[index];
}

int TreskMIDIDeviceManager::sizeOf (DeviceList& list)
{
    const juce::ScopedLock sl (list.getLock());
    return list.size();
}

juce::StringArray TreskMIDIDeviceManager::getManagedDevices (int kind)
{
    juce::StringArray names;

    // The list is locked separately for the size and for each device, so it may shrink in between;
    // the null test covers that.
    if (auto* list = listFor (kind))
        for (int i = 0; i < sizeOf (*list); ++i)
            if (auto* device = deviceAt (*list, i))
                names.add (device->getName());

    return names;
}

int TreskMIDIDeviceManager::getNumDevices (int kind)
{
    auto* list = listFor (kind);
    return list != nullptr ? sizeOf (*list) : 0;
}

juce::String TreskMIDIDeviceManager::getDeviceName (int index, int kind)
{
    if (auto* device = getDeviceByIndex (index, kind))
        return device->getName();

    return "-- None";
}

TreskMIDIDevice* TreskMIDIDeviceManager::getDeviceByIndex (int index, int kind)
{
    auto* list = listFor (kind);
    return list != nullptr ? deviceAt (*list, index) : nullptr;
}

bool TreskMIDIDeviceManager::isDeviceOpened (int index, int kind)
{
    auto& list = kind == outputDevice ? outputDevices : inputDevices;
    auto* device = deviceAt (list, index);
    return device != nullptr && device->getState();
}

TreskMIDIDevice* TreskMIDIDeviceManager::getDeviceByName (const juce::String& name, int kind, bool openIfClosed)
{
    auto* list = listFor (kind);
    if (list == nullptr)
        return nullptr;

    TreskMIDIDevice* found = nullptr;
    for (int i = 0; i < sizeOf (*list) && found == nullptr; ++i)
        if (auto* device = deviceAt (*list, i); device != nullptr && device->getName() == name)
            found = device;

    // openDevice answers true at once for a port that is already open, so asking again does no
    // harm. A failure is logged, and the device is still returned.
    if (found != nullptr && openIfClosed && ! found->openDevice())
    {
        const char* form = kind == outputDevice ? "OUT " : kind == inputDevice ? "IN " : "CONTROL ";
        TreskLog::log ("TreskMidiDeviceManager::getDeviceByName " + juce::String (form)
                           + "\"" + name + "\" failed to open", TreskLog::Warn);
    }

    return found;
}

void TreskMIDIDeviceManager::fillDeviceComboBox (juce::ComboBox& box, int kind, const juce::String& selectedName)
{
    box.clear (juce::sendNotificationAsync);
    // Ids start at 1 because a ComboBox uses 0 for no selection.
    box.addItem ("-- None", 1);

    auto* list = kind == 0 ? &outputDevices : (kind == 1 || kind == 2) ? &inputDevices : nullptr;
    if (list == nullptr)
        return;

    // The device at position 3 gets id 5. A nameless device leaves a gap instead of shifting the
    // ids after it, so id - 2 remains the position in the list.
    for (int i = 0; i < sizeOf (*list); ++i)
        if (auto* device = deviceAt (*list, i); device != nullptr && device->getName().isNotEmpty())
            box.addItem (device->getName(), i + 2);

    // A device without a name has no item, so it is never selected.
    if (selectedName.isEmpty())
        return;

    // Runs on after a match, so the last one wins: among the names A, B, A, selecting "A" ends on
    // id 4. getDeviceByName stops at the first match instead.
    for (int i = 0; i < sizeOf (*list); ++i)
        if (auto* device = deviceAt (*list, i); device != nullptr && device->getName() == selectedName)
            box.setSelectedId (i + 2, juce::sendNotificationAsync);
}

void TreskMIDIDeviceManager::fillDeviceComboBox (juce::ComboBox& box, int kind, const TreskMIDISettingsPanel* panel)
{
    juce::String selectedName;

    // The range test protects the array index below, whose order must follow outputDevice,
    // inputDevice and controllerDevice, 0 to 2. Other kinds leave the name empty and select
    // nothing.
    if (panel != nullptr && kind >= 0 && kind <= 2)
    {
        const juce::Identifier* property[] = { &TreskIds::panelMidiOutputDevice, &TreskIds::panelMidiInputDevice,
                                               &TreskIds::panelMidiControllerDevice };
        selectedName = panel->getProperty (*property[kind]).toString();
    }

    fillDeviceComboBox (box, kind, selectedName);
}

void TreskMIDIDeviceManager::addRefreshListener (RefreshListener* listener)
{
    // Stored as a plain pointer, so a listener must be removed before it is destroyed. The list
    // has no lock: adding, removing and refreshing belong on one thread.
    refreshListeners.add (listener);
}

void TreskMIDIDeviceManager::removeRefreshListener (RefreshListener* listener)
{
    refreshListeners.remove (listener);
}
