#pragma once

#include "foundation/TreskBoundedTextEditor.h"

#include <juce_gui_basics/juce_gui_basics.h>

class TreskManager;

/** The about box: the program, its build and its libraries, and in a
    single-panel instance what the panel's author stored in the panel. */
class TreskAbout : public juce::Component,
                   public juce::Button::Listener
{
public:
    explicit TreskAbout (TreskManager& owner);
    ~TreskAbout() override;

    TreskManager& getOwner() noexcept { return owner; }

    void resized() override;
    void paint (juce::Graphics& g) override;
    void buttonClicked (juce::Button*) override {}

    /** "JUCE x.y.z | Lua x.y.z | LuaBind x.y.z | Boost x.y.z", from what the program is built with. */
    static juce::String getLibraryVersions();

    /** The build's date and time, as "Sat Nov  8 22:44:56 2025". */
    static juce::String getBuildTime();

    /** A build date and time in the compiler's form ("Nov  8 2025", "22:44:56") in the form above. */
    static juce::String formatBuildTime (const juce::String& date, const juce::String& time);

    /** Heights of the box: multi-panel, and single-panel with everything. */
    enum { programHeight = 340, fullHeight = 644, rowStep = 28 };

private:
    struct Row
    {
        std::unique_ptr<juce::Label> caption;
        std::unique_ptr<juce::Component> value;
        int y = 0;
    };

    juce::Label& addLabel (const juce::String& name, const juce::String& text, juce::Font font, float alpha);
    juce::TextEditor& addTextArea (const juce::String& name, const juce::String& text, float fontHeight);
    void addRow (const juce::String& caption, std::unique_ptr<juce::Component> value, float captionAlpha);
    std::unique_ptr<juce::Component> makeValue (const juce::String& text, bool bold);
    std::unique_ptr<juce::Component> makeLink (const juce::String& text, const juce::String& target);
    void fillPanelPart();

    TreskManager& owner;
    juce::Colour labelColour;

    std::unique_ptr<juce::ImageButton> logo, secondLogo;
    juce::OwnedArray<juce::Label> labels;
    juce::OwnedArray<juce::TextEditor> textAreas;
    juce::TextEditor* credits = nullptr;
    juce::TextEditor* description = nullptr;
    juce::TextEditor* notice = nullptr;

    std::vector<Row> rows;
    std::unique_ptr<TreskBoundedTextEditor> panelDescription;
    bool showsPanelPart = false;

    JUCE_DECLARE_NON_COPYABLE (TreskAbout)
};
