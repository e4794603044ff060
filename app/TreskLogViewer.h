#pragma once

#include "foundation/TreskChildWindowContent.h"

class TreskManager;

/** The log viewer window's content. Stand-in: it answers its window type
    and name; the log's lines come with the log viewer itself. */
class TreskLogViewer : public TreskChildWindowContent
{
public:
    explicit TreskLogViewer (TreskManager& owner);

    juce::uint8 getType() override { return 2; }
    juce::String getContentName() override { return "Log viewer"; }

private:
    TreskManager& owner;

    JUCE_DECLARE_NON_COPYABLE (TreskLogViewer)
};
