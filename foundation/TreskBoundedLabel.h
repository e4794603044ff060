#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/** A label edited in place in a TreskBoundedTextEditor, made as the
    framework's label makes its editor (the label's font and colours). The
    editor starts from wholeText(), selected whole as the framework's label
    selects it unless it holds more words than the editor selects whole;
    where the editor shows only the start of it, read-only, the end of the
    edit writes nothing back, however it ends. */
class TreskBoundedLabel : public juce::Label
{
public:
    using juce::Label::Label;
    ~TreskBoundedLabel() override;

    /** The label shows and edits the value's text as its own (its text
        refers to the value) while an editor takes it whole
        (TreskShownText::isEditedWhole); else it shows the start, which its
        editor opens read-only, and writes nothing into the value. It follows
        the value's changes (as the value tells them, later). */
    void follow (const juce::Value& value);

protected:
    /** The text the editor starts from: the followed value's, else the
        label's own. */
    virtual juce::String wholeText() const;

    juce::TextEditor* createEditorComponent() override;
    void editorShown (juce::TextEditor* editor) override;
    void editorAboutToBeHidden (juce::TextEditor* editor) override;

    /** Return, and an edit that ends by the focus or a click elsewhere:
        the framework's label takes the editor's text, unless it shows a part. */
    void textEditorReturnKeyPressed (juce::TextEditor& editor) override;

private:
    struct Follower : juce::Value::Listener
    {
        explicit Follower (TreskBoundedLabel& l) : label (l) {}
        void valueChanged (juce::Value&) override { label.showFollowed(); }
        TreskBoundedLabel& label;
    };

    void showFollowed();

    juce::Value followed;
    std::unique_ptr<Follower> follower;
};
