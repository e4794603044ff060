#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/** Each character as a window's peer hands a typed key on. */
inline void typeKeys (juce::ComponentPeer& peer, const juce::String& text)
{
    for (auto c : text)
        peer.handleKeyPress (juce::KeyPress ((int) c, {}, c));
}

/** Tells when the messages posted before ask() have all been delivered. A
    framework text field posts the update of its value when its text is set,
    and that update puts the set text back over keys typed before it arrives;
    a timer's ticks can come before it when a tick takes longer than the
    timer's interval. Keys typed once arrived() holds are kept. */
class TreskPostedTurn
{
public:
    void ask()
    {
        auto flag = std::make_shared<bool> (false);
        delivered = flag;
        juce::MessageManager::callAsync ([flag] { *flag = true; });
    }

    bool asked() const { return delivered != nullptr; }
    bool arrived() const { return delivered != nullptr && *delivered; }

private:
    std::shared_ptr<bool> delivered;
};
