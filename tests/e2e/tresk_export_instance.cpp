// Test-only helper of the end-to-end check of exported copies.
//   tresk_export_instance export <program> <panel file> <resource file> <target>
//     writes a restricted copy of the program carrying the panel (with the
//     resource added), as File > Export restricted instance does;
//   tresk_export_instance cut <copy> <out>
//     writes the copy cut in the middle of its resource block (1041).
#include "TreskScriptedDialogs.h"
#include "TreskScriptedHostEnvironment.h"
#include "TreskScriptedLauncher.h"

#include "app/TreskProgramShell.h"
#include "foundation/TreskLog.h"
#include "foundation/TreskIds.h"
#include "manager/TreskExecutablePayload.h"
#include "manager/TreskLinux.h"
#include "manager/TreskManager.h"
#include "panel/TreskPanel.h"
#include "panel/TreskPanelResourceManager.h"
#include "panel_editor/TreskPanelEditor.h"

#include <iostream>

namespace
{
    // Returns the program's exit code: 0 only if the export itself reports success. A panel that
    // does not open, a resource that cannot be added and a refused export each print to stderr and
    // give 1.
    int exportCopy (const juce::File& program, const juce::File& panelFile, const juce::File& resource,
                    const juce::File& target)
    {
        juce::ScopedJuceInitialiser_GUI gui;
        TreskLog log (false);

        auto dialogs = std::make_unique<TreskScriptedDialogs>();
        // The export call further down takes no target, so the path can reach it only through
        // these scripted dialogs, which must be installed before it runs.
        dialogs->files.push_back (target);
        dialogs->answers.push_back (0);   // no licence
        TreskDialogs::install (std::move (dialogs));

        auto host = std::make_unique<TreskScriptedHostEnvironment>();
        // Names the program to be copied; this is the only place where that argument is used.
        host->moduleFile = program;
        TreskHostEnvironment::install (std::move (host));
        TreskLauncher::install (std::make_unique<TreskScriptedLauncher>());

        // Starts as failure, so the two error branches need not touch it.
        int code = 1;
        {
            // The inner block destroys the manager before the scripted services are taken away
            // below, so its teardown still finds them installed.
            TreskManager manager { TreskProgramShell::create() };
            manager.setDefaults();
            manager.attachToTree();

            auto* panel = manager.addPanel (TreskPanel::openPanel (panelFile));
            if (panel == nullptr)
                std::cerr << "the panel does not open" << std::endl;
            else if (const auto added = panel->getResourceManager().addResource (resource); added.failed())
                std::cerr << added.getErrorMessage() << std::endl;
            else
            {
                TreskLinux native (manager);
                const auto result = native.exportWithDefaultPanel (panel, true);
                std::cerr << (result.wasOk() ? juce::String ("exported") : result.getErrorMessage()) << std::endl;
                code = result.wasOk() ? 0 : 1;
            }
        }

        TreskLauncher::install (nullptr);
        TreskHostEnvironment::install (nullptr);
        TreskDialogs::install (nullptr);
        return code;
    }

    // Reads a little-endian number of up to eight bytes, highest byte first: 0x34 0x12 gives 0x12,
    // then 0x1234. The caller must keep the range inside the block.
    juce::uint64 le (const juce::MemoryBlock& b, size_t at, int size)
    {
        juce::uint64 v = 0;
        // Without the cast to an unsigned byte, a value above 0x7f could be sign-extended and fill
        // the upper bits.
        for (int i = size - 1; i >= 0; --i)
            v = (v << 8) | (juce::uint8) b[at + (size_t) i];
        return v;
    }

    // Follows the trailer to the index and looks there for the resource block. Each entry starts
    // with a 4-byte type, an 8-byte offset and an 8-byte length.
    int cutCopy (const juce::File& copy, const juce::File& out)
    {
        juce::MemoryBlock bytes;
        // A shorter file would make the subtraction for the trailer's position wrap around.
        if (! copy.loadFileAsData (bytes) || bytes.getSize() < (size_t) TreskExecutablePayload::trailerSize)
            return 1;

        const auto trailer = bytes.getSize() - TreskExecutablePayload::trailerSize;
        const auto index = (size_t) le (bytes, trailer, 8);
        const auto count = (int) le (bytes, trailer + 8, 4);

        // The count comes from the file, so the second condition also ends the walk at the last
        // entry that lies wholly before the trailer.
        for (int i = 0; i < count && index + (size_t) (i + 1) * TreskExecutablePayload::indexEntrySize <= trailer; ++i)
        {
            const auto entry = index + (size_t) i * TreskExecutablePayload::indexEntrySize;
            if (le (bytes, entry, 4) != TreskLinux::resourceBlock)
                continue;

            // A block at 1000 with length 400 is cut at 1200, leaving a file of 1200 bytes.
            const auto middle = (size_t) (le (bytes, entry + 4, 8) + le (bytes, entry + 12, 8) / 2);
            // Past the end, setSize would lengthen the copy instead of cutting it.
            if (middle >= bytes.getSize())
                return 1;

            bytes.setSize (middle);
            return out.replaceWithData (bytes.getData(), bytes.getSize()) && out.setExecutePermission (true) ? 0 : 1;
        }

        // Reached when the index lists no resource block.
        return 1;
    }
}

int main (int argc, char** argv)
{
    const juce::String mode = argc > 1 ? argv[1] : "";

    if (mode == "export" && argc == 6)
        return exportCopy (juce::File (argv[2]), juce::File (argv[3]), juce::File (argv[4]), juce::File (argv[5]));

    if (mode == "cut" && argc == 4)
        return cutCopy (juce::File (argv[2]), juce::File (argv[3]));

    std::cerr << "usage: tresk_export_instance export <program> <panel> <resource> <target> | cut <copy> <out>"
              << std::endl;
    // Wrong usage gives 2, so a calling script can tell it from a failed export or cut, which
    // gives 1.
    return 2;
}
