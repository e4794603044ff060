#include "panel/TreskPanel.h"

#include "foundation/TreskHostEnvironment.h"
#include "foundation/TreskIds.h"
#include "foundation/TreskText.h"
#include "manager/TreskManager.h"
#include "panel/TreskPanelWindows.h"
#include "panel_editor/TreskPanelCanvas.h"
#include "panel_editor/TreskPanelCanvasLayer.h"
#include "panel_editor/TreskPanelEditor.h"

juce::String TreskPanel::getPanelWindowTitle()
{
    // The name as shown: a tab or a title bar never lays out a huge text.
    auto title = TreskText::forDisplay (getProperty (TreskIds::name).toString());

    // Inside a plug-in host the host keeps track of saving.
    if (TreskHostEnvironment::get().isStandalone() && hasChangesToSave())
        title << "*";

    return title;
}

void TreskPanel::updatePanelWindowTitle()
{
    auto* window = editor.get();
    if (window == nullptr)
        return;

    const auto title = getPanelWindowTitle();
    if (window->getName() == title)
        return;

    window->setName (title);

    // The main window's title shows the active panel's.
    owner.updateEditorLookAndFeel();
}

TreskPanelCanvas* TreskPanel::getCanvas()
{
    return getEditor (true)->getCanvas();
}

TreskPanelCanvas* TreskPanel::getExistingCanvas()
{
    auto* window = editor.get();
    return window != nullptr ? window->getCanvas() : nullptr;
}

TreskLuaMethodEditor* TreskPanel::showLuaMethodEditor()
{
    return windowManager != nullptr ? windowManager->showLuaMethodEditor() : nullptr;
}

void TreskPanel::refreshLayerVisibility()
{
    layerVisibility.clear();
    layerVisibilityOwners.clear();

    if (auto* canvas = getCanvas())
        for (int i = 0; i < canvas->getNumLayers(); ++i)
        {
            auto* layer = canvas->getLayerFromArray (i);
            layerVisibility.add (layer->getProperty (TreskIds::uiPanelCanvasLayerVisibility));
            layerVisibilityOwners.add (layer);
        }
}

void TreskPanel::restoreLayerVisibility()
{
    // By layer, not by place: a layer moved or removed meanwhile takes
    // nobody else's visibility.
    if (! layerVisibility.isEmpty())
        if (auto* canvas = getCanvas())
            for (int i = 0; i < canvas->getNumLayers(); ++i)
            {
                auto* layer = canvas->getLayerFromArray (i);
                for (int j = 0; j < layerVisibilityOwners.size(); ++j)
                    if (layerVisibilityOwners.getReference (j).getComponent() == layer)
                        layer->setProperty (TreskIds::uiPanelCanvasLayerVisibility, layerVisibility[j], false);
            }

    layerVisibility.clear();
    layerVisibilityOwners.clear();
}
