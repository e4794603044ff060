#pragma once

#include "widgets/TreskComponent.h"
#include "widgets/TreskGrouppingComponent.h"
#include "widgets/TreskNamedLook.h"

#include <memory>

class TreskGroup;

/** The area of a group that holds its members: a framework group
    component without text or outline that lets clicks through except on
    its children. */
class TreskGroupContentComponent : public juce::GroupComponent
{
public:
    explicit TreskGroupContentComponent (TreskGroup& owner);

    TreskGroup& getGroup() noexcept { return group; }

private:
    TreskGroup& group;

    JUCE_DECLARE_NON_COPYABLE (TreskGroupContentComponent)
};

/** The group (uiGroup): a framed, filled rectangle with a caption whose
    content area holds other widgets. Its modulator is static; its value
    is always 1. */
class TreskGroup : public TreskComponent,
                   public juce::DragAndDropTarget,
                   public TreskGrouppingComponent
{
public:
    explicit TreskGroup (TreskModulator& owner);
    ~TreskGroup() override;

    void setComponentValue (double, bool = false) override {}
    double getComponentValue() override { return 1.0; }
    double getComponentMaxValue() override { return 1.0; }
    int getComponentMidiValue() override { return 1; }
    juce::String getComponentText() override;
    void setComponentText (const juce::String& text) override;

    void modulatorNameChanged (const juce::String& newName) override;
    juce::Array<TreskComponent*> getOwnedChildren() override;
    void reclaimOwnedComponents() override;
    void reloadResources (juce::Array<TreskPanelResource*> resources) override;
    void customLookAndFeelChanged (juce::LookAndFeel* lookAndFeel) override;

    void setOwned (TreskComponent* widget, int subIndex, bool own) override;

    bool isInterestedInDragSource (const SourceDetails& details) override { return isSelectionDrag (details); }
    void itemDragEnter (const SourceDetails&) override {}
    void itemDragExit (const SourceDetails&) override {}
    void itemDropped (const SourceDetails& details) override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;

    TreskGroupContentComponent& getContent() noexcept { return content; }
    juce::Label& getCaption() noexcept { return *caption; }
    const juce::Image& getBackgroundImage() const noexcept { return backgroundImage; }

    /** The rectangle the frame is stroked on and the background fills. */
    juce::Rectangle<float> getFrameRectangle() const;

private:
    void loadBackgroundImage();
    void applyLookAndFeelByName();
    void adoptLookAndFeelColours();

    std::unique_ptr<juce::Label> caption;
    TreskGroupContentComponent content;
    juce::Image backgroundImage;
    int textMargin = 18;
    TreskNamedLook namedLook;

    JUCE_DECLARE_NON_COPYABLE (TreskGroup)
};
