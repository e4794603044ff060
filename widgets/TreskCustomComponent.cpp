#include "widgets/TreskCustomComponent.h"

TreskCustomComponent::TreskCustomComponent (TreskModulator& o)
    : TreskComponent (o)
{
}

void TreskCustomComponent::setComponentValue (double newValue, bool)
{
    value = newValue;
}
