#include "widgets/TreskLabel.h"

#include <utility>

#include "foundation/TreskText.h"

#include "foundation/TreskFontManager.h"
#include "foundation/TreskIds.h"
#include "foundation/TreskNumbers.h"
#include "lua/TreskLuaMethod.h"
#include "lua/TreskLuaMethodCall.h"
#include "lua/TreskLuaMethodManager.h"
#include "modulators/TreskLabelFormat.h"
#include "modulators/TreskModulator.h"
#include "modulators/TreskModulatorProcessor.h"
#include "widgets/TreskColourIds.h"

namespace
{
    constexpr int maxInputLength = 8192;
}

//==============================================================================
TreskLabelInternal::TreskLabelInternal (TreskLabel& o)
    : juce::Label ("treskLabel", "label text"), owner (o)
{
}

juce::TextEditor* TreskLabelInternal::createEditorComponent()
{
    auto* editor = new juce::TextEditor (getName());
    editor->applyFontToAllText (getFont());
    editor->setInputRestrictions (owner.getInputMaxLength(), owner.getInputAllowedChars());

    // The label's own colour where it has one, else its look-and-feel's.
    const int ids[] = { juce::TextEditor::backgroundColourId, juce::TextEditor::textColourId,
                        juce::TextEditor::highlightColourId, juce::TextEditor::highlightedTextColourId,
                        juce::TextEditor::outlineColourId, juce::TextEditor::focusedOutlineColourId,
                        juce::TextEditor::shadowColourId, juce::CaretComponent::caretColourId };

    for (auto id : ids)
        editor->setColour (id, isColourSpecified (id) ? findColour (id) : getLookAndFeel().findColour (id));

    return editor;
}

//==============================================================================
TreskLabel::TreskLabel (TreskModulator& m)
    : TreskComponent (m), label (*this)
{
    using namespace TreskIds;

    addInternalComponent (&label);
    label.setFont (juce::Font (15.0f));
    label.setJustificationType (juce::Justification::centredLeft);
    label.setEditable (false, false, false);
    TreskColourIds::set (label, juce::TextEditor::textColourId, findColour (juce::Label::textColourId));
    TreskColourIds::set (label, juce::TextEditor::backgroundColourId, juce::Colour());

    owner.setProperty (modulatorIsStatic, true, false);
    owner.setProperty (modulatorVstExported, false, false);

    // Each write runs the property handling, which only records the work
    // until the end of the restore.
    auto set = [this] (const juce::Identifier& id, const juce::var& v) { componentTree.setProperty (id, v, nullptr); };
    auto& look = getLookAndFeel();

    set (uiLabelBgColour, look.findColour (juce::Label::backgroundColourId).toString());
    set (uiLabelTextColour, look.findColour (juce::Label::textColourId).toString());
    set (uiLabelOutline, 0);
    set (uiLabelOutlineColour, look.findColour (juce::Label::outlineColourId).toString());
    set (uiLabelJustification, "centred");
    set (uiLabelFitFont, false);
    set (uiLabelFont, getFontManager().getStringFromFont (juce::Font (14.0f)));
    set (uiLabelText, TreskLabel::builtText());
    set (uiLabelDisplaysAllValues, false);
    set (uiLabelDisplayFormat, "%n(%N) = %v(%h)");
    set (uiLabelInputHighlightTextColour, "0xffffffff");
    set (uiLabelInputHighlightColour, "0xff0000ff");
    set (uiLabelEditOnSingleClick, false);
    set (uiLabelEditOnDoubleClick, false);
    set (uiLabelEditFocusDiscardsChanges, true);
    set (uiLabelInputAllowedChars, "");
    set (uiLabelInputAllowedChars, "");
    set (uiLabelInputMaxLength, 1024);
    set (uiLabelChangedCbk, "-- None");

    label.addListener (this);
    setSize (88, 24);
}

TreskLabel::~TreskLabel()
{
    getOwnerPanel().removePanelListener (this);
    componentTree.removeListener (this);
    label.removeListener (this);
    changedMethod = nullptr;
}

//==============================================================================
void TreskLabel::setComponentValue (double newValue, bool sendChangeMessage)
{
    if (sendChangeMessage)
        owner.getProcessor().setValueGeneric ({ newValue, changedByGUI }, true, false);
}

juce::String TreskLabel::getComponentText()
{
    return textOf (*this, label);
}

void TreskLabel::setComponentText (const juce::String& text)
{
    setProperty (TreskIds::uiLabelText, text, false);
}

void TreskLabel::setText (const juce::String& text)
{
    setProperty (TreskIds::uiLabelText, text, false);
}

void TreskLabel::appendText (const juce::String& text)
{
    setProperty (TreskIds::uiLabelText, getComponentText() + text, false);
}

void TreskLabel::customLookAndFeelChanged (juce::LookAndFeel* lookAndFeel)
{
    if (&label.getLookAndFeel() != lookAndFeel)
        label.setLookAndFeel (lookAndFeel);
}

TreskLuaMethod* TreskLabel::getChangedMethod() const
{
    return changedMethod.get();
}

int TreskLabel::getInputMaxLength() const
{
    return TreskNumbers::toInt (getProperty (TreskIds::uiLabelInputMaxLength), 1024, 0, maxInputLength);
}

juce::String TreskLabel::getInputAllowedChars() const
{
    return getProperty (TreskIds::uiLabelInputAllowedChars).toString();
}

//==============================================================================
void TreskLabel::labelTextChanged (juce::Label*)
{
    const auto text = getComponentText();

    if (getProperty (TreskIds::uiLabelText).toString() != text)
        setProperty (TreskIds::uiLabelText, text, false);

    setComponentValue (0.0, true);
    callMethod (*this, changedMethod.get(), text);
}

void TreskLabel::modulatorChanged (TreskModulator* modulator)
{
    if (auto text = displayTextFor (modulator, getProperty (TreskIds::uiLabelDisplayFormat).toString()))
        label.setText (*text, juce::dontSendNotification);
}

//==============================================================================
std::optional<juce::String> TreskLabel::displayTextFor (TreskModulator* modulator, const juce::String& format)
{
    if (modulator == nullptr)
        return {};

    auto* widget = modulator->getComponent();
    if (widget == nullptr || (bool) widget->getProperty (TreskIds::componentExcludedFromLabelDisplay))
        return {};

    return formatModulatorText (format, modulator);
}

void TreskLabel::bindMethod (TreskComponent& widget, juce::WeakReference<TreskLuaMethod>& method,
                             const juce::String& name)
{
    if (name.isEmpty())
        return;

    auto* lua = widget.getOwnerPanel().getLuaManager();
    method = lua != nullptr ? lua->getMethodManager().getMethod (name) : nullptr;
}

void TreskLabel::callMethod (TreskComponent& widget, TreskLuaMethod* method, const juce::String& text)
{
    if (method == nullptr || ! method->isValid())
        return;

    if (auto* lua = widget.getOwnerPanel().getLuaManager())
        lua->getMethodManager().callMethod (method, TreskLuaMethodManager::Fallbacks<bool> { true, true, false },
                                            TreskLuaMethodManager::Reporting::full, &widget, text);
}

void TreskLabel::setDisplaysAllValues (TreskComponent& widget, TreskPanel::Listener& listener, bool displays)
{
    if (displays)
        widget.getOwnerPanel().addPanelListener (&listener);
    else
        widget.getOwnerPanel().removePanelListener (&listener);
}

void TreskLabel::applyEditable (juce::Label& label, const juce::ValueTree& tree)
{
    label.setEditable ((bool) tree.getProperty (TreskIds::uiLabelEditOnSingleClick),
                       (bool) tree.getProperty (TreskIds::uiLabelEditOnDoubleClick),
                       (bool) tree.getProperty (TreskIds::uiLabelEditFocusDiscardsChanges));
}

void TreskLabel::applyText (TreskComponent& widget, juce::Label& label, bool& shownBefore)
{
    // The first time the label still shows its placeholder: it takes the text
    // of a new widget first, without a word, so that a saved text tells the
    // modulator and the method once, and only when it differs from that.
    if (! std::exchange (shownBefore, true))
        label.setText (builtText(), juce::dontSendNotification);

    // A label lays out no more than a few screens of text: the start of a
    // longer one, the whole staying uiLabelText (textOf).
    label.setText (TreskText::forDisplay (widget.getProperty (TreskIds::uiLabelText).toString(), TreskText::maxLaidOutLine),
                   juce::sendNotificationSync);
}

const juce::String& TreskLabel::builtText()
{
    static const juce::String text ("Label text");
    return text;
}

juce::String TreskLabel::textOf (TreskComponent& widget, const juce::Label& label)
{
    const auto shown = label.getText();

    // A label lays out no more than a few screens of text: beyond that it
    // shows the start of uiLabelText, and the whole stays the widget's.
    if (shown.length() >= TreskText::maxLaidOutLine)
    {
        const auto whole = widget.getProperty (TreskIds::uiLabelText).toString();
        if (TreskText::forDisplay (whole, TreskText::maxLaidOutLine) == shown)
            return whole;
    }

    return shown;
}

const juce::Identifier& TreskLabel::fitFontProperty()
{
    static const juce::Identifier fh ("fh");
    return fh;
}

//==============================================================================
int TreskLabel::outlineThickness() const
{
    return TreskNumbers::toInt (getProperty (TreskIds::uiLabelOutline), 0, 0, TreskNumbers::maxPixels);
}

void TreskLabel::applyColours()
{
    using namespace TreskIds;
    auto colour = [this] (const juce::Identifier& id) { return colourFromText (getProperty (id).toString()); };

    const auto text = colour (uiLabelTextColour);
    TreskColourIds::set (label, juce::Label::backgroundColourId, colour (uiLabelBgColour));
    TreskColourIds::set (label, juce::Label::textColourId, text);
    TreskColourIds::set (label, juce::TextEditor::textColourId, text);
    TreskColourIds::set (label, juce::Label::outlineColourId, colour (uiLabelOutlineColour));
    TreskColourIds::set (label, juce::TextEditor::highlightColourId, colour (uiLabelInputHighlightColour));
    TreskColourIds::set (label, juce::TextEditor::highlightedTextColourId, colour (uiLabelInputHighlightTextColour));
}

void TreskLabel::applyFont()
{
    label.getProperties().set (fitFontProperty(), (bool) getProperty (TreskIds::uiLabelFitFont));
    label.setFont (getFontManager().getFontFromString (getProperty (TreskIds::uiLabelFont).toString()));
}

void TreskLabel::applyFrame()
{
    const int o = outlineThickness();
    if (label.getBorderSize() != juce::BorderSize<int> (o))
        label.setBorderSize (juce::BorderSize<int> (o));

    label.setJustificationType (juce::Justification (justificationFromText (getProperty (TreskIds::uiLabelJustification).toString())));
    applyEditable (label, componentTree);
}

void TreskLabel::performWork (juce::uint32 work)
{
    if ((work & workColours) != 0)
        applyColours();

    if ((work & workFont) != 0)
        applyFont();

    if ((work & workFrame) != 0)
        applyFrame();

    if ((work & (workColours | workFrame)) != 0)
        repaint();

    TreskComponent::performWork (work);

    // Last: the text tells the method, which may do anything.
    if ((work & workText) != 0)
        applyText (*this, label, textShown);
}

//==============================================================================
void TreskLabel::paint (juce::Graphics& g)
{
    const int o = outlineThickness();
    const int w = getWidth(), h = getHeight();

    if (2 * o < w && 2 * o < h)
    {
        g.setColour (colourFromText (getProperty (TreskIds::uiLabelBgColour).toString()));
        g.fillRect (o, o, w - 2 * o, h - 2 * o);
    }

    g.setColour (colourFromText (getProperty (TreskIds::uiLabelOutlineColour).toString()));
    g.drawRect (0, 0, w, h, o);
}

void TreskLabel::resized()
{
    TreskComponent::resized();

    if (isRestoring())
        return;

    if ((bool) label.getProperties()[fitFontProperty()])
        label.setFont (label.getFont().withHeight (fittedFontHeight (getHeight())));

    label.setBounds (getUsableRect());
}

void TreskLabel::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& id)
{
    if (tree != componentTree)
        return;

    using namespace TreskIds;
    const WorkBatch batch (*this);

    if (id == uiLabelDisplaysAllValues)
        setDisplaysAllValues (*this, *this, (bool) getProperty (id));
    else if (id == uiLabelText)
        requestWork (workText);
    else if (id == uiLabelBgColour || id == uiLabelTextColour || id == uiLabelOutlineColour
             || id == uiLabelInputHighlightColour || id == uiLabelInputHighlightTextColour)
        requestWork (workColours);
    else if (id == uiLabelOutline || id == uiLabelJustification || id == uiLabelEditOnSingleClick
             || id == uiLabelEditOnDoubleClick || id == uiLabelEditFocusDiscardsChanges)
        requestWork (workFrame);
    else if (id == uiLabelFitFont || id == uiLabelFont)
        requestWork (workFont);
    else if (id == uiLabelChangedCbk)
    {
        // The empty text keeps the method and ends here.
        const auto name = getProperty (id).toString();
        if (name.isEmpty())
            return;

        bindMethod (*this, changedMethod, name);
    }
    else
    {
        TreskComponent::valueTreePropertyChanged (tree, id);
        return;
    }

    if (! isRestoring())
        requestWork (workLayout);
}
