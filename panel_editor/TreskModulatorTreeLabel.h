#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class TreskModulatorTreeViewItem;

/** What stands for one node in the modulator tree: its type's icon and its
    name, renamed in place with F2. */
class TreskModulatorTreeLabel : public juce::Component,
                                public juce::KeyListener,
                                public juce::DragAndDropContainer
{
public:
    TreskModulatorTreeLabel (TreskModulatorTreeViewItem& item, const juce::ValueTree& node);
    ~TreskModulatorTreeLabel() override;

    juce::Label& getNameLabel() noexcept { return nameLabel; }

    /** The icon of a node type; null for types without one. */
    static std::unique_ptr<juce::Drawable> createIcon (const juce::Identifier& type);

    /** A drawable of SVG text, parsed within the limits of outside XML and
        at most maxIconSvgLength bytes long; null when it does not parse. */
    static std::unique_ptr<juce::Drawable> drawableFromSvg (const juce::String& svgText);

    static constexpr size_t maxIconSvgLength = 1024 * 1024;

    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    void resized() override;
    bool keyPressed (const juce::KeyPress& key, juce::Component* originatingComponent) override;
    using juce::Component::keyPressed;

private:
    juce::Label nameLabel;
    TreskModulatorTreeViewItem& item;
    juce::ValueTree node;
    std::unique_ptr<juce::Drawable> icon;

    JUCE_DECLARE_WEAK_REFERENCEABLE (TreskModulatorTreeLabel)
    JUCE_DECLARE_NON_COPYABLE (TreskModulatorTreeLabel)
};
