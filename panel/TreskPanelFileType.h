#pragma once

/** The forms a panel is written in; the export is handed to the before-save
    step only. */
enum TreskPanelFileType
{
    PanelFileXML = 0,
    PanelFileXMLCompressed = 1,
    PanelFileBinary = 2,
    PanelFileBinaryCompressed = 3,
    PanelFileExport = 4
};
