#include "widgets/TreskStandInComponent.h"

TreskStandInComponent::TreskStandInComponent (TreskModulator& o)
    : TreskComponent (o)
{
}

void TreskStandInComponent::setComponentValue (double newValue, bool)
{
    value = newValue;
}
