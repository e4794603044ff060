#include "panel_editor/TreskPanelCanvas.h"

TreskPanelCanvas::TreskPanelCanvas (TreskPanelEditor& e) : editor (e)
{
}
