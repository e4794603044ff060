#pragma once

#include <juce_gui_extra/juce_gui_extra.h>

/** The edited code of one method, as the method reaches it: the document it
    saves from and the tab whose title follows the method's name. */
class TreskLuaCodeSource
{
public:
    virtual ~TreskLuaCodeSource() = default;

    virtual juce::CodeDocument& getDocument() = 0;

    /** Asks for the title to be refreshed (the method was renamed). */
    virtual void triggerRefresh() = 0;

private:
    JUCE_DECLARE_WEAK_REFERENCEABLE (TreskLuaCodeSource)
};
