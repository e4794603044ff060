// A ".component" file dropped on a panel's canvas.
#include "TreskFuzzSupport.h"

#include "modulators/TreskModulator.h"
#include "panel/TreskPanel.h"
#include "panel_editor/TreskPanelCanvas.h"

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    auto& panel = TreskFuzz::panel();
    auto* canvas = panel.getCanvas();
    if (canvas == nullptr)
        return 0;

    const int before = panel.getNumModulators();
    const auto file = TreskFuzz::scratchFile (data, size, "component");
    canvas->filesDropped ({ file.getFullPathName() }, 20, 20);
    TreskFuzz::pump();

    // What the drop added goes again, so that the panel stays as it was.
    while (panel.getNumModulators() > before)
    {
        auto* added = panel.getModulatorByIndex (panel.getNumModulators() - 1);
        panel.removeModulator (added);
    }

    return 0;
}
