#pragma once

#include "TreskScriptedClipboard.h"
#include "TreskScriptedDialogs.h"
#include "TreskScriptedHostEnvironment.h"
#include "TreskScriptedLauncher.h"

/** Puts the scripted dialogs, clipboard, launcher and host environment in
    place for a test program's run, and the real ones back after it. */
class TreskScriptedSeams
{
public:
    TreskScriptedSeams()
    {
        TreskDialogs::install (std::make_unique<TreskScriptedDialogs>());
        TreskClipboard::install (std::make_unique<TreskScriptedClipboard>());
        TreskLauncher::install (std::make_unique<TreskScriptedLauncher>());
        TreskHostEnvironment::install (std::make_unique<TreskScriptedHostEnvironment>());
    }

    ~TreskScriptedSeams()
    {
        TreskDialogs::install (nullptr);
        TreskClipboard::install (nullptr);
        TreskLauncher::install (nullptr);
        TreskHostEnvironment::install (nullptr);
    }

    TreskScriptedSeams (const TreskScriptedSeams&) = delete;
    TreskScriptedSeams& operator= (const TreskScriptedSeams&) = delete;
};
