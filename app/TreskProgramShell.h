#pragma once

#include "manager/TreskManagerShell.h"

/** The program's shell for a manager: the tabbed document panel, the global
    and the panel tool windows, and the command line's panel file routed to
    the manager built last. The processor builds its manager with one; so do
    tests and benchmarks that need the program's windows. */
class TreskProgramShell : public TreskManagerShell
{
public:
    static std::unique_ptr<TreskManagerShell> create();

    std::unique_ptr<TreskManagerDocuments> createDocuments (TreskManager& manager) override;
    std::unique_ptr<TreskManagerWindows> createWindows (TreskManager& manager) override;
    std::unique_ptr<TreskPanelWindows> createPanelWindows (TreskPanel& panel) override;
    void attach (TreskManager& manager) override;
};
