/*
 * Adapts the JUCE slider to its widget: it turns typed text into values and values into shown
 * text, steps on the wheel, and puts off rebuilds. A change of look only asks the owner for work;
 * the rebuild happens when rebuildLook is called. That call also marks a box built by a stock
 * look, which lets colourChanged recolour it in place later instead of building it again.
 */
#include "widgets/TreskSliderInternal.h"

#include "foundation/TreskIds.h"
#include "foundation/TreskNumbers.h"
#include "foundation/TreskShownText.h"
#include "widgets/TreskComponent.h"
#include "widgets/TreskSliderDrawing.h"

#include <cmath>

namespace
{
    bool isBlank (juce::juce_wchar c) { return c == 32 || (c >= 9 && c <= 13); }

    juce::String withoutLeadingBlanks (const juce::String& text)
    {
        auto p = text.getCharPointer();
        while (! p.isEmpty() && isBlank (*p))
            ++p;
        return juce::String (p);
    }

    /** The nearest integer, halves going to the even neighbour. */
    juce::String integerText (double value)
    {
        const double rounded = std::nearbyint (value);
        // The bound lies just under the int64 limit of about 9.22e18, past which the cast would be
        // undefined; NaN fails the test too and takes the double form. In the default rounding
        // mode 2.5 gives "2", 3.5 gives "4", and -0.3 gives "0", as the cast drops the sign of a
        // negative zero.
        if (std::abs (rounded) < 9.0e18)
            return juce::String ((juce::int64) rounded);

        return juce::String (rounded);
    }
}

TreskSliderInternal::TreskSliderInternal (TreskComponent& o)
    : juce::Slider (juce::Slider::LinearHorizontal, juce::Slider::NoTextBox), owner (o)
{
    setName (o.getName());
}

void TreskSliderInternal::lookAndFeelChanged()
{
    owner.requestWork (TreskComponent::workLook);
}

void TreskSliderInternal::rebuildLook()
{
    juce::Slider::lookAndFeelChanged();

    // A value box of a framework look (inherited by the fixed slider) can
    // take new colours in place too: the framework's rules are known.
    if (auto* box = findValueBox(); box != nullptr && ! TreskSliderDrawing::isOwnTextBox (*box))
        TreskSliderDrawing::markFrameworkTextBox (*box, getLookAndFeel());
}

// Null while the slider has no text box, as it is after construction.
juce::Label* TreskSliderInternal::findValueBox() const
{
    for (auto* child : getChildren())
        if (auto* box = dynamic_cast<juce::Label*> (child))
            return box;

    return nullptr;
}

void TreskSliderInternal::colourChanged()
{
    if (auto* box = findValueBox())
    {
        if (TreskSliderDrawing::isOwnTextBox (*box))
        {
            TreskSliderDrawing::applyTextBoxColours (*box, *this);
            repaint();
            return;
        }

        if (TreskSliderDrawing::isFrameworkTextBox (*box))
        {
            TreskSliderDrawing::applyFrameworkTextBoxColours (*box, *this);
            repaint();
            return;
        }
    }

    // JUCE's version calls lookAndFeelChanged, so this ends as a work request to the owner, not as
    // a rebuild on the spot.
    juce::Slider::colourChanged();
}

// With the suffix " Hz", the text "  +3.5 Hz" becomes "+3.5 Hz", then "+3.5", then 3.5. A
// valueFromTextFunction, when set, gets the text with its plus signs still on. Text that does not
// start with a number reads 0, and "1e3" reads 1 because the e ends the number.
double TreskSliderInternal::getValueFromText (const juce::String& text)
{
    auto t = withoutLeadingBlanks (text);
    const auto suffix = getTextValueSuffix();

    if (t.endsWith (suffix))
        t = t.dropLastCharacters (suffix.length());

    if (valueFromTextFunction != nullptr)
        return valueFromTextFunction (t);

    while (t.startsWithChar ('+'))
        t = withoutLeadingBlanks (t.substring (1));

    // A comma ends the number: "1,5" reads 1.
    return t.initialSectionContainingOnly ("0123456789.,-").getDoubleValue();
}

juce::String TreskSliderInternal::getTextFromValue (double value)
{
    const auto type = owner.getProperty (TreskIds::uiType).toString();
    juce::String text;

    // The fixed types are tested first, so their entry text wins over a textFromValueFunction.
    if (type == TreskIds::uiFixedSlider.toString() || type == TreskIds::uiFixedImageSlider.toString())
        text = owner.getTextForValue (value);
    else if (textFromValueFunction != nullptr)
        text = textFromValueFunction (value);
    else if (getNumDecimalPlacesToDisplay() < 1)
        text = integerText (value);
    else
        text = juce::String (value, getNumDecimalPlacesToDisplay());

    // The text box and the popup show the start of a huge entry.
    return TreskShownText::of (TreskShownText::of (text) + getTextValueSuffix());
}

void TreskSliderInternal::mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails& wheel)
{
    if (! isEnabled())
        return;

    // One interval per event, whatever the size of the delta; no delta is up.
    const double step = TreskNumbers::toDouble (owner.getProperty (TreskIds::uiSliderMouseWheelInterval), 1.0,
                                                -TreskNumbers::maxValue, TreskNumbers::maxValue);
    const double v = wheel.deltaY < 0 ? getValue() - step : getValue() + step;

    // setValue clamps to the range and snaps to its interval: in a range of 0 to 10 with interval
    // 1, a wheel step of 0.25 takes 5 to 5.25 and back to 5. A negative step reverses the wheel's
    // direction.
    setValue (snapValue (v, absoluteDrag), juce::sendNotificationAsync);
}
