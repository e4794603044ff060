#include "app/TreskSettings.h"

TreskSettings::TreskSettings (TreskManager& m) : owner (m)
{
    setSize (600, 500);
}
