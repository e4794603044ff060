#pragma once

#include <juce_core/juce_core.h>

class TreskPanel;

/** "panel.Name" in an expression: the value of the panel's modulator of that
    name, 0 when there is none. */
class TreskPanelEvaluationScope : public juce::Expression::Scope
{
public:
    explicit TreskPanelEvaluationScope (TreskPanel& owner) : panel (owner) {}

    juce::String getScopeUID() const override { return "panel"; }
    juce::Expression getSymbolValue (const juce::String& symbol) const override;

private:
    TreskPanel& panel;
};

/** "global.kA" in an expression: the panel's global variable whose index is
    the hex number after the first letter (k, l, m or n); 0 for any other
    symbol. */
class TreskGlobalEvaluationScope : public juce::Expression::Scope
{
public:
    explicit TreskGlobalEvaluationScope (TreskPanel& owner) : panel (owner) {}

    juce::String getScopeUID() const override { return "global"; }
    juce::Expression getSymbolValue (const juce::String& symbol) const override;

private:
    TreskPanel& panel;
};

namespace TRESK
{
    /** The functions of modulator expressions. Never throws: a wrong argument
        count gives 1 with a warning, an unknown name 1 silently. */
    double expr (TreskPanel& panel, const juce::String& functionName, const double* parameters, int numParameters);
}
