#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/** The file list boxes' look-and-feel, set on their trees: the framework's
    newest look, unchanged; its colours are the boxes' initial colours. It
    holds nothing of any one box, so every box shares one (made when a box
    first asks, gone with the last). Asked for on the message thread only. */
class TreskFileListBoxLF : public juce::LookAndFeel_V4
{
public:
    TreskFileListBoxLF() = default;

    /** The one every holder shares; a new one when none is held. */
    static std::shared_ptr<TreskFileListBoxLF> getShared()
    {
        static std::weak_ptr<TreskFileListBoxLF> shared;
        auto held = shared.lock();
        if (held == nullptr)
        {
            held = std::make_shared<TreskFileListBoxLF>();
            shared = held;
        }
        return held;
    }

private:
    JUCE_DECLARE_NON_COPYABLE (TreskFileListBoxLF)
};
