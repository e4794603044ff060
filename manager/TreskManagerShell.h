#pragma once

#include <memory>

class TreskManager;
class TreskManagerDocuments;
class TreskManagerWindows;
class TreskPanel;
class TreskPanelWindows;

/** What the manager asks of the program around it: the parts of the shell
    that a manager and its panels are built with. The program hands its own
    in where it builds the manager; a manager built without one is the model
    alone: no document area, no tool windows, nothing routed to it from the
    application. */
class TreskManagerShell
{
public:
    virtual ~TreskManagerShell() = default;

    /** The area that shows the panels' editors. */
    virtual std::unique_ptr<TreskManagerDocuments> createDocuments (TreskManager& manager) = 0;

    /** The global tool windows. */
    virtual std::unique_ptr<TreskManagerWindows> createWindows (TreskManager& manager) = 0;

    /** The tool windows of a panel of the manager; asked while the panel is
        being built. */
    virtual std::unique_ptr<TreskPanelWindows> createPanelWindows (TreskPanel& panel) = 0;

    /** Called once the manager is built: what the application receives for
        panels (a file named on the command line) goes to it from then on. */
    virtual void attach (TreskManager& manager) = 0;
};
