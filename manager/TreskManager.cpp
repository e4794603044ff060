#include "manager/TreskManager.h"

#include "app/TreskEditor.h"
#include "app/TreskManagerWindowManager.h"
#include "foundation/TreskFontManager.h"
#include "foundation/TreskIds.h"
#include "midi_devices/TreskMIDIDeviceManager.h"
#include "midi_devices/TreskMidiPortBackend.h"
#include "modulators/TreskModulator.h"
#include "panel/TreskPanel.h"
#include "panel_editor/TreskPanelEditor.h"

TreskManager::TreskManager() : TreskManager (TreskMidiPortBackend::createDefault())
{
}

TreskManager::TreskManager (std::unique_ptr<TreskMidiPortBackend> backend)
    : managerTree (TreskIds::manager),
      windowManager (std::make_unique<TreskManagerWindowManager>()),
      midiBackend (std::move (backend)),
      midiDeviceManager (std::make_unique<TreskMIDIDeviceManager> (*midiBackend))
{
    audioFormatManager.registerBasicFormats();
    fallbackPanel = std::make_unique<TreskPanel> (*this);
    placeholderModulator = std::make_unique<TreskModulator> (*fallbackPanel);
    fontManager = std::make_unique<TreskFontManager> (this);
}

TreskManager::~TreskManager()
{
    placeholderModulator.reset();
    fallbackPanel.reset();
    fontManager.reset();
    midiDeviceManager.reset();
}

TreskPanel* TreskManager::getActivePanel() const
{
    return activeEditor != nullptr ? &activeEditor->getPanel() : nullptr;
}

void TreskManager::setActivePanelEditor (TreskPanelEditor* editor)
{
    activeEditor = editor;
}

void TreskManager::addModulator (TreskModulator* modulator)
{
    if (modulatorSet.insert (modulator).second)
        modulators.add (modulator);
}

void TreskManager::removeModulator (TreskModulator* modulator)
{
    if (modulatorSet.erase (modulator) > 0)
        modulators.removeFirstMatchingValue (modulator);
}

void TreskManager::setWindowManager (std::unique_ptr<TreskManagerWindowManager> newManager)
{
    windowManager = std::move (newManager);
}

void TreskManager::setEditor (TreskEditor* newEditor)
{
    editor = newEditor;
}

TreskEditor* TreskManager::getEditor() const
{
    return dynamic_cast<TreskEditor*> (editor.getComponent());
}
