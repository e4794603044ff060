/*
 * Supplies what a script engine needs from its host: the list of functions that register the
 * script classes, and a native object on request. Both functions are overrides, so an engine
 * reaches them through TreskLuaHost without knowing the manager. The list is the same for every
 * manager, while each native object is made for the manager that is asked. The includes are needed
 * in full because taking the address of a class's wrapForLua requires the complete class, and the
 * manager's header only forward-declares a few of them.
 */
#include "manager/TreskManager.h"

#include "lua/TreskLuaAudioConverter.h"
#include "lua/TreskLuaBigInteger.h"
#include "lua/TreskLuaMemoryBlock.h"
#include "lua/TreskLuaMultiTimer.h"
#include "lua/TreskLuaRectangle.h"
#include "lua/TreskLuaUtils.h"
#include "lua_api/LGroupComponent.h"
#include "lua_api/TreskNative.h"
#include "midi_devices/TreskMIDIDevice.h"
#include "midi_devices/TreskMIDIDeviceManager.h"
#include "modulators/TreskMidiMessage.h"
#include "modulators/TreskModulator.h"
#include "panel/TreskPanel.h"
#include "panel/TreskPanelResourceManager.h"
#include "panel/TreskValueMap.h"
#include "panel_editor/TreskPanelCanvas.h"
#include "panel_editor/TreskPanelCanvasLayer.h"
#include "panel_editor/TreskPanelEditor.h"
#include "widgets/LLookAndFeel.h"
#include "widgets/TreskButton.h"
#include "widgets/TreskCombo.h"
#include "widgets/TreskComponent.h"
#include "widgets/TreskCustomComponent.h"
#include "widgets/TreskFileListBox.h"
#include "widgets/TreskFixedImageSlider.h"
#include "widgets/TreskFixedSlider.h"
#include "widgets/TreskImageButton.h"
#include "widgets/TreskImageSlider.h"
#include "widgets/TreskLCDLabel.h"
#include "widgets/TreskLabel.h"
#include "widgets/TreskLuaComponentAnimator.h"
#include "widgets/TreskListBox.h"
#include "widgets/TreskSlider.h"
#include "widgets/TreskToggleButton.h"
#include "widgets/TreskWaveform.h"

// Building the list registers nothing: it only stores the addresses of the wrapForLua functions,
// and a class enters an engine when its entry is called. Neither the manager's state nor its
// panels affect the result.
const std::vector<TreskLuaHost::ClassRegistration>& TreskManager::getScriptClassRegistrations() const
{
    // Built on the first call and kept until the program ends. The sequence is part of the
    // contract with scripts, so a new class needs a deliberately chosen place. The numbers in the
    // remarks are not vector indices: 48 is at index 0 and 63 at index 1, and from there on the
    // number is the index plus 62, so 94 is at index 32.
    static const std::vector<ClassRegistration> registrations
    {
        &LLookAndFeel::wrapForLua,                  // 48 script look-and-feel
        &TreskValueMap::wrapForLua,                 // 63 value maps
        &TreskModulator::wrapForLua,                // 64 modulators
        &TreskPanel::wrapForLua,                    // 65 panels
        &TreskMidiMessage::wrapForLua,              // 66 MIDI messages
        &TreskLuaUtils::wrapForLua,                 // 67 script utilities
        &TreskPanelEditor::wrapForLua,              // 68 panel editors
        &TreskPanelCanvas::wrapForLua,              // 69 canvases
        &TreskLuaMultiTimer::wrapForLua,            // 70 script timers
        &TreskPanelResourceManager::wrapForLua,     // 71 resources
        &TreskPanelCanvasLayer::wrapForLua,         // 72 canvas layers
        &TreskLuaAudioConverter::wrapForLua,        // 73 audio conversion
        &TreskLuaBigInteger::wrapForLua,            // 74 bit fields
        &TreskLuaMemoryBlock::wrapForLua,           // 75 memory blocks
        &TreskLuaRectangle::wrapForLua,             // 76 rectangles
        &TreskLuaComponentAnimator::wrapForLua,     // 77 component animator
        &TreskComponent::wrapForLua,                // 78 widget base
        &TreskMIDIDevice::wrapForLua,               // 79 MIDI devices
        &TreskMIDIDeviceManager::wrapForLua,        // 80 MIDI device manager
        &TreskCustomComponent::wrapForLua,          // 81 drag and drop, custom widgets
        &TreskToggleButton::wrapForLua,             // 82 toggle buttons
        &TreskButton::wrapForLua,                   // 83 buttons
        &TreskImageButton::wrapForLua,              // 84 image buttons
        &TreskLabel::wrapForLua,                    // 85 labels
        &TreskLCDLabel::wrapForLua,                 // 86 LCD labels
        &TreskWaveform::wrapForLua,                 // 87 waveforms
        &TreskCombo::wrapForLua,                    // 88 combo boxes
        &TreskListBox::wrapForLua,                  // 89 list boxes
        &TreskFileListBox::wrapForLua,              // 90 file list boxes
        &TreskFixedImageSlider::wrapForLua,         // 91 fixed image sliders
        &TreskImageSlider::wrapForLua,              // 92 image sliders
        &TreskFixedSlider::wrapForLua,              // 93 fixed sliders
        &TreskSlider::wrapForLua,                   // 94 sliders
        &LGroupComponent::wrapForLua,               // 95 group components
    };

    // The reference stays valid after this manager is deleted, since the vector belongs to the
    // function and not to the object.
    return registrations;
}

// Ownership passes to the caller. The manager's own native member is neither returned nor set
// here, so getNative() gives the same result before and after, and nativeFactory is not consulted.
std::unique_ptr<TreskNative> TreskManager::createNativeObject()
{
    return TreskNative::getNativeObject (*this);
}
