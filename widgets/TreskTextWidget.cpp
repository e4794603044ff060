/*
 * Keeps a label widget's text in the widget tree and mirrors it into a framework label. Text set
 * by a script is written to uiLabelText; the property handler then requests text work, and that
 * work puts the text into the label. When this or an edit in place changes the label,
 * labelTextChanged tells the modulator and then the bound script method. Lines for changed
 * modulators take a shorter way: they go straight into the label and leave uiLabelText as it was.
 * A derived type must call stopListening before its label is destroyed.
 */
#include "widgets/TreskTextWidget.h"

#include <utility>

#include "foundation/TreskIds.h"
#include "foundation/TreskNumbers.h"
#include "foundation/TreskShownText.h"
#include "lua/TreskLuaMethod.h"
#include "lua/TreskLuaMethodCall.h"
#include "lua/TreskLuaMethodManager.h"
#include "modulators/TreskLabelFormat.h"
#include "modulators/TreskModulator.h"

TreskWidgetLabel::TreskWidgetLabel (TreskTextWidget& w, const juce::String& name, const juce::String& text)
    : TreskBoundedLabel (name, text), widget (w)
{
}

juce::String TreskWidgetLabel::wholeText() const
{
    return widget.getComponentText();
}

//==============================================================================
TreskTextWidget::TreskTextWidget (TreskModulator& m, juce::Label& l) : TreskComponent (m), inner (l)
{
}

void TreskTextWidget::setTextDefaults()
{
    using namespace TreskIds;
    auto set = [this] (const juce::Identifier& id, const juce::var& v) { componentTree.setProperty (id, v, nullptr); };

    set (uiLabelText, builtText());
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
}

// The label is a member of the derived object and is gone by the time this base's destructor runs,
// so removing the listener there would use a dead label.
void TreskTextWidget::stopListening()
{
    getOwnerPanel().removePanelListener (this);
    componentTree.removeListener (this);
    inner.removeListener (this);
    changedMethod = nullptr;
}

//==============================================================================
juce::String TreskTextWidget::getComponentText()
{
    // A label shows the start of a huge uiLabelText; the whole stays the widget's.
    return TreskShownText::wholeOf (inner.getText(), getProperty (TreskIds::uiLabelText).toString());
}

void TreskTextWidget::setComponentText (const juce::String& text)
{
    setProperty (TreskIds::uiLabelText, text, false);
}

void TreskTextWidget::setText (const juce::String& text)
{
    setProperty (TreskIds::uiLabelText, text, false);
}

void TreskTextWidget::appendText (const juce::String& text)
{
    // Built on getComponentText and not on the label's own text: a label that shows only the start
    // of a huge text would otherwise cut off the rest.
    setProperty (TreskIds::uiLabelText, getComponentText() + text, false);
}

TreskLuaMethod* TreskTextWidget::getChangedMethod() const
{
    return changedMethod.get();
}

//==============================================================================
void TreskTextWidget::labelTextChanged (juce::Label*)
{
    const auto text = getComponentText();

    // After applyText the property already equals the text and nothing is written. After an edit
    // it differs; the write requests text work, which finds the label showing the same text, so no
    // second round of notifications starts.
    if (getProperty (TreskIds::uiLabelText).toString() != text)
        setProperty (TreskIds::uiLabelText, text, false);

    setComponentValue (0.0, true);

    auto* method = changedMethod.get();
    if (method == nullptr || ! method->isValid())
        return;

    // The script runs last, and nothing after it touches the widget, since the script may change
    // or delete it. The text it receives is the local copy taken above.
    if (auto* lua = getOwnerPanel().getLuaManager())
        lua->getMethodManager().callMethod (method, TreskLuaMethodManager::Fallbacks<bool> { true, true, false },
                                            TreskLuaMethodManager::Reporting::full, this, text);
}

void TreskTextWidget::modulatorChanged (TreskModulator* modulator)
{
    // Sent without a notification, or each modulator move would be taken for an edit, stored in
    // uiLabelText and passed to the method.
    if (auto text = displayTextFor (modulator, getProperty (TreskIds::uiLabelDisplayFormat).toString()))
        inner.setText (*text, juce::dontSendNotification);
}

std::optional<juce::String> TreskTextWidget::displayTextFor (TreskModulator* modulator, const juce::String& format)
{
    if (modulator == nullptr)
        return {};

    auto* widget = modulator->getComponent();
    if (widget == nullptr || (bool) widget->getProperty (TreskIds::componentExcludedFromLabelDisplay))
        return {};

    return formatModulatorText (format, modulator);
}

//==============================================================================
const juce::Identifier& TreskTextWidget::fitFontProperty()
{
    static const juce::Identifier fh ("fh");
    return fh;
}

const juce::String& TreskTextWidget::builtText()
{
    static const juce::String text ("Label text");
    return text;
}

int TreskTextWidget::outlineThickness() const
{
    return TreskNumbers::toInt (getProperty (TreskIds::uiLabelOutline), 0, 0, TreskNumbers::maxPixels);
}

void TreskTextWidget::applyEditable()
{
    inner.setEditable ((bool) getProperty (TreskIds::uiLabelEditOnSingleClick),
                       (bool) getProperty (TreskIds::uiLabelEditOnDoubleClick),
                       (bool) getProperty (TreskIds::uiLabelEditFocusDiscardsChanges));
}

// Both setText calls compare with the current text. A saved "Label text" equals what the silent
// call just put there, so nobody is told; a saved "Gain" differs, so labelTextChanged runs once.
// Later calls skip the placeholder step, because textShown stays true.
void TreskTextWidget::applyText()
{
    // The first time the label still shows its placeholder: it takes the text
    // of a new widget first, without a word, so that a saved text tells the
    // modulator and the method once, and only when it differs from that.
    if (! std::exchange (textShown, true))
        inner.setText (builtText(), juce::dontSendNotification);

    // The start of a huge text, the whole staying uiLabelText (getComponentText).
    inner.setText (TreskShownText::of (getProperty (TreskIds::uiLabelText).toString()), juce::sendNotificationSync);
}

void TreskTextWidget::performWork (juce::uint32 work)
{
    TreskComponent::performWork (work);

    if ((work & workText) != 0)
        applyText();
}

//==============================================================================
void TreskTextWidget::resized()
{
    TreskComponent::resized();

    if (isRestoring())
        return;

    // A height of 40 gives a font of 38. Without the property the lookup yields an empty value,
    // read as false, and the font keeps its height.
    if ((bool) inner.getProperties()[fitFontProperty()])
        inner.setFont (inner.getFont().withHeight (fittedFontHeight (getHeight())));

    inner.setBounds (getUsableRect());
}

void TreskTextWidget::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& id)
{
    // A tree listener also hears of changes in child trees; those are not this widget's
    // properties.
    if (tree != componentTree)
        return;

    using namespace TreskIds;
    const WorkBatch batch (*this);

    if (id == uiLabelDisplaysAllValues)
    {
        if ((bool) getProperty (id))
            getOwnerPanel().addPanelListener (this);
        else
            getOwnerPanel().removePanelListener (this);
    }
    else if (id == uiLabelText)
    {
        requestWork (workText);
    }
    else if (id == uiLabelChangedCbk)
    {
        // The empty text keeps the method and ends here; any other name binds
        // by name (none for "-- None").
        const auto name = getProperty (id).toString();
        if (name.isEmpty())
            return;

        // Without a script manager the binding is cleared, and text changes then reach the
        // modulator only.
        auto* lua = getOwnerPanel().getLuaManager();
        changedMethod = lua != nullptr ? lua->getMethodManager().getMethod (name) : nullptr;
    }
    else if (! handleTypeProperty (id))
    {
        TreskComponent::valueTreePropertyChanged (tree, id);
        return;
    }

    if (! isRestoring())
        requestWork (workLayout);
}
