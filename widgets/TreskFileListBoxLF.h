#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class TreskFileListBox;

/** The file list box's own look-and-feel, set on its tree: the framework's
    newest look, unchanged; its colours are the widget's initial colours. */
class TreskFileListBoxLF : public juce::LookAndFeel_V4
{
public:
    explicit TreskFileListBoxLF (TreskFileListBox& owner) : owner (owner) {}

    TreskFileListBox& getOwner() noexcept { return owner; }

private:
    TreskFileListBox& owner;

    JUCE_DECLARE_NON_COPYABLE (TreskFileListBoxLF)
};
