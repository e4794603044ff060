/*
 * Puts a TreskEditor into a window of its own, centred and always on top, and keeps the host-side
 * strip as wide as that window whenever it is resized.
 */
#include "app/TreskEditorWrapper.h"

#include "app/TreskEditor.h"
#include "app/TreskProcessorEditorForLive.h"

TreskEditorWrapper::TreskEditorWrapper (TreskProcessorEditorForLive& live, TreskProcessor& processor, TreskManager& owner)
    : juce::DocumentWindow ("Tresk", juce::Colour (0xffd3d3d3), 0, true),
      liveEditor (live)
{
    setTitleBarHeight (1);
    repaint (getTitleBarArea());

    auto* editor = new TreskEditor (processor, owner);
    editor->setVisible (true);
    // The window takes ownership of the editor and, because of the true, fits itself around it, so
    // getWidth and getHeight below already follow the editor's size.
    setContentOwned (editor, true);

    setAlwaysOnTop (true);
    centreWithSize (getWidth(), getHeight());
}

TreskEditorWrapper::~TreskEditorWrapper()
{
    clearContentComponent();
}

void TreskEditorWrapper::resized()
{
    juce::DocumentWindow::resized();
    liveEditor.setBounds (liveEditor.getX(), liveEditor.getY(), getWidth(), 16);
}

TreskEditor* TreskEditorWrapper::getEditor() const
{
    return dynamic_cast<TreskEditor*> (getContentComponent());
}
